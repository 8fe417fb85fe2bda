// Structured exception handling as the system's dispatcher does its first
// part: the guest's handler is called with an exception record, a context
// record and the dispatcher's frames on its own stack, and its return to the
// dispatcher resumes the guest from the (possibly changed) context record.
#include "core/tracer/fixed_regs.h"

namespace ryx {
namespace {

constexpr uint32_t kNoRecord = 0xFFFFFFFF;
// The first 28 bytes of the exception record and the first 204 of the
// context record (up to SegSs) reach the guest stack.
constexpr uint32_t kRecordBytes = 28;
constexpr uint32_t kContextBytes = 204;
constexpr uint32_t kContextFlags = 0x00, kContextEbp = 0xB4, kContextEip = 0xB8, kContextEflags = 0xC0,
                   kContextEsp = 0xC4;
// The context record's integer part: Edi, Esi, Ebx, Edx, Ecx, Eax.
constexpr struct {
  uint32_t at, reg;
} kIntegerFields[] = {{0x9C, 7}, {0xA0, 6}, {0xA4, 3}, {0xA8, 2}, {0xAC, 1}, {0xB0, 0}};
constexpr uint32_t kControlPart = 0x10001, kIntegerPart = 0x10002;
// Further return addresses of the dispatcher's frames.
constexpr uint32_t kDispatcherFrame = 0x7789FF6E, kDispatcherContext = 0x77881F00, kDispatcherCall = 0x77896C42,
                   kDispatcherHandler = 0x77896DAE;
constexpr uint32_t kContinueSearch = 1;
constexpr const char* kReturnCaption = "TFixedRegs::returnFromExceptionHandler()";

}  // namespace

bool TFixedRegs::readGuest(uint32_t address, const ITraceTarget& target, const uint8_t* fileBytes,
                           uint32_t& value) const {
  if (inStack(address, 4)) {
    value = readStack(address - stackBase);
    return true;
  }
  const uint32_t offset = target.rvaToOffset(address - target.imageBase());
  if (!fileBytes || offset == kNoRecord || uint64_t(offset) + 4 > target.fileSize()) return false;
  value = get32(fileBytes + offset);
  return true;
}

bool TFixedRegs::handlerOf(uint32_t record, const ITraceTarget& target, const uint8_t* fileBytes,
                           uint32_t& handler) const {
  if (record == kNoRecord || !readGuest(record + 4, target, fileBytes, handler)) return false;
  return inStack(handler, 1) || target.rvaToOffset(handler - target.imageBase()) != kNoRecord;
}

bool TFixedRegs::hasExceptionHandler(const ITraceTarget& target, const uint8_t* fileBytes) const {
  uint32_t handler = 0;
  return handlerOf(sehHead, target, fileBytes, handler);
}

bool TFixedRegs::dispatchException(const ITraceTarget& target, const uint8_t* fileBytes) {
  uint32_t handler = 0;
  if (!handlerOf(sehHead, target, fileBytes, handler)) return false;
  const uint32_t entryEsp = reg(4);
  const bool accessViolation = exceptionCode == kAccessViolation;

  uint8_t record[kRecordBytes] = {};
  put32(record + 0, exceptionCode);
  put32(record + 12, eip);
  if (accessViolation) {
    put32(record + 16, 2);
    put32(record + 20, faultWrite);
    put32(record + 24, faultGuest);
  }

  uint8_t context[kContextBytes] = {};
  static const struct {
    uint32_t at, value;
  } kTemplate[] = {{0x00, 0x1003F},     {0x1C, 0xFFFF1372}, {0x20, 0xFFFF0000}, {0x24, 0xFFFFFFFF},
                   {0x28, 0x6C2346A9},  {0x2C, 0x045D001B}, {0x30, 0x0006F850}, {0x34, 0xFFFF0023},
                   {0x88, 0x0A},        {0x90, 0x38},       {0x94, 0x23},       {0x98, 0x23},
                   {0xBC, 0x1B},        {0xC8, 0x23}};
  for (const auto& field : kTemplate) put32(context + field.at, field.value);
  for (const auto& field : kIntegerFields) put32(context + field.at, reg(field.reg));
  put32(context + kContextEbp, reg(5));
  put32(context + kContextEsp, entryEsp);
  put32(context + kContextEip, eip);
  put32(context + kContextEflags, eflags());

  // Each record lies in natural order at the ESP its pushes leave.
  auto pushBytes = [this](const uint8_t* bytes, uint32_t size) {
    for (uint32_t at = size; at >= 4; at -= 4) push(get32(bytes + at - 4));
    return reg(4);
  };
  const uint32_t contextAt = pushBytes(context, kContextBytes);
  const uint32_t recordAt = pushBytes(record, kRecordBytes);
  for (uint32_t v : {contextAt, recordAt, contextAt, recordAt, kDispatcherFrame, reg(5)}) push(v);
  const uint32_t frame = reg(4);
  for (uint32_t v : {0u, stackBase, stackBase + 0x4000, kDispatcherContext}) push(v);
  const uint32_t dispatcher = reg(4);
  setReg(4, reg(4) - 0x50);
  push(reg(4) + 0x7F);
  for (uint32_t v : {reg(6), reg(7), handler, dispatcher, contextAt, sehHead, recordAt, kDispatcherCall, frame,
                     sehHead, kDispatcherHandler, sehHead, dispatcher, contextAt, sehHead, recordAt, kExceptionReturn})
    push(v);

  eip = handler;
  setReg(0, dispatcher);
  setReg(1, handler);
  setReg(2, kDispatcherHandler);
  setReg(3, entryEsp);
  setReg(6, recordAt);
  setReg(5, reg(4) + 0x20);
  trapPending = 0;
  faultAddress = 0;
  faultWrite = 0;
  faultGuest = 0;
  return true;
}

int TFixedRegs::returnFromExceptionHandler(const ITraceTarget& target, const uint8_t* fileBytes,
                                           IQuestions& questions) {
  // The handler's arguments: exception record, establisher frame, context
  // record, dispatcher context. The two records must lie whole inside the
  // window; the frame is only read for its next record.
  const uint32_t args = reg(4);
  const uint32_t recordAt = readStack(args - stackBase), frame = readStack(args + 4 - stackBase);
  const uint32_t contextAt = readStack(args + 8 - stackBase), dispatcher = readStack(args + 12 - stackBase);
  if (!inStack(args, 16) || !inStack(recordAt, kRecordBytes) || !inStack(contextAt, kContextBytes)) {
    questions.ask({"堆栈参数已损坏 ！请告诉我们吧!", kReturnCaption, MsgIcon::Error, MsgButtons::Ok});
    return kTraceIllegalStack;
  }
  const uint8_t* context = stack_.get() + (contextAt - stackLow());

  if (reg(0) == kContinueSearch) {
    // The next registration record's handler gets the same exception; at
    // the chain's end the exception is unhandled and the guest stops at it.
    uint32_t next = kNoRecord, handler = 0;
    readGuest(frame, target, fileBytes, next);
    if (handlerOf(next, target, fileBytes, handler)) {
      setReg(4, args + 16);
      for (uint32_t v : {dispatcher, contextAt, next, recordAt, kExceptionReturn}) push(v);
      eip = handler;
      setReg(1, handler);
      return kTraceOk;
    }
  }

  const uint32_t flags = get32(context + kContextFlags);
  if (!(flags & kControlPart)) {
    questions.ask({"控制范围内不使用的东西 ！请告诉我们吧!", kReturnCaption, MsgIcon::Error, MsgButtons::Ok});
    return kTraceIllegalStack;
  }
  const bool unhandled = reg(0) == kContinueSearch;
  setReg(4, get32(context + kContextEsp));
  eip = get32(context + kContextEip);
  loadEflags(get32(context + kContextEflags));
  setReg(5, get32(context + kContextEbp));
  if (flags & kIntegerPart)
    for (const auto& field : kIntegerFields) setReg(field.reg, get32(context + field.at));
  return unhandled ? kTraceException : kTraceOk;
}

bool TFixedRegs::offerException(int result, bool continuous, const ITraceTarget& target, const uint8_t* fileBytes,
                                IQuestions& questions) {
  if (result == kTraceOk || result == kTraceTimeStamp || result == kTraceModifiedCode ||
      result == kTraceBreakPoint || !hasExceptionHandler(target, fileBytes))
    return false;
  const char* text = continuous ? "执行和追踪异常处理程序?\n(跟踪将停止在处理程序的开始)" : "执行和追踪异常处理程序?";
  if (questions.ask({text, traceResultMessage(result), MsgIcon::Question, MsgButtons::YesNo}) != MsgAnswer::Yes)
    return false;
  return dispatchException(target, fileBytes);
}

}  // namespace ryx
