// The instruction text written from a decoded record: prefix texts, the
// mnemonic filled to its column, then the operands separated by ",". It is
// handed to the sink `Out` in typed pieces (text_piece.h): disasm::TextOut
// writes the text with its markers; the listing markup colours the numbers
// and records their click targets as they come.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/disasm/fixed_name.h"
#include "core/disasm/instruction.h"
#include "core/disasm/known_registers.h"
#include "core/disasm/opcode_entry.h"
#include "core/disasm/symbol_source.h"
#include "core/disasm/markup_codes.h"
#include "core/disasm/text_piece.h"

namespace ryx {

struct TTextInputs {
  const TSymbolSource* symbols = nullptr;  // null: plain text without annotations
  const TKnownRegs* regs = nullptr;        // register values that replace names
};

namespace disasm::text {

constexpr int kMnemonicColumn = 6;  // operands start here, or one blank later

constexpr std::array<TFixedName<8>, 8> kRegisterNames[3] = {
    fixedNames<8>({"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"}),
    fixedNames<8>({"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"}),
    fixedNames<8>({"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"}),
};
constexpr auto kSegmentNames =
    fixedNames<32>({"es", "cs", "ss", "ds", "fs", "gs", "<undefined seg>", "<undefined seg>"});
constexpr auto kAddress16Names = fixedNames<8>({"bx+si", "bx+di", "bp+si", "bp+di", "si", "di", "bp", "bx"});
constexpr auto kSizeWords = fixedNames<16>({"byte ptr ", "word ptr ", "dword ptr ", "qword ptr ", "single ptr ",
                                            "double ptr ", "tbyte ptr ", "", "", "far ptr ", "", "",
                                            "xmmword ptr ", "ymmword ptr ", "zmmword ptr "});
constexpr auto kPrefixTexts = fixedNames<8>({"lock  ", "repnz ", "repz  "});  // each fills the mnemonic column
constexpr auto kBlanks = fixedName<8>("      ");  // up to the mnemonic column
constexpr auto kTopName = fixedName<8>("st");

// Registers written as a family name and a hex number, whole names up to 1F.
enum NumberedFamily : uint8_t { kXmm, kYmm, kZmm, kMm, kCr, kDr, kTr, kMask, kNumberedFamilies };
constexpr uint32_t kNumberedRegisters = 32;
constexpr std::array<std::array<TFixedName<8>, kNumberedRegisters>, kNumberedFamilies> numberedNames() {
  const char* families[kNumberedFamilies] = {"xmm", "ymm", "zmm", "mm", "cr", "dr", "tr", "k"};
  std::array<std::array<TFixedName<8>, kNumberedRegisters>, kNumberedFamilies> names{};
  for (uint32_t f = 0; f < kNumberedFamilies; ++f) {
    for (uint32_t n = 0; n < kNumberedRegisters; ++n) {
      TFixedName<8> name = fixedName<8>(families[f]);
      if (n >= 16) name.text[name.length++] = '1';
      name.text[name.length++] = "0123456789ABCDEF"[n & 15];
      name.text[name.length] = 0;
      names[f][n] = name;
    }
  }
  return names;
}
constexpr auto kNumberedNames = numberedNames();

// Room given to the annotation of an operand, and of a branch target or memory offset.
constexpr uint32_t kNoteSize = 400;
constexpr uint32_t kTargetNoteSize = 120;

template <class Out>
class Writer {
 public:
  Writer(const TInstruction& insn, Out& t, const TTextInputs& in) : i_(insn), t_(t), in_(in) {}

  void write() {
    if (!i_.valid) {
      t_.piece(TextPiece::Mnemonic, "db");
      t_.piece(TextPiece::Blanks, "    ");
      t_.number(i_.firstByte, 2);
      return;
    }
    prefixes();
    if (i_.vexNamed) t_.piece(TextPiece::Mnemonic, 'v');
    if (i_.namedPredicate != 0xFF) predicateMnemonic();
    else t_.piece(TextPiece::Mnemonic, *i_.mnemonic);
    switch (i_.pad) {
      case MnemonicPad::ToColumn:
        if (i_.sizeLetter) t_.piece(TextPiece::Mnemonic, i_.sizeLetter);
        pad(t_.written());
        break;
      case MnemonicPad::Own: pad(i_.mnemonic->length); break;
      case MnemonicPad::None: return;
    }
    const int count = i_.operandCount - (i_.namedPredicate != 0xFF);
    for (int n = 0; n < count; ++n) {
      if (n) t_.piece(TextPiece::Punctuation, ',');
      operandText(i_.operands[n], n + 1 == count);
      if (i_.evex) decorations(n, count);
    }
  }

 private:
  // In the order of the prefix bytes; a long run stops once the text is full.
  void prefixes() {
    uint32_t locks = 0;
    for (; locks < i_.locksBeforeRepeat && !t_.full(); ++locks) t_.piece(TextPiece::Prefix, kPrefixTexts[0]);
    if (i_.repeat) t_.piece(TextPiece::Prefix, kPrefixTexts[i_.repeat == 0xF2 ? 1 : 2]);
    for (; locks < i_.lockCount && !t_.full(); ++locks) t_.piece(TextPiece::Prefix, kPrefixTexts[0]);
  }

  // A compare with its predicate in the mnemonic: cmpltps, vcmpneq_oqpd, vpcmpnleub.
  void predicateMnemonic() {
    static constexpr auto kFloat = fixedNames<12>(
        {"eq", "lt", "le", "unord", "neq", "nlt", "nle", "ord", "eq_uq", "nge", "ngt", "false", "neq_oq", "ge",
         "gt", "true", "eq_os", "lt_oq", "le_oq", "unord_s", "neq_us", "nlt_uq", "nle_uq", "ord_s", "eq_us",
         "nge_uq", "ngt_uq", "false_os", "neq_os", "ge_oq", "gt_oq", "true_us"});
    const char* name = i_.mnemonic->text;
    const char* rest = std::strstr(name, "cmp") + 3;
    for (const char* p = name; p < rest; ++p) t_.piece(TextPiece::Mnemonic, *p);
    t_.piece(TextPiece::Mnemonic, kFloat[i_.namedPredicate]);  // vpcmp's orderings are the first eight, less 3 and 7
    t_.piece(TextPiece::Mnemonic, rest);
  }

  // AVX-512's decorations after operand n of `count`: the opmask and
  // zeroing after the first, the broadcast after its memory operand, the
  // rounding after the last operand that is no immediate.
  void decorations(int n, int count) {
    if (n == 0 && i_.opmask) {
      static constexpr auto kMasks = fixedNames<8>({"{k0}", "{k1}", "{k2}", "{k3}", "{k4}", "{k5}", "{k6}", "{k7}"});
      t_.piece(TextPiece::Decoration, kMasks[i_.opmask & 7]);
      if (i_.zeroing) t_.piece(TextPiece::Decoration, "{z}");
    }
    if (i_.broadcast && i_.operands[n].isMemory()) {
      static constexpr auto kBroadcasts = fixedNames<12>({"{1to2}", "{1to4}", "{1to8}", "{1to16}", "{1to32}"});
      uint32_t step = 0;
      while ((2u << step) < i_.broadcast && step < 4) ++step;
      t_.piece(TextPiece::Decoration, kBroadcasts[step]);
    }
    if (i_.rounding && i_.operands[n].type != OperandType::Immediate &&
        (n + 1 == count || i_.operands[n + 1].type == OperandType::Immediate)) {
      static constexpr auto kRoundings = fixedNames<12>({"{rn-sae}", "{rd-sae}", "{ru-sae}", "{rz-sae}", "{sae}"});
      t_.piece(TextPiece::Decoration, kRoundings[i_.rounding - 1]);
    }
  }

  void pad(uint32_t columns) {
    if (columns >= kMnemonicColumn) {
      t_.piece(TextPiece::Blanks, ' ');
      return;
    }
    t_.piece(TextPiece::Blanks, kBlanks, kMnemonicColumn - columns);
  }

  // The letter of a segment-relative 16-bit reference: the override's, else "d".
  char segmentLetter() const {
    return i_.segment == kNoSegmentOverride ? 'd' : kSegmentNames[i_.segment].text[0];
  }

  void segmentOverride() {
    if (i_.segment == kNoSegmentOverride) return;
    t_.piece(TextPiece::Register, kSegmentNames[i_.segment]);
    t_.piece(TextPiece::Punctuation, ':');
  }

  // The test stays at the call; the lookup, with its large buffer, does not.
  void annotate(uint32_t value, bool memory, SymbolHint hint) {
    if (in_.symbols) symbolise(value, memory, hint);
  }
  void annotateTarget(uint32_t value, bool memory, bool branch) {
    if (in_.symbols) symboliseTarget(value, memory, branch);
  }

#if defined(__GNUC__)
  __attribute__((noinline))
#endif
  void symbolise(uint32_t value, bool memory, SymbolHint hint) {
    auto&& notes = t_.notes();
    in_.symbols->symbolise(value, notes, kNoteSize, memory, hint, i_.addressDelta);
  }
#if defined(__GNUC__)
  __attribute__((noinline))
#endif
  void symboliseTarget(uint32_t value, bool memory, bool branch) {
    auto&& notes = t_.notes();
    in_.symbols->symboliseTarget(value, notes, kTargetNoteSize, memory, branch, i_.addressDelta);
  }

  void numberedRegister(NumberedFamily family, uint32_t number) {
    if (number < kNumberedRegisters) {
      t_.piece(TextPiece::Register, kNumberedNames[family][number]);
      return;
    }
    t_.piece(TextPiece::Register, kNumberedNames[family][0], kNumberedNames[family][0].length - 1);
    t_.number(number, 1);
  }

  // A register by name, or its known value where substitution is allowed.
  void registerText(uint32_t size, uint32_t reg, bool substitute, bool brackets) {
    if (substitute && in_.regs && in_.regs->known(size, reg)) {
      uint32_t v = in_.regs->value(size, reg);
      if (size == kByte) {
        t_.number(v, 2);
        return;
      }
      if (brackets) t_.piece(TextPiece::Punctuation, '[');
      if (size == kWord) t_.number(v, 4);
      else t_.reference(kMarkMemory, 0, v, 8);
      if (brackets) t_.piece(TextPiece::Punctuation, ']');
      if (size == kVar) annotate(v, brackets, SymbolHint::Value);
      return;
    }
    if (brackets) t_.piece(TextPiece::Punctuation, '[');
    t_.piece(TextPiece::Register, kRegisterNames[size][reg]);
    if (brackets) t_.piece(TextPiece::Punctuation, ']');
  }

  void memory(const TOperand& m, SymbolHint hint) {
    t_.piece(TextPiece::SizeWord, kSizeWords[m.size]);
    segmentOverride();
    uint32_t disp = m.value;
    uint32_t base = m.base, index = m.index;
    if (!m.addr16 && in_.regs) {  // known registers fold into the displacement
      if (base && in_.regs->known(kVar, base - 1)) {
        disp += in_.regs->value(kVar, base - 1);
        base = 0;
      }
      if (index && in_.regs->known(kVar, index - 1)) {
        disp += in_.regs->value(kVar, index - 1) << m.scale;
        index = 0;
      }
    }
    t_.piece(TextPiece::Punctuation, '[');
    if (!base && !index) {
      if (m.addr16) {
        disp &= 0xFFFF;
        t_.reference(kMarkSegment16, segmentLetter(), disp, 4);
      } else {
        t_.reference(kMarkMemory, 0, disp, 8);
      }
      t_.piece(TextPiece::Punctuation, ']');
      annotate(disp, true, SymbolHint::Value);
      return;
    }
    if (base && m.addr16) t_.piece(TextPiece::Register, kAddress16Names[base - 1]);
    else if (base) t_.piece(TextPiece::Register, kRegisterNames[kVar][base - 1]);
    if (index) {
      if (base) t_.piece(TextPiece::Punctuation, '+');
      if (m.scale) {
        t_.number(1u << m.scale, 1);
        t_.piece(TextPiece::Punctuation, '*');
      }
      if (m.form >= operand::VsibX && m.form <= operand::VsibZ) {  // a gather's vector index
        numberedRegister(NumberedFamily(kXmm + (m.form - operand::VsibX)), index - 1);
      } else {
        t_.piece(TextPiece::Register, kRegisterNames[kVar][index - 1]);
      }
    }
    if (disp) {
      bool negative = int32_t(disp) < 0;
      uint32_t magnitude = negative ? 0u - disp : disp;
      t_.piece(TextPiece::Punctuation, negative ? '-' : '+');
      if (m.addr16) t_.number(magnitude, 4);
      else t_.reference(kMarkMemory, 0, magnitude, 8);
    }
    t_.piece(TextPiece::Punctuation, ']');
    if (disp) annotate(disp, true, hint);
  }

  // A0...A3: the memory offset, sized by the operand size.
  void memoryOffset(const TOperand& m) {
    t_.piece(TextPiece::SizeWord, kSizeWords[m.size]);
    segmentOverride();
    t_.piece(TextPiece::Punctuation, '[');
    if (m.addr16) t_.reference(kMarkSegment16, segmentLetter(), m.value & 0xFFFF, 4);
    else t_.reference(kMarkMemory, 0, m.value, 8);
    t_.piece(TextPiece::Punctuation, ']');
    if (i_.segment == kNoSegmentOverride) annotateTarget(m.value, true, false);
  }

  void immediate(const TOperand& o) {
    const uint32_t v = o.value;
    switch (o.form) {
      case operand::Iv:
        if (o.size == kByte) t_.number(v, 2);
        else if (o.size == kWord) t_.reference(kMarkSegment16, i_.code16 ? segmentLetter() : 'd', v, 4);
        else t_.reference(kMarkMemory, 0, v, 8);
        if (i_.mnemonic->text[0] != 't') annotate(v, false, SymbolHint::Value);
        return;
      case operand::Is:
        t_.number(o.size == kByte ? v & 0xFF : o.size == kWord ? v & 0xFFFF : v, o.size == kByte ? 2 : o.size == kWord ? 4 : 8);
        if (!(i_.mnemonic->text[0] == 'c' && i_.mnemonic->text[1] == 'm')) annotate(v, false, SymbolHint::Value);
        return;
      case operand::Ib:
      case operand::Ic:
        t_.number(v, 2);
        if (i_.firstByte == 0x6A) annotate(v, false, SymbolHint::Value);
        return;
      case operand::Isb:
        if (int32_t(v) < 0) t_.piece(TextPiece::Punctuation, '-');
        t_.number(int32_t(v) < 0 ? 0u - v : v, 2);
        return;
      default: t_.number(v, 4); return;  // Iw
    }
  }

  void operandText(const TOperand& o, bool last) {
    using namespace operand;
    // Registers and r/m memory are most operands: compares pick them, where
    // the jump table over all types mispredicts more.
    if (o.type == OperandType::Register) {
      if (o.form == None) t_.piece(TextPiece::Register, kRegisterNames[o.size][o.reg]);  // x87 "ax", never a value
      else registerText(o.size, o.reg, last, false);
      return;
    }
    if (o.type == OperandType::Memory && o.form <= Eb) {
      memory(o, o.form == Ef ? SymbolHint::IndirectBranch : SymbolHint::Value);
      return;
    }
    switch (o.type) {
      case OperandType::Memory:
        switch (o.form) {
          case Moffs: memoryOffset(o); return;
          case Xlat:
          case Src:
            segmentOverride();
            registerText(o.size, o.reg, last, true);
            return;
          case Dst:
            t_.piece(TextPiece::Register, kSegmentNames[0]);
            t_.piece(TextPiece::Punctuation, ':');
            registerText(o.size, o.reg, true, true);
            return;
          default: memory(o, o.form == Ef ? SymbolHint::IndirectBranch : SymbolHint::Value); return;
        }
      case OperandType::Immediate: immediate(o); return;
      case OperandType::Relative:
        t_.reference(o.form == Cv ? kMarkCall : kMarkJump, 0, o.value, i_.code16 ? 4 : 8);
        annotateTarget(o.value, false, true);
        return;
      case OperandType::FarPointer:
        t_.farReference(i_.opcode == 0x9A ? kMarkFarCall : kMarkFarJump, o.selector, o.value, o.size == kWord ? 4 : 8);
        return;
      case OperandType::Segment: t_.piece(TextPiece::Register, kSegmentNames[o.reg]); return;
      case OperandType::Control: numberedRegister(kCr, o.reg); return;
      case OperandType::Debug: numberedRegister(kDr, o.reg); return;
      case OperandType::Test: numberedRegister(kTr, o.reg); return;
      case OperandType::Constant: t_.number(o.value, 1); return;
      case OperandType::X87Register:
        if (o.implicitTop) {
          t_.piece(TextPiece::Register, kTopName);
        } else {
          t_.piece(TextPiece::Register, kTopName);
          t_.piece(TextPiece::Punctuation, '(');
          t_.number(o.reg, 1);
          t_.piece(TextPiece::Punctuation, ')');
        }
        return;
      case OperandType::Mmx: numberedRegister(kMm, o.reg); return;
      case OperandType::Vector: numberedRegister(NumberedFamily(kXmm + o.size), o.reg); return;
      case OperandType::Mask: numberedRegister(kMask, o.reg); return;
      case OperandType::Register:  // written above
      case OperandType::None: return;
    }
  }

  const TInstruction& i_;
  Out& t_;
  const TTextInputs& in_;
};

}  // namespace disasm::text

// Writes the text of `insn` to `out`, byte for byte as the decoder always
// has: in plain mode when `in.symbols` is null.
template <class Out>
void writeInstruction(const TInstruction& insn, Out& out, const TTextInputs& in) {
  disasm::text::Writer<Out>(insn, out, in).write();
}

// The word the text begins with: "lock", "repnz" or "repz" before a
// prefixed instruction, else the mnemonic; "db" for an undecodable byte.
inline const char* leadingWord(const TInstruction& insn) {
  if (!insn.valid) return "db";
  if (insn.lockCount && (!insn.repeat || insn.locksBeforeRepeat)) return "lock";
  if (insn.repeat) return insn.repeat == 0xF2 ? "repnz" : "repz";
  return insn.mnemonic->text;
}

}  // namespace ryx
