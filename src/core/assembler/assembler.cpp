// The candidate loop: for every form of the mnemonic and every choice of
// operand-size, address-size and segment prefix, the bytes the operands ask
// for; each candidate is decoded and compared with the typed line, and the
// shortest that matches wins (the first of equal length: the tables and the
// encodings list the conventional one first).
#include "core/assembler/assembler.h"

#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include "core/assembler/asm_forms.h"
#include "core/assembler/line_match.h"
#include "core/assembler/memory_encoding.h"
#include "core/disasm/decoder.h"
#include "core/disasm/instruction_text.h"
#include "core/disasm/text_out.h"
#include "core/listing/coloured_runs.h"

namespace ryx {
namespace {

using namespace assembler;
namespace op = disasm::operand;

struct Choice {
  bool sizePrefix;     // 66
  bool addressPrefix;  // 67
  int segment;         // override prefix, or -1
};

// The bytes of one candidate, built in instruction order.
struct Bytes {
  uint8_t b[kMaxAssembledLength];
  uint32_t n = 0;
  bool put(uint32_t value, uint32_t count) {
    if (n + count > kMaxAssembledLength) return false;
    for (uint32_t i = 0; i < count; ++i, value >>= 8) b[n++] = uint8_t(value);
    return true;
  }
};

bool isRelative(uint8_t slot) { return slot == op::Jb || slot == op::Jv || slot == op::Cv; }
bool isImplicitString(uint8_t slot) {
  return slot == op::Src || slot == op::Dst || slot == op::Xlat || slot == op::DX;
}

// The text without blanks in lower case, to tell the typed text in the
// decoder's spacing.
std::string withoutBlanks(const char* text) {
  std::string s;
  for (; *text; ++text)
    if (*text != ' ' && *text != '\t') s += char(std::tolower(static_cast<unsigned char>(*text)));
  return s;
}

constexpr uint8_t kSegmentPrefixes[6] = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65};

class Assembler {
 public:
  Assembler(const TAsmLine& line, const std::string& typed, uint32_t address, bool code16)
      : line_(&line), typed_(typed), address_(address), code16_(code16) {
    for (int i = 0; i < line.operandCount; ++i)
      unsized_ |= line.operands[i].type == AsmOperandType::Memory && line.operands[i].sizeWord == kNoSizeWord;
  }

  void tryForms(const std::vector<TAsmForm>& forms) {
    for (const TAsmForm& f : forms) tryForm(f);
  }

  bool found() const { return best_.n != 0; }
  bool ambiguous() const { return ambiguous_; }
  const Bytes& best() const { return best_; }

 private:
  void tryForm(const TAsmForm& f) {
    const bool omitted = line_->operandCount == 0 && f.slotCount > 0;
    if (omitted) {
      for (int i = 0; i < f.slotCount; ++i)
        if (!isImplicitString(f.slots[i])) return;
    } else if (line_->operandCount != f.slotCount) {
      return;
    }
    bool relative = false, addressed = f.size == disasm::kByAddress;
    for (int i = 0; i < f.slotCount; ++i) {
      relative |= isRelative(f.slots[i]);
      addressed |= isImplicitString(f.slots[i]) || f.slots[i] == op::Moffs;
      if (!omitted && line_->operands[i].type == AsmOperandType::Memory) addressed = true;
    }
    const bool x87 = !f.twoByte && f.opcode >= 0xD8 && f.opcode <= 0xDF;
    // No operand-size prefix on a branch of 32-bit code: it would cut EIP
    // to 16 bits. In 16-bit code it gives the branch a 32-bit displacement.
    // VEX forms refuse the operand-size prefix: their size is fixed.
    const bool sized = !(relative && !code16_) && !x87 && !f.vexMap && f.size != disasm::kByte;
    int segments[1 + kMaxLineOperands] = {-1};
    int segmentCount = 1;
    for (int i = 0; i < line_->operandCount; ++i)
      if (line_->operands[i].type == AsmOperandType::Memory && line_->operands[i].segment >= 0)
        segments[segmentCount++] = line_->operands[i].segment;
    for (int s66 = 0; s66 <= int(sized); ++s66)
      for (int a67 = 0; a67 <= int(addressed); ++a67)
        for (int s = 0; s < segmentCount; ++s) build(f, omitted, Choice{s66 != 0, a67 != 0, segments[s]});
  }

  // The address size of a memory operand without registers: 16 bits when
  // its number is written the listing's 16-bit way, or in 16-bit code when
  // it fits; else 32.
  bool absolute16(const TAsmOperand& m) const { return m.letterNumber || (code16_ && fitsIn(m.value, m.negative, 2)); }

  // Builds every candidate of one form and choice; none when the operands
  // do not fit the form's slots.
  void build(const TAsmForm& f, bool omitted, const Choice& c) {
    const bool opSize16 = code16_ != c.sizePrefix;
    const bool addr16 = code16_ != c.addressPrefix;
    int reg = f.fixedReg, rm = f.fixedRm, vvvv = 0;
    const TAsmOperand* memory = nullptr;
    Bytes tail;  // immediates, offsets and pointers after ModRM
    int relativeWidth = 0;
    uint32_t target = 0;
    const uint32_t sizeWidth = f.size == disasm::kByte ? 1 : f.size == disasm::kWord ? 2 : opSize16 ? 2 : 4;
    auto setField = [](int& field, int value) {
      if (field >= 0 && field != value) return false;
      field = value;
      return true;
    };
    for (int i = 0; i < f.slotCount && !omitted; ++i) {
      const TAsmOperand& o = line_->operands[i];
      if (o.type == AsmOperandType::Memory && !o.registerCount && addr16 != absolute16(o)) return;
      const bool isReg = o.type == AsmOperandType::Register, isNumber = o.type == AsmOperandType::Number;
      const bool isMemory = o.type == AsmOperandType::Memory;
      switch (f.slots[i]) {
        case op::E: case op::Ef: case op::Ew: case op::Eb: case op::Ed:
          if (isMemory && f.modrm == disasm::kModRM && !memory) memory = &o;
          else if (!(isReg && !f.memoryOnly && o.reg.cls <= RegClass::Gen32 && setField(rm, o.reg.number))) return;
          break;
        case op::Mv: case op::Mx:
          if (!isMemory || memory) return;
          memory = &o;
          break;
        case op::G: case op::Gw: case op::Gd: case op::Sw: case op::Cr: case op::Dr: case op::Tr:
          if (!isReg || !setField(reg, o.reg.number)) return;
          break;
        case op::Bd:
          if (!isReg) return;
          vvvv = o.reg.number;
          break;
        case op::Z:
          if (!isReg || o.reg.number != (f.opcode & 7)) return;
          break;
        case op::Sop:
          if (!isReg || o.reg.number != (f.opcode >> 3 & 7)) return;
          break;
        case kSlotStackI:
          if (!isReg || (o.reg.cls != RegClass::Stack && o.reg.cls != RegClass::StackTop) || !setField(rm, o.reg.number))
            return;
          break;
        case op::Iv: case op::Is:
          if (!isNumber || !fitsIn(o.value, o.negative, sizeWidth) || !tail.put(o.value, sizeWidth)) return;
          break;
        case op::Ib: case op::Isb:
          // A sign-extended byte stands for a number of the operand size;
          // the decoded text tells which numbers the byte really takes.
          if (!isNumber || !fitsIn(o.value, o.negative, sizeWidth) || !tail.put(o.value, 1)) return;
          break;
        case op::Iw:
          if (!isNumber || !fitsIn(o.value, o.negative, 2) || !tail.put(o.value, 2)) return;
          break;
        case op::Moffs:
          if (!isMemory || o.registerCount || !fitsIn(o.value, o.negative, addr16 ? 2 : 4) || !tail.put(o.value, addr16 ? 2 : 4))
            return;
          break;
        case op::Jb: case op::Jv: case op::Cv:
          if (!isNumber) return;
          relativeWidth = f.slots[i] == op::Jb ? 1 : opSize16 ? 2 : 4;
          target = o.value;
          if (!tail.put(0, uint32_t(relativeWidth))) return;
          break;
        case op::Ap:
          if (o.type != AsmOperandType::FarPointer || !fitsIn(o.value, o.negative, opSize16 ? 2 : 4) ||
              !tail.put(o.value, opSize16 ? 2 : 4) || !tail.put(o.selector, 2))
            return;
          break;
        default:  // implied operands: the decoded text checks them
          if (isNumber && f.slots[i] != op::One && f.slots[i] != op::Three) return;
          break;
      }
    }

    Bytes head;
    for (int i = 0; i < line_->prefixCount; ++i) head.put(line_->prefixes[i], 1);
    if (c.segment >= 0) head.put(kSegmentPrefixes[c.segment], 1);
    if (c.sizePrefix) head.put(0x66, 1);
    if (c.addressPrefix) head.put(0x67, 1);
    if (f.vexMap) putVex(head, f, vvvv);
    if (f.mandatoryPrefix && !f.vexMap) head.put(f.mandatoryPrefix, 1);
    if (f.twoByte) head.put(0x0F, 1);
    if (f.escape) head.put(f.escape, 1);
    head.put(f.opcode, 1);
    if (f.modrm == disasm::kNoModRM) {
      if (memory) return;
      finish(head, tail, relativeWidth, target);
      return;
    }
    const uint8_t regBits = uint8_t((reg < 0 ? 0 : reg) << 3);
    if (!memory) {
      // aam and aad name no operand: their ModRM byte is the base 10.
      Bytes b = head;
      b.put(reg < 0 && rm < 0 ? 0x0A : 0xC0 | regBits | (rm < 0 ? 0 : rm), 1);
      finish(b, tail, relativeWidth, target);
      return;
    }
    if (rm >= 0 || !memoryEncodings(*memory, addr16, encodings_)) return;
    for (const TMemoryEncoding& e : std::vector<TMemoryEncoding>(encodings_)) {
      Bytes b = head;
      b.put(e.modrm | regBits, 1);
      if (e.hasSib) b.put(e.sib, 1);
      if (!b.put(e.disp, e.dispLength)) return;
      finish(b, tail, relativeWidth, target);
    }
  }

  // The three-byte VEX prefix as nasm writes it: R, X and B clear (stored
  // inverted), the map; W and L 0, vvvv inverted, pp for the mandatory prefix.
  static void putVex(Bytes& b, const TAsmForm& f, int vvvv) {
    const uint8_t pp = f.mandatoryPrefix == 0x66 ? 1 : f.mandatoryPrefix == 0xF3 ? 2 : f.mandatoryPrefix == 0xF2 ? 3 : 0;
    b.put(0xC4, 1);
    b.put(0xE0u | f.vexMap, 1);
    b.put(uint32_t(~vvvv & 15) << 3 | pp, 1);
  }

  // Appends the tail, fills the relative displacement and checks the result.
  void finish(Bytes b, const Bytes& tail, int relativeWidth, uint32_t target) {
    const uint32_t tailStart = b.n;
    for (uint32_t i = 0; i < tail.n; ++i)
      if (!b.put(tail.b[i], 1)) return;
    if (relativeWidth) {
      const uint32_t disp = target - (address_ + b.n);
      if (relativeWidth == 1 && !fitsSignedByte(disp, int32_t(disp) < 0, 32)) return;
      uint32_t at = tailStart + tail.n - uint32_t(relativeWidth);
      for (int i = 0; i < relativeWidth; ++i) b.b[at + uint32_t(i)] = uint8_t(disp >> (8 * i));
    }
    // A memory operand without a size word: every match is seen, so that
    // two of different sizes are found out.
    if (found() && (b.n > best_.n || (b.n == best_.n && bestExact_)) && !unsized_) return;
    int impliedSize = kNoSizeWord;
    bool exact = false;
    if (!matches(b, impliedSize, exact)) return;
    if (impliedSize != kNoSizeWord) {  // a size the user left out: every match must agree
      if (impliedSize_ != kNoSizeWord && impliedSize_ != impliedSize) ambiguous_ = true;
      impliedSize_ = impliedSize;
    }
    // Of equal lengths, the one whose text is the typed text (cmp ax,22
    // and cmp ax,0022 are different bytes of the same length).
    if (!found() || b.n < best_.n || (b.n == best_.n && exact && !bestExact_)) {
      best_ = b;
      bestExact_ = exact;
    }
  }

  bool matches(const Bytes& b, int& impliedSize, bool& exact) const {
    uint8_t buffer[kMaxAssembledLength + 16] = {};
    std::memcpy(buffer, b.b, b.n);
    TInstruction insn;
    const uint32_t length = decodeInstruction(buffer, buffer, int32_t(0u - address_), code16_, TInstructionSet::Modern, insn);
    if (!insn.valid || length != b.n) return false;
    char text[disasm::kPlainTextRoom + 1] = {};
    disasm::TextOut out(text, sizeof text);
    writeInstruction(insn, out, TTextInputs{});
    out.terminate();
    stripMarkup(text);
    TAsmLine decoded;
    if (!parseLine(text, decoded).empty()) return false;
    exact = typed_ == withoutBlanks(text);
    return sameInstruction(*line_, decoded, insn, impliedSize);
  }

  const TAsmLine* line_;
  std::string typed_;  // without blanks, lower case
  uint32_t address_;
  bool code16_;
  Bytes best_;
  bool unsized_ = false;
  bool ambiguous_ = false;
  bool bestExact_ = false;
  int impliedSize_ = kNoSizeWord;
  std::vector<TMemoryEncoding> encodings_;
};

}  // namespace

TAssembly assembleInstruction(const char* text, uint32_t address, bool code16) {
  TAssembly result;
  TAsmLine line;
  result.error = parseLine(text, line);
  if (!result.error.empty()) return result;
  line.mnemonic = canonicalMnemonic(line.mnemonic);
  const std::vector<TAsmForm>* forms = &formsOf(line.mnemonic);
  // String instructions carry their size letter: movsb, stosd.
  const size_t n = line.mnemonic.size();
  const std::vector<TAsmForm>& unsized = n > 1 ? formsOf(line.mnemonic.substr(0, n - 1)) : *forms;
  const bool sizeLetter = n > 1 && std::strchr("bwd", line.mnemonic[n - 1]);
  if (forms->empty() && !(sizeLetter && !unsized.empty())) {
    result.error = "unknown instruction '" + line.mnemonic + "'";
    return result;
  }
  const std::string typed = withoutBlanks(text);
  Assembler a(line, typed, address, code16);
  a.tryForms(*forms);
  if (sizeLetter) a.tryForms(unsized);
  // xchg exchanges: its operands in the other order are the same instruction,
  // and the accumulator forms are printed with it second.
  TAsmLine swapped = line;
  if (line.mnemonic == "xchg" && line.operandCount == 2) {
    std::swap(swapped.operands[0], swapped.operands[1]);
    Assembler b(swapped, typed, address, code16);
    b.tryForms(*forms);
    if (b.found() && (!a.found() || b.best().n < a.best().n)) a = b;
  }
  if (a.ambiguous()) {
    result.error = "operand size not given: write byte, word, dword ... ptr before the memory operand";
  } else if (!a.found()) {
    result.error = "no form of '" + line.mnemonic + "' takes these operands";
  } else {
    result.length = a.best().n;
    std::memcpy(result.bytes, a.best().b, result.length);
  }
  return result;
}

uint32_t assembleIntoBuffer(uint8_t* code, const char* text, uint32_t address, bool code16) {
  if (!code || !text) return 0;
  uint32_t length = 0;
  while (length <= kMaxAssemblyText && text[length]) ++length;
  if (length > kMaxAssemblyText) return 0;
  TAssembly a = assembleInstruction(text, address, code16);
  if (a.length == 0 || a.length > kAssemblyBufferSize) return 0;
  std::memcpy(code, a.bytes, a.length);
  return a.length;
}

}  // namespace ryx
