// decodeInstruction: prefixes, opcode row, ModRM and groups, validity and
// mnemonic, then the operands; the x87 escapes take their own short path.
// Everything lands in the instruction record; the text is written from it.
#include "core/disasm/decoder.h"

#include "core/disasm/decode_context.h"
#include "core/disasm/evex_decode.h"
#include "core/disasm/instruction_text.h"
#include "core/disasm/modern_rows.h"
#include "core/disasm/opcode_tables.h"
#include "core/disasm/operands.h"
#include "core/disasm/text_out.h"

namespace ryx {
namespace disasm {
namespace {

// Runs of prefix bytes at least this long are remembered in a TPrefixRun.
constexpr uint32_t kRememberedRun = 16;

// What the decoder asks of every instruction's first bytes, one table entry
// per byte value: a lookup instead of a chain of compares.
enum : uint8_t { kPrefixByte = 1, kStringOpcode = 2 };

struct ByteFlags {
  uint8_t flags[256];
  bool has(uint8_t b, uint8_t flag) const { return flags[b] & flag; }
};

constexpr ByteFlags byteFlags() {
  ByteFlags t{};
  const uint8_t prefixes[] = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67, 0xF0, 0xF2, 0xF3};
  for (uint8_t b : prefixes) t.flags[b] |= kPrefixByte;
  // Only these one-byte instructions take a repeat prefix and a size letter.
  for (uint32_t b = 0; b < 256; ++b)
    if ((b >= 0x6C && b <= 0x6F) || (b >= 0xA4 && b <= 0xA7) || (b >= 0xAA && b <= 0xAF)) t.flags[b] |= kStringOpcode;
  return t;
}

constexpr ByteFlags kByteFlags = byteFlags();

constexpr TMnemonic kNoMnemonic{};
constexpr TMnemonic kUndecodableMnemonic = fixedName<kMnemonicSlot>("db");

bool isStringOpcode(uint8_t op) { return kByteFlags.has(op, kStringOpcode); }

int8_t segmentOf(uint8_t prefix) {
  return int8_t(prefix >= 0x64 ? prefix - 0x60 : prefix >> 3 & 3);  // es, cs, ss, ds / fs, gs
}

bool decodeX87(DisasmContext& c, uint8_t escape) {
  TInstruction& out = c.out;
  uint8_t modrm = c.in.u8();
  out.modrm = modrm;
  const X87Entry& row = kX87Map[escape - 0xD8][modrm >> 3 & 7];
  out.pad = MnemonicPad::Own;
  if (modrm < 0xC0) {
    if (!row.memory.length) return false;
    out.mnemonic = &row.memory;
    out.operandCount = 1;
    TOperand& m = out.operands[0];
    decodeModRM(c, modrm, m);
    m.form = operand::E;
    m.size = row.memorySize;
    return true;
  }
  const uint8_t rm = modrm & 7u;
  const TMnemonic* name = row.form == X87Form::ByRM || row.form == X87Form::ByRMax ? &row.byRM[rm]
                          : row.registerName.length                               ? &row.registerName
                                                                                  : &row.memory;
  if (row.form == X87Form::None || !name->length) return false;
  out.mnemonic = name;
  auto stack = [&](int i, uint8_t reg, bool top) {
    out.operands[i] = emptyOperand();
    out.operands[i].type = OperandType::X87Register;
    out.operands[i].reg = reg;
    out.operands[i].implicitTop = top;
  };
  switch (row.form) {
    case X87Form::ByRM: out.pad = MnemonicPad::None; break;
    case X87Form::StI: out.operandCount = 1; stack(0, rm, false); break;
    case X87Form::StStI: out.operandCount = 2; stack(0, 0, true); stack(1, rm, false); break;
    case X87Form::StIst: out.operandCount = 2; stack(0, rm, false); stack(1, 0, true); break;
    default:  // ByRMax
      out.operandCount = 1;
      out.operands[0] = emptyOperand();
      out.operands[0].type = OperandType::Register;
      out.operands[0].size = kWord;
      out.operands[0].reg = kRegEax;
      break;
  }
  return true;
}

// The effect of the prefixes in [from, run.end) from the remembered run.
// False: two repeat prefixes, undecodable.
bool applyRun(TPrefixRun& run, const uint8_t* from, TInstruction& out) {
  for (; run.at < from; ++run.at) {
    if (*run.at == 0x66) --run.sizePrefixes;
    else if (*run.at == 0x67) --run.addressPrefixes;
    else if (*run.at == 0xF0) --run.locks;
  }
  if (run.secondLastRepeat && from <= run.secondLastRepeat) return false;
  if (run.lastSegment && from <= run.lastSegment) out.segment = segmentOf(*run.lastSegment);
  if (run.sizePrefixes & 1) out.opSize = out.opSize == kWord ? kVar : kWord;
  if (run.addressPrefixes & 1) out.addr16 = !out.addr16;
  out.lockCount = run.locks;
  if (run.lastRepeat && from <= run.lastRepeat) {
    out.repeat = *run.lastRepeat;
    out.locksBeforeRepeat = run.locks - run.locksAfterLastRepeat;
  }
  out.prefixCount = uint32_t(run.end - from);
  return true;
}

void rememberRun(TPrefixRun& run, const uint8_t* from, const uint8_t* end) {
  run = TPrefixRun();
  run.at = from;
  run.end = end;
  for (const uint8_t* p = from; p < end; ++p) {
    switch (*p) {
      case 0x66: ++run.sizePrefixes; break;
      case 0x67: ++run.addressPrefixes; break;
      case 0xF0: ++run.locks; ++run.locksAfterLastRepeat; break;
      case 0xF2: case 0xF3:
        run.secondLastRepeat = run.lastRepeat;
        run.lastRepeat = p;
        run.locksAfterLastRepeat = 0;
        break;
      default: run.lastSegment = p; break;
    }
  }
}

// Prefixes, up to the first byte that is none; leaves `op` on it. False:
// undecodable. Any number of prefixes is allowed.
bool readPrefixes(DisasmContext& c, uint8_t& op, TPrefixRun* run) {
  TInstruction& out = c.out;
  const uint8_t* start = c.in.p;
  if (run && start >= run->at && start < run->end) {
    if (!applyRun(*run, start, out)) return false;
    c.in.p = run->end;
    op = c.in.u8();
    return true;
  }
  for (op = c.in.u8(); kByteFlags.has(op, kPrefixByte); op = c.in.u8()) {
    switch (op) {
      case 0x26: case 0x2E: case 0x36: case 0x3E: case 0x64: case 0x65:
        out.segment = segmentOf(op);
        continue;
      case 0x66:
        out.opSize = out.opSize == kWord ? kVar : kWord;
        continue;
      case 0x67:
        out.addr16 = !out.addr16;
        continue;
      case 0xF0:
        ++out.lockCount;
        continue;
      default:  // F2, F3
        if (out.repeat) return false;
        out.repeat = op;
        out.locksBeforeRepeat = out.lockCount;
        continue;
    }
  }
  out.prefixCount = uint32_t(c.in.p - 1 - start);
  if (run && out.prefixCount >= kRememberedRun) rememberRun(*run, start, c.in.p - 1);
  return true;
}

// The mandatory prefix of an SSE row: F2 or F3, else 66.
MandatoryPrefix mandatoryPrefix(const TInstruction& out) {
  if (out.repeat) return out.repeat == 0xF3 ? kPrefixF3 : kPrefixF2;
  return out.opSize != (out.code16 ? kWord : kVar) ? kPrefix66 : kNoPrefix;
}

// C4 / C5 with a register ModRM (else LES / LDS): the VEX prefix's fields
// into the record and the row of its map, opcode and prefix. False:
// undecodable (other prefixes before it, no such row).
bool vexRow(DisasmContext& c, uint8_t& op, const OpcodeEntry*& row, uint8_t& vvvvAt) {
  TInstruction& out = c.out;
  if (out.repeat || out.lockCount || mandatoryPrefix(out) != kNoPrefix) return false;
  const uint8_t first = c.in.u8();
  uint8_t fields = first;  // W vvvv L pp
  uint32_t map = kMap0F;
  if (op == 0xC4) {
    if ((first & 31) < 1 || (first & 31) > 3) return false;
    map = (first & 31) - 1u;
    fields = c.in.u8();
    out.vexW = fields >> 7;
  }
  out.vex = true;
  out.vexRegister = uint8_t(~fields >> 3 & 7);  // the fourth bit names no register in 32-bit code
  out.vexL = fields >> 2 & 1;
  out.vectorLength = out.vexL;
  op = c.in.u8();
  const TModernRow* r = modernRow(ModernMap(map), op, MandatoryPrefix(fields & 3), c.in.p[0] >= 0xC0);
  if (!r || r->vex == VexUse::Legacy) return false;
  out.vexNamed = r->vex == VexUse::Both;
  c.wide = out.vexL && (r->vex == VexUse::VexOnly || r->row.entryGroup ||
                        !(r->row.size <= kQword || r->row.size == kDword || r->row.size == kNoSize));
  vvvvAt = r->vvvvAt;
  row = &r->row;
  narrowGatherData(c, op, *row);
  return true;
}

// The modern instruction set's row for the opcode `op` (after 0F when
// `twoByte`), reading the bytes of the longer opcode maps and consuming a
// mandatory prefix; `row` keeps the classic row when there is none. False:
// undecodable.
bool modernRowOf(DisasmContext& c, bool& twoByte, uint8_t& op, const OpcodeEntry*& row, uint8_t& vvvvAt) {
  TInstruction& out = c.out;
  if (!twoByte) {
    if (op == 0x90) {
      if (out.repeat == 0xF3) row = &pauseRow(), out.repeat = 0;
      return true;
    }
    if (c.in.p[0] < 0xC0) return true;  // LES, LDS, BOUND
    twoByte = true;
    return op == 0x62 ? evexRow(c, op, row, vvvvAt) : vexRow(c, op, row, vvvvAt);
  }
  ModernMap map = kMap0F;
  if (op == 0x38 || op == 0x3A) {
    map = op == 0x38 ? kMap0F38 : kMap0F3A;
    op = c.in.u8();
  }
  const bool registerForm = c.in.p[0] >= 0xC0;
  if (map == kMap0F && op == 0x01 && registerForm) {
    if (const OpcodeEntry* system = systemRegisterForm(c.in.p[0])) row = system;
    return true;
  }
  MandatoryPrefix prefix = mandatoryPrefix(out);
  const TModernRow* r = modernRow(map, op, prefix, registerForm);
  if (!r && prefix == kPrefix66) r = modernRow(map, op, prefix = kNoPrefix, registerForm);  // 66: operand size
  if (!r || r->vex == VexUse::VexOnly) return map == kMap0F;
  if (prefix == kPrefix66) out.opSize = out.code16 ? kWord : kVar;
  else if (prefix != kNoPrefix) out.repeat = 0;
  row = &r->row;
  return true;
}

// Flattened: with the operand stage inlined, the record's fields stay in
// registers between the steps.
#if defined(__GNUC__)
__attribute__((flatten))
#endif
bool decode(DisasmContext& c, TPrefixRun* run) {
  TInstruction& out = c.out;
  uint8_t op;
  if (!readPrefixes(c, op, run)) return false;
  if (op >= 0xD8 && op <= 0xDF) {
    out.opcode = op;
    return decodeX87(c, op);
  }

  bool twoByte = op == 0x0F;
  if (twoByte) op = c.in.u8();
  const OpcodeEntry* found = twoByte ? &twoByteEntry(op) : &kOneByteMap[op];
  uint8_t vvvvAt = 0;
  if (c.modern && (twoByte || op == 0x90 || op == 0xC4 || op == 0xC5 || op == 0x62) &&
      !modernRowOf(c, twoByte, op, found, vvvvAt))
    return false;
  const OpcodeEntry& row = *found;
  out.twoByte = twoByte;
  out.opcode = op;
  c.size = row.size;
  const TMnemonic* mnemonic = &row.mnemonic;
  const operand::Kind* operands = row.operands;

  TOperand rm = emptyOperand();
  if (row.hasModRM) {
    out.modrm = c.in.u8();
    decodeModRM(c, row.hasModRM == kModRMRegister ? out.modrm | 0xC0 : out.modrm, rm);
    uint32_t reg = out.modrm >> 3 & 7;
    if (row.nameGroup) {
      mnemonic = &row.nameGroup[reg];
    } else if (row.entryGroup) {
      const OpcodeEntry& g = row.entryGroup[reg];
      mnemonic = &g.mnemonic;
      operands = g.operands;
      if (g.size != kInherit) c.size = g.size;
    }
  }

  // Validity, mnemonic and operand size.
  if (!mnemonic->length) return false;
  if (!twoByte && (op == 0xD4 || op == 0xD5) && out.modrm != 0x0A) return false;
  const bool stringOp = !twoByte && isStringOpcode(op);
  if (out.repeat && !stringOp) return false;
  if (c.size == kBySize || c.size == kByAddress) {
    bool word = c.size == kBySize ? out.opSize == kWord : out.addr16;
    if (!word) mnemonic = &row.alternative;
  } else if (c.size == kByte || c.size == kWord) {
    out.opSize = c.size;
  } else if (c.size >= kVectorByW && c.size <= kByVexL && (c.size == kByVexL ? out.vexL : out.vexW)) {
    mnemonic = &row.alternative;
  }
  out.mnemonic = mnemonic;
  if (stringOp) out.sizeLetter = c.size == kByte ? 'b' : out.opSize == kVar ? 'd' : 'w';

  // Operands, first to last; a VEX row's vvvv register where the row puts it.
  int n = 0;
  if (vvvvAt) {
    for (int k = 0; k < kMaxOperands && operands[k]; ++k) {
      if (k + 1 == vvvvAt && !decodeOperand(c, operand::H, rm, out.operands[n++])) return false;
      if (!decodeOperand(c, operands[k], rm, out.operands[n++])) return false;
    }
  } else {
    for (; n < kMaxOperands && operands[n]; ++n)
      if (!decodeOperand(c, operands[n], rm, out.operands[n])) return false;
  }
  out.operandCount = uint8_t(n);
  if (out.evex && !finishEvex(c)) return false;
  // A segment override needs a memory operand to apply to.
  return out.segment == kNoSegmentOverride || c.memoryOperand;
}

// Both entry points share it; inlined into each, it costs no call of its own.
inline uint32_t decodeRecord(const uint8_t* pos, const uint8_t* imageStart, int32_t addressDelta, bool code16,
                             TInstructionSet set, TInstruction& out, TPrefixRun* run) {
  auto start = [&] {  // field by field: the operands are filled as they are decoded
    out.valid = false;
    out.length = 0;
    out.firstByte = *pos;
    out.prefixCount = out.lockCount = out.locksBeforeRepeat = 0;
    out.repeat = 0;
    out.segment = kNoSegmentOverride;
    out.addr16 = code16;
    out.opSize = code16 ? kWord : kVar;
    out.twoByte = false;
    out.opcode = out.modrm = 0;
    out.vex = out.vexL = out.vexW = out.vexNamed = false;
    out.vexRegister = out.vectorLength = 0;
    out.evex = out.zeroing = false;
    out.opmask = out.broadcast = out.rounding = 0;
    out.namedPredicate = 0xFF;
    out.mnemonic = &kNoMnemonic;
    out.sizeLetter = 0;
    out.pad = MnemonicPad::ToColumn;
    out.operandCount = 0;
    out.code16 = code16;
    out.addressDelta = addressDelta;
  };
  start();
  DisasmContext c{{pos}, imageStart, out, set == TInstructionSet::Modern};
  if (decode(c, run)) {
    out.valid = true;
    out.length = uint32_t(c.in.p - pos);
    return out.length;
  }
  start();  // nothing of the failed decode stays
  out.mnemonic = &kUndecodableMnemonic;
  out.length = 1;
  return 1;
}

}  // namespace
}  // namespace disasm

uint32_t decodeInstruction(const uint8_t* pos, const uint8_t* imageStart, int32_t addressDelta, bool code16,
                           TInstructionSet set, TInstruction& out, TPrefixRun* run) {
  return disasm::decodeRecord(pos, imageStart, addressDelta, code16, set, out, run);
}

namespace {

// Annotated texts, and plain ones that might not fit: every character is
// checked against the room left.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void writeBoundedText(const TInstruction& insn, char* out, uint32_t outSize, const TTextInputs& inputs) {
  disasm::TextOut text(out, outSize);
  writeInstruction(insn, text, inputs);
  text.terminate();
}

// Kept out of decodeInstruction so that the length mode, the most frequent
// call, does not pay for the text's stack frame. A plain text has a bound,
// and when the buffer has room for it the checks on every character can go.
// Flattened: with the whole writer inlined, the text position lives in a
// register instead of being stored and reloaded around every character.
#if defined(__GNUC__)
__attribute__((noinline, flatten))
#endif
void writeText(const TInstruction& insn, char* out, uint32_t outSize, const TTextInputs& inputs) {
  if (!inputs.symbols && insn.lockCount + (insn.repeat != 0) <= disasm::kPlainTextPrefixes) {
    disasm::BasicTextOut<false> roomy(out, outSize);
    if (roomy.room() >= disasm::kPlainTextRoom) {
      writeInstruction(insn, roomy, inputs);
      roomy.terminate();
      return;
    }
  }
  writeBoundedText(insn, out, outSize, inputs);
}

}  // namespace

void decodeInstruction(const uint8_t*& pos, DisasmMode mode, const uint8_t* imageStart, int32_t addressDelta,
                       char* out, uint32_t outSize, bool code16, TInstructionSet set, const TKnownRegs* regs,
                       const TSymbolSource* symbols) {
  if (mode == DISASM_LENGTH) {
    pos += instructionLength(pos, code16, set);
    return;
  }
  TInstruction insn;
  pos += disasm::decodeRecord(pos, imageStart, addressDelta, code16, set, insn, nullptr);
  writeText(insn, out, outSize, TTextInputs{mode == DISASM_SYMBOLS ? symbols : nullptr, regs});
}

}  // namespace ryx
