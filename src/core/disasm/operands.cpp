// The operand stage: ModRM decoding, and for every operand kind the bytes it
// reads and the text it prints. Numbers that the listing may turn into
// references get a two-byte marker (0x1F, kind) in front.
#include "core/disasm/decode_context.h"

namespace ryx::disasm {
namespace {

using namespace operand;

// Indexed first by size class (kByte, kWord, kVar: 0...2), then by register number in ModRM order,
// so any size passed to printRegister must be one of those three.
constexpr const char* kRegisterNames[3][8] = {
    {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"},
    {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"},
    {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"},
};
// Index is the ModRM reg field or opcode bits 3...5; values 6 and 7 name no segment register and
// print the placeholder text.
constexpr const char* kSegmentNames[8] = {"es", "cs", "ss", "ds", "fs", "gs", "<undefined seg>", "<undefined seg>"};
constexpr const char* kAddress16Names[8] = {"bx+si", "bx+di", "bp+si", "bp+di", "si", "di", "bp", "bx"};
// Indexed by size class 0...9: kBySize and kNoSize write no size word, so printMemory's class must
// be below 10.
constexpr const char* kSizeWords[10] = {"byte ptr ",   "word ptr ",   "dword ptr ", "qword ptr ", "single ptr ",
                                        "double ptr ", "tbyte ptr ", "",           "",           "far ptr "};

// Register numbers in ModRM order, used as the second index of kRegisterNames.
constexpr uint32_t kEbx = 3, kEsi = 6, kEdi = 7, kCl = 1, kDx = 2, kAcc = 0;

// Reference marker kinds.
enum : char { kRefMemory = 1, kRefCall = 2, kRefJump = 3, kRefFarCall = 4, kRefFarJump = 7, kRefSegment = 8 };

// The two bytes go in front of a number so that the listing can find it and know what kind of
// reference it is.
void marker(TextOut& t, char kind) {
  t.put('\x1F');
  t.put(kind);
}

// The letter of a segment-relative 16-bit reference: the override's, else "d".
char segmentLetter(const DisasmContext& c) {
  // The first letter of the override's name, e.g. fs (4) gives 'f'.
  return c.segOverride == kNoSegment ? 'd' : kSegmentNames[c.segOverride][0];
}

void putSegmentOverride(const DisasmContext& c) {
  if (c.segOverride == kNoSegment) return;
  c.text->put(kSegmentNames[c.segOverride]);
  c.text->put(':');
}

void annotate(const DisasmContext& c, uint32_t value, bool memory, SymbolHint hint) {
  // Outside symbol mode no annotation is looked up or written.
  if (c.mode != DISASM_SYMBOLS) return;
  char note[400];
  c.symbols->symbolise(value, note, sizeof note, memory, hint, c.addressDelta);
  c.text->put(note);
}

void annotateTarget(const DisasmContext& c, uint32_t value, bool memory, bool branch) {
  if (c.mode != DISASM_SYMBOLS) return;
  char note[120];
  c.symbols->symboliseTarget(value, note, sizeof note, memory, branch, c.addressDelta);
  c.text->put(note);
}

// A register by name, or its known value where substitution is allowed.
void printRegister(const DisasmContext& c, uint32_t size, uint32_t reg, bool substitute, bool brackets) {
  TextOut& t = *c.text;
  // A known value replaces the name: a byte as two plain digits without brackets, a word as four
  // digits, a dword as a marked eight-digit reference that is also annotated.
  if (substitute && c.regs && c.regs->known(size, reg)) {
    uint32_t v = c.regs->value(size, reg);
    if (size == kByte) {
      t.hex(v, 2);
      return;
    }
    if (brackets) t.put('[');
    if (size == kWord) {
      t.hex(v, 4);
    } else {
      marker(t, kRefMemory);
      t.hex(v, 8);
    }
    if (brackets) t.put(']');
    // Only dword values are annotated; `brackets` tells the lookup that the value is a memory
    // address.
    if (size == kVar) annotate(c, v, brackets, SymbolHint::Value);
    return;
  }
  if (brackets) t.put('[');
  t.put(kRegisterNames[size][reg]);
  if (brackets) t.put(']');
}

// Relative target: the offset after the displacement, less the address delta,
// plus the displacement; with word operand size it wraps inside 64 KiB.
uint32_t relativeTarget(const DisasmContext& c, int32_t displacement) {
  // Example: input 0x1005 bytes into the image, delta 0, displacement -5 gives 0x1000; with word
  // size, here 0x12FFFE and displacement 4 give 0x120002, not 0x130002.
  uint32_t here = uint32_t(c.in.p - c.imageStart) - uint32_t(c.addressDelta);
  uint32_t target = here + uint32_t(displacement);
  return c.opSize == kWord ? (here & 0xFFFF0000u) | (target & 0xFFFFu) : target;
}

void printTarget(const DisasmContext& c, char kind, uint32_t target) {
  marker(*c.text, kind);
  // Four digits in 16-bit code, eight otherwise.
  c.text->hex(target, c.code16 ? 4 : 8);
  annotateTarget(c, target, false, true);
}

// Immediates: each kind reads its width even without text.
void immediate(DisasmContext& c, Kind kind) {
  switch (kind) {
    case Iv: {
      // The bytes are read before the text check so that length-only decoding still advances the
      // input; the width is one, two or four bytes by operand size.
      uint32_t v = c.opSize == kByte ? c.in.u8() : c.opSize == kWord ? c.in.u16() : c.in.u32();
      if (!c.text) return;
      TextOut& t = *c.text;
      if (c.opSize == kByte) {
        t.hex(v, 2);
      } else if (c.opSize == kWord) {
        // A word immediate is marked as a segment reference: in 16-bit code the override's letter
        // or 'd', in 32-bit code always 'd'.
        marker(t, kRefSegment);
        t.put(c.code16 ? segmentLetter(c) : 'd');
        t.hex(v, 4);
      } else {
        marker(t, kRefMemory);
        t.hex(v, 8);
      }
      // Not annotated when the mnemonic starts with 't'.
      if (c.mnemonic[0] != 't') annotate(c, v, false, SymbolHint::Value);
      return;
    }
    case Is: {
      int32_t v = c.opSize == kByte ? c.in.s8() : c.opSize == kWord ? c.in.s16() : int32_t(c.in.u32());
      if (!c.text) return;
      if (c.opSize == kByte) c.text->hex(uint32_t(v) & 0xFF, 2);
      else if (c.opSize == kWord) c.text->hex(uint32_t(v) & 0xFFFF, 4);
      else c.text->hex(uint32_t(v), 8);
      // Not annotated when the mnemonic starts with "cm".
      if (!(c.mnemonic[0] == 'c' && c.mnemonic[1] == 'm')) annotate(c, uint32_t(v), false, SymbolHint::Value);
      return;
    }
    case Ib: {
      uint32_t v = c.in.u8();
      if (!c.text) return;
      c.text->hex(v, 2);
      // Only the immediate of an instruction whose first byte is 6A is annotated.
      if (c.start[0] == 0x6A) annotate(c, v, false, SymbolHint::Value);
      return;
    }
    case Isb: {
      int32_t v = c.in.s8();
      if (!c.text) return;
      // Sign and magnitude: -3 prints "-03", and -128 prints "-80" because the negation is done in
      // 32 bits.
      if (v < 0) c.text->put('-');
      c.text->hex(uint32_t(v < 0 ? -v : v), 2);
      return;
    }
    default: {  // Iw
      uint32_t v = c.in.u16();
      if (c.text) c.text->hex(v, 4);
      return;
    }
  }
}

// A0...A3: the memory offset, sized by the operand size.
void memoryOffset(DisasmContext& c) {
  // The offset's width follows the address size (two or four bytes); the operand size only picks
  // the size word.
  int32_t offset = c.addr16 ? c.in.s16() : int32_t(c.in.u32());
  c.memoryOperand = true;
  if (!c.text) return;
  TextOut& t = *c.text;
  t.put(kSizeWords[c.opSize]);
  putSegmentOverride(c);
  t.put('[');
  if (c.addr16) {
    marker(t, kRefSegment);
    t.put(segmentLetter(c));
    t.hex(uint32_t(offset) & 0xFFFF, 4);
  } else {
    marker(t, kRefMemory);
    t.hex(uint32_t(offset), 8);
  }
  t.put(']');
  // With a segment override the offset is not looked up.
  if (c.segOverride == kNoSegment) annotateTarget(c, uint32_t(offset), true, false);
}

// 9A / EA: offset (word or dword by operand size), then the selector.
void farPointer(DisasmContext& c) {
  bool word = c.opSize == kWord;
  uint32_t offset = word ? c.in.u16() : c.in.u32();
  uint32_t selector = c.in.u16();
  if (!c.text) return;
  // 9A is a far call; the other opcode (EA) is marked as a far jump.
  marker(*c.text, c.opcode == 0x9A ? kRefFarCall : kRefFarJump);
  c.text->hex(selector, 4);
  c.text->put(':');
  c.text->hex(offset, word ? 4 : 8);
}

}  // namespace

ModRMOperand decodeModRM(DisasmContext& c, uint8_t modrm) {
  ModRMOperand m;
  uint32_t mod = modrm >> 6, rm = modrm & 7;
  m.addr16 = c.addr16;
  // mod 3 reads no further bytes; the register number travels in `value`.
  if (mod == 3) {
    m.isRegister = true;
    m.value = int32_t(rm);
    return m;
  }
  if (c.addr16) {
    // In 16-bit addressing mod 0 with r/m 6 is a bare disp16 with no base; otherwise base is r/m +
    // 1 so that 0 means none, indexing kAddress16Names.
    if (mod == 0 && rm == 6) {
      m.value = c.in.s16();
    } else {
      m.base = uint8_t(rm + 1);
      m.value = mod == 1 ? c.in.s8() : mod == 2 ? c.in.s16() : 0;
    }
    return m;
  }
  // r/m 4 brings a SIB byte whose base replaces r/m, so the mod 0 / base 5 test below also yields
  // a bare disp32 with only the index; index 4 means no index.
  if (rm == 4) {
    uint8_t sib = c.in.u8();
    uint32_t index = sib >> 3 & 7;
    rm = sib & 7;
    m.index = uint8_t(index == 4 ? 0 : index + 1);
    m.scale = uint8_t(sib >> 6);
  }
  if (mod == 0 && rm == 5) {
    m.value = int32_t(c.in.u32());
  } else {
    m.base = uint8_t(rm + 1);
    m.value = mod == 1 ? c.in.s8() : mod == 2 ? int32_t(c.in.u32()) : 0;
  }
  return m;
}

void printMemory(DisasmContext& c, const ModRMOperand& m, uint32_t sizeClass, SymbolHint hint) {
  TextOut& t = *c.text;
  t.put(kSizeWords[sizeClass]);
  putSegmentOverride(c);
  uint32_t disp = uint32_t(m.value);
  uint32_t base = m.base, index = m.index;
  // In 32-bit addressing, known registers fold into the displacement: [ebx+8] with ebx known as
  // 0x401000 prints as [00401008] and is annotated as an address.
  if (!m.addr16 && c.regs) {  // known registers fold into the displacement
    if (base && c.regs->known(kVar, base - 1)) {
      disp += c.regs->value(kVar, base - 1);
      base = 0;
    }
    if (index && c.regs->known(kVar, index - 1)) {
      disp += c.regs->value(kVar, index - 1) << m.scale;
      index = 0;
    }
  }
  t.put('[');
  // Nothing left but the displacement: 16-bit offsets are cut to 64 KiB and carry the segment
  // letter.
  if (!base && !index) {
    if (m.addr16) {
      disp &= 0xFFFF;
      marker(t, kRefSegment);
      t.put(segmentLetter(c));
      t.hex(disp, 4);
    } else {
      marker(t, kRefMemory);
      t.hex(disp, 8);
    }
    t.put(']');
    annotate(c, disp, true, SymbolHint::Value);
    return;
  }
  if (base) t.put(m.addr16 ? kAddress16Names[base - 1] : kRegisterNames[kVar][base - 1]);
  if (index) {
    if (base) t.put('+');
    if (m.scale) {
      // The scale prints as its factor before the index: scale 2 gives "4*esi".
      t.hex(1u << m.scale, 1);
      t.put('*');
    }
    t.put(kRegisterNames[kVar][index - 1]);
  }
  if (disp) {
    // The displacement prints signed: 0xFFFFFFF8 becomes "-00000008"; only 32-bit displacements
    // get a reference marker.
    bool negative = int32_t(disp) < 0;
    uint32_t magnitude = negative ? 0u - disp : disp;
    t.put(negative ? '-' : '+');
    if (m.addr16) {
      t.hex(magnitude, 4);
    } else {
      marker(t, kRefMemory);
      t.hex(magnitude, 8);
    }
  }
  t.put(']');
  // Annotated with the caller's hint only when a displacement remains.
  if (disp) annotate(c, disp, true, hint);
}

bool decodeOperand(DisasmContext& c, Kind kind, const ModRMOperand& rm, bool last) {
  uint32_t reg = c.modrm >> 3 & 7;
  switch (kind) {
    case E:
    case Ef:
    case Ew:
    case Eb: {
      c.memoryOperand = true;
      // An Ef operand of a kFar row in register form is undecodable; it returns false before any
      // bytes or text.
      bool far = kind == Ef && c.size == kFar;
      if (far && rm.isRegister) return false;
      if (!c.text) return true;
      uint32_t size = kind == Ew ? uint32_t(kWord) : kind == Eb ? uint32_t(kByte) : c.opSize;
      // Register values are substituted only for the last operand, so earlier operands keep their
      // names.
      if (rm.isRegister) printRegister(c, size, uint32_t(rm.value), last, false);
      else printMemory(c, rm, far ? uint32_t(kFar) : size, kind == Ef ? SymbolHint::IndirectBranch : SymbolHint::Value);
      return true;
    }
    case Iv:
    case Is:
    case Ib:
    case Isb:
    case Iw:
      immediate(c, kind);
      return true;
    case Moffs:
      memoryOffset(c);
      return true;
    case Jb:
    case Jv:
    case Cv: {
      // Jb reads one byte; Jv and Cv read two or four by operand size.
      int32_t disp = kind == Jb ? c.in.s8() : c.opSize == kWord ? c.in.s16() : int32_t(c.in.u32());
      if (c.text) printTarget(c, kind == Cv ? kRefCall : kRefJump, relativeTarget(c, disp));
      return true;
    }
    case Ap:
      farPointer(c);
      return true;
    case Xlat:
    case Src:
      c.memoryOperand = true;
      break;
    default:
      break;
  }
  // Kinds that read bytes have returned above; the rest only print, and Xlat and Src have already
  // marked a memory operand even without text.
  if (!c.text) return true;
  TextOut& t = *c.text;
  uint32_t addressSize = c.addr16 ? kWord : kVar;
  switch (kind) {
    case G: printRegister(c, c.opSize, reg, last, false); break;
    case Gw: printRegister(c, kWord, reg, last, false); break;
    case Z: printRegister(c, c.opSize, c.opcode & 7u, last, false); break;
    case Acc: printRegister(c, c.opSize, kAcc, last, false); break;
    case CL: printRegister(c, kByte, kCl, last, false); break;
    case DX: printRegister(c, kWord, kDx, last, false); break;
    case Sw: t.put(kSegmentNames[reg]); break;
    case Sop: t.put(kSegmentNames[c.opcode >> 3 & 7]); break;
    case Xlat:
      putSegmentOverride(c);
      printRegister(c, addressSize, kEbx, last, true);
      break;
    case Src:
      putSegmentOverride(c);
      printRegister(c, addressSize, kEsi, last, true);
      break;
    case Dst:
      t.put("es:");
      // Dst always allows substitution and ignores the segment override: es is fixed.
      printRegister(c, addressSize, kEdi, true, true);
      break;
    // The reg field prints as one hex digit after the register prefix.
    case Cr: t.put("cr"); t.hex(reg, 1); break;
    case Dr: t.put("dr"); t.hex(reg, 1); break;
    case Tr: t.put("tr"); t.hex(reg, 1); break;
    case One: t.put('1'); break;
    case Three: t.put('3'); break;
    default: break;
  }
  return true;
}

}  // namespace ryx::disasm
