// The instructions the engine carries out itself: control transfers, the
// import call, stack frames and the time-stamp counter.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "core/cpu/alu.h"
#include "core/tracer/instruction_step.h"
#include "core/tracer/return_manager.h"

namespace ryx {
namespace {

// The value fileOffsetOf gives for an address that maps to no file offset.
constexpr uint32_t kNone32 = 0xFFFFFFFFu;
// A name handed to an emulated kernel32 call is read up to this many bytes.
constexpr uint32_t kMaxNameLength = 256;

// Bytes are compared case-insensitively over the whole name, and different lengths never match:
// "KERNEL32.DLL" matches "kernel32.dll" but "kernel32" does not.
bool equalsNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

const TOperand* operandOf(const TInstruction& insn, OperandType type) {
  for (int i = 0; i < insn.operandCount; ++i)
    if (insn.operands[i].type == type) return &insn.operands[i];
  return nullptr;
}

}  // namespace

int TStepEngine::TInstructionStep::timeStamp() {
  // The check runs before the counter moves, so a refused step leaves it unchanged.
  const int checked = checkBeforeRun(g_->bodyLength);
  if (checked != kTraceOk) return checked;
  // Each step adds 0x1000 to the low half; at 0x0FFFF000 the next step sets it to 0 and carries
  // one into the high half.
  if (e_.timeStampLow_ == 0x0FFFF000) {
    ++e_.timeStampHigh_;
    e_.timeStampLow_ = 0;
  } else {
    e_.timeStampLow_ += 0x1000;
  }
  // EDX:EAX receives the counter.
  r_.setReg(0, e_.timeStampLow_);
  r_.setReg(2, e_.timeStampHigh_);
  return finish(g_->length());
}

// --- Control transfers -------------------------------------------------------

int TStepEngine::TInstructionStep::jumpTo(uint32_t target, uint32_t length, bool record) {
  // A target outside the file is refused before the history, the counts or EIP change.
  if (!mapsIntoFile(target)) return kTraceIllegalAddress;
  // Only a recorded jump adds its own offset to the return history.
  if (record)
    if (TReturnManager* history = t_.history()) history->addReturn(kReturnJump, offset_);
  if (r_.traceVis) r_.traceVis->incExecuted(offset_, length);
  r_.eip = target;
  return kTraceOk;
}

int TStepEngine::TInstructionStep::relativeBranch() {
  const TInstruction& insn = g_->insn;
  const uint8_t o = insn.opcode;
  const uint32_t length = g_->length();
  // An instruction running past the file's end is refused before its operand is read.
  if (uint64_t(offset_) + length > fileSize_) return kTraceOverlapsEnd;
  // The displacement is added to the next address without wrapping: with a
  // 16-bit operand size it is the low word of the record's distance.
  const uint32_t next = r_.eip + length;
  // The operand holds the absolute target, so subtracting the next address gives the displacement:
  // next 0x401005 and operand 0x401000 give 0xFFFFFFFB.
  uint32_t disp = operandOf(insn, OperandType::Relative)->value - next;
  if (opsize_ == 2) disp = cpu::signExtend(disp & 0xFFFF, 2);
  const uint32_t target = next + disp;
  // One-byte E8 is the relative call, which pushes a return address instead of testing a
  // condition.
  if (!insn.twoByte && o == 0xE8) return call(target, length);

  bool taken = true;
  uint32_t ecx = r_.reg(1);
  const bool zf = r_.eflags() & cpu::FlagZF;
  // Two-byte forms and 70 to 7F are conditional jumps whose low four opcode bits pick the
  // condition.
  if (insn.twoByte || (o >= 0x70 && o <= 0x7F)) {
    taken = r_.conditionTrue(o & 15);
  } else if (o <= 0xE2) {
    ecx -= 1;
    taken = ecx != 0 && (o == 0xE2 || (o == 0xE1) == zf);
  } else if (o == 0xE3) {
    taken = (opsize_ == 2 ? ecx & 0xFFFF : ecx) == 0;
  }
  if (taken) {
    const int result = jumpTo(target, length, true);
    if (result != kTraceOk) return result;
  } else {
    if (r_.traceVis) r_.traceVis->incExecuted(offset_, length);
    r_.eip = next;
  }
  // ECX is written only after a successful jump, so a refused loop leaves it unchanged.
  r_.setReg(1, ecx);
  return kTraceOk;
}

int TStepEngine::TInstructionStep::registerTransfer(bool isCall) {
  // The low three ModRM bits pick the register that holds the target.
  const uint32_t target = r_.reg(g_->insn.modrm & 7), length = g_->length();
  if (uint64_t(offset_) + length > fileSize_) return kTraceOverlapsEnd;
  // While emulating, a target outside the file is treated as an import address and handed to
  // reachImport.
  if (r_.emulating() && !mapsIntoFile(target)) return reachImport(target, length, isCall);
  return isCall ? call(target, length) : jumpTo(target, length, true);
}

int TStepEngine::TInstructionStep::call(uint32_t target, uint32_t length) {
  // The return slot and the target are both checked before the push, so a refused call changes
  // nothing.
  if (!r_.inStack(r_.reg(4) - 4, 4)) return kTraceIllegalStack;
  if (!mapsIntoFile(target)) return kTraceIllegalAddress;
  r_.push(r_.eip + length);
  // The history gets the return offset, the byte after the call.
  if (TReturnManager* history = t_.history()) history->addReturn(kReturnCall, offset_ + length);
  if (r_.traceVis) r_.traceVis->incExecuted(offset_, length);
  r_.eip = target;
  return kTraceOk;
}

// CALL through memory: a call of an imported function. Three kernel32
// functions are emulated; the callee removes its arguments.
int TStepEngine::TInstructionStep::importedCall() {
  // While emulating, the call takes the general memory path instead of the three emulated
  // functions below.
  if (r_.emulating()) return memoryTransfer(true);
  if (!r_.inStack(r_.reg(4) - 4, 4)) return kTraceIllegalStack;
  if (truncated()) return kTraceIllegalAddress;
  const uint32_t slotAddress = guestAddress();
  std::string module, function;
  // Only kernel32 imports are handled, with the module name matched case-insensitively; anything
  // else is unsupported.
  if (!t_.importNameAt(file_, slotAddress, module, function) || !equalsNoCase(module, "kernel32.dll"))
    return kTraceUnsupported;
  auto nameAt = [&](uint32_t guest, std::string& name) {
    const uint32_t off = fileOffsetOf(guest);
    // A pointer outside the file records a fault at that guest address and refuses the call.
    if (off == kNone32 || off >= fileSize_) {
      r_.recordFault(guest, false, imageBase_);
      return false;
    }
    // The name ends at its first zero byte, at kMaxNameLength bytes or at the file's end. For
    // example, offset 0x1F0 in a 0x200-byte file with no zero gives a 16-byte name.
    const uint32_t end = uint32_t(std::min<uint64_t>(fileSize_, uint64_t(off) + kMaxNameLength));
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(file_ + off, 0, end - off));
    name.assign(reinterpret_cast<const char*>(file_ + off), (zero ? zero : file_ + end) - (file_ + off));
    return true;
  };
  // No return address is pushed, so the first argument is at ESP itself.
  const uint32_t esp = r_.reg(4);
  std::string name;
  uint32_t eax = 0, popped = 0;
  if (function == "LoadLibraryA" || function == "GetModuleHandleA") {
    if (!nameAt(r_.readStack(esp - r_.stackBase), name)) return kTraceIllegalAddress;
    eax = t_.findOrAddModule(name);
    popped = 4;
  } else if (function == "GetProcAddress") {
    // The module handle is at ESP and the name pointer at ESP+4.
    const uint32_t module = r_.readStack(esp - r_.stackBase);
    if (!nameAt(r_.readStack(esp + 4 - r_.stackBase), name)) return kTraceIllegalAddress;
    eax = t_.resolveImport(module, name);
    popped = 8;
  } else {
    return kTraceUnsupported;
  }
  // ESP skips the 4 or 8 argument bytes.
  r_.setReg(4, esp + popped);
  r_.setReg(0, eax);
  return finish(g_->length());
}

int TStepEngine::TInstructionStep::returnInstruction() {
  const uint32_t length = g_->length();
  if (uint64_t(offset_) + length > fileSize_) return kTraceOverlapsEnd;
  const uint32_t esp = r_.reg(4);
  if (!r_.inStack(esp, 4)) return kTraceIllegalStack;
  const uint32_t target = r_.readStack(esp - r_.stackBase);
  // ESP is moved past the sentinel, where the handler's four arguments begin.
  if (target == TFixedRegs::kExceptionReturn) {
    // A refused return keeps the sentinel on the stack, as every refused
    // step leaves the registers.
    r_.setReg(4, esp + 4);
    const int result = r_.returnFromExceptionHandler(t_, file_, questions_);
    if (result == kTraceIllegalStack) r_.setReg(4, esp);
    else if (r_.traceVis) r_.traceVis->incExecuted(offset_, length);
    return result;
  }
  // The entry sentinel ends the run only while emulating; otherwise it is handled as an ordinary
  // return address.
  if (target == TFixedRegs::kEntryReturn && r_.emulating()) return entryReturned();
  if (target == TFixedRegs::kTlsSentinel) {
    const char* caption = "TLS 回调返回...";
    // The user chooses whether to run the next TLS callback or, after the last one, the entry
    // point; a No answer changes no register.
    if (r_.tlsIndex + 1 < t_.tlsCallbackCount()) {
      if (questions_.ask({"你是否希望至执行下一个TLS 回调?", caption, MsgIcon::Question, MsgButtons::YesNo}) ==
          MsgAnswer::Yes)
        r_.initTlsCallback(r_.tlsIndex + 1, t_);
    } else if (questions_.ask({"您想要执行到程序入口点吗?", caption, MsgIcon::Question, MsgButtons::YesNo}) ==
               MsgAnswer::Yes) {
      r_.initEntryPoint(t_);
    }
    return kTraceOk;
  }
  const uint32_t targetOffset = fileOffsetOf(target);
  // A target outside the file goes to returnToImport only while emulating; otherwise it is
  // refused.
  if (targetOffset == kNone32 && r_.emulating()) return returnToImport(target, length);
  if (targetOffset == kNone32) return kTraceIllegalAddress;
  const TOperand* popped = operandOf(g_->insn, OperandType::Immediate);
  // RET with an immediate also removes that many argument bytes, so RET 8 raises ESP by 12.
  r_.setReg(4, esp + 4 + (popped ? popped->value & 0xFFFF : 0));
  // A return whose target already has a history entry adds none.
  if (TReturnManager* history = t_.history())
    if (!history->findReturn(targetOffset)) history->addReturn(kReturnRet, offset_);
  if (r_.traceVis) r_.traceVis->incExecuted(offset_, length);
  r_.eip = target;
  return kTraceOk;
}

// --- Emulated stack frames --------------------------------------------------

int TStepEngine::TInstructionStep::pushAll() {
  if (opsize_ == 2) return kTraceUnsupported;
  const uint32_t esp = r_.reg(4);
  // All eight slots are checked at once, so a refused PUSHAD pushes nothing.
  if (!r_.inStack(esp - 32, 32)) return kTraceIllegalStack;
  for (uint32_t n : {0u, 1u, 2u, 3u}) r_.push(r_.reg(n));
  // The ESP slot gets ESP's value from before the first push.
  r_.push(esp);
  for (uint32_t n : {5u, 6u, 7u}) r_.push(r_.reg(n));
  return finish(g_->length());
}

int TStepEngine::TInstructionStep::popAll() {
  if (opsize_ == 2) return kTraceUnsupported;
  if (!r_.inStack(r_.reg(4), 32)) return kTraceIllegalStack;
  for (uint32_t n : {7u, 6u, 5u}) r_.setReg(n, r_.pop());
  // The saved ESP is dropped; ESP comes from the pops themselves.
  r_.pop();
  for (uint32_t n : {3u, 2u, 1u, 0u}) r_.setReg(n, r_.pop());
  return finish(g_->length());
}

int TStepEngine::TInstructionStep::enter() {
  if (opsize_ == 2) return kTraceUnsupported;
  const uint32_t length = g_->length();
  if (uint64_t(offset_) + length > fileSize_) return kTraceOverlapsEnd;
  // The frame size is the first operand's low word and the nesting level is the second operand mod
  // 32. For example, ENTER 0x10, 3 pushes EBP, two outer frame pointers and the new frame, then
  // lowers ESP by 0x10.
  const uint32_t size = g_->insn.operands[0].value & 0xFFFF, level = (g_->insn.operands[1].value & 0xFF) % 32;
  const uint32_t pushes = level ? level + 1 : 1;
  if (!r_.inStack(r_.reg(4) - 4 * pushes, 4 * pushes)) return kTraceIllegalStack;
  // Levels above one copy level − 1 pointers from below the old EBP, so that range must also lie
  // in the stack.
  if (level > 1 && !r_.inStack(r_.reg(5) - 4 * (level - 1), 4 * (level - 1))) return kTraceIllegalStack;
  r_.push(r_.reg(5));
  // ESP after EBP's push becomes the new EBP.
  const uint32_t frame = r_.reg(4);
  if (level) {
    for (uint32_t i = 1; i < level; ++i) {
      r_.setReg(5, r_.reg(5) - 4);
      r_.push(r_.readStack(r_.reg(5) - r_.stackBase));
    }
    r_.push(frame);
  }
  r_.setReg(5, frame);
  r_.setReg(4, r_.reg(4) - size);
  return finish(length);
}

int TStepEngine::TInstructionStep::leave() {
  if (opsize_ == 2) return kTraceUnsupported;
  // The saved EBP is read at the current EBP, which becomes ESP before the pop.
  if (!r_.inStack(r_.reg(5), 4)) return kTraceIllegalStack;
  r_.setReg(4, r_.reg(5));
  r_.setReg(5, r_.pop());
  return finish(g_->length());
}

}  // namespace ryx
