/*
 * Runs one guest instruction per call to TFixedRegs::executeCommand, through a throwaway
 * TStepEngine whose per-step state is discarded afterwards. run checks the trap, breakpoint and
 * file bounds, maps the sandbox, copies the instruction into the register block's slot with most
 * prefixes stripped, and dispatch picks a handler by opcode. Arithmetic, moves and stack pushes
 * and pops run on the CPU interpreter: relocate rewrites a memory operand into an absolute sandbox
 * address, and runSlot biases ESP, ESI and EDI into the sandbox and removes the bias afterwards.
 * Branches, calls, returns, imported calls and frame instructions are emulated on the registers
 * directly, with taken jumps, calls and unmatched returns recorded in the return history. Every
 * successful path moves EIP, through finish or by setting the target.
 */
#include "core/tracer/step_engine.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "core/cpu/alu.h"
#include "core/tracer/return_manager.h"

namespace ryx {
namespace {

// The zero flag, bit 6 of EFLAGS.
constexpr uint32_t kZF = 0x40;
// What fileOffsetOf returns for an address that maps to no byte of the file.
constexpr uint32_t kNone32 = 0xFFFFFFFFu;
// A name handed to an emulated kernel32 call is read up to this many bytes.
constexpr uint32_t kMaxNameLength = 256;

// Length is compared first, then each character lowercased; the unsigned char casts keep
// std::tolower defined for bytes above 0x7F. "KERNEL32.DLL" matches "kernel32.dll".
bool equalsNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

int TFixedRegs::executeCommand(ITraceTarget& target, uint8_t* fileBytes, bool ignoreBreakPoints,
                               IQuestions& questions) {
  return TStepEngine(*this, target, fileBytes, ignoreBreakPoints, questions).run();
}

// Only the low four bits select the condition, matching the low nibble of the Jcc and SETcc
// opcodes.
bool TFixedRegs::conditionTrue(uint32_t code) const { return cpu::conditionTrue(int(code & 15), eflags()); }

int TStepEngine::run() {
  // Defaults to an access violation; runSlot overrides it only for a divide error.
  r_.exceptionCode = TFixedRegs::kAccessViolation;
  r_.clearCallStatus();
  // A trap left pending by a POPFD is reported before anything else runs.
  if (r_.trapPending) return kTraceException;
  fileSize_ = t_.fileSize();
  imageBase_ = t_.imageBase();
  offset_ = fileOffsetOf(r_.eip);
  if (offset_ == kNone32 || !file_) return kTraceEipOutside;
  if (!ignoreBreakPoints_ && r_.isBreakPoint(offset_)) return kTraceBreakPoint;
  // 0u - kSandboxFile is the room left above kSandboxFile in 32 bits, so a larger file cannot be
  // mapped there.
  if (offset_ >= fileSize_ || fileSize_ > 0u - kSandboxFile) return kTraceUnsupported;
  // Fails when the larger stack and the emulated memory cannot fit below 4 GiB after the file.
  if (!r_.mapSandbox(file_, fileSize_)) return kTraceUnsupported;
  scanPrefixes();
  return dispatch();
}

// Prefixes 66, 67, 64, F2 and F3, up to the file's last byte; a repeated one
// has the effect of one. The slot keeps the 66 bytes and leaves out the rest:
// operands are rewritten to 32-bit absolute form and repetition is ours.
void TStepEngine::scanPrefixes() {
  // The default size is 2 or 4 bytes, and a 66 or 67 prefix switches it: 6 - 4 = 2 and 6 - 2 = 4.
  sixteen_ = t_.sixteenBit();
  const uint32_t standard = sixteen_ ? 2 : 4;
  bool operandPrefix = false, addressPrefix = false;
  uint32_t p = offset_;
  // Stopping at fileSize_ - 1 always leaves one byte for the opcode: in a 10-byte file the scan
  // never looks at byte 9 as a prefix.
  for (; p + 1 < fileSize_; ++p) {
    uint8_t b = file_[p];
    if (b == 0x66) operandPrefix = true;
    else if (b == 0x67) addressPrefix = true;
    else if (b == 0x64) fs_ = true;
    else if (b == 0xF2 || b == 0xF3) rep_ = b;
    else break;
  }
  opsize_ = operandPrefix ? 6 - standard : standard;
  addrsize_ = addressPrefix ? 6 - standard : standard;
  // Counts every prefix, the 66 bytes included, so original lengths are prefixCount_ plus the
  // bytes from the opcode on.
  prefixCount_ = p - offset_;
  uint8_t* slot = r_.slot_;
  std::memset(slot, 0, sizeof r_.slot_);
  const uint32_t available = std::min<uint32_t>(16, fileSize_ - offset_);
  uint32_t n = 0;
  for (uint32_t i = 0; i < available; ++i) {
    uint8_t b = file_[offset_ + i];
    // Prefixes other than 66 are dropped; each kept 66 moves op_ on by one, so op_ is the opcode's
    // index in the slot. Example: 64 8B 05 ... becomes 8B 05 ... with op_ unchanged and
    // prefixCount_ 1.
    if (i < prefixCount_ && b != 0x66) continue;
    if (i < prefixCount_) ++op_;
    slot[n++] = b;
  }
  // The number of valid slot bytes; effectiveAddress and relocate refuse operands that run past
  // it.
  slotEnd_ = n;
}

uint32_t TStepEngine::readSlot(uint32_t pos, uint32_t size) const {
  uint32_t v = 0;
  // Little-endian: slot bytes 34 12 read with size 2 give 0x1234.
  for (uint32_t i = 0; i < size; ++i) v |= uint32_t(r_.slot_[pos + i]) << (8 * i);
  return v;
}

int TStepEngine::dispatch() {
  const uint8_t o = opcode();
  // The byte after the opcode is the ModRM byte or the second opcode byte; reg is its middle field
  // and a value of C0 or more means mod 3, a register operand.
  const uint8_t next = r_.slot_[op_ + 1];
  const uint32_t reg = next >> 3 & 7;
  const bool registerOperand = next >= 0xC0;

  // The eight ALU operations: forms 0 and 1 write r/m, 2 and 3 write the register, 4 is AL,imm8 (2
  // bytes), 5 is eAX,imm. Operation 7 (CMP) writes nothing, so 0x39 is a read.
  if (o < 0x40 && (o & 7) <= 5) {
    const uint32_t form = o & 7, operation = o >> 3;
    if (form <= 3) return modRmForm(1, 0, form <= 1 && operation != 7, widthOf(o));
    return fixedForm(form == 4 ? 2 : opsize_ + 1);
  }
  // Group 1: 80 has an imm8 on a byte, 81 a full immediate, 83 an imm8 on an operand-size value;
  // reg 7 is CMP and writes nothing.
  if (o >= 0x80 && o <= 0x83)
    return modRmForm(1, o == 0x81 ? opsize_ : 1, reg != 7, o == 0x80 ? 1 : opsize_);
  // IMUL with an immediate writes only its register, so the memory operand is read.
  if (o == 0x69 || o == 0x6B) return modRmForm(1, o == 0x69 ? opsize_ : 1, false, opsize_);
  // Shift group: C0 and C1 carry an imm8, D0 to D3 none.
  if (o == 0xC0 || o == 0xC1 || (o >= 0xD0 && o <= 0xD3))
    return modRmForm(1, o <= 0xC1 ? 1 : 0, true, widthOf(o));
  // Short Jcc, LOOP and JCXZ forms, JMP, CALL rel and the two-byte near Jcc are all emulated.
  if ((o >= 0x70 && o <= 0x7F) || (o >= 0xE0 && o <= 0xE3) || o == 0xE9 || o == 0xEB || o == 0xE8 ||
      (o == 0x0F && next >= 0x80 && next <= 0x8F))
    return relativeBranch();
  // FF /4 and FF /2 with a register operand (mod 3); FF /2 on memory is the imported call, and FF
  // /4 on memory only when emulating, else unsupported.
  if (o == 0xFF && next >= 0xE0 && next <= 0xE7) return registerTransfer(false);
  if (o == 0xFF && next >= 0xD0 && next <= 0xD7) return registerTransfer(true);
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
  // TEST AL,imm8 and MOV r8,imm8 take two bytes; the next line covers their full-size forms.
  if (o == 0xA8 || (o >= 0xB0 && o <= 0xB7)) return fixedForm(2);
  if (o == 0xA9 || (o >= 0xB8 && o <= 0xBF)) return fixedForm(opsize_ + 1);
  // F6/F7 /0 and /1 are TEST with an immediate (read); C6/C7 are MOV with an immediate (write).
  if ((o == 0xF6 || o == 0xF7 || o == 0xC6 || o == 0xC7) && reg <= 1)
    return modRmForm(1, o & 1 ? opsize_ : 1, o == 0xC6 || o == 0xC7, widthOf(o));
  // TEST, MOV into a register, and MUL, IMUL, DIV, IDIV on F6/F7 /4 to /7 only read memory.
  if (o == 0x84 || o == 0x85 || o == 0x8A || o == 0x8B || ((o == 0xF6 || o == 0xF7) && reg >= 4))
    return modRmForm(1, 0, false, widthOf(o));
  // XCHG, MOV to r/m, NOT, NEG, INC and DEC write their memory operand.
  if ((o >= 0x86 && o <= 0x89) || ((o == 0xF6 || o == 0xF7) && (reg == 2 || reg == 3)) ||
      ((o == 0xFE || o == 0xFF) && reg <= 1))
    return modRmForm(1, 0, true, widthOf(o));
  // Two-byte opcodes: SETcc writes one byte, MOVZX and MOVSX read a byte or word, RDTSC is
  // emulated and BSWAP takes two bytes.
  if (o == 0x0F) {
    const uint8_t second = next;
    if (second >= 0x90 && second <= 0x9F) return modRmForm(2, 0, true, 1);
    if (second == 0xAF) return modRmForm(2, 0, false, opsize_);
    if (second == 0xB6 || second == 0xBE) return modRmForm(2, 0, false, 1);
    if (second == 0xB7 || second == 0xBF) return modRmForm(2, 0, false, 2);
    if (second == 0x31) return timeStamp();
    if (second >= 0xC8 && second <= 0xCF) return fixedForm(2);
    return kTraceUnsupported;
  }
  // LEA with a register operand has no address to load.
  if (o == 0x8D) return registerOperand ? kTraceIllegalInstruction : loadEffectiveAddress();
  if (o == 0xFA || o == 0xFB) return kTraceIllegalInstruction;
  // Single-byte instructions without operands; FA and FB were refused just above.
  if ((o >= 0x40 && o <= 0x4F) || (o >= 0x90 && o <= 0x99) || o == 0x9E || o == 0x9F || (o >= 0xF8 && o <= 0xFD))
    return fixedForm(1);
  if (o >= 0xA0 && o <= 0xA3) return absoluteMove();
  if ((o >= 0xA4 && o <= 0xA7) || (o >= 0xAA && o <= 0xAF)) return stringInstruction();
  return kTraceUnsupported;
}

// --- Addresses -------------------------------------------------------------

// The guest address of the ModRM operand at pos (no segment base); pos moves
// past ModRM, SIB and displacement. ok turns false when the displacement
// passes the bytes copied into the slot.
uint32_t TStepEngine::effectiveAddress(uint32_t& pos, bool& ok, uint32_t espBias) const {
  // espBias is added wherever ESP is the base or index, for POP r/m, whose address uses ESP after
  // the pop.
  const uint8_t* s = r_.slot_;
  auto regValue = [&](uint32_t n) { return r_.reg(n) + (n == 4 ? espBias : 0); };
  const uint8_t modrm = s[pos++];
  const uint32_t mod = modrm >> 6, rm = modrm & 7;
  uint32_t address = 0, disp = 0;
  if (addrsize_ == 4) {
    uint32_t base = rm;
    if (rm == 4) {
      // The SIB byte lies past the copied bytes.
      if (pos >= slotEnd_) { ok = false; return 0x80200000; }
      const uint8_t sib = s[pos++];
      const uint32_t index = sib >> 3 & 7;
      base = sib & 7;
      // Index 4 means no index; the scale is a shift by the top two bits, so ecx*4 is ecx << 2.
      if (index != 4) address = regValue(index) << (sib >> 6);
    }
    // mod 0 with base 5 is a bare disp32 with no base register, with or without a SIB byte.
    if (mod == 0 && base == 5) disp = 4;
    else address += regValue(base);
    if (mod == 1) disp = 1;
    if (mod == 2) disp = 4;
  } else {
    // Register numbers 3, 5, 6 and 7 are BX, BP, SI and DI: rm 0 is BX+SI, rm 6 is BP, and mod 0
    // with rm 6 is a bare disp16.
    static const int8_t kBase[8] = {3, 3, 5, 5, -1, -1, 5, 3};
    static const int8_t kIndex[8] = {6, 7, 6, 7, 6, 7, -1, -1};
    if (mod == 0 && rm == 6) {
      disp = 2;
    } else {
      if (kBase[rm] >= 0) address += regValue(kBase[rm]) & 0xFFFF;
      if (kIndex[rm] >= 0) address += regValue(kIndex[rm]) & 0xFFFF;
    }
    if (mod == 1) disp = 1;
    if (mod == 2) disp = 2;
  }
  // Without a displacement this still checks pos, so an operand cut short by the slot end is
  // refused.
  if (pos + disp > slotEnd_) { ok = false; return 0x80200000; }
  uint32_t value = readSlot(pos, disp);
  if (disp == 1) value = uint32_t(int32_t(int8_t(value)));
  if (disp == 2 && addrsize_ == 4) value = uint32_t(int32_t(int16_t(value)));
  pos += disp;
  address += value;
  // Example: [ebx+ecx*4+8] with EBX 0x1000 and ECX 2 gives 0x1010. In 16-bit addressing the mask
  // wraps: 0x0010 + 0xFFFE gives 0x000E.
  return addrsize_ == 2 ? address & 0xFFFF : address;
}

bool TStepEngine::mapsIntoFile(uint32_t guest) const { return fileOffsetOf(guest) != kNone32; }

bool TStepEngine::inStackWindow(uint32_t low, uint32_t bytes) const { return r_.inStack(low, bytes); }

void TStepEngine::recordFault(uint32_t guest, bool isWrite) {
  // Above the image base the fault is kept relative to it: base 0x400000 and guest 0x401234 give
  // 0x1234.
  r_.faultAddress = guest > imageBase_ ? guest - imageBase_ : guest;
  r_.faultWrite = isWrite ? 1 : 0;
  r_.faultGuest = guest;
}

// The sandbox address of a guest access of `width` bytes: fs:[0], fs:[4] and
// fs:[8] with an FS prefix (the whole thread block in the emulated Windows),
// else the stack window, else the file's bytes, else the emulated memory.
bool TStepEngine::translate(uint32_t guest, bool fsPrefix, bool isWrite, uint32_t width, uint32_t& host) {
  // An FS access never falls through to the stack or file: outside the TEB window when emulating,
  // or outside the three dword cells otherwise, it faults.
  if (fsPrefix) {
    if (r_.emulating()) {
      if (r_.traceMemory_.sandboxOf(TTraceMemory::kTebAddress + guest, width, host) &&
          guest < TTraceMemory::kEnvironmentSize / 2)
        return true;
    } else if ((guest == 0 || guest == 4 || guest == 8) && width <= 4) {
      host = kSandboxFs + guest;
      return true;
    }
  } else if (r_.inStackLimit(guest)) {
    host = r_.stackSandbox_ + (guest - r_.stackLow());
    return true;
  } else {
    const uint32_t off = fileOffsetOf(guest);
    // Computed in 64 bits so an offset near 4 GiB cannot wrap; every byte of the access must lie
    // in the file.
    if (off != kNone32 && uint64_t(off) + width <= fileSize_) {
      if (r_.traceVis) r_.traceVis->setMemoryAccessed(off, isWrite, width);
      // Only marks the step; runSlot tells the target after the instruction has run.
      if (isWrite) writesFile_ = true;
      host = kSandboxFile + off;
      return true;
    }
    if (r_.traceMemory_.sandboxOf(guest, width, host)) return true;
  }
  recordFault(guest, isWrite);
  return false;
}

int TStepEngine::relocate(uint32_t& pos, uint32_t immSize, bool isWrite, uint32_t width, uint32_t espBias) {
  const uint32_t modrmAt = pos;
  const uint8_t modrm = r_.slot_[modrmAt];
  // A register operand needs no rewriting: ModRM plus the immediate keep their length.
  if (modrm >= 0xC0) {
    pos += 1 + immSize;
    return int(immSize + 1);
  }
  bool ok = true;
  const uint32_t guest = effectiveAddress(pos, ok, espBias);
  if (!ok || pos + immSize > slotEnd_) return -1;
  uint32_t host = 0;
  if (!translate(guest, fs_, isWrite, width, host)) return -1;
  // The immediate is saved first because the rewritten operand is longer and its disp32 overwrites
  // the bytes the immediate came from.
  uint8_t immediate[4];
  std::memcpy(immediate, r_.slot_ + pos, immSize);
  pos += immSize;
  uint8_t* out = r_.slot_ + modrmAt;
  // The reg field is kept and the operand becomes mod 00, rm 101, a bare disp32 holding the
  // sandbox address. Example: 8B 44 24 08 becomes 8B 05 plus four address bytes, 5 operand bytes
  // instead of 3.
  out[0] = uint8_t((modrm & 0x38) | 5);
  TFixedRegs::put32(out + 1, host);
  std::memcpy(out + 5, immediate, immSize);
  // The rewritten length from ModRM on; pos has meanwhile moved past the original operand, so
  // callers get both lengths.
  return int(immSize + 5);
}

// --- Natively run classes ----------------------------------------------------

int TStepEngine::modRmForm(uint32_t opcodeBytes, uint32_t immSize, bool isWrite, uint32_t width) {
  uint32_t pos = op_ + opcodeBytes;
  const int operand = relocate(pos, immSize, isWrite, width);
  if (operand < 0) return kTraceIllegalAddress;
  // The rewritten length counts from the opcode; the original one adds all prefixes to the bytes
  // relocate consumed.
  return runSlot(opcodeBytes + uint32_t(operand), prefixCount_ + (pos - op_));
}

int TStepEngine::fixedForm(uint32_t length) { return runSlot(length, prefixCount_ + length); }

// The new top (ESP - 4) in the stack window, or its four bytes in the file.
int TStepEngine::stackPush() {
  // espDelta_ makes the interpreter's ESP point at the new top's sandbox bytes; guest ESP plus the
  // delta is the sandbox address.
  const uint8_t o = opcode();
  uint32_t rewritten = 1, original = 1;
  if (o == 0x6A) rewritten = original = 2;
  if (o == 0x68) rewritten = original = opsize_ + 1;
  // PUSH ESP pushes the biased ESP, so runSlot rewrites the stored value afterwards.
  pushesEsp_ = o == 0x54 || (o == 0xFF && modRm() == 0xF4);
  if (o == 0xFF) {
    uint32_t pos = op_ + 1;
    const int operand = relocate(pos, 0, false, opsize_);
    if (operand < 0) return kTraceIllegalAddress;
    rewritten = 1 + uint32_t(operand);
    original = pos - op_;
  }
  const uint32_t esp = r_.reg(4), top = esp - 4;
  if (r_.inStackLimit(top)) {
    espDelta_ = r_.stackSandbox_ - r_.stackLow();
  } else {
    const uint32_t off = fileOffsetOf(top);
    if (off == kNone32 || uint64_t(off) + 4 > fileSize_) return kTraceIllegalStack;
    if (r_.traceVis) r_.traceVis->setMemoryAccessed(off, true, opsize_);
    writesFile_ = true;
    espDelta_ = kSandboxFile + off - top;
  }
  return runSlot(rewritten, prefixCount_ + original);
}

int TStepEngine::stackPop() {
  const uint8_t o = opcode();
  uint32_t rewritten = 1, original = 1;
  // POP ESP loads a guest value into ESP, so runSlot must not remove the bias from it.
  espLoaded_ = o == 0x5C || (o == 0x8F && modRm() == 0xC4);
  if (o == 0x8F) {
    // The destination is addressed with ESP as the pop leaves it.
    uint32_t pos = op_ + 1;
    // opsize_ as espBias addresses the destination past the popped value.
    const int operand = relocate(pos, 0, true, opsize_, opsize_);
    if (operand < 0) return kTraceIllegalAddress;
    rewritten = 1 + uint32_t(operand);
    original = pos - op_;
  }
  const uint32_t top = r_.reg(4);
  uint32_t host = 0;
  if (r_.inStackLimit(top)) {
    espDelta_ = r_.stackSandbox_ - r_.stackLow();
    host = r_.stackSandbox_ + (top - r_.stackLow());
  } else {
    const uint32_t off = fileOffsetOf(top);
    if (off == kNone32 || uint64_t(off) + 4 > fileSize_) return kTraceIllegalStack;
    if (r_.traceVis) r_.traceVis->setMemoryAccessed(off, false, opsize_);
    espDelta_ = kSandboxFile + off - top;
    host = kSandboxFile + off;
  }
  if (o == 0x9D) {
    // POPFD never loads the trap flag: runSlot clears it in memory and
    // leaves the trap pending.
    uint8_t* flags = r_.memory_.at(host, 2);
    // The trap flag is bit 8 of EFLAGS, bit 0 of the popped value's second byte.
    if (flags && (flags[1] & 1)) {
      trapFlagByte_ = flags + 1;
      if (host >= kSandboxFile) writesFile_ = true;
    }
  }
  return runSlot(rewritten, prefixCount_ + original);
}

// One iteration; the engine counts ECX and keeps EIP on the instruction
// until the repetition ends.
int TStepEngine::stringInstruction() {
  // Only one element is translated for each of EDI and ESI, so each iteration needs a new step.
  const uint8_t o = opcode();
  const uint32_t length = prefixCount_ + 1;
  if (fs_) return kTraceUnsupported;
  // REP with ECX 0 does nothing but move EIP on.
  if (rep_ && r_.reg(1) == 0) return finish(length);
  const uint32_t width = widthOf(o);
  // A4 MOVS, A6 CMPS, AA STOS, AC LODS, AE SCAS; bit 0 picks byte or full size. LODS has no
  // destination, and only MOVS and STOS write it.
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
  const uint32_t eip = r_.eip;
  // The instruction runs as one byte from the opcode, all prefixes but the kept 66 bytes left out,
  // so the interpreter makes exactly one iteration.
  const int result = runSlot(1, length);
  if (result != kTraceOk || !rep_) return result;
  const uint32_t ecx = r_.reg(1) - 1;
  r_.setReg(1, ecx);
  const bool compares = kind == 0xA6 || kind == 0xAE;
  const bool zf = r_.eflags() & kZF;
  // REPNE stops on ZF set and REPE on ZF clear, for CMPS and SCAS only. REPE CMPSB with ECX 3 and
  // a first mismatch ends with ECX 2.
  const bool ends = ecx == 0 || (compares && ((rep_ == 0xF2 && zf) || (rep_ == 0xF3 && !zf)));
  // finish already moved EIP past the instruction; putting it back repeats it on the next step.
  if (!ends) r_.eip = eip;
  return result;
}

int TStepEngine::absoluteMove() {
  const uint8_t o = opcode();
  if (op_ + 1 + addrsize_ > slotEnd_) return kTraceIllegalAddress;
  uint32_t host = 0;
  // The moffs has the address size, and A2 and A3 store to memory.
  if (!translate(readSlot(op_ + 1, addrsize_), fs_, o >= 0xA2, widthOf(o), host)) return kTraceIllegalAddress;
  TFixedRegs::put32(r_.slot_ + op_ + 1, host);
  // The absolute form is the opcode plus a 4-byte sandbox address, whatever the original moffs
  // size.
  return runSlot(5, prefixCount_ + 1 + addrsize_);
}

// The address is computed from the guest registers as the address size says;
// memory is not touched.
int TStepEngine::loadEffectiveAddress() {
  uint32_t pos = op_ + 1;
  bool ok = true;
  const uint32_t address = effectiveAddress(pos, ok);
  if (!ok) return kTraceIllegalAddress;
  const uint32_t length = prefixCount_ + (pos - op_);
  // No interpreter run, but the length, file-end and modified-code checks still apply.
  const int checked = checkNative(pos - op_, length);
  if (checked != kTraceOk) return checked;
  const uint32_t reg = regField();
  // With a 16-bit operand size the upper half of the register is kept.
  r_.setReg(reg, opsize_ == 2 ? (r_.reg(reg) & 0xFFFF0000) | (address & 0xFFFF) : address);
  return finish(length);
}

int TStepEngine::timeStamp() {
  const int checked = checkNative(2, prefixCount_ + 2);
  if (checked != kTraceOk) return checked;
  // The counter grows by 0x1000 per read; the read after low reaches 0x0FFFF000 increments high
  // and resets low to 0.
  if (r_.timeStampLow_ == 0x0FFFF000) {
    ++r_.timeStampHigh_;
    r_.timeStampLow_ = 0;
  } else {
    r_.timeStampLow_ += 0x1000;
  }
  // RDTSC returns the low half in EAX and the high half in EDX.
  r_.setReg(0, r_.timeStampLow_);
  r_.setReg(2, r_.timeStampHigh_);
  return finish(prefixCount_ + 2);
}

int TStepEngine::checkNative(uint32_t rewrittenLength, uint32_t originalLength) {
  // 15 bytes is the longest instruction the processor accepts.
  if (prefixCount_ + rewrittenLength > 15) return kTraceTooLong;
  if (uint64_t(offset_) + prefixCount_ + rewrittenLength - 1 >= fileSize_) return kTraceOverlapsEnd;
  // Asked only when the traced bytes were written or read before and the user has not chosen to
  // stop being asked.
  if (!ignoreBreakPoints_ && r_.traceVis && !r_.smcIgnore &&
      r_.traceVis->wasWrittenOrRead(offset_, originalLength, 7)) {
    const MsgAnswer answer = questions_.ask({"该下列的命令有可能地已是改变!\n你要继续跟踪？（取消忽略，直到突破中断)",
                                             "可以自我修改后的代码执行!", MsgIcon::Question, MsgButtons::YesNoCancel});
    // No refuses the step; Cancel continues and sets smcIgnore so the question is not asked again;
    // Yes just continues.
    if (answer == MsgAnswer::No) return kTraceModifiedCode;
    if (answer == MsgAnswer::Cancel) r_.smcIgnore = 1;
  }
  return kTraceOk;
}

int TStepEngine::runSlot(uint32_t rewrittenLength, uint32_t originalLength) {
  const int checked = checkNative(rewrittenLength, originalLength);
  if (checked != kTraceOk) return checked;
  // Cleared before running so the interpreter never loads TF; restored if the run fails.
  if (trapFlagByte_) {
    *trapFlagByte_ &= 0xFE;
    r_.trapPending = 1;
  }
  uint8_t* slot = r_.slot_;
  const uint32_t length = op_ + rewrittenLength;
  // Padding the rest of the 16-byte slot with NOPs leaves no trace of the original instruction's
  // tail after a shorter rewrite.
  std::memset(slot + length, 0x90, length < 16 ? 16 - length : 0);

  cpu::TCpuState cpu;
  // A copy of the guest registers; the guest state changes only on success, so a refused step
  // leaves it untouched.
  for (uint32_t i = 0; i < 8; ++i) cpu.regs[i] = r_.reg(i);
  cpu.regs[4] += espDelta_;
  cpu.regs[6] += esiDelta_;
  cpu.regs[7] += ediDelta_;
  cpu.eflags = r_.eflags();
  const cpu::TRunResult result = cpu::runInstruction(slot, length, cpu, r_.memory_, sixteen_);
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
    recordFault(result.faultAddress, result.faultWrite);
    return kTraceIllegalAddress;
  }
  if (pushesEsp_) {
    // Writes the guest ESP before the push over the biased value the interpreter pushed.
    if (uint8_t* top = r_.memory_.at(cpu.regs[4], opsize_)) {
      const uint32_t esp = r_.reg(4);
      for (uint32_t i = 0; i < opsize_; ++i) top[i] = uint8_t(esp >> (8 * i));
    }
  }
  // Removing the biases returns guest addresses; EDI 0x1000 with a delta of 0x500 runs as 0x1500
  // and comes back as 0x1000 plus what the instruction added.
  if (!espLoaded_) cpu.regs[4] -= espDelta_;
  cpu.regs[6] -= esiDelta_;
  cpu.regs[7] -= ediDelta_;
  for (uint32_t i = 0; i < 8; ++i) r_.setReg(i, cpu.regs[i]);
  // Only the GuestFlagsMask bits come from the interpreter; bit 1, reserved and always 1 in
  // EFLAGS, is forced on.
  r_.setEflags((r_.eflags() & ~cpu::GuestFlagsMask) | (cpu.eflags & cpu::GuestFlagsMask) | 2);
  // The instruction may have written fs:[0], so the SEH head is read back from its cell.
  r_.sehHead = TFixedRegs::get32(r_.sehCell());
  if (writesFile_) t_.fileChanged();
  return finish(originalLength);
}

int TStepEngine::finish(uint32_t length) {
  if (r_.traceVis) r_.traceVis->incExecuted(offset_, length);
  r_.eip += length;
  // A successful step still reports an exception when a trap is pending, as after a POPFD that
  // loaded TF.
  return r_.trapPending ? kTraceException : kTraceOk;
}

// --- Emulated control transfers -------------------------------------------------

int TStepEngine::jumpTo(uint32_t target, uint32_t length, bool record) {
  // The target must map into the file; the jump is recorded at the jumping instruction's offset.
  if (!mapsIntoFile(target)) return kTraceIllegalAddress;
  if (record)
    if (TReturnManager* history = t_.history()) history->addReturn(kReturnJump, offset_);
  if (r_.traceVis) r_.traceVis->incExecuted(offset_, length);
  r_.eip = target;
  return kTraceOk;
}

int TStepEngine::relativeBranch() {
  const uint8_t o = opcode();
  const bool twoByte = o == 0x0F;
  const bool shortForm = !twoByte && o != 0xE8 && o != 0xE9;
  const uint32_t dispSize = shortForm ? 1 : opsize_ == 2 ? 2 : 4;
  const uint32_t opcodeBytes = twoByte ? 2 : 1;
  const uint32_t length = prefixCount_ + opcodeBytes + dispSize;
  if (uint64_t(offset_) + length > fileSize_) return kTraceOverlapsEnd;
  uint32_t disp = 0;
  // The displacement is read from the file after all prefixes and opcode bytes, not from the
  // rewritten slot.
  for (uint32_t i = 0; i < dispSize; ++i) disp |= uint32_t(file_[offset_ + length - dispSize + i]) << (8 * i);
  if (dispSize == 1) disp = uint32_t(int32_t(int8_t(disp)));
  if (dispSize == 2) disp = uint32_t(int32_t(int16_t(disp)));
  // Relative to the next instruction: EB FE has length 2 and displacement -2, so the target is EIP
  // itself.
  const uint32_t next = r_.eip + length, target = next + disp;
  if (o == 0xE8) return call(target, length);

  bool taken = true;
  uint32_t ecx = r_.reg(1);
  const bool zf = r_.eflags() & kZF;
  if (twoByte) taken = r_.conditionTrue(r_.slot_[op_ + 1] & 15);
  else if (o >= 0x70 && o <= 0x7F) taken = r_.conditionTrue(o & 15);
  else if (o <= 0xE2) {
    ecx -= 1;
    taken = ecx != 0 && (o == 0xE2 || (o == 0xE1) == zf);
  } else if (o == 0xE3) {
    taken = (opsize_ == 2 ? ecx & 0xFFFF : ecx) == 0;
  }
  if (taken) {
    const int result = jumpTo(target, length, true);
    // A refused jump returns before ECX is written back, so the LOOP decrement is dropped too.
    if (result != kTraceOk) return result;
  } else {
    if (r_.traceVis) r_.traceVis->incExecuted(offset_, length);
    r_.eip = next;
  }
  // ECX is only changed by the LOOP forms; the other branches write back the same value.
  r_.setReg(1, ecx);
  return kTraceOk;
}

int TStepEngine::registerTransfer(bool isCall) {
  // Two bytes, opcode plus a ModRM with mod 3; its low three bits name the register holding the
  // target.
  const uint32_t target = r_.reg(modRm() & 7), length = prefixCount_ + 2;
  if (uint64_t(offset_) + length > fileSize_) return kTraceOverlapsEnd;
  // When emulating, a register target outside the file is treated as an imported function.
  if (r_.emulating() && !mapsIntoFile(target)) return reachImport(target, length, isCall);
  return isCall ? call(target, length) : jumpTo(target, length, true);
}

int TStepEngine::call(uint32_t target, uint32_t length) {
  // The return address needs four bytes in the stack window below ESP.
  if (!inStackWindow(r_.reg(4) - 4, 4)) return kTraceIllegalStack;
  if (!mapsIntoFile(target)) return kTraceIllegalAddress;
  r_.push(r_.eip + length);
  // Records the return position, offset_ plus length, which the matching RET's findReturn looks
  // for.
  if (TReturnManager* history = t_.history()) history->addReturn(kReturnCall, offset_ + length);
  if (r_.traceVis) r_.traceVis->incExecuted(offset_, length);
  r_.eip = target;
  return kTraceOk;
}

// CALL through memory: a call of an imported function. Three kernel32
// functions are emulated; the callee removes its arguments.
int TStepEngine::importedCall() {
  // When not emulating, the three kernel32 functions are answered here without pushing a return
  // address: their arguments are removed and EIP moves past the call.
  if (r_.emulating()) return memoryTransfer(true);
  if (!inStackWindow(r_.reg(4) - 4, 4)) return kTraceIllegalStack;
  uint32_t pos = op_ + 1;
  bool ok = true;
  const uint32_t slotAddress = effectiveAddress(pos, ok);
  if (!ok) return kTraceIllegalAddress;
  const uint32_t length = prefixCount_ + (pos - op_);
  std::string module, function;
  if (!t_.importNameAt(slotAddress, module, function) || !equalsNoCase(module, "kernel32.dll"))
    return kTraceUnsupported;
  auto nameAt = [&](uint32_t guest, std::string& name) {
    const uint32_t off = fileOffsetOf(guest);
    // The name pointer must map into the file; otherwise the step faults at that address.
    if (off == kNone32 || off >= fileSize_) {
      recordFault(guest, false);
      return false;
    }
    // Read up to kMaxNameLength bytes or the file end, stopping at the first NUL.
    const uint32_t end = uint32_t(std::min<uint64_t>(fileSize_, uint64_t(off) + kMaxNameLength));
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(file_ + off, 0, end - off));
    name.assign(reinterpret_cast<const char*>(file_ + off), (zero ? zero : file_ + end) - (file_ + off));
    return true;
  };
  const uint32_t esp = r_.reg(4);
  std::string name;
  uint32_t eax = 0, popped = 0;
  if (function == "LoadLibraryA" || function == "GetModuleHandleA") {
    // The name pointer is the single argument at ESP; the callee removes 4 bytes.
    if (!nameAt(r_.readStack(esp - r_.stackBase), name)) return kTraceIllegalAddress;
    eax = t_.findOrAddModule(name);
    popped = 4;
  } else if (function == "GetProcAddress") {
    // The module handle at ESP and the name pointer at ESP+4; the callee removes 8 bytes.
    const uint32_t module = r_.readStack(esp - r_.stackBase);
    if (!nameAt(r_.readStack(esp + 4 - r_.stackBase), name)) return kTraceIllegalAddress;
    eax = t_.resolveImport(module, name);
    popped = 8;
  } else {
    return kTraceUnsupported;
  }
  r_.setReg(4, esp + popped);
  r_.setReg(0, eax);
  return finish(length);
}

int TStepEngine::returnInstruction() {
  const bool withImmediate = opcode() == 0xC2;
  // C2 carries a 16-bit count of argument bytes to remove.
  const uint32_t length = prefixCount_ + (withImmediate ? 3 : 1);
  if (uint64_t(offset_) + length > fileSize_) return kTraceOverlapsEnd;
  const uint32_t esp = r_.reg(4);
  if (!inStackWindow(esp, 4)) return kTraceIllegalStack;
  const uint32_t target = r_.readStack(esp - r_.stackBase);
  if (target == TFixedRegs::kExceptionReturn) {
    // A refused return keeps the sentinel on the stack, as every refused
    // step leaves the registers.
    r_.setReg(4, esp + 4);
    // ESP is moved past the sentinel first and restored only for the illegal-stack result.
    const int result = r_.returnFromExceptionHandler(t_, file_, questions_);
    if (result == kTraceIllegalStack) r_.setReg(4, esp);
    else if (r_.traceVis) r_.traceVis->incExecuted(offset_, length);
    return result;
  }
  // In the emulated Windows, returning from the entry point leaves the program.
  if (target == TFixedRegs::kEntryReturn && r_.emulating()) return entryReturned();
  if (target == TFixedRegs::kTlsSentinel) {
    const char* caption = "TLS 回调返回...";
    // While callbacks remain the next one is offered, after the last the entry point; a No answer
    // leaves the registers and EIP as they were.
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
  if (targetOffset == kNone32 && r_.emulating()) return returnToImport(target, length);
  if (targetOffset == kNone32) return kTraceIllegalAddress;
  // RET 8 moves ESP by 12, the return address plus the 8 argument bytes.
  r_.setReg(4, esp + 4 + (withImmediate ? readSlot(op_ + 1, 2) : 0));
  if (TReturnManager* history = t_.history())
    if (!history->findReturn(targetOffset)) history->addReturn(kReturnRet, offset_);
  if (r_.traceVis) r_.traceVis->incExecuted(offset_, length);
  r_.eip = target;
  return kTraceOk;
}

// --- Emulated stack frames --------------------------------------------------

int TStepEngine::pushAll() {
  // Only the 32-bit form is emulated; PUSHA stores EAX, ECX, EDX, EBX, the original ESP, EBP, ESI
  // and EDI in 32 bytes below ESP.
  if (opsize_ == 2) return kTraceUnsupported;
  const uint32_t esp = r_.reg(4);
  if (!inStackWindow(esp - 32, 32)) return kTraceIllegalStack;
  for (uint32_t n : {0u, 1u, 2u, 3u}) r_.push(r_.reg(n));
  r_.push(esp);
  for (uint32_t n : {5u, 6u, 7u}) r_.push(r_.reg(n));
  return finish(prefixCount_ + 1);
}

int TStepEngine::popAll() {
  if (opsize_ == 2) return kTraceUnsupported;
  if (!inStackWindow(r_.reg(4), 32)) return kTraceIllegalStack;
  for (uint32_t n : {7u, 6u, 5u}) r_.setReg(n, r_.pop());
  // The stored ESP is discarded, as POPA does.
  r_.pop();
  for (uint32_t n : {3u, 2u, 1u, 0u}) r_.setReg(n, r_.pop());
  return finish(prefixCount_ + 1);
}

int TStepEngine::enter() {
  if (opsize_ == 2) return kTraceUnsupported;
  const uint32_t length = prefixCount_ + 4;
  if (uint64_t(offset_) + length > fileSize_) return kTraceOverlapsEnd;
  // The frame size is a 16-bit immediate and the nesting level is taken modulo 32.
  const uint32_t size = readSlot(op_ + 1, 2), level = r_.slot_[op_ + 3] % 32;
  // ENTER 8,2 makes three pushes: EBP, one copied frame pointer and the new frame; ENTER 16,0
  // makes one.
  const uint32_t pushes = level ? level + 1 : 1;
  if (!inStackWindow(r_.reg(4) - 4 * pushes, 4 * pushes)) return kTraceIllegalStack;
  // Enclosing frame pointers are copied from below EBP, so those dwords must be in the stack
  // window too.
  if (level > 1 && !inStackWindow(r_.reg(5) - 4 * (level - 1), 4 * (level - 1))) return kTraceIllegalStack;
  r_.push(r_.reg(5));
  const uint32_t frame = r_.reg(4);
  if (level) {
    for (uint32_t i = 1; i < level; ++i) {
      r_.setReg(5, r_.reg(5) - 4);
      r_.push(r_.readStack(r_.reg(5) - r_.stackBase));
    }
    r_.push(frame);
  }
  r_.setReg(5, frame);
  // The locals are reserved after the frame pointer is set: ENTER 16,0 leaves ESP 16 bytes below
  // EBP.
  r_.setReg(4, r_.reg(4) - size);
  return finish(length);
}

int TStepEngine::leave() {
  if (opsize_ == 2) return kTraceUnsupported;
  // LEAVE reads the saved EBP at EBP, so that dword must be in the stack window.
  if (!inStackWindow(r_.reg(5), 4)) return kTraceIllegalStack;
  r_.setReg(4, r_.reg(5));
  r_.setReg(5, r_.pop());
  return finish(prefixCount_ + 1);
}

}  // namespace ryx
