#include "core/tracer/instruction_step.h"

#include <algorithm>
#include <cstring>

#include "core/cpu/alu.h"
#include "core/cpu/interpreter.h"

namespace ryx {
namespace {

constexpr uint32_t kNone32 = 0xFFFFFFFFu;
// The instruction bytes a step may read, prefixes included: the size rules
// (results 3, 7 and 8) count against them.
constexpr uint32_t kStepBytes = 16;
constexpr uint64_t kPage = 0x1000;

void store32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

uint32_t load32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The bytes of the record's immediates.
uint32_t immediateBytes(const TInstruction& insn) {
  uint32_t bytes = 0;
  for (int i = 0; i < insn.operandCount; ++i)
    if (insn.operands[i].type == OperandType::Immediate) bytes += 1u << insn.operands[i].size;
  return bytes;
}

// The registers go between the context and a run one dword at a time:
// each side has just stored them that way, and a wider read of dwords just
// stored waits until they reach the cache. Volatile keeps the compiler from
// pairing them.
cpu::TCpuState guestCpu(const TFixedRegs& regs) {
  cpu::TCpuState cpu;
  volatile uint32_t* values = cpu.regs;
  for (uint32_t i = 0; i < 8; ++i) values[i] = regs.reg(i);
  cpu.eflags = regs.eflags();
  return cpu;
}

// The context comes as an argument: the byte stores may alias anything, and
// a member reference would be read anew after each.
void storeRegisters(TFixedRegs& regs, const uint32_t (&values)[8]) {
  const volatile uint32_t* stored = values;
  for (uint32_t i = 0; i < 8; ++i) regs.setReg(i, stored[i]);
}

}  // namespace

int TStepEngine::step(TFixedRegs& regs, ITraceTarget& target, uint8_t* fileBytes, bool ignoreBreakPoints,
                      IQuestions& questions) {
  return TInstructionStep(*this, regs, target, fileBytes, ignoreBreakPoints, questions).run();
}

bool TStepEngine::mapSandbox(TFixedRegs& regs, uint8_t* fileBytes, uint32_t fileSize) {
  if (mappedFile_ != fileBytes || mappedSize_ != fileSize || mappedStack_ != regs.stackMemory()) {
    memory_.clear();
    mappedFile_ = nullptr;
    memory_.map(kSandboxFs, sizeof fsCells_, fsCells_);
    memory_.map(kSandboxFile, fileSize, fileBytes);
    if (!regs.emulating()) {
      stackSandbox_ = kSandboxStack;
    } else {
      // The stack and the emulated memory follow the file, page-aligned.
      const uint64_t stackAt = (uint64_t(kSandboxFile) + fileSize + kPage - 1) & ~(kPage - 1);
      const uint64_t memoryAt = stackAt + regs.stackTotal();
      if (memoryAt + regs.traceMemory().sandboxSize() > 0xFFFFFFFFull) return false;
      stackSandbox_ = uint32_t(stackAt);
      regs.traceMemory().mapInto(memory_, uint32_t(memoryAt));
    }
    memory_.map(stackSandbox_, regs.stackTotal(), regs.stackMemory());
    sehCell_ = fsCells_;
    if (regs.emulating())
      if (uint8_t* teb = regs.traceMemory().at(TTraceMemory::kTebAddress, 12)) sehCell_ = teb;
    mappedFile_ = fileBytes;
    mappedStack_ = regs.stackMemory();
    mappedSize_ = fileSize;
  }
  store32(sehCell_, regs.sehHead);
  store32(sehCell_ + 4, regs.stackBase + TFixedRegs::kStackSize);
  store32(sehCell_ + 8, regs.stackLow());
  return true;
}

const cpu::TGuestInstruction& TStepEngine::readInstruction(const uint8_t* fileBytes, uint32_t offset,
                                                           uint32_t fileSize, uint32_t address, bool sixteen) {
  if (!read_) read_.reset(new TReadInstruction[kReadEntries]());
  TReadInstruction& entry = read_[address % kReadEntries];
  const uint8_t* code = fileBytes + offset;
  if (entry.fileSize == fileSize && entry.address == address && entry.offset == offset && entry.sixteen == sixteen) {
    uint8_t differ = 0;
    for (uint32_t i = 0; i < entry.byteCount; ++i) differ |= uint8_t(entry.bytes[i] ^ code[i]);
    if (!differ) return entry.guest;
  }
  const uint32_t rest = fileSize - offset;
  cpu::readGuestInstruction(code, rest, address, sixteen, sixteen, entry.guest);
  // Only what was decoded whole from at most 16 bytes is kept: the bytes
  // compared are then all the read depended on.
  const uint32_t length = entry.guest.length();
  entry.fileSize = entry.guest.decoded && length <= sizeof entry.bytes ? fileSize : 0;
  entry.address = address;
  entry.offset = offset;
  entry.sixteen = sixteen;
  entry.byteCount = uint8_t(std::min<uint32_t>({length, rest, uint32_t(sizeof entry.bytes)}));
  std::memcpy(entry.bytes, code, entry.byteCount);
  return entry.guest;
}

int TStepEngine::TInstructionStep::run() {
  r_.exceptionCode = TFixedRegs::kAccessViolation;
  r_.clearCallStatus();
  if (r_.trapPending) return kTraceException;
  fileSize_ = t_.fileSize();
  imageBase_ = t_.imageBase();
  offset_ = fileOffsetOf(r_.eip);
  if (offset_ == kNone32 || !file_) return kTraceEipOutside;
  if (!ignoreBreakPoints_ && r_.isBreakPoint(offset_)) return kTraceBreakPoint;
  if (offset_ >= fileSize_ || fileSize_ > 0u - kSandboxFile) return kTraceUnsupported;
  if (!e_.mapSandbox(r_, file_, fileSize_)) return kTraceUnsupported;
  g_ = &e_.readInstruction(file_, offset_, fileSize_, r_.eip, t_.sixteenBit());
  opsize_ = g_->insn.opSize == 1 ? 2 : 4;
  const uint32_t readable = fileSize_ - offset_ < kStepBytes ? fileSize_ - offset_ : kStepBytes;
  readableBody_ = readable > g_->prefixCount ? readable - g_->prefixCount : 0;
  return dispatch();
}

// A whitelist of what the tracer carries out; everything else is refused.
int TStepEngine::TInstructionStep::dispatch() {
  const TInstruction& insn = g_->insn;
  if (!g_->decoded || (insn.lockCount && !cpu::lockable(insn))) return kTraceUnsupported;
  if (g_->prefixCount >= kStepBytes) return kTraceTooLong;
  const uint8_t o = insn.opcode;
  const uint32_t reg = insn.modrm >> 3 & 7;
  const bool registerOperand = insn.modrm >= 0xC0;

  if (insn.twoByte) {
    if (o >= 0x80 && o <= 0x8F) return relativeBranch();
    if ((o >= 0x40 && o <= 0x4F) || o == 0xA3 || o == 0xBC || o == 0xBD) return modRmForm(false, opsize_);
    if (o == 0xAB || o == 0xB3 || o == 0xBB || (o >= 0xA4 && o <= 0xA5) || (o >= 0xAC && o <= 0xAD))
      return modRmForm(true, opsize_);
    if (o == 0xBA && reg >= 4) return modRmForm(reg != 4, opsize_);
    if (o == 0xB0 || o == 0xB1 || o == 0xC0 || o == 0xC1) return modRmForm(true, widthOf(o));
    if (o == 0xC7 && reg == 1 && !registerOperand) return modRmForm(true, 8);
    if (o == 0xA2) return fixedForm();
    if (o >= 0x90 && o <= 0x9F) return modRmForm(true, 1);
    if (o == 0xAF) return modRmForm(false, opsize_);
    if (o == 0xB6 || o == 0xBE) return modRmForm(false, 1);
    if (o == 0xB7 || o == 0xBF) return modRmForm(false, 2);
    if (o == 0x31) return timeStamp();
    if (o >= 0xC8 && o <= 0xCF) return fixedForm();
    return laterForm();
  }
  if (o < 0x40 && (o & 7) <= 5) {
    const uint32_t form = o & 7, operation = o >> 3;
    if (form <= 3) return modRmForm(form <= 1 && operation != 7, widthOf(o));
    return fixedForm();
  }
  if (o >= 0x80 && o <= 0x83) return modRmForm(reg != 7, o == 0x80 ? 1 : opsize_);
  if (o == 0x69 || o == 0x6B) return modRmForm(false, opsize_);
  if (o == 0xC0 || o == 0xC1 || (o >= 0xD0 && o <= 0xD3)) return modRmForm(true, widthOf(o));
  if ((o >= 0x70 && o <= 0x7F) || (o >= 0xE0 && o <= 0xE3) || o == 0xE9 || o == 0xEB || o == 0xE8)
    return relativeBranch();
  if (o == 0xFF && registerOperand && reg == 4) return registerTransfer(false);
  if (o == 0xFF && registerOperand && reg == 2) return registerTransfer(true);
  if (o == 0xFF && reg == 2) return importedCall();
  if (o == 0xFF && reg == 4 && r_.emulating()) return memoryTransfer(false);
  if (o == 0xC2 || o == 0xC3) return returnInstruction();
  if ((o >= 0x50 && o <= 0x57) || o == 0x68 || o == 0x6A || o == 0x9C || (o == 0xFF && reg == 6))
    return stackPush();
  if (o == 0x60) return pushAll();
  if ((o >= 0x58 && o <= 0x5F) || o == 0x9D || (o == 0x8F && reg == 0)) return stackPop();
  if (o == 0x61) return popAll();
  if (o == 0xC8) return enter();
  if (o == 0xC9) return leave();
  if (o == 0xA8 || o == 0xA9 || (o >= 0xB0 && o <= 0xBF)) return fixedForm();
  if ((o == 0xF6 || o == 0xF7 || o == 0xC6 || o == 0xC7) && reg <= 1)
    return modRmForm(o == 0xC6 || o == 0xC7, widthOf(o));
  if (o == 0x84 || o == 0x85 || o == 0x8A || o == 0x8B || ((o == 0xF6 || o == 0xF7) && reg >= 4))
    return modRmForm(false, widthOf(o));
  if ((o >= 0x86 && o <= 0x89) || ((o == 0xF6 || o == 0xF7) && (reg == 2 || reg == 3)) ||
      ((o == 0xFE || o == 0xFF) && reg <= 1))
    return modRmForm(true, widthOf(o));
  if (o == 0x8D) return registerOperand ? kTraceIllegalInstruction : loadEffectiveAddress();
  if (o == 0xFA || o == 0xFB) return kTraceIllegalInstruction;
  if ((o >= 0x40 && o <= 0x4F) || (o >= 0x90 && o <= 0x99) || o == 0x9E || o == 0x9F || (o >= 0xF8 && o <= 0xFD))
    return fixedForm();
  if (o >= 0xA0 && o <= 0xA3) return absoluteMove();
  if ((o >= 0xA4 && o <= 0xA7) || (o >= 0xAA && o <= 0xAF)) return stringInstruction();
  return laterForm();
}

// --- Addresses -------------------------------------------------------------

// The guest address of the record's memory operand (no segment base).
uint32_t TStepEngine::TInstructionStep::guestAddress() const {
  return cpu::memoryOperandAddress(g_->insn, guestCpu(r_));
}

uint32_t TStepEngine::TInstructionStep::fileOffsetOf(uint32_t guest) const {
  return t_.rvaToOffset(guest - imageBase_);
}

bool TStepEngine::TInstructionStep::mapsIntoFile(uint32_t guest) const { return fileOffsetOf(guest) != kNone32; }

// The sandbox address of a guest access of `width` bytes: fs:[0], fs:[4] and
// fs:[8] with an FS prefix (the whole thread block in the emulated Windows),
// else the stack window, else the file's bytes, else the emulated memory.
bool TStepEngine::TInstructionStep::translate(uint32_t guest, bool fsPrefix, bool isWrite, uint32_t width,
                                              uint32_t& host) {
  if (fsPrefix) {
    if (r_.emulating()) {
      if (r_.traceMemory().sandboxOf(TTraceMemory::kTebAddress + guest, width, host) &&
          guest < TTraceMemory::kEnvironmentSize / 2)
        return true;
    } else if ((guest == 0 || guest == 4 || guest == 8) && width <= 4) {
      host = kSandboxFs + guest;
      return true;
    }
  } else if (r_.inStackLimit(guest)) {
    host = e_.stackSandbox_ + (guest - r_.stackLow());
    return true;
  } else {
    const uint32_t off = fileOffsetOf(guest);
    if (off != kNone32 && uint64_t(off) + width <= fileSize_) {
      if (r_.traceVis) r_.traceVis->setMemoryAccessed(off, isWrite, width);
      if (isWrite) writesFile_ = true;
      host = kSandboxFile + off;
      return true;
    }
    // The headers are the file's bytes at the image base, read-only.
    const uint32_t rva = guest - imageBase_;
    const uint32_t header = r_.emulating() ? t_.headerOffset(rva) : kNone32;
    if (header != kNone32 && rva + (width - 1) >= rva && t_.headerOffset(rva + (width - 1)) != kNone32) {
      if (isWrite) {
        r_.recordFault(guest, isWrite, imageBase_);
        return false;
      }
      if (r_.traceVis) r_.traceVis->setMemoryAccessed(header, false, width);
      host = kSandboxFile + header;
      return true;
    }
    if (r_.traceMemory().sandboxOf(guest, width, host)) return true;
  }
  r_.recordFault(guest, isWrite, imageBase_);
  return false;
}

bool TStepEngine::TInstructionStep::readGuest(uint32_t guest, bool fsPrefix, uint32_t& value) {
  uint32_t host = 0;
  if (!translate(guest, fsPrefix, false, 4, host)) return false;
  value = load32(e_.memory_.at(host, 4));
  return true;
}

// --- Classes run by the interpreter --------------------------------------------

// An r/m operand: a memory operand goes through the sandbox.
int TStepEngine::TInstructionStep::modRmForm(bool isWrite, uint32_t width) {
  if (registerOperandForm()) return runInterpreted(g_->bodyLength, 0);
  uint32_t host = 0;
  if (!operandHost(isWrite, width, host)) return kTraceIllegalAddress;
  return runInterpreted(memoryFormLength(), host);
}

bool TStepEngine::TInstructionStep::operandHost(bool isWrite, uint32_t width, uint32_t& host) {
  return !truncated() && translate(guestAddress(), g_->fs, isWrite, width, host);
}

uint32_t TStepEngine::TInstructionStep::memoryFormLength() const {
  return (g_->insn.twoByte ? 2 : 1) + 5 + immediateBytes(g_->insn);
}

// ESP becomes a host address for the run: the dword at `top` lies in the
// stack window, or its four bytes in the file.
bool TStepEngine::TInstructionStep::convertStack(uint32_t top, bool isWrite, uint32_t& host) {
  if (r_.inStackLimit(top)) {
    espDelta_ = e_.stackSandbox_ - r_.stackLow();
    host = e_.stackSandbox_ + (top - r_.stackLow());
    return true;
  }
  const uint32_t off = fileOffsetOf(top);
  if (off == kNone32 || uint64_t(off) + 4 > fileSize_) return false;
  if (r_.traceVis) r_.traceVis->setMemoryAccessed(off, isWrite, opsize_);
  if (isWrite) writesFile_ = true;
  espDelta_ = kSandboxFile + off - top;
  host = kSandboxFile + off;
  return true;
}

// The new top (ESP - 4) in the stack window, or its four bytes in the file.
int TStepEngine::TInstructionStep::stackPush() {
  const uint8_t o = g_->insn.opcode;
  pushesEsp_ = o == 0x54 || (o == 0xFF && g_->insn.modrm == 0xF4);
  uint32_t counted = g_->bodyLength, host = 0;
  if (o == 0xFF && !registerOperandForm()) {
    if (!operandHost(false, opsize_, host)) return kTraceIllegalAddress;
    counted = memoryFormLength();
  }
  uint32_t top = 0;
  if (!convertStack(r_.reg(4) - 4, true, top)) return kTraceIllegalStack;
  return runInterpreted(counted, host);
}

int TStepEngine::TInstructionStep::stackPop() {
  const uint8_t o = g_->insn.opcode;
  espLoaded_ = o == 0x5C || (o == 0x8F && g_->insn.modrm == 0xC4);
  uint32_t counted = g_->bodyLength, destination = 0;
  if (o == 0x8F && !registerOperandForm()) {
    // The destination is addressed with ESP as the pop leaves it.
    if (!operandHost(true, opsize_, destination)) return kTraceIllegalAddress;
    counted = memoryFormLength();
  }
  uint32_t host = 0;
  if (!convertStack(r_.reg(4), false, host)) return kTraceIllegalStack;
  if (o == 0x9D) {
    // POPFD never loads the trap flag: runInterpreted clears it in memory
    // and leaves the trap pending.
    uint8_t* flags = e_.memory_.at(host, 2);
    if (flags && (flags[1] & 1)) {
      trapFlagByte_ = flags + 1;
      if (host >= kSandboxFile) writesFile_ = true;
    }
  }
  return runInterpreted(counted, destination);
}

// One iteration; the engine counts ECX and keeps EIP on the instruction
// until the repetition ends.
int TStepEngine::TInstructionStep::stringInstruction() {
  const uint8_t o = g_->insn.opcode;
  const uint32_t length = g_->length();
  if (g_->fs) return kTraceUnsupported;
  if (g_->repeat && r_.reg(1) == 0) return finish(length);
  const uint32_t width = widthOf(o);
  const uint32_t kind = (o & 0xFE);
  const bool usesSource = kind == 0xA4 || kind == 0xA6 || kind == 0xAC;
  const bool usesDestination = kind != 0xAC;
  const bool writesDestination = kind == 0xA4 || kind == 0xAA;
  auto convert = [&](uint32_t guest, bool isWrite, uint32_t& delta) {
    uint32_t host = 0;
    if (!translate(guest, false, isWrite, width, host)) return false;
    delta = host - guest;
    return true;
  };
  if (usesDestination && !convert(r_.reg(7), writesDestination, ediDelta_)) return kTraceIllegalAddress;
  if (usesSource && !convert(r_.reg(6), false, esiDelta_)) return kTraceIllegalAddress;
  // The whole ESI and EDI became host addresses: the run moves them in 32 bits.
  cpu::TGuestInstruction flat = *g_;
  flat.insn.addr16 = false;
  g_ = &flat;
  const uint32_t eip = r_.eip;
  const int result = runInterpreted(1, 0);
  if (result != kTraceOk || !g_->repeat) return result;
  const uint32_t ecx = r_.reg(1) - 1;
  r_.setReg(1, ecx);
  const bool compares = kind == 0xA6 || kind == 0xAE;
  const bool zf = r_.eflags() & cpu::FlagZF;
  const bool ends = ecx == 0 || (compares && ((g_->repeat == 0xF2 && zf) || (g_->repeat == 0xF3 && !zf)));
  if (!ends) r_.eip = eip;
  return result;
}

int TStepEngine::TInstructionStep::absoluteMove() {
  const uint8_t o = g_->insn.opcode;
  if (truncated()) return kTraceIllegalAddress;
  uint32_t host = 0;
  if (!translate(guestAddress(), g_->fs, o >= 0xA2, widthOf(o), host)) return kTraceIllegalAddress;
  return runInterpreted(5, host);
}

// The address is computed from the guest registers as the address size says;
// memory is not touched.
int TStepEngine::TInstructionStep::loadEffectiveAddress() {
  if (truncated()) return kTraceIllegalAddress;
  return runInterpreted(g_->bodyLength, guestAddress());
}

int TStepEngine::TInstructionStep::checkBeforeRun(uint32_t countedLength) {
  const uint32_t prefixes = g_->prefixCount;
  if (prefixes + countedLength > 15) return kTraceTooLong;
  if (uint64_t(offset_) + prefixes + countedLength - 1 >= fileSize_) return kTraceOverlapsEnd;
  if (!ignoreBreakPoints_ && r_.traceVis && !r_.smcIgnore &&
      r_.traceVis->wasWrittenOrRead(offset_, g_->length(), 7)) {
    const MsgAnswer answer = questions_.ask({"该下列的命令有可能地已是改变!\n你要继续跟踪？（取消忽略，直到突破中断)",
                                             "可以自我修改后的代码执行!", MsgIcon::Question, MsgButtons::YesNoCancel});
    if (answer == MsgAnswer::No) return kTraceModifiedCode;
    if (answer == MsgAnswer::Cancel) r_.smcIgnore = 1;
  }
  return kTraceOk;
}

int TStepEngine::TInstructionStep::runInterpreted(uint32_t countedLength, uint32_t address, bool floatForm) {
  const int checked = checkBeforeRun(countedLength);
  if (checked != kTraceOk) return checked;
  if (trapFlagByte_) {
    *trapFlagByte_ &= 0xFE;
    r_.trapPending = 1;
  }
  cpu::TCpuState cpu = guestCpu(r_);
  cpu.regs[4] += espDelta_;
  // Only string instructions move ESI and EDI: the other runs keep clear of
  // adjusting them together, which would read back the registers just
  // stored in one wider piece.
  const bool stringRun = esiDelta_ || ediDelta_;
  if (stringRun) {
    cpu.regs[6] += esiDelta_;
    cpu.regs[7] += ediDelta_;
  }
  const cpu::TRunResult result =
      floatForm ? executeFloat(address, cpu) : cpu::executeInstruction(g_->insn, address, cpu, e_.memory_);
  if (result.status != cpu::TRunStatus::Ok) {
    if (trapFlagByte_) {
      *trapFlagByte_ |= 1;
      r_.trapPending = 0;
    }
    if (result.status == cpu::TRunStatus::DivideError) {
      r_.exceptionCode = result.divideByZero ? TFixedRegs::kIntegerDivideByZero : TFixedRegs::kIntegerOverflow;
      return kTraceDivideError;
    }
    if (result.status == cpu::TRunStatus::Unsupported) return kTraceUnsupported;
    r_.recordFault(result.faultAddress, result.faultWrite, imageBase_);
    return kTraceIllegalAddress;
  }
  if (pushesEsp_) {
    if (uint8_t* top = e_.memory_.at(cpu.regs[4], opsize_)) {
      const uint32_t esp = r_.reg(4);
      for (uint32_t i = 0; i < opsize_; ++i) top[i] = uint8_t(esp >> (8 * i));
    }
  }
  if (!espLoaded_) cpu.regs[4] -= espDelta_;
  if (stringRun) {
    cpu.regs[6] -= esiDelta_;
    cpu.regs[7] -= ediDelta_;
  }
  storeRegisters(r_, cpu.regs);
  r_.setEflags((r_.eflags() & ~cpu::GuestFlagsMask) | (cpu.eflags & cpu::GuestFlagsMask) | 2);
  r_.sehHead = load32(e_.sehCell_);
  if (writesFile_) t_.fileChanged();
  return finish(g_->length());
}

int TStepEngine::TInstructionStep::finish(uint32_t length) {
  if (r_.traceVis) r_.traceVis->incExecuted(offset_, length);
  r_.eip += length;
  return r_.trapPending ? kTraceException : kTraceOk;
}

}  // namespace ryx
