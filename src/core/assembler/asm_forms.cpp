// The mnemonic index over the decoder's one-byte, two-byte and x87 maps,
// built once on first use.
#include "core/assembler/asm_forms.h"

#include <map>

#include "core/disasm/opcode_tables.h"

namespace ryx::assembler {
namespace {

using namespace disasm;
using Index = std::map<std::string, std::vector<TAsmForm>>;

TAsmForm baseForm(bool twoByte, uint8_t opcode, ModRMUse modrm, SizeClass size) {
  TAsmForm f{};
  f.twoByte = twoByte;
  f.opcode = opcode;
  f.modrm = modrm;
  f.fixedReg = -1;
  f.fixedRm = -1;
  f.size = size;
  return f;
}

void add(Index& index, const TMnemonic& mnemonic, TAsmForm f, const operand::Kind* kinds) {
  if (!mnemonic.length) return;
  for (int i = 0; i < kMaxOperands && kinds[i]; ++i) f.slots[f.slotCount++] = kinds[i];
  index[mnemonic.text].push_back(f);
}

void addRow(Index& index, bool twoByte, uint8_t opcode, const OpcodeEntry& row) {
  TAsmForm f = baseForm(twoByte, opcode, row.hasModRM, row.size);
  for (int8_t reg = 0; reg < 8 && (row.nameGroup || row.entryGroup); ++reg) {
    TAsmForm g = f;
    g.fixedReg = reg;
    if (row.nameGroup) {
      add(index, row.nameGroup[reg], g, row.operands);
    } else {
      const OpcodeEntry& sub = row.entryGroup[reg];
      if (sub.size != kInherit) g.size = sub.size;
      add(index, sub.mnemonic, g, sub.operands);
    }
  }
  if (row.nameGroup || row.entryGroup) return;
  add(index, row.mnemonic, f, row.operands);
  if (row.size == kBySize || row.size == kByAddress) add(index, row.alternative, f, row.operands);
}

void addX87(Index& index, uint8_t escape, int8_t reg, const X87Entry& e) {
  const operand::Kind memory[kMaxOperands] = {operand::E};
  const operand::Kind none[kMaxOperands] = {};
  TAsmForm f = baseForm(false, escape, kModRM, e.memorySize);
  f.fixedReg = reg;
  TAsmForm m = f;
  m.memoryOnly = true;
  add(index, e.memory, m, memory);

  f.size = kNoSize;
  const TMnemonic& name = e.registerName.length ? e.registerName : e.memory;
  switch (e.form) {
    case X87Form::None: return;
    case X87Form::StI: f.slots[f.slotCount++] = kSlotStackI; break;
    case X87Form::StStI:
      f.slots[f.slotCount++] = kSlotStackTop;
      f.slots[f.slotCount++] = kSlotStackI;
      break;
    case X87Form::StIst:
      f.slots[f.slotCount++] = kSlotStackI;
      f.slots[f.slotCount++] = kSlotStackTop;
      break;
    case X87Form::ByRM:
    case X87Form::ByRMax: {
      // The register named by the r/m field; "ax" needs no encoding.
      const operand::Kind ax[kMaxOperands] = {operand::Acc};
      for (int8_t rm = 0; rm < 8; ++rm) {
        TAsmForm g = f;
        g.fixedRm = rm;
        add(index, e.byRM[rm], g, e.form == X87Form::ByRMax ? ax : none);
      }
      return;
    }
  }
  add(index, name, f, none);
}

Index buildIndex() {
  Index index;
  for (int op = 0; op < 256; ++op) {
    if (op == 0x0F || (op >= 0xD8 && op <= 0xDF)) continue;
    addRow(index, false, uint8_t(op), kOneByteMap[op]);
  }
  for (int op = 0; op < 256; ++op) addRow(index, true, uint8_t(op), twoByteEntry(uint8_t(op)));
  for (int escape = 0; escape < 8; ++escape)
    for (int8_t reg = 0; reg < 8; ++reg) addX87(index, uint8_t(0xD8 + escape), reg, kX87Map[escape][reg]);
  return index;
}

// Other names of the conditions and of a few instructions, as other
// assemblers and the processor manuals write them.
struct Alias {
  const char* other;
  const char* name;
};
constexpr Alias kAliases[] = {
    {"je", "jz"},        {"jne", "jnz"},        {"jc", "jb"},         {"jnae", "jb"},       {"jnc", "jnb"},
    {"jae", "jnb"},      {"jna", "jbe"},        {"ja", "jnbe"},       {"jpe", "jp"},        {"jpo", "jnp"},
    {"jnge", "jl"},      {"jge", "jnl"},        {"jng", "jle"},       {"jg", "jnle"},       {"sete", "setz"},
    {"setne", "setnz"},  {"setc", "setb"},      {"setnae", "setb"},   {"setnc", "setnb"},   {"setae", "setnb"},
    {"setna", "setbe"},  {"seta", "setnbe"},    {"setpe", "setp"},    {"setpo", "setnp"},   {"setnge", "setl"},
    {"setge", "setnl"},  {"setng", "setle"},    {"setg", "setnle"},   {"cmovb", "cmovc"},   {"cmovnae", "cmovc"},
    {"cmovnb", "cmovae"}, {"cmovnc", "cmovae"}, {"cmovz", "cmove"},   {"cmovnz", "cmovne"}, {"cmovna", "cmovbe"},
    {"cmova", "cmovnbe"}, {"cmovp", "cmovpe"},  {"cmovnp", "cmovpo"}, {"cmovnge", "cmovl"}, {"cmovge", "cmovnl"},
    {"cmovng", "cmovle"}, {"cmovg", "cmovnle"}, {"sal", "shl"},       {"loopz", "loope"},   {"loopnz", "loopne"},
};

}  // namespace

std::string canonicalMnemonic(const std::string& mnemonic) {
  for (const Alias& a : kAliases)
    if (mnemonic == a.other) return a.name;
  return mnemonic;
}

const std::vector<TAsmForm>& formsOf(const std::string& mnemonic) {
  static const Index index = buildIndex();
  static const std::vector<TAsmForm> none;
  auto it = index.find(mnemonic);
  return it == index.end() ? none : it->second;
}

}  // namespace ryx::assembler
