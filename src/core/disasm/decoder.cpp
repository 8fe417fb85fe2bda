// decodeInstruction: prefixes, opcode row, ModRM and groups, validity and
// mnemonic, then the operands; the x87 escapes take their own short path.
// Whatever cannot be decoded becomes the one-byte line "db    XX".
#include "core/disasm/decoder.h"

#include <cstring>

#include "core/disasm/decode_context.h"
#include "core/disasm/opcode_tables.h"

namespace ryx {
namespace disasm {
namespace {

constexpr int kMnemonicColumn = 6;  // operands start here, or one blank later

const TNoSymbols kNoSymbols;

void padMnemonic(TextOut& t, uint32_t columns) {
  if (columns >= kMnemonicColumn) {
    t.put(' ');
    return;
  }
  while (columns++ < kMnemonicColumn) t.put(' ');
}

// x87 mnemonics pad on their own, whatever prefixes stand before them.
void putX87Mnemonic(TextOut& t, const char* name) {
  t.put(name);
  padMnemonic(t, uint32_t(std::strlen(name)));
}

// Only these one-byte instructions take a repeat prefix and a size letter.
bool isStringOpcode(uint8_t op) {
  return (op >= 0x6C && op <= 0x6F) || (op >= 0xA4 && op <= 0xA7) || (op >= 0xAA && op <= 0xAF);
}

bool decodeX87(DisasmContext& c, uint8_t escape) {
  uint8_t modrm = c.in.u8();
  const X87Entry& row = kX87Map[escape - 0xD8][modrm >> 3 & 7];
  TextOut* t = c.text;
  if (modrm < 0xC0) {
    if (!*row.memory) return false;
    ModRMOperand m = decodeModRM(c, modrm);
    if (t) {
      putX87Mnemonic(*t, row.memory);
      printMemory(c, m, row.memorySize, SymbolHint::Value);
    }
    return true;
  }
  uint32_t rm = modrm & 7u;
  const char* name = row.form == X87Form::ByRM || row.form == X87Form::ByRMax ? row.byRM[rm]
                     : row.registerName                                      ? row.registerName
                                                                             : row.memory;
  if (row.form == X87Form::None || !*name) return false;
  if (!t) return true;
  if (row.form == X87Form::ByRM) {
    t->put(name);
    return true;
  }
  putX87Mnemonic(*t, name);
  switch (row.form) {
    case X87Form::StI: t->put("st("); t->hex(rm, 1); t->put(')'); break;
    case X87Form::StStI: t->put("st,st("); t->hex(rm, 1); t->put(')'); break;
    case X87Form::StIst: t->put("st("); t->hex(rm, 1); t->put("),st"); break;
    default: t->put("ax"); break;  // ByRMax
  }
  return true;
}

// Prefixes, up to the first byte that is none. False: undecodable.
bool readPrefixes(DisasmContext& c, uint8_t& op) {
  for (;; op = c.in.u8()) {
    switch (op) {
      case 0x26: case 0x2E: case 0x36: case 0x3E:
        c.segOverride = op >> 3 & 3;  // es, cs, ss, ds
        continue;
      case 0x64: case 0x65:
        c.segOverride = op - 0x60;    // fs, gs
        continue;
      case 0x66:
        c.opSize = c.opSize == kWord ? kVar : kWord;
        continue;
      case 0x67:
        c.addr16 = !c.addr16;
        continue;
      case 0xF0:
        if (c.text) c.text->put("lock  ");
        continue;
      case 0xF2: case 0xF3:
        if (c.repeat) return false;
        c.repeat = true;
        if (c.text) c.text->put(op == 0xF2 ? "repnz " : "repz  ");
        continue;
      default:
        return true;
    }
  }
}

bool decode(DisasmContext& c) {
  uint8_t op = c.in.u8();
  if (!readPrefixes(c, op)) return false;
  if (op >= 0xD8 && op <= 0xDF) return decodeX87(c, op);

  bool twoByte = op == 0x0F;
  if (twoByte) op = c.in.u8();
  const OpcodeEntry& row = twoByte ? twoByteEntry(op) : kOneByteMap[op];
  c.opcode = op;
  c.size = row.size;
  c.mnemonic = row.mnemonic;
  const operand::Kind* operands = row.operands;

  ModRMOperand rm;
  if (row.hasModRM) {
    c.modrm = c.in.u8();
    rm = decodeModRM(c, row.hasModRM == kModRMRegister ? c.modrm | 0xC0 : c.modrm);
    uint32_t reg = c.modrm >> 3 & 7;
    if (row.nameGroup) {
      c.mnemonic = row.nameGroup[reg];
    } else if (row.entryGroup) {
      const OpcodeEntry& g = row.entryGroup[reg];
      c.mnemonic = g.mnemonic;
      operands = g.operands;
      if (g.size != kInherit) c.size = g.size;
    }
  }

  // Validity, mnemonic and operand size.
  if (!*c.mnemonic) return false;
  if (!twoByte && (op == 0xD4 || op == 0xD5) && c.modrm != 0x0A) return false;
  bool stringOp = !twoByte && isStringOpcode(op);
  if (c.repeat && !stringOp) return false;
  if (c.size == kBySize || c.size == kByAddress) {
    bool word = c.size == kBySize ? c.opSize == kWord : c.addr16;
    if (!word) c.mnemonic = row.alternative;
  } else if (c.size == kByte || c.size == kWord) {
    c.opSize = c.size;
  }
  if (c.text) {
    TextOut& t = *c.text;
    t.put(c.mnemonic);
    if (stringOp) t.put(c.size == kByte ? 'b' : c.opSize == kVar ? 'd' : 'w');
    padMnemonic(t, t.written());
  }

  // Operands, first to last.
  for (int i = 0; i < kMaxOperands && operands[i]; ++i) {
    if (i && c.text) c.text->put(',');
    bool last = i + 1 == kMaxOperands || !operands[i + 1];
    if (!decodeOperand(c, operands[i], rm, last)) return false;
  }
  // A segment override needs a memory operand to apply to.
  return c.segOverride == kNoSegment || c.memoryOperand;
}

}  // namespace
}  // namespace disasm

void decodeInstruction(const uint8_t*& pos, DisasmMode mode, const uint8_t* imageStart, int32_t addressDelta,
                       char* out, uint32_t outSize, bool code16, const TKnownRegs* regs,
                       const TSymbolSource* symbols) {
  using namespace disasm;
  DisasmContext c;
  c.in.p = pos;
  c.start = pos;
  c.imageStart = imageStart;
  c.addressDelta = addressDelta;
  c.mode = mode;
  c.code16 = code16;
  c.addr16 = code16;
  c.opSize = code16 ? kWord : kVar;
  c.regs = regs;
  c.symbols = symbols ? symbols : &kNoSymbols;
  c.text = nullptr;
  if (mode == DISASM_LENGTH) {
    pos = decode(c) ? c.in.p : pos + 1;
    return;
  }
  TextOut text(out, outSize);
  c.text = &text;
  if (decode(c)) {
    pos = c.in.p;
  } else {
    text.rewind();
    text.put("db    ");
    text.hex(*pos, 2);
    pos += 1;
  }
  text.terminate();
}

}  // namespace ryx
