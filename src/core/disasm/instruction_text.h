// The instruction text written from a decoded record: prefix texts, the
// mnemonic filled to its column, then the operands separated by ",". The
// writer `Out` takes plain text (put, hex), numbers the listing may turn
// into references (reference, farReference) and operand annotations
// (annotation); it tells how much it has written and whether it is full.
// disasm::TextOut writes the text with its markers; the listing markup
// colours the numbers as they come.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/disasm/fixed_name.h"
#include "core/disasm/instruction.h"
#include "core/disasm/known_registers.h"
#include "core/disasm/opcode_entry.h"
#include "core/disasm/symbol_source.h"
#include "core/disasm/markup_codes.h"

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
constexpr auto kVectorNames = fixedNames<8>({"xmm", "ymm", "zmm"});
constexpr auto kPrefixTexts = fixedNames<8>({"lock  ", "repnz ", "repz  "});  // each fills the mnemonic column
constexpr auto kBlanks = fixedName<8>("      ");  // up to the mnemonic column

template <class Out>
class Writer {
 public:
  Writer(const TInstruction& insn, Out& t, const TTextInputs& in) : i_(insn), t_(t), in_(in) {}

  void write() {
    if (!i_.valid) {
      t_.put("db    ");
      t_.hex(i_.firstByte, 2);
      return;
    }
    prefixes();
    if (i_.vexNamed) t_.put('v');
    if (i_.namedPredicate != 0xFF) predicateMnemonic();
    else t_.put(*i_.mnemonic);
    switch (i_.pad) {
      case MnemonicPad::ToColumn:
        if (i_.sizeLetter) t_.put(i_.sizeLetter);
        pad(t_.written());
        break;
      case MnemonicPad::Own: pad(i_.mnemonic->length); break;
      case MnemonicPad::None: return;
    }
    const int count = i_.operandCount - (i_.namedPredicate != 0xFF);
    for (int n = 0; n < count; ++n) {
      if (n) t_.put(',');
      operandText(i_.operands[n], n + 1 == count);
      if (i_.evex) decorations(n, count);
    }
  }

 private:
  // In the order of the prefix bytes; a long run stops once the text is full.
  void prefixes() {
    uint32_t locks = 0;
    for (; locks < i_.locksBeforeRepeat && !t_.full(); ++locks) t_.put(kPrefixTexts[0]);
    if (i_.repeat) t_.put(kPrefixTexts[i_.repeat == 0xF2 ? 1 : 2]);
    for (; locks < i_.lockCount && !t_.full(); ++locks) t_.put(kPrefixTexts[0]);
  }

  // A compare with its predicate in the mnemonic: cmpltps, vcmpneq_oqpd, vpcmpnleub.
  void predicateMnemonic() {
    static constexpr auto kFloat = fixedNames<12>(
        {"eq", "lt", "le", "unord", "neq", "nlt", "nle", "ord", "eq_uq", "nge", "ngt", "false", "neq_oq", "ge",
         "gt", "true", "eq_os", "lt_oq", "le_oq", "unord_s", "neq_us", "nlt_uq", "nle_uq", "ord_s", "eq_us",
         "nge_uq", "ngt_uq", "false_os", "neq_os", "ge_oq", "gt_oq", "true_us"});
    const char* name = i_.mnemonic->text;
    const char* rest = std::strstr(name, "cmp") + 3;
    for (const char* p = name; p < rest; ++p) t_.put(*p);
    t_.put(kFloat[i_.namedPredicate]);  // vpcmp's orderings are the first eight, less 3 and 7
    t_.put(rest);
  }

  // AVX-512's decorations after operand n of `count`: the opmask and
  // zeroing after the first, the broadcast after its memory operand, the
  // rounding after the last operand that is no immediate.
  void decorations(int n, int count) {
    if (n == 0 && i_.opmask) {
      t_.put("{k");
      t_.hex(i_.opmask, 1);
      t_.put('}');
      if (i_.zeroing) t_.put("{z}");
    }
    if (i_.broadcast && i_.operands[n].isMemory()) {
      t_.put("{1to");
      if (i_.broadcast >= 10) t_.put('1');
      t_.put(char('0' + i_.broadcast % 10));
      t_.put('}');
    }
    if (i_.rounding && i_.operands[n].type != OperandType::Immediate &&
        (n + 1 == count || i_.operands[n + 1].type == OperandType::Immediate)) {
      static constexpr auto kRoundings = fixedNames<12>({"{rn-sae}", "{rd-sae}", "{ru-sae}", "{rz-sae}", "{sae}"});
      t_.put(kRoundings[i_.rounding - 1]);
    }
  }

  void pad(uint32_t columns) {
    if (columns >= kMnemonicColumn) {
      t_.put(' ');
      return;
    }
    t_.put(kBlanks, kMnemonicColumn - columns);
  }

  // The letter of a segment-relative 16-bit reference: the override's, else "d".
  char segmentLetter() const {
    return i_.segment == kNoSegmentOverride ? 'd' : kSegmentNames[i_.segment].text[0];
  }

  void segmentOverride() {
    if (i_.segment == kNoSegmentOverride) return;
    t_.put(kSegmentNames[i_.segment]);
    t_.put(':');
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
    char note[400];
    in_.symbols->symbolise(value, note, sizeof note, memory, hint, i_.addressDelta);
    t_.annotation(note);
  }
#if defined(__GNUC__)
  __attribute__((noinline))
#endif
  void symboliseTarget(uint32_t value, bool memory, bool branch) {
    char note[120];
    in_.symbols->symboliseTarget(value, note, sizeof note, memory, branch, i_.addressDelta);
    t_.annotation(note);
  }

  // A register by name, or its known value where substitution is allowed.
  void registerText(uint32_t size, uint32_t reg, bool substitute, bool brackets) {
    if (substitute && in_.regs && in_.regs->known(size, reg)) {
      uint32_t v = in_.regs->value(size, reg);
      if (size == kByte) {
        t_.hex(v, 2);
        return;
      }
      if (brackets) t_.put('[');
      if (size == kWord) t_.hex(v, 4);
      else t_.reference(kMarkMemory, 0, v, 8);
      if (brackets) t_.put(']');
      if (size == kVar) annotate(v, brackets, SymbolHint::Value);
      return;
    }
    if (brackets) t_.put('[');
    t_.put(kRegisterNames[size][reg]);
    if (brackets) t_.put(']');
  }

  void memory(const TOperand& m, SymbolHint hint) {
    t_.put(kSizeWords[m.size]);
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
    t_.put('[');
    if (!base && !index) {
      if (m.addr16) {
        disp &= 0xFFFF;
        t_.reference(kMarkSegment16, segmentLetter(), disp, 4);
      } else {
        t_.reference(kMarkMemory, 0, disp, 8);
      }
      t_.put(']');
      annotate(disp, true, SymbolHint::Value);
      return;
    }
    if (base && m.addr16) t_.put(kAddress16Names[base - 1]);
    else if (base) t_.put(kRegisterNames[kVar][base - 1]);
    if (index) {
      if (base) t_.put('+');
      if (m.scale) {
        t_.hex(1u << m.scale, 1);
        t_.put('*');
      }
      if (m.form >= operand::VsibX && m.form <= operand::VsibZ) {  // a gather's vector index
        t_.put(kVectorNames[m.form - operand::VsibX]);
        t_.hex(index - 1, 1);
      } else {
        t_.put(kRegisterNames[kVar][index - 1]);
      }
    }
    if (disp) {
      bool negative = int32_t(disp) < 0;
      uint32_t magnitude = negative ? 0u - disp : disp;
      t_.put(negative ? '-' : '+');
      if (m.addr16) t_.hex(magnitude, 4);
      else t_.reference(kMarkMemory, 0, magnitude, 8);
    }
    t_.put(']');
    if (disp) annotate(disp, true, hint);
  }

  // A0...A3: the memory offset, sized by the operand size.
  void memoryOffset(const TOperand& m) {
    t_.put(kSizeWords[m.size]);
    segmentOverride();
    t_.put('[');
    if (m.addr16) t_.reference(kMarkSegment16, segmentLetter(), m.value & 0xFFFF, 4);
    else t_.reference(kMarkMemory, 0, m.value, 8);
    t_.put(']');
    if (i_.segment == kNoSegmentOverride) annotateTarget(m.value, true, false);
  }

  void immediate(const TOperand& o) {
    const uint32_t v = o.value;
    switch (o.form) {
      case operand::Iv:
        if (o.size == kByte) t_.hex(v, 2);
        else if (o.size == kWord) t_.reference(kMarkSegment16, i_.code16 ? segmentLetter() : 'd', v, 4);
        else t_.reference(kMarkMemory, 0, v, 8);
        if (i_.mnemonic->text[0] != 't') annotate(v, false, SymbolHint::Value);
        return;
      case operand::Is:
        t_.hex(o.size == kByte ? v & 0xFF : o.size == kWord ? v & 0xFFFF : v, o.size == kByte ? 2 : o.size == kWord ? 4 : 8);
        if (!(i_.mnemonic->text[0] == 'c' && i_.mnemonic->text[1] == 'm')) annotate(v, false, SymbolHint::Value);
        return;
      case operand::Ib:
      case operand::Ic:
        t_.hex(v, 2);
        if (i_.firstByte == 0x6A) annotate(v, false, SymbolHint::Value);
        return;
      case operand::Isb:
        if (int32_t(v) < 0) t_.put('-');
        t_.hex(int32_t(v) < 0 ? 0u - v : v, 2);
        return;
      default: t_.hex(v, 4); return;  // Iw
    }
  }

  void operandText(const TOperand& o, bool last) {
    using namespace operand;
    // Registers and r/m memory are most operands: compares pick them, where
    // the jump table over all types mispredicts more.
    if (o.type == OperandType::Register) {
      if (o.form == None) t_.put(kRegisterNames[o.size][o.reg]);  // x87 "ax", never a value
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
            t_.put("es:");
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
      case OperandType::Segment: t_.put(kSegmentNames[o.reg]); return;
      case OperandType::Control: t_.put("cr"); t_.hex(o.reg, 1); return;
      case OperandType::Debug: t_.put("dr"); t_.hex(o.reg, 1); return;
      case OperandType::Test: t_.put("tr"); t_.hex(o.reg, 1); return;
      case OperandType::Constant: t_.put(char('0' + o.value)); return;
      case OperandType::X87Register:
        if (o.implicitTop) {
          t_.put("st");
        } else {
          t_.put("st(");
          t_.hex(o.reg, 1);
          t_.put(')');
        }
        return;
      case OperandType::Mmx: t_.put("mm"); t_.hex(o.reg, 1); return;
      case OperandType::Vector: t_.put(kVectorNames[o.size]); t_.hex(o.reg, 1); return;
      case OperandType::Mask: t_.put('k'); t_.hex(o.reg, 1); return;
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
