// The SSE unit: the SSE and SSE2 forms ordinary compiled code runs (the MMX
// forms, without a 66 prefix on the integer rows, are refused).
#include <cstring>

#include "core/cpu/alu.h"
#include "core/cpu/float_units.h"
#include "core/cpu/host_float_unit.h"

namespace ryx::cpu {

namespace {

// The vector prefixes as a row key: none, 66, F3, F2.
enum TPrefix : uint8_t { kNone, k66, kF3, kF2 };

// Any other byte, including 0, counts as no prefix. The order kNone < k66 < kF3 < kF2 matters,
// because formOf tests prefix <= k66 and prefix >= kF3.
TPrefix prefixOf(uint8_t vectorPrefix) {
  return vectorPrefix == 0x66 ? k66 : vectorPrefix == 0xF3 ? kF3 : vectorPrefix == 0xF2 ? kF2 : kNone;
}

// The integer rows of 66 0F: logic, comparisons, additions and subtractions,
// unpacks; the bytes of their lanes.
bool integerRow(uint8_t op) {
  // Only with the 66 prefix does formOf give these rows a 16-byte aligned operand. Without it they
  // get width 0 and are refused.
  return (op >= 0x60 && op <= 0x62) || (op >= 0x64 && op <= 0x6A && op != 0x67) || op == 0x6C || op == 0x6D || op == 0x74 ||
         op == 0x75 || op == 0x76 || op == 0xD4 || op == 0xDB || op == 0xDF || op == 0xEB || op == 0xEF ||
         (op >= 0xF8 && op <= 0xFE && op != 0xFF);
}

// The float arithmetic rows 0F 51 58 59 5C 5D 5E 5F.
bool arithmeticRow(uint8_t op) { return op == 0x51 || op == 0x58 || op == 0x59 || (op >= 0x5C && op <= 0x5F); }

// Memory operand bytes of a form, 0 when the form is not run.
struct TForm {
  // The number of bytes read or written at the memory operand. 0 means the form does not run,
  // apart from PREFETCH, which run() lets through by opcode.
  uint32_t width;
  // Set when the memory operand is the destination, as for MOVUPS m, xmm.
  bool write;
  bool aligned;  // a 16-byte operand that must be aligned
};

// scalar is the width the prefix picks: F3 single (4), F2 double (8), none or 66 packed (16).
// Example: 0F 58 is ADDPS with 16 aligned bytes, but F2 0F 58 (ADDSD) reads 8 unaligned bytes.
TForm formOf(uint8_t op, TPrefix prefix, bool memory, uint32_t reg) {
  const uint32_t scalar = prefix == kF3 ? 4 : prefix == kF2 ? 8 : 16;
  const bool packedAligned = scalar == 16;
  switch (op) {
    case 0x10: return {scalar, false, false};
    case 0x11: return {scalar, true, false};
    case 0x12:
    case 0x16: return prefix <= k66 ? TForm{8, false, false} : TForm{};
    case 0x13:
    // The MOVLPS/MOVHPS stores exist only as memory forms.
    case 0x17: return prefix <= k66 && memory ? TForm{8, true, false} : TForm{};
    case 0x14:
    case 0x15:
    case 0x54:
    case 0x55:
    case 0x56:
    case 0x57: return prefix <= k66 ? TForm{16, false, true} : TForm{};
    case 0x18: return memory && reg < 4 ? TForm{0, false, false} : TForm{};  // PREFETCH: no access
    case 0x28: return prefix <= k66 ? TForm{16, false, true} : TForm{};
    case 0x29: return prefix <= k66 ? TForm{16, true, true} : TForm{};
    case 0x2B: return prefix <= k66 && memory ? TForm{16, true, true} : TForm{};
    case 0x2A: return prefix >= kF3 ? TForm{4, false, false} : TForm{};
    case 0x2C:
    case 0x2D: return prefix >= kF3 ? TForm{scalar, false, false} : TForm{};
    case 0x2E:
    // With 66 (the double forms) 8 bytes are read, and without a prefix 4.
    case 0x2F: return prefix <= k66 ? TForm{prefix == k66 ? 8u : 4u, false, false} : TForm{};
    case 0x5A:
      // Without a prefix, CVTPS2PD reads two singles (8 bytes). 66 (CVTPD2PS) reads an aligned 16,
      // and F3 and F2 read the scalar width.
      return prefix == kNone ? TForm{8, false, false} : TForm{prefix == k66 ? 16u : scalar, false, prefix == k66};
    case 0x5B: return prefix != kF2 ? TForm{16, false, true} : TForm{};
    case 0x6E: return prefix == k66 ? TForm{4, false, false} : TForm{};
    // 66 0F 7E stores a dword (MOVD r/m32, xmm), and F3 0F 7E loads a qword (MOVQ).
    case 0x7E: return prefix == k66 ? TForm{4, true, false} : prefix == kF3 ? TForm{8, false, false} : TForm{};
    // 66 (MOVDQA) demands alignment, while F3 (MOVDQU) does not.
    case 0x6F: return prefix == k66 || prefix == kF3 ? TForm{16, false, prefix == k66} : TForm{};
    case 0x7F: return prefix == k66 || prefix == kF3 ? TForm{16, true, prefix == k66} : TForm{};
    case 0x70: return prefix != kNone ? TForm{16, false, true} : TForm{};
    // reg 2 reads MXCSR from memory, and reg 3 writes it there.
    case 0xAE: return memory && prefix == kNone && (reg == 2 || reg == 3) ? TForm{4, reg == 3, false} : TForm{};
    case 0xC2: return {scalar, false, packedAligned};
    case 0xC6: return prefix <= k66 ? TForm{16, false, true} : TForm{};
    case 0xD6: return prefix == k66 ? TForm{8, true, false} : TForm{};
    // F3 (CVTDQ2PD) reads 8 unaligned bytes, while 66 and F2 read 16 aligned ones.
    case 0xE6: return prefix != kNone ? TForm{prefix == kF3 ? 8u : 16u, false, prefix != kF3} : TForm{};
    case 0xE7: return prefix == k66 && memory ? TForm{16, true, true} : TForm{};
    default:
      if (arithmeticRow(op)) return {scalar, false, packedAligned};
      if (integerRow(op) && prefix == k66) return {16, false, true};
      return {};
  }
}

// The register forms that have no memory form: MOVMSKPS/PD, PMOVMSKB, the
// shifts by an immediate, the fences.
bool registerOnlyForm(uint8_t op, TPrefix prefix, uint8_t modrm) {
  // Consulted only for register forms, where formOf gives these opcodes no width. 71/72 accept reg
  // 2, 4 and 6, and 73 also accepts 3 and 7.
  const uint32_t reg = modrm >> 3 & 7;
  switch (op) {
    case 0x50: return prefix <= k66;
    case 0xD7: return prefix == k66;
    case 0x71:
    case 0x72: return prefix == k66 && (reg == 2 || reg == 4 || reg == 6);
    case 0x73: return prefix == k66 && (reg == 2 || reg == 3 || reg == 6 || reg == 7);
    case 0xAE: return prefix == kNone && (modrm == 0xE8 || modrm == 0xF0 || modrm == 0xF8);
    default: return false;
  }
}

// Reads eight bytes through memcpy, so the source needs no alignment.
uint64_t lane64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

class TSseStep {
 public:
  // reg_ and rm_ index xmm registers for vector operands, and general registers for MOVD, the int
  // conversions and the mask moves.
  TSseStep(const TInstruction& insn, TPrefix prefix, uint32_t address, TCpuState& cpu, TFloatState& fpu,
           TGuestMemory& memory)
      : insn_(insn), prefix_(prefix), address_(address), cpu_(cpu), s_(fpu), memory_(memory), op_(insn.opcode),
        reg_(insn.modrm >> 3 & 7), rm_(insn.modrm & 7), memoryForm_(insn.modrm < 0xC0) {}

  // Changes cpu and fpu even when refused: the caller works on copies.
  TRunResult run();

 private:
  TRunResult unsupported() {
    result_.status = TRunStatus::Unsupported;
    return result_;
  }
  // Arithmetic of `lanes` lanes of the source into the destination.
  void arithmetic(TSseOperation operation, bool isDouble, uint32_t lanes, uint8_t predicate = 0);
  void integerOperation(const uint8_t* src);
  void shiftImmediate();
  void convert(const uint8_t* src);

  const TInstruction& insn_;
  const TPrefix prefix_;
  const uint32_t address_;
  TCpuState& cpu_;
  TFloatState& s_;
  TGuestMemory& memory_;
  TRunResult result_;
  // Exception flags collected from every sseOperate and sseCompare call. They are merged into
  // MXCSR only at the end of run().
  uint32_t raised_ = 0;
  const uint8_t op_;
  const uint32_t reg_;
  const uint32_t rm_;
  const bool memoryForm_;
  uint8_t source_[16] = {};  // the r/m operand's bytes
  uint8_t* destination_ = nullptr;
};

// Lanes are computed in place in the destination register, one at a time from lane 0. A scalar
// form has one lane, so the upper lanes keep their value.
void TSseStep::arithmetic(TSseOperation operation, bool isDouble, uint32_t lanes, uint8_t predicate) {
  const uint32_t size = isDouble ? 8 : 4;
  uint8_t* dst = s_.xmm[reg_];
  for (uint32_t i = 0; i < lanes; ++i)
    raised_ |= sseOperate(operation, isDouble, dst + i * size, source_ + i * size, s_.mxcsr, dst + i * size,
                          predicate);
}

void TSseStep::integerOperation(const uint8_t* src) {
  uint8_t* dst = s_.xmm[reg_];
  uint8_t r[16];
  const uint8_t op = op_;
  if (op == 0xDB || op == 0xDF || op == 0xEB || op == 0xEF) {  // PAND PANDN POR PXOR
    // PANDN inverts the destination, not the source.
    for (int i = 0; i < 16; ++i)
      r[i] = op == 0xDB ? dst[i] & src[i] : op == 0xDF ? ~dst[i] & src[i] : op == 0xEB ? dst[i] | src[i] : dst[i] ^ src[i];
  } else if (op >= 0x60 && op <= 0x6D) {  // PUNPCKL/H BW WD DQ QDQ, PCMPGT B W D
    if (op >= 0x64 && op <= 0x66) {
      // PCMPGTB/W/D: the lane size is 1, 2 or 4 bytes, from op - 0x64.
      const uint32_t size = 1u << (op - 0x64);
      for (uint32_t i = 0; i < 16; i += size) {
        uint64_t a = 0, b = 0;
        for (uint32_t k = size; k-- > 0;) {
          // Bytes are gathered from the top down, giving the lane's little-endian value.
          a = a << 8 | dst[i + k];
          b = b << 8 | src[i + k];
        }
        const int shift = 64 - 8 * int(size);
        // Shifting the lane to the top of 64 bits and back sign-extends it: the word 0x8000
        // becomes -32768.
        const bool greater = int64_t(a << shift) >> shift > int64_t(b << shift) >> shift;
        std::memset(r + i, greater ? 0xFF : 0, size);
      }
    } else {
      const bool high = (op >= 0x68 && op <= 0x6A) || op == 0x6D;
      // Lane size is bytes for 60/68, words for 61/69, dwords for 62/6A and qwords for 6C/6D.
      const uint32_t size = op == 0x6C || op == 0x6D ? 8 : 1u << ((op - (high ? 0x68 : 0x60)) & 3);
      // Lanes from one half of each register (low, or high from byte 8) alternate, destination
      // first: PUNPCKLBW gives dst[0], src[0], dst[1], src[1] and so on.
      for (uint32_t i = 0; i < 16 / (2 * size); ++i) {
        const uint32_t from = (high ? 8 : 0) + i * size;
        std::memcpy(r + 2 * i * size, dst + from, size);
        std::memcpy(r + (2 * i + 1) * size, src + from, size);
      }
    }
  } else if (op >= 0x74 && op <= 0x76) {  // PCMPEQ B W D
    const uint32_t size = 1u << (op - 0x74);
    // Equal lanes become all ones, and the others zero.
    for (uint32_t i = 0; i < 16; i += size) std::memset(r + i, std::memcmp(dst + i, src + i, size) ? 0 : 0xFF, size);
  } else {  // PADD B W D Q, PSUB B W D Q: D4 paddq, F8-FB psub, FC-FE padd
    // D4 and FB use qword lanes. F8-FA and FC-FE take 1, 2 or 4 bytes from the low two bits of op
    // - 0xF8.
    const uint32_t size = op == 0xD4 || op == 0xFB ? 8 : 1u << ((op - 0xF8) & 3);
    const bool subtract = op >= 0xF8 && op <= 0xFB;
    for (uint32_t i = 0; i < 16; i += size) {
      uint64_t a = 0, b = 0;
      std::memcpy(&a, dst + i, size);
      std::memcpy(&b, src + i, size);
      // Each lane is computed and copied back on its own, so no carry or borrow reaches the next
      // lane.
      const uint64_t sum = subtract ? a - b : a + b;
      std::memcpy(r + i, &sum, size);
    }
  }
  // Results are built in r, so dst is read in full before any of it changes.
  std::memcpy(dst, r, 16);
}

// 66 0F 71/72/73 with an immediate count: PSRLW PSRAW PSLLW, the D and Q
// forms, PSRLDQ PSLLDQ.
void TSseStep::shiftImmediate() {
  uint8_t* x = s_.xmm[rm_];
  // The count is the low byte of the last operand, the immediate.
  const uint32_t count = insn_.operands[insn_.operandCount - 1].value & 0xFF;
  if (op_ == 0x73 && (reg_ == 3 || reg_ == 7)) {
    uint8_t r[16] = {};
    // PSRLDQ (reg 3) moves bytes down and PSLLDQ (reg 7) moves them up, and counts above 16 clear
    // the register. Example: a right shift by 4 puts bytes 4-15 in 0-11 and zeros in 12-15.
    const uint32_t bytes = count > 16 ? 16 : count;
    for (uint32_t i = 0; i + bytes < 16; ++i) {
      if (reg_ == 3) r[i] = x[i + bytes];
      else r[i + bytes] = x[i];
    }
    std::memcpy(x, r, 16);
    return;
  }
  // 0x71 shifts words, 0x72 dwords and 0x73 qwords.
  const uint32_t size = op_ == 0x71 ? 2 : op_ == 0x72 ? 4 : 8;
  const uint32_t bits = 8 * size;
  for (uint32_t i = 0; i < 16; i += size) {
    uint64_t v = 0;
    std::memcpy(&v, x + i, size);
    if (reg_ == 4) {  // arithmetic right: a count beyond the width fills with the sign
      const int shift = 64 - int(bits);
      const int64_t s = int64_t(v << shift) >> shift;
      // Example: PSRAW by 20 on 0x8000 shifts by 15 and gives 0xFFFF.
      v = uint64_t(s >> (count >= bits ? bits - 1 : count));
    } else if (count >= bits) {
      // Logical shifts by the full width or more clear the lane.
      v = 0;
    } else {
      v = reg_ == 2 ? v >> count : v << count;
    }
    std::memcpy(x + i, &v, size);
  }
}

// 0F 5A 5B E6 and 2A 2C 2D: the conversions.
void TSseStep::convert(const uint8_t* src) {
  uint8_t* dst = s_.xmm[reg_];
  // r starts zeroed, so conversions that yield fewer bytes, such as CVTPD2PS, leave the upper
  // bytes 0.
  uint8_t r[16] = {};
  // count lanes of fromSize bytes in src become toSize-byte lanes of r at the same index.
  auto lanes = [&](TSseOperation operation, bool isDouble, uint32_t count, uint32_t fromSize, uint32_t toSize) {
    for (uint32_t i = 0; i < count; ++i)
      raised_ |= sseOperate(operation, isDouble, src + i * fromSize, src + i * fromSize, s_.mxcsr, r + i * toSize);
  };
  if (op_ == 0x5A) {
    switch (prefix_) {
      case kNone: lanes(TSseOperation::ToOtherWidth, false, 2, 4, 8); break;  // CVTPS2PD
      case k66: lanes(TSseOperation::ToOtherWidth, true, 2, 8, 4); break;     // CVTPD2PS
      case kF3:                                                              // CVTSS2SD
        // Scalar conversions start from the destination, so only its low lane changes.
        std::memcpy(r, dst, 16);
        raised_ |= sseOperate(TSseOperation::ToOtherWidth, false, src, src, s_.mxcsr, r);
        break;
      case kF2:  // CVTSD2SS
        std::memcpy(r, dst, 16);
        raised_ |= sseOperate(TSseOperation::ToOtherWidth, true, src, src, s_.mxcsr, r);
        break;
    }
  } else if (op_ == 0x5B) {
    if (prefix_ == kNone) lanes(TSseOperation::FromInt32, false, 4, 4, 4);          // CVTDQ2PS
    else lanes(prefix_ == k66 ? TSseOperation::ToInt32 : TSseOperation::ToInt32Truncated, false, 4, 4, 4);
  } else {  // E6
    if (prefix_ == kF3) lanes(TSseOperation::FromInt32, true, 2, 4, 8);  // CVTDQ2PD
    else lanes(prefix_ == kF2 ? TSseOperation::ToInt32 : TSseOperation::ToInt32Truncated, true, 2, 8, 4);
  }
  std::memcpy(dst, r, 16);
}

TRunResult TSseStep::run() {
  const TForm form = formOf(op_, prefix_, memoryForm_, reg_);
  // Memory forms run when formOf gives a width, or for PREFETCH. Register forms also run when
  // registerOnlyForm accepts them.
  const bool runs = memoryForm_ ? form.width || op_ == 0x18 : form.width || registerOnlyForm(op_, prefix_, insn_.modrm);
  // Without a host float unit every form is refused, and so are LOCK and segment overrides.
  if (!kHostFloatUnit || !insn_.valid || insn_.segment != kNoSegmentOverride || insn_.lockCount || !runs)
    return unsupported();
  // PREFETCH and the fences change nothing once accepted.
  if (op_ == 0x18 || (op_ == 0xAE && !memoryForm_)) return result_;  // PREFETCH and the fences
  // The r/m operand: memory (aligned where the form asks) or a register.
  uint8_t* memory = nullptr;
  if (memoryForm_) {
    memory = memory_.at(address_, form.width);
    // An unmapped range is reported as a memory fault. So is a 16-byte aligned form at an address
    // with any of the low four bits set, e.g. 0x1008.
    if (!memory || (form.aligned && form.width == 16 && (address_ & 15))) {
      result_.status = TRunStatus::MemoryFault;
      result_.faultAddress = address_;
      result_.faultWrite = form.write;
      return result_;
    }
    // The operand is copied into source_, so the handlers treat memory and register sources alike.
    std::memcpy(source_, memory, form.width);
  } else {
    // A register source copies all 16 bytes, whatever form.width says.
    std::memcpy(source_, s_.xmm[rm_], 16);
  }
  uint8_t* x = s_.xmm[reg_];
  // The low byte of the last operand, or 0 without operands. Only forms with an immediate use it.
  const uint8_t imm = uint8_t(insn_.operandCount ? insn_.operands[insn_.operandCount - 1].value : 0);
  uint8_t stored[16];
  uint32_t storedWidth = 0;
  // Memory results wait in stored until the exception check passes, while register destinations
  // are written at once.
  auto store = [&](const uint8_t* bytes, uint32_t width) {
    if (memoryForm_) {
      std::memcpy(stored, bytes, width);
      storedWidth = width;
    } else {
      std::memcpy(s_.xmm[rm_], bytes, width);
    }
  };
  switch (op_) {
    case 0x10:  // MOVUPS MOVUPD MOVSS MOVSD: a scalar load from memory clears the rest
      // The register forms of MOVSS/MOVSD copy only form.width bytes and keep the rest of the
      // destination.
      if (memoryForm_ && form.width < 16) std::memset(x, 0, 16);
      std::memcpy(x, source_, form.width);
      break;
    case 0x11: store(x, form.width); break;
    case 0x12:
    case 0x16:  // MOVLPS MOVHPS MOVLPD MOVHPD; MOVHLPS MOVLHPS
      // Register forms without a prefix: 12 moves the source's high qword to the destination's low
      // one (MOVHLPS), and 16 moves its low qword to the destination's high one (MOVLHPS).
      // Prefixed register forms are refused.
      if (memoryForm_) std::memcpy(x + (op_ == 0x16 ? 8 : 0), source_, 8);
      else if (prefix_ == kNone) std::memcpy(x + (op_ == 0x16 ? 8 : 0), source_ + (op_ == 0x16 ? 0 : 8), 8);
      else return unsupported();
      break;
    case 0x13:
    case 0x17: store(x + (op_ == 0x17 ? 8 : 0), 8); break;
    case 0x14:
    case 0x15: {  // UNPCKLPS/PD UNPCKHPS/PD
      uint8_t r[16];
      // Lanes from the low qword, or the high one for 15, interleave with the destination first:
      // UNPCKLPS gives x0 s0 x1 s1.
      const uint32_t size = prefix_ == k66 ? 8 : 4, from = op_ == 0x15 ? 8 : 0;
      for (uint32_t i = 0; i < 8 / size; ++i) {
        std::memcpy(r + 2 * i * size, x + from + i * size, size);
        std::memcpy(r + (2 * i + 1) * size, source_ + from + i * size, size);
      }
      std::memcpy(x, r, 16);
      break;
    }
    case 0x28:
    case 0x6F: std::memcpy(x, source_, 16); break;
    case 0x29:
    case 0x2B:
    case 0x7F:
    case 0xE7: store(x, 16); break;
    // The register form reads the general register's four bytes, and F2 converts to double.
    case 0x2A: raised_ |= sseOperate(TSseOperation::FromInt32, prefix_ == kF2, x, memoryForm_ ? source_ : reinterpret_cast<const uint8_t*>(&cpu_.regs[rm_]), s_.mxcsr, x); break;
    case 0x2C:
    case 0x2D: {
      uint8_t r[4];
      raised_ |= sseOperate(op_ == 0x2C ? TSseOperation::ToInt32Truncated : TSseOperation::ToInt32, prefix_ == kF2,
                            source_, source_, s_.mxcsr, r);
      // The 32-bit result goes to general register reg_.
      std::memcpy(&cpu_.regs[reg_], r, 4);
      break;
    }
    case 0x2E:
    case 0x2F: {  // UCOMISS UCOMISD COMISS COMISD
      uint32_t flags = 0;
      const int relation = sseCompare(prefix_ == k66, op_ == 0x2F, x, source_, s_.mxcsr, flags);
      raised_ |= flags;
      // relation 2 is unordered (ZF PF CF), a negative relation is less (CF), 0 is equal (ZF), and
      // anything else is greater (none). OF, SF and AF are always cleared.
      const uint32_t result = relation == 2 ? FlagZF | FlagPF | FlagCF : relation < 0 ? FlagCF : relation == 0 ? FlagZF : 0;
      cpu_.eflags = (cpu_.eflags & ~(FlagOF | FlagSF | FlagAF | FlagZF | FlagPF | FlagCF)) | result;
      break;
    }
    case 0x50: {  // MOVMSKPS MOVMSKPD
      const uint32_t size = prefix_ == k66 ? 8 : 4;
      uint32_t mask = 0;
      // Bit i is the sign bit of lane i, the top bit of the lane's last byte: PS lanes with signs
      // -, +, +, - give 0b1001.
      for (uint32_t i = 0; i < 16 / size; ++i) mask |= uint32_t(source_[i * size + size - 1] >> 7) << i;
      cpu_.regs[reg_] = mask;
      break;
    }
    case 0x54:
    case 0x55:
    case 0x56:
    case 0x57:  // ANDPS ANDNPS ORPS XORPS and the PD forms
      for (int i = 0; i < 16; ++i)
        x[i] = op_ == 0x54 ? x[i] & source_[i] : op_ == 0x55 ? ~x[i] & source_[i] : op_ == 0x56 ? x[i] | source_[i] : x[i] ^ source_[i];
      break;
    case 0x5A:
    case 0x5B:
    case 0xE6: convert(source_); break;
    case 0x6E:  // MOVD xmm, r/m32
      std::memset(x, 0, 16);
      // The register form reads the general register's four bytes, and the rest of the xmm
      // register is zero.
      std::memcpy(x, memoryForm_ ? source_ : reinterpret_cast<const uint8_t*>(&cpu_.regs[rm_]), 4);
      break;
    case 0x7E:
      if (prefix_ == kF3) {  // MOVQ xmm, xmm/m64
        const uint64_t v = lane64(source_);
        std::memset(x, 0, 16);
        std::memcpy(x, &v, 8);
      } else if (memoryForm_) {  // MOVD r/m32, xmm
        store(x, 4);
      } else {
        // MOVD to a general register writes all 32 bits of it.
        std::memcpy(&cpu_.regs[rm_], x, 4);
      }
      break;
    case 0x70: {  // PSHUFD PSHUFHW PSHUFLW
      uint8_t r[16];
      // r starts as the source, so PSHUFHW and PSHUFLW pass the other half through.
      std::memcpy(r, source_, 16);
      if (prefix_ == k66) {
        // Each pair of immediate bits picks the source dword for one lane: 0x1B gives lanes 3, 2,
        // 1, 0.
        for (int i = 0; i < 4; ++i) std::memcpy(r + 4 * i, source_ + 4 * (imm >> (2 * i) & 3), 4);
      } else {
        // PSHUFHW (F3) shuffles the words in bytes 8-15, and PSHUFLW (F2) those in bytes 0-7.
        const int base = prefix_ == kF3 ? 8 : 0;
        for (int i = 0; i < 4; ++i) std::memcpy(r + base + 2 * i, source_ + base + 2 * (imm >> (2 * i) & 3), 2);
      }
      std::memcpy(x, r, 16);
      break;
    }
    case 0x71:
    case 0x72:
    case 0x73: shiftImmediate(); break;
    case 0xAE:
      if (reg_ == 2) {  // LDMXCSR: reserved bits set are a fault the guest gets as refused
        uint32_t v;
        std::memcpy(&v, source_, 4);
        // A value with any of the upper 16 bits set is refused before MXCSR changes.
        if (v & 0xFFFF0000u) return unsupported();
        s_.mxcsr = v;
      } else {
        // STMXCSR goes through store, so memory is written only after the final check.
        store(reinterpret_cast<const uint8_t*>(&s_.mxcsr), 4);
      }
      break;
    case 0xC2: {  // CMPPS CMPPD CMPSS CMPSD
      // Predicates above 7 are refused.
      if (imm > 7) return unsupported();
      const bool isDouble = prefix_ == k66 || prefix_ == kF2;
      // Scalar forms compare one lane, CMPPD two and CMPPS four, with imm passed as the predicate.
      arithmetic(TSseOperation::Compare, isDouble, prefix_ >= kF3 ? 1 : isDouble ? 2 : 4, imm);
      break;
    }
    case 0xC6: {  // SHUFPS SHUFPD
      uint8_t r[16];
      if (prefix_ == k66) {
        // SHUFPD: immediate bit 0 picks the destination's qword for the low half, and bit 1 the
        // source's qword for the high half.
        std::memcpy(r, x + 8 * (imm & 1), 8);
        std::memcpy(r + 8, source_ + 8 * (imm >> 1 & 1), 8);
      } else {
        // SHUFPS: result lanes 0-1 come from the destination and 2-3 from the source, each chosen
        // by two immediate bits.
        for (int i = 0; i < 4; ++i) std::memcpy(r + 4 * i, (i < 2 ? x : source_) + 4 * (imm >> (2 * i) & 3), 4);
      }
      std::memcpy(x, r, 16);
      break;
    }
    case 0xD6:  // MOVQ xmm/m64, xmm
      if (memoryForm_) {
        store(x, 8);
      } else {
        // The register form zeroes the destination's upper qword.
        std::memset(s_.xmm[rm_], 0, 16);
        std::memcpy(s_.xmm[rm_], x, 8);
      }
      break;
    case 0xD7: {  // PMOVMSKB
      uint32_t mask = 0;
      for (uint32_t i = 0; i < 16; ++i) mask |= uint32_t(source_[i] >> 7) << i;
      cpu_.regs[reg_] = mask;
      break;
    }
    default:
      if (arithmeticRow(op_)) {
        // Indexed by op - 0x50. arithmeticRow admits only 51, 58, 59 and 5C-5F, so only their
        // entries are read.
        static constexpr TSseOperation kByOpcode[16] = {
            TSseOperation::Add,      TSseOperation::SquareRoot, TSseOperation::Add,     TSseOperation::Add,
            TSseOperation::Add,      TSseOperation::Add,        TSseOperation::Add,     TSseOperation::Add,
            TSseOperation::Add,      TSseOperation::Multiply,   TSseOperation::Add,     TSseOperation::Add,
            TSseOperation::Subtract, TSseOperation::Minimum,    TSseOperation::Divide,  TSseOperation::Maximum};
        const bool isDouble = prefix_ == k66 || prefix_ == kF2;
        arithmetic(kByOpcode[op_ - 0x50], isDouble, prefix_ >= kF3 ? 1 : isDouble ? 2 : 4);
        break;
      }
      integerOperation(source_);
      break;
  }
  // An exception MXCSR does not mask is refused; the flags stay set.
  if (raised_ & ~(s_.mxcsr >> 7) & kMxcsrExceptions) return unsupported();
  s_.mxcsr |= raised_;
  // Memory is written last, only on success, through the pointer resolved at the start of run().
  if (storedWidth) std::memcpy(memory, stored, storedWidth);
  return result_;
}

}  // namespace

// These are the two-byte opcodes the unit considers at all. Whether a form runs also depends on
// prefix and ModRM (formOf, registerOnlyForm).
bool sseOpcode(uint8_t op) {
  return (op >= 0x10 && op <= 0x18) || op == 0x28 || op == 0x29 || (op >= 0x2A && op <= 0x2F) ||
         (op >= 0x50 && op <= 0x5F && op != 0x52 && op != 0x53) || (op >= 0x60 && op <= 0x76 && op != 0x63 && op != 0x6B) ||
         op == 0x7E || op == 0x7F || op == 0xAE || op == 0xC2 || op == 0xC6 || op == 0xD4 || op == 0xD6 ||
         op == 0xD7 || op == 0xDB || op == 0xDF || op == 0xE6 || op == 0xE7 || op == 0xEB || op == 0xEF ||
         (op >= 0xF8 && op <= 0xFE);
}

bool sseInstruction(const TInstruction& insn, uint8_t vectorPrefix, TFloatAccess& access) {
  access = TFloatAccess{};
  // One-byte, VEX-encoded and unlisted opcodes are not taken as SSE instructions.
  if (!insn.twoByte || insn.vex || !sseOpcode(insn.opcode)) return false;
  const TPrefix prefix = prefixOf(vectorPrefix);
  const bool memory = insn.modrm < 0xC0;
  const TForm form = formOf(insn.opcode, prefix, memory, insn.modrm >> 3 & 7);
  // Register forms report no memory access, and access stays zeroed.
  if (!memory) return form.width || registerOnlyForm(insn.opcode, prefix, insn.modrm);
  access.width = form.width;
  access.write = form.write;
  // Memory forms report width and direction so the caller can map the operand. PREFETCH reports
  // width 0 and is still accepted.
  return form.width || insn.opcode == 0x18;
}

TRunResult executeSse(const TInstruction& insn, uint8_t vectorPrefix, uint32_t address, TCpuState& cpu,
                      TFloatState& fpu, TGuestMemory& memory) {
  return TSseStep(insn, prefixOf(vectorPrefix), address, cpu, fpu, memory).run();
}

}  // namespace ryx::cpu
