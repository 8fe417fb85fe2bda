// The mnemonic index over the decoder's one-byte, two-byte and x87 maps,
// built once on first use.
#include "core/assembler/asm_forms.h"

#include <map>

#include "core/disasm/modern_rows.h"
#include "core/disasm/opcode_tables.h"

namespace ryx::assembler {
namespace {

using namespace disasm;
using Index = std::map<std::string, std::vector<TAsmForm>>;

// fixedReg and fixedRm of -1 leave those ModRM fields free; the other fields start zeroed, so
// there is no prefix, escape, VEX map or slot until a caller sets one.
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

// A nameless table entry (length 0) indexes nothing. Slots are copied up to the first empty kind
// or kMaxOperands, and forms are appended, so each mnemonic keeps the tables' order, which the
// assembler relies on when it prefers the first of equal length.
void add(Index& index, const TMnemonic& mnemonic, TAsmForm f, const operand::Kind* kinds) {
  if (!mnemonic.length) return;
  for (int i = 0; i < kMaxOperands && kinds[i]; ++i) f.slots[f.slotCount++] = kinds[i];
  index[mnemonic.text].push_back(f);
}

void addRow(Index& index, TAsmForm f, const OpcodeEntry& row) {
  // A group row becomes eight forms, one per ModRM reg value. A nameGroup row shares its own
  // operands; an entryGroup row gives each value its own mnemonic and operands, and a size of its
  // own unless that is kInherit.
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
  // The group row's own mnemonic is not indexed.
  if (row.nameGroup || row.entryGroup) return;
  add(index, row.mnemonic, f, row.operands);
  // Rows sized by operand or address size also index their alternative name with the same bytes
  // and slots.
  if (row.size == kBySize || row.size == kByAddress) add(index, row.alternative, f, row.operands);
}

// Each x87 entry gives a memory form, flagged memoryOnly and sized by the entry's memorySize, and
// register forms of no size chosen by `e.form`.
void addX87(Index& index, uint8_t escape, int8_t reg, const X87Entry& e) {
  const operand::Kind memory[kMaxOperands] = {operand::E};
  const operand::Kind none[kMaxOperands] = {};
  TAsmForm f = baseForm(false, escape, kModRM, e.memorySize);
  f.fixedReg = reg;
  TAsmForm m = f;
  m.memoryOnly = true;
  add(index, e.memory, m, memory);

  f.size = kNoSize;
  // The register form falls back to the memory name when the entry has no register name of its
  // own.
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
      // Eight forms, each fixing the r/m field, because the name depends on it.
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

// A VEX-only row whose operands are all general registers, memory and
// immediates: the BMI instructions (not the mask moves, not vzeroupper).
bool generalRegisterRow(const OpcodeEntry& row) {
  // For a group row every one of its eight sub-rows must pass; a row with no operands at all gives
  // false.
  const OpcodeEntry* rows = row.entryGroup ? row.entryGroup : &row;
  bool any = false;
  for (int n = 0; n < (row.entryGroup ? 8 : 1); ++n)
    for (operand::Kind k : rows[n].operands) {
      if (k != operand::None && k != operand::Gd && k != operand::Ed && k != operand::Bd && k != operand::Ib)
        return false;
      any |= k != operand::None;
    }
  return any;
}

// The later sets' rows whose operands are general registers, memory and
// immediates (the integer instructions), with their prefix and escape bytes,
// then the VEX-encoded ones.
void addModernIntegerRows(Index& index) {
  static constexpr uint8_t kPrefixBytes[] = {0, 0x66, 0xF3, 0xF2};
  static constexpr uint8_t kEscapes[] = {0, 0x38, 0x3A};
  const TModernRows all = modernRows();
  for (uint32_t i = 0; i < all.count; ++i) {
    const TModernRow& r = all.rows[i];
    // A legacy row counts as integer only when each operand kind, in every sub-row, is ordered
    // before operand::P or is Gd or Ed.
    bool integer = r.vex == VexUse::Legacy;
    const OpcodeEntry* rows = r.row.entryGroup ? r.row.entryGroup : &r.row;
    for (int n = 0; n < (r.row.entryGroup ? 8 : 1) && integer; ++n)
      for (operand::Kind k : rows[n].operands)
        integer &= k < operand::P || k == operand::Gd || k == operand::Ed;
    if (!integer) continue;
    TAsmForm f = baseForm(true, r.opcode, r.row.hasModRM, r.row.size);
    // r.prefix indexes 0 to 3 and r.map 0 to 2 in these tables.
    f.mandatoryPrefix = kPrefixBytes[r.prefix];
    f.escape = kEscapes[r.map];
    f.memoryOnly = r.form == kMemoryForm;
    addRow(index, f, r.row);
  }
  for (uint32_t i = 0; i < all.count; ++i) {
    const TModernRow& r = all.rows[i];
    if (r.vex != VexUse::VexOnly || !generalRegisterRow(r.row)) continue;
    TAsmForm f = baseForm(false, r.opcode, r.row.hasModRM, r.row.size);
    f.mandatoryPrefix = kPrefixBytes[r.prefix];
    // Map 1 (0F 38) becomes 2 and map 2 (0F 3A) becomes 3, the C4 prefix's map field.
    f.vexMap = uint8_t(r.map + 1);
    f.memoryOnly = r.form == kMemoryForm;
    addRow(index, f, r.row);
  }
  const TSystemForms system = systemForms();
  for (uint32_t i = 0; i < system.count; ++i) {
    // 0F 01 with the whole ModRM byte fixed: reg from bits 5 to 3, r/m from bits 2 to 0, so 0xD0
    // gives reg 2 and r/m 0.
    TAsmForm f = baseForm(true, 0x01, kModRM, kNoSize);
    f.fixedReg = int8_t(system.forms[i].modrm >> 3 & 7);
    f.fixedRm = int8_t(system.forms[i].modrm & 7);
    addRow(index, f, system.forms[i].row);
  }
  // F3 90 is indexed as a form of its own, apart from the one-byte row 90.
  TAsmForm pause = baseForm(false, 0x90, kNoModRM, kNoSize);
  pause.mandatoryPrefix = 0xF3;
  addRow(index, pause, pauseRow());
}

Index buildIndex() {
  Index index;
  for (int op = 0; op < 256; ++op) {
    // 0F is the two-byte escape, indexed by the next loop; D8 to DF are the x87 escapes, indexed
    // from kX87Map.
    if (op == 0x0F || (op >= 0xD8 && op <= 0xDF)) continue;
    addRow(index, baseForm(false, uint8_t(op), kOneByteMap[op].hasModRM, kOneByteMap[op].size), kOneByteMap[op]);
  }
  for (int op = 0; op < 256; ++op) {
    const OpcodeEntry& row = twoByteEntry(uint8_t(op));
    addRow(index, baseForm(true, uint8_t(op), row.hasModRM, row.size), row);
  }
  addModernIntegerRows(index);
  // x87 forms are added last, so within a mnemonic they follow the other forms.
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

// An exact, case-sensitive match against the lower-case table; parseLine has already lowered the
// mnemonic. Each alias maps one way only, e.g. "je" becomes "jz", while "jz" comes back unchanged.
std::string canonicalMnemonic(const std::string& mnemonic) {
  for (const Alias& a : kAliases)
    if (mnemonic == a.other) return a.name;
  return mnemonic;
}

// The index is a function-local static built on the first call; an unknown name gets a shared
// empty vector, and the returned references stay valid because neither container is changed after
// it is built.
const std::vector<TAsmForm>& formsOf(const std::string& mnemonic) {
  static const Index index = buildIndex();
  static const std::vector<TAsmForm> none;
  auto it = index.find(mnemonic);
  return it == index.end() ? none : it->second;
}

}  // namespace ryx::assembler
