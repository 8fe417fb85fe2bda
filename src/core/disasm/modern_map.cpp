// The rows of the later instruction sets, one line per opcode and mandatory
// prefix, and the constant index that finds them. Packed rows are sized
// kVector (xmmword, ymmword with VEX.L); scalar rows by their element.
#include <array>

#include "core/disasm/modern_rows.h"
#include "core/disasm/table_notation.h"

namespace ryx::disasm {
namespace {

using namespace notation;

// Short names for the mandatory prefixes, so each row below names its prefix in two or three
// characters; _n is kNoPrefix, the slot used when no 66, F3 or F2 selects the row.
constexpr MandatoryPrefix _n = kNoPrefix, _66 = kPrefix66, _F3 = kPrefixF3, _F2 = kPrefixF2;
// Size classes by letter as they appear in the rows. y (kVector) serves packed rows, while h, qu
// and e are the half, quarter and eighth of it, used by the widening moves and conversions such as
// pmovsxbw (h), pmovsxbd (qu) and pmovsxbq (e).
constexpr SizeClass w = kWord, d = kDword, q = kQword, o = kXmmword, y = kVector, h = kHalfVector,
                    qu = kQuarterVector, e = kEighthVector;

// Builds one table row; the parameters come in a different order from the aggregate, which places
// form fourth, so that form can trail as a defaulted argument. kAnyForm, the default, is neither
// the register nor the memory form, so rowIndex files such a row under both.
constexpr TModernRow row(uint8_t map, uint8_t op, MandatoryPrefix p, VexUse vex, uint8_t vvvvAt, const Row& r,
                         ModForm form = kAnyForm) {
  // Aggregate order is map, opcode, prefix, form, vex, vvvvAt, then the decoding row itself.
  return TModernRow{map, op, p, form, vex, vvvvAt, r};
}
// Legacy-only rows (MMX, the integer additions).
constexpr TModernRow old(uint8_t map, uint8_t op, MandatoryPrefix p, const Row& r, ModForm form = kAnyForm) {
  // Legacy-encoded rows carry vvvvAt 0, since they have no VEX.vvvv field to place.
  return row(map, op, p, VexUse::Legacy, 0, r, form);
}
// SSE rows whose VEX form adds the vvvv register as second operand.
constexpr TModernRow nds(uint8_t map, uint8_t op, MandatoryPrefix p, const Row& r, ModForm form = kAnyForm) {
  // vvvvAt 2 puts the vvvv register at operand position 2. An addps row, which lists V and W,
  // therefore gains vvvv between them when VEX-encoded.
  return row(map, op, p, VexUse::Both, 2, r, form);
}
// SSE rows whose VEX form has the same operands.
constexpr TModernRow two(uint8_t map, uint8_t op, MandatoryPrefix p, const Row& r, ModForm form = kAnyForm) {
  // vvvvAt 0 as for legacy rows: both encodings share the listed operands. The movss and movsd
  // register-form stores instead call row directly with vvvvAt 1.
  return row(map, op, p, VexUse::Both, 0, r, form);
}
// VEX-only rows; `at` as TModernRow::vvvvAt.
constexpr TModernRow vx(uint8_t map, uint8_t op, MandatoryPrefix p, uint8_t at, const Row& r,
                        ModForm form = kAnyForm) {
  // Every vx row in the table passes at as 0 or 2, except the RYX_MASK, kmov and kshift rows,
  // which all pass 0.
  return row(map, op, p, VexUse::VexOnly, at, r, form);
}
// Builds a row with a second mnemonic: w0 is the name, w1 is kept in the alternative slot through
// fixedName<kMnemonicSlot>. Every call in this file passes kVectorByW or kScalarByW as s. Up to
// three operand kinds may be given; missing ones are None.
constexpr Row byW(const char* w0, const char* w1, SizeClass s, Kind a, Kind b = None, Kind c = None) {
  // The form is always M here, so byW serves only rows with a ModRM byte.
  Row r(w0, M, s, a, b, c);
  // Overwrites the alternative slot after construction; a constexpr function may mutate its local,
  // so the result is still a constant.
  r.alternative = fixedName<kMnemonicSlot>(w1);
  return r;
}
// Turns an 8-entry reg-field array into one row through entryGroup. The size defaults to x; the
// rdrand group passes v and the xmm shift groups pass y. Only the pointer is passed, so each array
// handed in must hold all eight reg values, as every group here does.
constexpr Row group(const Row* rows, SizeClass s = x) { return entryGroup(rows, s); }

// The row placed in reg-field slots that decode to no instruction, as in the fence, cmpxchg8b,
// rdrand and shift groups below.
constexpr Row _ = undecodable();

// Groups by the ModRM reg field.
constexpr Row kPrefetch18[8] = {Row("prefetchnta", M, b, Mx), Row("prefetcht0", M, b, Mx), Row("prefetcht1", M, b, Mx),
                                Row("prefetcht2", M, b, Mx), Row("nop", M, v, E),         Row("nop", M, v, E),
                                Row("nop", M, v, E),         Row("nop", M, v, E)};
// Memory form of 0F 0D: reg 1 is prefetchw, reg 2 is prefetchwt1, and reg 0 and 3 through 7 all
// show as plain prefetch. The register form is a separate nop row in kRows.
constexpr Row kPrefetch0D[8] = {Row("prefetch", M, b, Mx),    Row("prefetchw", M, b, Mx), Row("prefetchwt1", M, b, Mx),
                                Row("prefetch", M, b, Mx),    Row("prefetch", M, b, Mx),  Row("prefetch", M, b, Mx),
                                Row("prefetch", M, b, Mx),    Row("prefetch", M, b, Mx)};
// Memory form of 0F AE. Reg 2 and 3 move the dword control register, so they use size d; reg 7,
// clflush, is byte-sized, and the save and restore forms use x.
constexpr Row kStateAE[8] = {Row("fxsave", M, x, Mx),  Row("fxrstor", M, x, Mx), Row("ldmxcsr", M, d, Mx),
                             Row("stmxcsr", M, d, Mx), Row("xsave", M, x, Mx),   Row("xrstor", M, x, Mx),
                             Row("xsaveopt", M, x, Mx), Row("clflush", M, b, Mx)};
// Register form of 0F AE: only reg 5, 6 and 7 (lfence, mfence, sfence) decode, and they take no
// operand kinds.
constexpr Row kFencesAE[8] = {_, _, _, _, _, Row("lfence", M, x), Row("mfence", M, x), Row("sfence", M, x)};
// Memory form of 0F C7: only reg 1 decodes, as a qword cmpxchg8b.
constexpr Row kCmpxchgC7[8] = {_, Row("cmpxchg8b", M, q, Mx), _, _, _, _, _, _};
// Register form of 0F C7: reg 6 and 7 write a general register; kRows passes size v for the whole
// group.
constexpr Row kRandomC7[8] = {_, _, _, _, _, _, Row("rdrand", M, v, E), Row("rdseed", M, v, E)};
// MMX shift-by-immediate groups: reg 2 is the logical right shift, reg 4 the arithmetic right
// shift and reg 6 the left shift, with the MMX register taken from the rm field.
constexpr Row kShiftW71mm[8] = {_, _, Row("psrlw", M, x, Nm, Ib), _, Row("psraw", M, x, Nm, Ib), _, Row("psllw", M, x, Nm, Ib), _};
constexpr Row kShiftD72mm[8] = {_, _, Row("psrld", M, x, Nm, Ib), _, Row("psrad", M, x, Nm, Ib), _, Row("pslld", M, x, Nm, Ib), _};
// No arithmetic quadword shift exists, so reg 4 stays undecodable here.
constexpr Row kShiftQ73mm[8] = {_, _, Row("psrlq", M, x, Nm, Ib), _, _, _, Row("psllq", M, x, Nm, Ib), _};
// The 66-prefixed xmm forms of the same groups, with the same reg assignments but a vector
// register from rm and size y.
constexpr Row kShiftW71[8] = {_, _, Row("psrlw", M, y, U, Ib), _, Row("psraw", M, y, U, Ib), _, Row("psllw", M, y, U, Ib), _};
constexpr Row kShiftD72[8] = {_, _, Row("psrld", M, y, U, Ib), _, Row("psrad", M, y, U, Ib), _, Row("pslld", M, y, U, Ib), _};
// The xmm quadword group adds reg 3 and 7, the whole-register byte shifts psrldq and pslldq, which
// have no MMX counterpart.
constexpr Row kShiftQ73[8] = {_, _, Row("psrlq", M, y, U, Ib), Row("psrldq", M, y, U, Ib),
                              _, _, Row("psllq", M, y, U, Ib), Row("pslldq", M, y, U, Ib)};
// VEX 0F38 F3 by reg field: 1 blsr, 2 blsmsk, 3 blsi. Their destination is listed first as Bd, so
// it comes from the operand that rowIndex does not see.
constexpr Row kBmiF3[8] = {_, Row("blsr", M, x, Bd, Ed), Row("blsmsk", M, x, Bd, Ed), Row("blsi", M, x, Bd, Ed), _, _, _, _};

// Order matters only for duplicates: rowIndex writes rows in array order, so a later row with the
// same map, opcode, prefix and form would replace an earlier one. Rows split by form, such as 0F
// 0D or 0F AE, occupy different slots and do not conflict.
constexpr TModernRow kRows[] = {
    // The P6 and later integer instructions; the hint NOP that compilers
    // emit first, so that the assembler chooses it among equal lengths.
    old(kMap0F, 0x1F, _n, Row("nop", M, v, E)),
    old(kMap0F, 0x0D, _n, group(kPrefetch0D), kMemoryForm),
    old(kMap0F, 0x0D, _n, Row("nop", M, v, E), kRegisterForm),
    old(kMap0F, 0x18, _n, group(kPrefetch18), kMemoryForm),
    old(kMap0F, 0x18, _n, Row("nop", M, v, E), kRegisterForm),
    old(kMap0F, 0x19, _n, Row("nop", M, v, E)),
    old(kMap0F, 0x1A, _n, Row("nop", M, v, E)),
    old(kMap0F, 0x1B, _n, Row("nop", M, v, E)),
    old(kMap0F, 0x1C, _n, Row("nop", M, v, E)),
    old(kMap0F, 0x1D, _n, Row("nop", M, v, E)),
    old(kMap0F, 0x1E, _n, Row("nop", M, v, E)),
    old(kMap0F, 0x34, _n, Row("sysenter", N, x)),
    old(kMap0F, 0x35, _n, Row("sysexit", N, x)),
    old(kMap0F, 0xAE, _n, group(kStateAE), kMemoryForm),
    old(kMap0F, 0xAE, _n, group(kFencesAE), kRegisterForm),
    old(kMap0F, 0xB8, _F3, Row("popcnt", M, v, G, E)),
    old(kMap0F, 0xBC, _F3, Row("tzcnt", M, v, G, E)),
    old(kMap0F, 0xBD, _F3, Row("lzcnt", M, v, G, E)),
    old(kMap0F, 0xC3, _n, Row("movnti", M, d, Mx, Gd)),
    old(kMap0F, 0xC7, _n, group(kCmpxchgC7), kMemoryForm),
    old(kMap0F, 0xC7, _n, group(kRandomC7, v), kRegisterForm),
    old(kMap0F38, 0xF0, _n, Row("movbe", M, v, G, Mv)),
    old(kMap0F38, 0xF1, _n, Row("movbe", M, v, Mv, G)),
    old(kMap0F38, 0xF0, _F2, Row("crc32", M, b, Gd, Eb)),
    old(kMap0F38, 0xF1, _F2, Row("crc32", M, v, Gd, E)),
    old(kMap0F38, 0xF6, _66, Row("adcx", M, x, Gd, Ed)),
    old(kMap0F38, 0xF6, _F3, Row("adox", M, x, Gd, Ed)),

    // SSE and SSE2 moves and arithmetic, 0F 10 ... 0F 5F.
    two(kMap0F, 0x10, _n, Row("movups", M, y, V, W)),
    two(kMap0F, 0x10, _66, Row("movupd", M, y, V, W)),
    two(kMap0F, 0x10, _F3, Row("movss", M, d, V, W), kMemoryForm),
    nds(kMap0F, 0x10, _F3, Row("movss", M, d, V, U), kRegisterForm),
    two(kMap0F, 0x10, _F2, Row("movsd", M, q, V, W), kMemoryForm),
    nds(kMap0F, 0x10, _F2, Row("movsd", M, q, V, U), kRegisterForm),
    two(kMap0F, 0x11, _n, Row("movups", M, y, W, V)),
    two(kMap0F, 0x11, _66, Row("movupd", M, y, W, V)),
    two(kMap0F, 0x11, _F3, Row("movss", M, d, W, V), kMemoryForm),
    row(kMap0F, 0x11, _F3, VexUse::Both, 1, Row("movss", M, d, U, V), kRegisterForm),
    two(kMap0F, 0x11, _F2, Row("movsd", M, q, W, V), kMemoryForm),
    row(kMap0F, 0x11, _F2, VexUse::Both, 1, Row("movsd", M, q, U, V), kRegisterForm),
    nds(kMap0F, 0x12, _n, Row("movlps", M, q, V, Mx), kMemoryForm),
    nds(kMap0F, 0x12, _n, Row("movhlps", M, x, V, U), kRegisterForm),
    nds(kMap0F, 0x12, _66, Row("movlpd", M, q, V, Mx), kMemoryForm),
    two(kMap0F, 0x12, _F3, Row("movsldup", M, y, V, W)),
    two(kMap0F, 0x12, _F2, Row("movddup", M, kDupVector, V, W)),
    two(kMap0F, 0x13, _n, Row("movlps", M, q, Mx, V), kMemoryForm),
    two(kMap0F, 0x13, _66, Row("movlpd", M, q, Mx, V), kMemoryForm),
    nds(kMap0F, 0x14, _n, Row("unpcklps", M, y, V, W)),
    nds(kMap0F, 0x14, _66, Row("unpcklpd", M, y, V, W)),
    nds(kMap0F, 0x15, _n, Row("unpckhps", M, y, V, W)),
    nds(kMap0F, 0x15, _66, Row("unpckhpd", M, y, V, W)),
    nds(kMap0F, 0x16, _n, Row("movhps", M, q, V, Mx), kMemoryForm),
    nds(kMap0F, 0x16, _n, Row("movlhps", M, x, V, U), kRegisterForm),
    nds(kMap0F, 0x16, _66, Row("movhpd", M, q, V, Mx), kMemoryForm),
    two(kMap0F, 0x16, _F3, Row("movshdup", M, y, V, W)),
    two(kMap0F, 0x17, _n, Row("movhps", M, q, Mx, V), kMemoryForm),
    two(kMap0F, 0x17, _66, Row("movhpd", M, q, Mx, V), kMemoryForm),
    two(kMap0F, 0x28, _n, Row("movaps", M, y, V, W)),
    two(kMap0F, 0x28, _66, Row("movapd", M, y, V, W)),
    two(kMap0F, 0x29, _n, Row("movaps", M, y, W, V)),
    two(kMap0F, 0x29, _66, Row("movapd", M, y, W, V)),
    old(kMap0F, 0x2A, _n, Row("cvtpi2ps", M, q, V, Q)),
    old(kMap0F, 0x2A, _66, Row("cvtpi2pd", M, q, V, Q)),
    nds(kMap0F, 0x2A, _F3, Row("cvtsi2ss", M, x, V, Ed)),
    nds(kMap0F, 0x2A, _F2, Row("cvtsi2sd", M, x, V, Ed)),
    two(kMap0F, 0x2B, _n, Row("movntps", M, y, Mx, V), kMemoryForm),
    two(kMap0F, 0x2B, _66, Row("movntpd", M, y, Mx, V), kMemoryForm),
    old(kMap0F, 0x2C, _n, Row("cvttps2pi", M, q, P, W)),
    old(kMap0F, 0x2C, _66, Row("cvttpd2pi", M, o, P, W)),
    two(kMap0F, 0x2C, _F3, Row("cvttss2si", M, d, Gd, W)),
    two(kMap0F, 0x2C, _F2, Row("cvttsd2si", M, q, Gd, W)),
    old(kMap0F, 0x2D, _n, Row("cvtps2pi", M, q, P, W)),
    old(kMap0F, 0x2D, _66, Row("cvtpd2pi", M, o, P, W)),
    two(kMap0F, 0x2D, _F3, Row("cvtss2si", M, d, Gd, W)),
    two(kMap0F, 0x2D, _F2, Row("cvtsd2si", M, q, Gd, W)),
    two(kMap0F, 0x2E, _n, Row("ucomiss", M, d, V, W)),
    two(kMap0F, 0x2E, _66, Row("ucomisd", M, q, V, W)),
    two(kMap0F, 0x2F, _n, Row("comiss", M, d, V, W)),
    two(kMap0F, 0x2F, _66, Row("comisd", M, q, V, W)),
    two(kMap0F, 0x50, _n, Row("movmskps", M, y, Gd, U), kRegisterForm),
    two(kMap0F, 0x50, _66, Row("movmskpd", M, y, Gd, U), kRegisterForm),
    two(kMap0F, 0x51, _n, Row("sqrtps", M, y, V, W)),
    two(kMap0F, 0x51, _66, Row("sqrtpd", M, y, V, W)),
    nds(kMap0F, 0x51, _F3, Row("sqrtss", M, d, V, W)),
    nds(kMap0F, 0x51, _F2, Row("sqrtsd", M, q, V, W)),
    two(kMap0F, 0x52, _n, Row("rsqrtps", M, y, V, W)),
    nds(kMap0F, 0x52, _F3, Row("rsqrtss", M, d, V, W)),
    two(kMap0F, 0x53, _n, Row("rcpps", M, y, V, W)),
    nds(kMap0F, 0x53, _F3, Row("rcpss", M, d, V, W)),
    nds(kMap0F, 0x54, _n, Row("andps", M, y, V, W)),
    nds(kMap0F, 0x54, _66, Row("andpd", M, y, V, W)),
    nds(kMap0F, 0x55, _n, Row("andnps", M, y, V, W)),
    nds(kMap0F, 0x55, _66, Row("andnpd", M, y, V, W)),
    nds(kMap0F, 0x56, _n, Row("orps", M, y, V, W)),
    nds(kMap0F, 0x56, _66, Row("orpd", M, y, V, W)),
    nds(kMap0F, 0x57, _n, Row("xorps", M, y, V, W)),
    nds(kMap0F, 0x57, _66, Row("xorpd", M, y, V, W)),
#define RYX_ARITHMETIC(op, name)                      \
  nds(kMap0F, op, _n, Row(name "ps", M, y, V, W)),    \
      nds(kMap0F, op, _66, Row(name "pd", M, y, V, W)), \
      nds(kMap0F, op, _F3, Row(name "ss", M, d, V, W)), \
      nds(kMap0F, op, _F2, Row(name "sd", M, q, V, W))
    RYX_ARITHMETIC(0x58, "add"), RYX_ARITHMETIC(0x59, "mul"), RYX_ARITHMETIC(0x5C, "sub"),
    RYX_ARITHMETIC(0x5D, "min"), RYX_ARITHMETIC(0x5E, "div"), RYX_ARITHMETIC(0x5F, "max"),
#undef RYX_ARITHMETIC
    two(kMap0F, 0x5A, _n, Row("cvtps2pd", M, h, V, W)),
    two(kMap0F, 0x5A, _66, Row("cvtpd2ps", M, y, Vx, W)),
    nds(kMap0F, 0x5A, _F3, Row("cvtss2sd", M, d, V, W)),
    nds(kMap0F, 0x5A, _F2, Row("cvtsd2ss", M, q, V, W)),
    two(kMap0F, 0x5B, _n, Row("cvtdq2ps", M, y, V, W)),
    two(kMap0F, 0x5B, _66, Row("cvtps2dq", M, y, V, W)),
    two(kMap0F, 0x5B, _F3, Row("cvttps2dq", M, y, V, W)),

    // MMX and their SSE2 forms, 0F 60 ... 0F 7F and 0F D0 ... 0F FE.
#define RYX_PACKED(op, name, mmxSize)                 \
  old(kMap0F, op, _n, Row(name, M, mmxSize, P, Q)), \
      nds(kMap0F, op, _66, Row(name, M, y, V, W))
// Shifts by a count in an xmm register or 128 bits of memory.
#define RYX_SHIFT(op, name) old(kMap0F, op, _n, Row(name, M, q, P, Q)), nds(kMap0F, op, _66, Row(name, M, o, V, Wx))
    RYX_PACKED(0x60, "punpcklbw", d), RYX_PACKED(0x61, "punpcklwd", d), RYX_PACKED(0x62, "punpckldq", d),
    RYX_PACKED(0x63, "packsswb", q), RYX_PACKED(0x64, "pcmpgtb", q), RYX_PACKED(0x65, "pcmpgtw", q),
    RYX_PACKED(0x66, "pcmpgtd", q), RYX_PACKED(0x67, "packuswb", q), RYX_PACKED(0x68, "punpckhbw", q),
    RYX_PACKED(0x69, "punpckhwd", q), RYX_PACKED(0x6A, "punpckhdq", q), RYX_PACKED(0x6B, "packssdw", q),
    nds(kMap0F, 0x6C, _66, Row("punpcklqdq", M, y, V, W)),
    nds(kMap0F, 0x6D, _66, Row("punpckhqdq", M, y, V, W)),
    old(kMap0F, 0x6E, _n, Row("movd", M, x, P, Ed)),
    two(kMap0F, 0x6E, _66, Row("movd", M, x, V, Ed)),
    old(kMap0F, 0x6F, _n, Row("movq", M, q, P, Q)),
    two(kMap0F, 0x6F, _66, Row("movdqa", M, y, V, W)),
    two(kMap0F, 0x6F, _F3, Row("movdqu", M, y, V, W)),
    old(kMap0F, 0x70, _n, Row("pshufw", M, q, P, Q, Ib)),
    two(kMap0F, 0x70, _66, Row("pshufd", M, y, V, W, Ib)),
    two(kMap0F, 0x70, _F3, Row("pshufhw", M, y, V, W, Ib)),
    two(kMap0F, 0x70, _F2, Row("pshuflw", M, y, V, W, Ib)),
    old(kMap0F, 0x71, _n, group(kShiftW71mm), kRegisterForm),
    old(kMap0F, 0x72, _n, group(kShiftD72mm), kRegisterForm),
    old(kMap0F, 0x73, _n, group(kShiftQ73mm), kRegisterForm),
    row(kMap0F, 0x71, _66, VexUse::Both, 1, group(kShiftW71, y), kRegisterForm),
    row(kMap0F, 0x72, _66, VexUse::Both, 1, group(kShiftD72, y), kRegisterForm),
    row(kMap0F, 0x73, _66, VexUse::Both, 1, group(kShiftQ73, y), kRegisterForm),
    RYX_PACKED(0x74, "pcmpeqb", q), RYX_PACKED(0x75, "pcmpeqw", q), RYX_PACKED(0x76, "pcmpeqd", q),
    vx(kMap0F, 0x77, _n, 0, bySize("vzeroupper", "vzeroall", kByVexL)),
    nds(kMap0F, 0x7C, _66, Row("haddpd", M, y, V, W)),
    nds(kMap0F, 0x7C, _F2, Row("haddps", M, y, V, W)),
    nds(kMap0F, 0x7D, _66, Row("hsubpd", M, y, V, W)),
    nds(kMap0F, 0x7D, _F2, Row("hsubps", M, y, V, W)),
    old(kMap0F, 0x7E, _n, Row("movd", M, x, Ed, P)),
    two(kMap0F, 0x7E, _66, Row("movd", M, x, Ed, V)),
    two(kMap0F, 0x7E, _F3, Row("movq", M, q, V, W)),
    old(kMap0F, 0x7F, _n, Row("movq", M, q, Q, P)),
    two(kMap0F, 0x7F, _66, Row("movdqa", M, y, W, V)),
    two(kMap0F, 0x7F, _F3, Row("movdqu", M, y, W, V)),
    nds(kMap0F, 0xC2, _n, Row("cmpps", M, y, V, W, Ic)),
    nds(kMap0F, 0xC2, _66, Row("cmppd", M, y, V, W, Ic)),
    nds(kMap0F, 0xC2, _F3, Row("cmpss", M, d, V, W, Ic)),
    nds(kMap0F, 0xC2, _F2, Row("cmpsd", M, q, V, W, Ic)),
    old(kMap0F, 0xC4, _n, Row("pinsrw", M, w, P, Rd, Ib)),
    nds(kMap0F, 0xC4, _66, Row("pinsrw", M, w, V, Rd, Ib)),
    old(kMap0F, 0xC5, _n, Row("pextrw", M, x, Gd, Nm, Ib), kRegisterForm),
    two(kMap0F, 0xC5, _66, Row("pextrw", M, x, Gd, U, Ib), kRegisterForm),
    nds(kMap0F, 0xC6, _n, Row("shufps", M, y, V, W, Ib)),
    nds(kMap0F, 0xC6, _66, Row("shufpd", M, y, V, W, Ib)),
    nds(kMap0F, 0xD0, _66, Row("addsubpd", M, y, V, W)),
    nds(kMap0F, 0xD0, _F2, Row("addsubps", M, y, V, W)),
    RYX_SHIFT(0xD1, "psrlw"), RYX_SHIFT(0xD2, "psrld"), RYX_SHIFT(0xD3, "psrlq"),
    RYX_PACKED(0xD4, "paddq", q), RYX_PACKED(0xD5, "pmullw", q),
    two(kMap0F, 0xD6, _66, Row("movq", M, q, W, V)),
    old(kMap0F, 0xD6, _F3, Row("movq2dq", M, x, V, Nm), kRegisterForm),
    old(kMap0F, 0xD6, _F2, Row("movdq2q", M, x, P, U), kRegisterForm),
    old(kMap0F, 0xD7, _n, Row("pmovmskb", M, x, Gd, Nm), kRegisterForm),
    two(kMap0F, 0xD7, _66, Row("pmovmskb", M, y, Gd, U), kRegisterForm),
    RYX_PACKED(0xD8, "psubusb", q), RYX_PACKED(0xD9, "psubusw", q), RYX_PACKED(0xDA, "pminub", q),
    RYX_PACKED(0xDB, "pand", q), RYX_PACKED(0xDC, "paddusb", q), RYX_PACKED(0xDD, "paddusw", q),
    RYX_PACKED(0xDE, "pmaxub", q), RYX_PACKED(0xDF, "pandn", q), RYX_PACKED(0xE0, "pavgb", q),
    RYX_SHIFT(0xE1, "psraw"), RYX_SHIFT(0xE2, "psrad"), RYX_PACKED(0xE3, "pavgw", q),
    RYX_PACKED(0xE4, "pmulhuw", q), RYX_PACKED(0xE5, "pmulhw", q),
    two(kMap0F, 0xE6, _66, Row("cvttpd2dq", M, y, Vx, W)),
    two(kMap0F, 0xE6, _F3, Row("cvtdq2pd", M, h, V, W)),
    two(kMap0F, 0xE6, _F2, Row("cvtpd2dq", M, y, Vx, W)),
    old(kMap0F, 0xE7, _n, Row("movntq", M, q, Mx, P), kMemoryForm),
    two(kMap0F, 0xE7, _66, Row("movntdq", M, y, Mx, V), kMemoryForm),
    RYX_PACKED(0xE8, "psubsb", q), RYX_PACKED(0xE9, "psubsw", q), RYX_PACKED(0xEA, "pminsw", q),
    RYX_PACKED(0xEB, "por", q), RYX_PACKED(0xEC, "paddsb", q), RYX_PACKED(0xED, "paddsw", q),
    RYX_PACKED(0xEE, "pmaxsw", q), RYX_PACKED(0xEF, "pxor", q),
    two(kMap0F, 0xF0, _F2, Row("lddqu", M, kUnsizedVector, V, Mx), kMemoryForm),
    RYX_SHIFT(0xF1, "psllw"), RYX_SHIFT(0xF2, "pslld"), RYX_SHIFT(0xF3, "psllq"),
    RYX_PACKED(0xF4, "pmuludq", q), RYX_PACKED(0xF5, "pmaddwd", q), RYX_PACKED(0xF6, "psadbw", q),
    old(kMap0F, 0xF7, _n, Row("maskmovq", M, x, P, Nm), kRegisterForm),
    two(kMap0F, 0xF7, _66, Row("maskmovdqu", M, x, V, U), kRegisterForm),
    RYX_PACKED(0xF8, "psubb", q), RYX_PACKED(0xF9, "psubw", q), RYX_PACKED(0xFA, "psubd", q),
    RYX_PACKED(0xFB, "psubq", q), RYX_PACKED(0xFC, "paddb", q), RYX_PACKED(0xFD, "paddw", q),
    RYX_PACKED(0xFE, "paddd", q),

    // SSSE3, SSE4.1, SSE4.2 and AES: 0F 38.
#define RYX_PACKED38(op, name) old(kMap0F38, op, _n, Row(name, M, q, P, Q)), nds(kMap0F38, op, _66, Row(name, M, y, V, W))
    RYX_PACKED38(0x00, "pshufb"), RYX_PACKED38(0x01, "phaddw"), RYX_PACKED38(0x02, "phaddd"),
    RYX_PACKED38(0x03, "phaddsw"), RYX_PACKED38(0x04, "pmaddubsw"), RYX_PACKED38(0x05, "phsubw"),
    RYX_PACKED38(0x06, "phsubd"), RYX_PACKED38(0x07, "phsubsw"), RYX_PACKED38(0x08, "psignb"),
    RYX_PACKED38(0x09, "psignw"), RYX_PACKED38(0x0A, "psignd"), RYX_PACKED38(0x0B, "pmulhrsw"),
#undef RYX_PACKED38
    old(kMap0F38, 0x1C, _n, Row("pabsb", M, q, P, Q)),
    old(kMap0F38, 0x1D, _n, Row("pabsw", M, q, P, Q)),
    old(kMap0F38, 0x1E, _n, Row("pabsd", M, q, P, Q)),
    two(kMap0F38, 0x1C, _66, Row("pabsb", M, y, V, W)),
    two(kMap0F38, 0x1D, _66, Row("pabsw", M, y, V, W)),
    two(kMap0F38, 0x1E, _66, Row("pabsd", M, y, V, W)),
    old(kMap0F38, 0x10, _66, Row("pblendvb", M, y, V, W, Xmm0)),
    old(kMap0F38, 0x14, _66, Row("blendvps", M, y, V, W, Xmm0)),
    old(kMap0F38, 0x15, _66, Row("blendvpd", M, y, V, W, Xmm0)),
    two(kMap0F38, 0x17, _66, Row("ptest", M, y, V, W)),
    two(kMap0F38, 0x20, _66, Row("pmovsxbw", M, h, V, W)),
    two(kMap0F38, 0x21, _66, Row("pmovsxbd", M, qu, V, W)),
    two(kMap0F38, 0x22, _66, Row("pmovsxbq", M, e, V, W)),
    two(kMap0F38, 0x23, _66, Row("pmovsxwd", M, h, V, W)),
    two(kMap0F38, 0x24, _66, Row("pmovsxwq", M, qu, V, W)),
    two(kMap0F38, 0x25, _66, Row("pmovsxdq", M, h, V, W)),
    nds(kMap0F38, 0x28, _66, Row("pmuldq", M, y, V, W)),
    nds(kMap0F38, 0x29, _66, Row("pcmpeqq", M, y, V, W)),
    two(kMap0F38, 0x2A, _66, Row("movntdqa", M, y, V, Mx), kMemoryForm),
    nds(kMap0F38, 0x2B, _66, Row("packusdw", M, y, V, W)),
    two(kMap0F38, 0x30, _66, Row("pmovzxbw", M, h, V, W)),
    two(kMap0F38, 0x31, _66, Row("pmovzxbd", M, qu, V, W)),
    two(kMap0F38, 0x32, _66, Row("pmovzxbq", M, e, V, W)),
    two(kMap0F38, 0x33, _66, Row("pmovzxwd", M, h, V, W)),
    two(kMap0F38, 0x34, _66, Row("pmovzxwq", M, qu, V, W)),
    two(kMap0F38, 0x35, _66, Row("pmovzxdq", M, h, V, W)),
    nds(kMap0F38, 0x37, _66, Row("pcmpgtq", M, y, V, W)),
    nds(kMap0F38, 0x38, _66, Row("pminsb", M, y, V, W)),
    nds(kMap0F38, 0x39, _66, Row("pminsd", M, y, V, W)),
    nds(kMap0F38, 0x3A, _66, Row("pminuw", M, y, V, W)),
    nds(kMap0F38, 0x3B, _66, Row("pminud", M, y, V, W)),
    nds(kMap0F38, 0x3C, _66, Row("pmaxsb", M, y, V, W)),
    nds(kMap0F38, 0x3D, _66, Row("pmaxsd", M, y, V, W)),
    nds(kMap0F38, 0x3E, _66, Row("pmaxuw", M, y, V, W)),
    nds(kMap0F38, 0x3F, _66, Row("pmaxud", M, y, V, W)),
    nds(kMap0F38, 0x40, _66, Row("pmulld", M, y, V, W)),
    two(kMap0F38, 0x41, _66, Row("phminposuw", M, y, V, W)),
    two(kMap0F38, 0xDB, _66, Row("aesimc", M, y, V, W)),
    nds(kMap0F38, 0xDC, _66, Row("aesenc", M, y, V, W)),
    nds(kMap0F38, 0xDD, _66, Row("aesenclast", M, y, V, W)),
    nds(kMap0F38, 0xDE, _66, Row("aesdec", M, y, V, W)),
    nds(kMap0F38, 0xDF, _66, Row("aesdeclast", M, y, V, W)),

    // SSE4.1, SSE4.2, PCLMULQDQ, AES: 0F 3A.
    old(kMap0F3A, 0x0F, _n, Row("palignr", M, q, P, Q, Ib)),
    nds(kMap0F3A, 0x0F, _66, Row("palignr", M, y, V, W, Ib)),
    two(kMap0F3A, 0x08, _66, Row("roundps", M, y, V, W, Ib)),
    two(kMap0F3A, 0x09, _66, Row("roundpd", M, y, V, W, Ib)),
    nds(kMap0F3A, 0x0A, _66, Row("roundss", M, d, V, W, Ib)),
    nds(kMap0F3A, 0x0B, _66, Row("roundsd", M, q, V, W, Ib)),
    nds(kMap0F3A, 0x0C, _66, Row("blendps", M, y, V, W, Ib)),
    nds(kMap0F3A, 0x0D, _66, Row("blendpd", M, y, V, W, Ib)),
    nds(kMap0F3A, 0x0E, _66, Row("pblendw", M, y, V, W, Ib)),
    two(kMap0F3A, 0x14, _66, Row("pextrb", M, b, Rd, V, Ib)),
    two(kMap0F3A, 0x15, _66, Row("pextrw", M, w, Rd, V, Ib)),
    two(kMap0F3A, 0x16, _66, Row("pextrd", M, x, Ed, V, Ib)),
    two(kMap0F3A, 0x17, _66, Row("extractps", M, x, Ed, V, Ib)),
    nds(kMap0F3A, 0x20, _66, Row("pinsrb", M, b, V, Rd, Ib)),
    nds(kMap0F3A, 0x21, _66, Row("insertps", M, d, V, W, Ib)),
    nds(kMap0F3A, 0x22, _66, Row("pinsrd", M, x, V, Ed, Ib)),
    nds(kMap0F3A, 0x40, _66, Row("dpps", M, y, V, W, Ib)),
    nds(kMap0F3A, 0x41, _66, Row("dppd", M, y, V, W, Ib)),
    nds(kMap0F3A, 0x42, _66, Row("mpsadbw", M, y, V, W, Ib)),
    nds(kMap0F3A, 0x44, _66, Row("pclmulqdq", M, y, V, W, Ib)),
    two(kMap0F3A, 0x60, _66, Row("pcmpestrm", M, y, V, W, Ib)),
    two(kMap0F3A, 0x61, _66, Row("pcmpestri", M, y, V, W, Ib)),
    two(kMap0F3A, 0x62, _66, Row("pcmpistrm", M, y, V, W, Ib)),
    two(kMap0F3A, 0x63, _66, Row("pcmpistri", M, y, V, W, Ib)),
    two(kMap0F3A, 0xDF, _66, Row("aeskeygenassist", M, y, V, W, Ib)),

    // AVX, AVX2, F16C and FMA: VEX only.
    vx(kMap0F38, 0x0C, _66, 2, Row("vpermilps", M, y, V, W)),
    vx(kMap0F38, 0x0D, _66, 2, Row("vpermilpd", M, y, V, W)),
    vx(kMap0F38, 0x0E, _66, 0, Row("vtestps", M, y, V, W)),
    vx(kMap0F38, 0x0F, _66, 0, Row("vtestpd", M, y, V, W)),
    vx(kMap0F38, 0x13, _66, 0, Row("vcvtph2ps", M, h, V, Wx)),
    vx(kMap0F38, 0x16, _66, 2, Row("vpermps", M, y, V, W)),
    vx(kMap0F38, 0x18, _66, 0, Row("vbroadcastss", M, d, V, Wx)),
    vx(kMap0F38, 0x19, _66, 0, Row("vbroadcastsd", M, q, V, Wx)),
    vx(kMap0F38, 0x1A, _66, 0, Row("vbroadcastf128", M, o, V, Mx), kMemoryForm),
    vx(kMap0F38, 0x2C, _66, 2, Row("vmaskmovps", M, y, V, Mx), kMemoryForm),
    vx(kMap0F38, 0x2D, _66, 2, Row("vmaskmovpd", M, y, V, Mx), kMemoryForm),
    vx(kMap0F38, 0x2E, _66, 2, Row("vmaskmovps", M, y, Mx, V), kMemoryForm),
    vx(kMap0F38, 0x2F, _66, 2, Row("vmaskmovpd", M, y, Mx, V), kMemoryForm),
    vx(kMap0F38, 0x36, _66, 2, Row("vpermd", M, y, V, W)),
    vx(kMap0F38, 0x45, _66, 2, byW("vpsrlvd", "vpsrlvq", kVectorByW, V, W)),
    vx(kMap0F38, 0x46, _66, 2, Row("vpsravd", M, y, V, W)),
    vx(kMap0F38, 0x47, _66, 2, byW("vpsllvd", "vpsllvq", kVectorByW, V, W)),
    vx(kMap0F38, 0x58, _66, 0, Row("vpbroadcastd", M, d, V, Wx)),
    vx(kMap0F38, 0x59, _66, 0, Row("vpbroadcastq", M, q, V, Wx)),
    vx(kMap0F38, 0x5A, _66, 0, Row("vbroadcasti128", M, o, V, Mx), kMemoryForm),
    vx(kMap0F38, 0x78, _66, 0, Row("vpbroadcastb", M, b, V, Wx)),
    vx(kMap0F38, 0x79, _66, 0, Row("vpbroadcastw", M, w, V, Wx)),
    vx(kMap0F38, 0x90, _66, 0, byW("vpgatherdd", "vpgatherdq", kScalarByW, V, Vsib, H), kMemoryForm),
    vx(kMap0F38, 0x91, _66, 0, byW("vpgatherqd", "vpgatherqq", kScalarByW, V, Vsib, H), kMemoryForm),
    vx(kMap0F38, 0x92, _66, 0, byW("vgatherdps", "vgatherdpd", kScalarByW, V, Vsib, H), kMemoryForm),
    vx(kMap0F38, 0x93, _66, 0, byW("vgatherqps", "vgatherqpd", kScalarByW, V, Vsib, H), kMemoryForm),
    vx(kMap0F38, 0x8C, _66, 2, byW("vpmaskmovd", "vpmaskmovq", kVectorByW, V, Mx), kMemoryForm),
    vx(kMap0F38, 0x8E, _66, 2, byW("vpmaskmovd", "vpmaskmovq", kVectorByW, Mx, V), kMemoryForm),
#define RYX_FMA(op, name)                                                                        \
  vx(kMap0F38, op, _66, 2, byW("v" name "ps", "v" name "pd", kVectorByW, V, W)),                 \
      vx(kMap0F38, op + 1, _66, 2, byW("v" name "ss", "v" name "sd", kScalarByW, V, W))
#define RYX_FMA_ORDERS(op, name) RYX_FMA(op, name "132"), RYX_FMA(op + 0x10, name "213"), RYX_FMA(op + 0x20, name "231")
    RYX_FMA_ORDERS(0x98, "fmadd"), RYX_FMA_ORDERS(0x9A, "fmsub"), RYX_FMA_ORDERS(0x9C, "fnmadd"),
    RYX_FMA_ORDERS(0x9E, "fnmsub"),
#undef RYX_FMA_ORDERS
#undef RYX_FMA
#define RYX_FMA_ALTERNATING(op, name, alternate)                                                      \
  vx(kMap0F38, op, _66, 2, byW("v" name "ps", "v" name "pd", kVectorByW, V, W)),                      \
      vx(kMap0F38, op + 1, _66, 2, byW("v" alternate "ps", "v" alternate "pd", kVectorByW, V, W))
    RYX_FMA_ALTERNATING(0x96, "fmaddsub132", "fmsubadd132"), RYX_FMA_ALTERNATING(0xA6, "fmaddsub213", "fmsubadd213"),
    RYX_FMA_ALTERNATING(0xB6, "fmaddsub231", "fmsubadd231"),
#undef RYX_FMA_ALTERNATING
    vx(kMap0F3A, 0x00, _66, 0, Row("vpermq", M, y, V, W, Ib)),
    vx(kMap0F3A, 0x01, _66, 0, Row("vpermpd", M, y, V, W, Ib)),
    vx(kMap0F3A, 0x02, _66, 2, Row("vpblendd", M, y, V, W, Ib)),
    vx(kMap0F3A, 0x04, _66, 0, Row("vpermilps", M, y, V, W, Ib)),
    vx(kMap0F3A, 0x05, _66, 0, Row("vpermilpd", M, y, V, W, Ib)),
    vx(kMap0F3A, 0x06, _66, 2, Row("vperm2f128", M, y, V, W, Ib)),
    vx(kMap0F3A, 0x18, _66, 2, Row("vinsertf128", M, o, V, Wx, Ib)),
    vx(kMap0F3A, 0x19, _66, 0, Row("vextractf128", M, o, Wx, V, Ib)),
    vx(kMap0F3A, 0x1D, _66, 0, Row("vcvtps2ph", M, h, Wx, V, Ib)),
    vx(kMap0F3A, 0x38, _66, 2, Row("vinserti128", M, o, V, Wx, Ib)),
    vx(kMap0F3A, 0x39, _66, 0, Row("vextracti128", M, o, Wx, V, Ib)),
    vx(kMap0F3A, 0x46, _66, 2, Row("vperm2i128", M, y, V, W, Ib)),
    vx(kMap0F3A, 0x4A, _66, 2, Row("vblendvps", M, y, V, W, Lx)),
    vx(kMap0F3A, 0x4B, _66, 2, Row("vblendvpd", M, y, V, W, Lx)),
    vx(kMap0F3A, 0x4C, _66, 2, Row("vpblendvb", M, y, V, W, Lx)),

    // The AVX-512 opmask instructions, VEX-encoded; the mnemonic's last
    // letter by the prefix and VEX.W.
#define RYX_MASK(op, name, a, b, c)                                                           \
  vx(kMap0F, op, _n, 0, byW(name "w", name "q", kVectorByW, a, b, c), kRegisterForm),        \
      vx(kMap0F, op, _66, 0, byW(name "b", name "d", kVectorByW, a, b, c), kRegisterForm)
    RYX_MASK(0x41, "kand", KG, KH, KR), RYX_MASK(0x42, "kandn", KG, KH, KR), RYX_MASK(0x44, "knot", KG, KR, None),
    RYX_MASK(0x45, "kor", KG, KH, KR), RYX_MASK(0x46, "kxnor", KG, KH, KR), RYX_MASK(0x47, "kxor", KG, KH, KR),
    RYX_MASK(0x4A, "kadd", KG, KH, KR), RYX_MASK(0x98, "kortest", KG, KR, None), RYX_MASK(0x99, "ktest", KG, KR, None),
    vx(kMap0F, 0x90, _n, 0, byW("kmovw", "kmovq", kVectorByW, KG, KE)),
    vx(kMap0F, 0x90, _66, 0, byW("kmovb", "kmovd", kVectorByW, KG, KE)),
    vx(kMap0F, 0x91, _n, 0, byW("kmovw", "kmovq", kVectorByW, KE, KG), kMemoryForm),
    vx(kMap0F, 0x91, _66, 0, byW("kmovb", "kmovd", kVectorByW, KE, KG), kMemoryForm),
    vx(kMap0F, 0x92, _n, 0, Row("kmovw", M, x, KG, Rd), kRegisterForm),
    vx(kMap0F, 0x92, _66, 0, Row("kmovb", M, x, KG, Rd), kRegisterForm),
    vx(kMap0F, 0x92, _F2, 0, Row("kmovd", M, x, KG, Rd), kRegisterForm),
    vx(kMap0F, 0x93, _n, 0, Row("kmovw", M, x, Gd, KR), kRegisterForm),
    vx(kMap0F, 0x93, _66, 0, Row("kmovb", M, x, Gd, KR), kRegisterForm),
    vx(kMap0F, 0x93, _F2, 0, Row("kmovd", M, x, Gd, KR), kRegisterForm),
    vx(kMap0F, 0x4B, _n, 0, byW("kunpckwd", "kunpckdq", kVectorByW, KG, KH, KR), kRegisterForm),
    vx(kMap0F, 0x4B, _66, 0, byW("kunpckbw", "", kVectorByW, KG, KH, KR), kRegisterForm),
    vx(kMap0F3A, 0x30, _66, 0, byW("kshiftrb", "kshiftrw", kVectorByW, KG, KR, Ib), kRegisterForm),
    vx(kMap0F3A, 0x31, _66, 0, byW("kshiftrd", "kshiftrq", kVectorByW, KG, KR, Ib), kRegisterForm),
    vx(kMap0F3A, 0x32, _66, 0, byW("kshiftlb", "kshiftlw", kVectorByW, KG, KR, Ib), kRegisterForm),
    vx(kMap0F3A, 0x33, _66, 0, byW("kshiftld", "kshiftlq", kVectorByW, KG, KR, Ib), kRegisterForm),
#undef RYX_MASK

    // BMI1 and BMI2.
    vx(kMap0F38, 0xF2, _n, 0, Row("andn", M, x, Gd, Bd, Ed)),
    vx(kMap0F38, 0xF3, _n, 0, group(kBmiF3)),
    vx(kMap0F38, 0xF5, _n, 0, Row("bzhi", M, x, Gd, Ed, Bd)),
    vx(kMap0F38, 0xF5, _F3, 0, Row("pext", M, x, Gd, Bd, Ed)),
    vx(kMap0F38, 0xF5, _F2, 0, Row("pdep", M, x, Gd, Bd, Ed)),
    vx(kMap0F38, 0xF6, _F2, 0, Row("mulx", M, x, Gd, Bd, Ed)),
    vx(kMap0F38, 0xF7, _n, 0, Row("bextr", M, x, Gd, Ed, Bd)),
    vx(kMap0F38, 0xF7, _66, 0, Row("shlx", M, x, Gd, Ed, Bd)),
    vx(kMap0F38, 0xF7, _F3, 0, Row("sarx", M, x, Gd, Ed, Bd)),
    vx(kMap0F38, 0xF7, _F2, 0, Row("shrx", M, x, Gd, Ed, Bd)),
    vx(kMap0F3A, 0xF0, _F2, 0, Row("rorx", M, x, Gd, Ed, Ib)),
};
#undef RYX_PACKED
#undef RYX_SHIFT

// The row count, computed from the array so it tracks edits to kRows.
constexpr uint32_t kRowCount = sizeof kRows / sizeof kRows[0];
// Slots store i + 1 and reserve 0 for none. A count of at most 0xFFFE keeps the largest stored
// value, kRowCount, within uint16_t.
static_assert(kRowCount < 0xFFFF, "row numbers fit the index");

// Row number + 1 by map, opcode, prefix and register form; 0 = none.
struct RowIndex {
  // 3 maps × 256 opcodes × 4 prefixes × 2 forms = 6144 slots of 16 bits, 12288 bytes, all zero (no
  // row) until rowIndex fills them.
  std::array<uint16_t, 3 * 256 * 4 * 2> slot{};
  // Packs the four fields into one slot number. It is valid only for map below 3 and prefix below
  // 4; larger values run past the array.
  static constexpr uint32_t key(uint32_t map, uint32_t op, uint32_t prefix, bool reg) {
    // Bit 0 is the register form, bits 1 and 2 the prefix, bits 3 to 10 the opcode, and the map
    // sits above them. For example, map 1, opcode 0x10, prefix 2, register form gives ((256 + 16)
    // × 4 + 2) × 2 + 1 = 2181; the largest key, map 2, opcode 0xFF, prefix 3, register, is 6143,
    // the last slot.
    return ((map * 256 + op) * 4 + prefix) * 2 + (reg ? 1 : 0);
  }
};

// Runs at compile time through kIndex, so the index costs no start-up work.
constexpr RowIndex rowIndex() {
  RowIndex index;
  for (uint32_t i = 0; i < kRowCount; ++i) {
    const TModernRow& r = kRows[i];
    // Any row not limited to the register form (kAnyForm or kMemoryForm) claims the memory slot.
    if (r.form != kRegisterForm) index.slot[RowIndex::key(r.map, r.opcode, r.prefix, false)] = uint16_t(i + 1);
    // Any row not limited to the memory form claims the register slot, so a kAnyForm row such as
    // the 0F 1F nop fills both.
    if (r.form != kMemoryForm) index.slot[RowIndex::key(r.map, r.opcode, r.prefix, true)] = uint16_t(i + 1);
  }
  return index;
}

// The one index instance; its constexpr initialiser is evaluated during compilation.
constexpr RowIndex kIndex = rowIndex();

// Extra rows found by the whole ModRM byte rather than by opcode, searched linearly by
// systemRegisterForm; the five bytes are distinct, so the order does not affect which row is
// found.
constexpr TSystemForm kSystemForms[] = {
    {0xC8, Row("monitor", M, x)}, {0xC9, Row("mwait", M, x)},   {0xD0, Row("xgetbv", M, x)},
    {0xD1, Row("xsetbv", M, x)},  {0xF9, Row("rdtscp", M, x)},
};

}  // namespace

// Returns the whole table as pointer and count, in kRows order, including rows that a later
// duplicate would hide from the index.
TModernRows modernRows() { return {kRows, kRowCount}; }

// Looks up the row for one decoded opcode. The lookup ignores VexUse, so a legacy-only or VEX-only
// row is returned for either encoding and its vex field is left for the caller to compare; the key
// is not range-checked.
const TModernRow* modernRow(ModernMap map, uint8_t opcode, MandatoryPrefix prefix, bool registerForm) {
  // Zero means no row was filed under this key, for example 0F 12 with 66 in the register form,
  // where only a memory-form row exists.
  const uint16_t n = kIndex.slot[RowIndex::key(map, opcode, prefix, registerForm)];
  // Undoes the +1 stored by rowIndex, turning the slot value back into an array position.
  return n ? &kRows[n - 1] : nullptr;
}

// Finds the system row for an exact ModRM byte, or returns nullptr when none of the five matches.
const OpcodeEntry* systemRegisterForm(uint8_t modrm) {
  // Scans in declaration order and returns the first row whose modrm equals the byte.
  for (const TSystemForm& f : kSystemForms)
    if (f.modrm == modrm) return &f.row;
  return nullptr;
}

// The same table as a pointer and count, the count derived from the array size.
TSystemForms systemForms() { return {kSystemForms, uint32_t(sizeof kSystemForms / sizeof kSystemForms[0])}; }

// Returns one fixed pause row, with form N, size x and no operand kinds.
const OpcodeEntry& pauseRow() {
  // A function-local static constexpr object exists for the whole program, so the returned
  // reference never dangles.
  static constexpr Row kPause("pause", N, x);
  return kPause;
}

}  // namespace ryx::disasm
