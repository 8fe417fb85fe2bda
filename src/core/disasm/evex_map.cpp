// The rows of EVEX-encoded AVX-512, one line per opcode, mandatory prefix
// and EVEX.W, and the constant index that finds them. Packed rows are sized
// kVector (xmmword, ymmword, zmmword by EVEX.L'L); scalar rows by their
// element and marked kScalar, so that their registers stay xmm.
#include <array>

#include "core/disasm/evex_rows.h"
#include "core/disasm/table_notation.h"

namespace ryx::disasm {
namespace {

using namespace notation;

// Short names so that each row fits one line. The index keeps four prefix slots per opcode, and
// evexRow passes EVEX.pp (P1 & 3) straight through as a MandatoryPrefix, so these must stay the
// four values that pp can take.
constexpr MandatoryPrefix _n = kNoPrefix, _66 = kPrefix66, _F3 = kPrefixF3, _F2 = kPrefixF2;
// Size classes of the rows. y (kVector) is the packed size that grows with EVEX.L'L. o and yw fix
// 16 and 32 bytes whatever L'L says, as finishEvex's byte table shows. h, qu and e are for rows
// whose narrow operand is a half, quarter or eighth of the vector: the vpmovsx/zx bw, wd and dq
// rows use h, bd and wq use qu, and bq uses e. Inside row() the parameter w, and in rowIndex the
// loop variable w, hide the alias w declared here.
constexpr SizeClass w = kWord, d = kDword, q = kQword, o = kXmmword, yw = kYmmword, y = kVector, h = kHalfVector,
                    qu = kQuarterVector, e = kEighthVector;
// Feature sets as evexRow reads EVEX.b. With a memory ModRM, b is accepted only on rows that have
// kBroadcast. With a register ModRM, kRounding turns L'L into rounding mode 1 + L'L and forces
// 512-bit vectors, and kSae sets rounding 5, also at 512 bits. So R and S rows accept b in both
// forms, while ER and SAE rows reject it on memory operands. For example, vaddps with b and a
// register operand and L'L = 01 gets rounding 2 and zmm registers.
constexpr uint8_t B = kBroadcast, R = kRounding | kBroadcast, S = kSae | kBroadcast, ER = kRounding, SAE = kSae;
// kScalar keeps c.wide false, so a nonzero L'L never widens the row's registers past xmm. kOnly128
// makes evexRow reject any nonzero L'L: vpextrw with L'L = 01 is undecodable.
constexpr uint8_t kScalarRow = kScalar, kXmmOnly = kOnly128 | kScalar;

// Builds one table entry. Its argument order differs from the TEvexRow aggregate, which puts form
// before at, so keep the brace list in step with that struct. `at` becomes vvvvAt: the decoder
// inserts the vvvv (H) operand just before the row's operand number `at` (counting from 1), and 0
// means no vvvv operand. `form` limits the row to memory or register ModRMs, so one key can hold
// two rows, one per form.
constexpr TEvexRow row(uint8_t map, uint8_t op, MandatoryPrefix p, EvexW w, uint8_t at, uint8_t features, const Row& r,
                       ModForm form = kAnyForm) {
  return TEvexRow{map, op, p, w, form, at, features, r};
}
// The second operand is the vvvv register.
constexpr TEvexRow nds(uint8_t map, uint8_t op, MandatoryPrefix p, EvexW w, uint8_t features, const Row& r,
                       ModForm form = kAnyForm) {
  // With at = 2 the vvvv register comes after the first operand. Row("vaddps", M, y, V, W) reads
  // as V, vvvv, W: destination, first source, second source.
  return row(map, op, p, w, 2, features, r, form);
}
// No vvvv register.
constexpr TEvexRow one(uint8_t map, uint8_t op, MandatoryPrefix p, EvexW w, uint8_t features, const Row& r,
                       ModForm form = kAnyForm) {
  // With at = 0 no operand is taken from vvvv. evexRow still stores the inverted vvvv bits in
  // out.vexRegister, but none of this row's operands reads them.
  return row(map, op, p, w, 0, features, r, form);
}
// Marks the ModRM.reg slots of a group table that select no instruction, as in kShift71's /0, /1,
// /3, /5 and /7.
constexpr Row _ = undecodable();

// 0F 71 ... 73: shifts by an immediate, the vvvv register the destination.
constexpr Row kShift71[8] = {_, _, Row("vpsrlw", M, y, W, Ib), _, Row("vpsraw", M, y, W, Ib), _, Row("vpsllw", M, y, W, Ib), _};
// 0F 72 splits by EVEX.W: two index rows with the same opcode point at different group tables. The
// decoder then picks an entry by ModRM.reg. Because the 0F 72 rows use at = 1, vvvv is inserted as
// the first operand, so vprord reads vvvv, W, Ib.
constexpr Row kShift72W0[8] = {Row("vprord", M, y, W, Ib), Row("vprold", M, y, W, Ib), Row("vpsrld", M, y, W, Ib), _,
                               Row("vpsrad", M, y, W, Ib), _, Row("vpslld", M, y, W, Ib), _};
// The W1 half of 0F 72. Only rotates and the arithmetic right shift have quadword forms at this
// opcode; the quadword logical shifts sit in 0F 73.
constexpr Row kShift72W1[8] = {Row("vprorq", M, y, W, Ib), Row("vprolq", M, y, W, Ib), _, _,
                               Row("vpsraq", M, y, W, Ib), _, _, _};
// 0F 73 is filed as kWIG, so both values of W reach this one table. Slots /3 and /7 are the
// whole-register byte shifts, and the rest are quadword shifts.
constexpr Row kShift73[8] = {_, _, Row("vpsrlq", M, y, W, Ib), Row("vpsrldq", M, y, W, Ib),
                             _, _, Row("vpsllq", M, y, W, Ib), Row("vpslldq", M, y, W, Ib)};

// All EVEX rows, in any order: rowIndex files each row under its key. If two rows claim the same
// map, opcode, prefix, W and form, the later row in the array silently replaces the earlier one. A
// row with kWIG fills both W slots, and a row with kAnyForm fills both form slots. Each macro
// below expands to a comma-separated run of rows, so it must stay inside this initializer.
constexpr TEvexRow kRows[] = {
    // Moves.
    one(kMap0F, 0x10, _n, kW0, 0, Row("vmovups", M, y, V, W)),
    one(kMap0F, 0x10, _66, kW1, 0, Row("vmovupd", M, y, V, W)),
    one(kMap0F, 0x11, _n, kW0, 0, Row("vmovups", M, y, W, V)),
    one(kMap0F, 0x11, _66, kW1, 0, Row("vmovupd", M, y, W, V)),
    one(kMap0F, 0x10, _F3, kW0, kScalarRow, Row("vmovss", M, d, V, W), kMemoryForm),
    nds(kMap0F, 0x10, _F3, kW0, kScalarRow, Row("vmovss", M, d, V, U), kRegisterForm),
    one(kMap0F, 0x10, _F2, kW1, kScalarRow, Row("vmovsd", M, q, V, W), kMemoryForm),
    nds(kMap0F, 0x10, _F2, kW1, kScalarRow, Row("vmovsd", M, q, V, U), kRegisterForm),
    one(kMap0F, 0x11, _F3, kW0, kScalarRow, Row("vmovss", M, d, W, V), kMemoryForm),
    row(kMap0F, 0x11, _F3, kW0, 1, kScalarRow, Row("vmovss", M, d, U, V), kRegisterForm),
    one(kMap0F, 0x11, _F2, kW1, kScalarRow, Row("vmovsd", M, q, W, V), kMemoryForm),
    row(kMap0F, 0x11, _F2, kW1, 1, kScalarRow, Row("vmovsd", M, q, U, V), kRegisterForm),
    nds(kMap0F, 0x12, _n, kW0, kScalarRow, Row("vmovlps", M, q, V, Mx), kMemoryForm),
    nds(kMap0F, 0x12, _n, kW0, kScalarRow, Row("vmovhlps", M, x, V, U), kRegisterForm),
    nds(kMap0F, 0x12, _66, kW1, kScalarRow, Row("vmovlpd", M, q, V, Mx), kMemoryForm),
    one(kMap0F, 0x12, _F3, kW0, 0, Row("vmovsldup", M, y, V, W)),
    one(kMap0F, 0x12, _F2, kW1, 0, Row("vmovddup", M, kDupVector, V, W)),
    one(kMap0F, 0x13, _n, kW0, kScalarRow, Row("vmovlps", M, q, Mx, V), kMemoryForm),
    one(kMap0F, 0x13, _66, kW1, kScalarRow, Row("vmovlpd", M, q, Mx, V), kMemoryForm),
    nds(kMap0F, 0x16, _n, kW0, kScalarRow, Row("vmovhps", M, q, V, Mx), kMemoryForm),
    nds(kMap0F, 0x16, _n, kW0, kScalarRow, Row("vmovlhps", M, x, V, U), kRegisterForm),
    nds(kMap0F, 0x16, _66, kW1, kScalarRow, Row("vmovhpd", M, q, V, Mx), kMemoryForm),
    one(kMap0F, 0x16, _F3, kW0, 0, Row("vmovshdup", M, y, V, W)),
    one(kMap0F, 0x17, _n, kW0, kScalarRow, Row("vmovhps", M, q, Mx, V), kMemoryForm),
    one(kMap0F, 0x17, _66, kW1, kScalarRow, Row("vmovhpd", M, q, Mx, V), kMemoryForm),
    one(kMap0F, 0x28, _n, kW0, 0, Row("vmovaps", M, y, V, W)),
    one(kMap0F, 0x28, _66, kW1, 0, Row("vmovapd", M, y, V, W)),
    one(kMap0F, 0x29, _n, kW0, 0, Row("vmovaps", M, y, W, V)),
    one(kMap0F, 0x29, _66, kW1, 0, Row("vmovapd", M, y, W, V)),
    one(kMap0F, 0x2B, _n, kW0, 0, Row("vmovntps", M, y, Mx, V), kMemoryForm),
    one(kMap0F, 0x2B, _66, kW1, 0, Row("vmovntpd", M, y, Mx, V), kMemoryForm),
    // EVEX.W1 (vmovq with a 64-bit register elsewhere) is ignored here.
    one(kMap0F, 0x6E, _66, kWIG, kScalarRow, Row("vmovd", M, x, V, Ed)),
    one(kMap0F, 0x7E, _66, kWIG, kScalarRow, Row("vmovd", M, x, Ed, V)),
    one(kMap0F, 0x7E, _F3, kW1, kScalarRow, Row("vmovq", M, q, V, W)),
    one(kMap0F, 0xD6, _66, kW1, kScalarRow, Row("vmovq", M, q, W, V)),
    one(kMap0F, 0x6F, _66, kW0, 0, Row("vmovdqa32", M, y, V, W)),
    one(kMap0F, 0x6F, _66, kW1, 0, Row("vmovdqa64", M, y, V, W)),
    one(kMap0F, 0x6F, _F3, kW0, 0, Row("vmovdqu32", M, y, V, W)),
    one(kMap0F, 0x6F, _F3, kW1, 0, Row("vmovdqu64", M, y, V, W)),
    one(kMap0F, 0x6F, _F2, kW0, 0, Row("vmovdqu8", M, y, V, W)),
    one(kMap0F, 0x6F, _F2, kW1, 0, Row("vmovdqu16", M, y, V, W)),
    one(kMap0F, 0x7F, _66, kW0, 0, Row("vmovdqa32", M, y, W, V)),
    one(kMap0F, 0x7F, _66, kW1, 0, Row("vmovdqa64", M, y, W, V)),
    one(kMap0F, 0x7F, _F3, kW0, 0, Row("vmovdqu32", M, y, W, V)),
    one(kMap0F, 0x7F, _F3, kW1, 0, Row("vmovdqu64", M, y, W, V)),
    one(kMap0F, 0x7F, _F2, kW0, 0, Row("vmovdqu8", M, y, W, V)),
    one(kMap0F, 0x7F, _F2, kW1, 0, Row("vmovdqu16", M, y, W, V)),
    one(kMap0F, 0xE7, _66, kW0, 0, Row("vmovntdq", M, y, Mx, V), kMemoryForm),
    one(kMap0F38, 0x2A, _66, kW0, 0, Row("vmovntdqa", M, y, V, Mx), kMemoryForm),

    // Floating-point arithmetic, logic and shuffles.
#define RYX_ARITHMETIC(op, name, packed, scalar)                                    \
  nds(kMap0F, op, _n, kW0, packed, Row("v" name "ps", M, y, V, W)),                \
      nds(kMap0F, op, _66, kW1, packed, Row("v" name "pd", M, y, V, W)),           \
      nds(kMap0F, op, _F3, kW0, scalar | kScalarRow, Row("v" name "ss", M, d, V, W)), \
      nds(kMap0F, op, _F2, kW1, scalar | kScalarRow, Row("v" name "sd", M, q, V, W))
    RYX_ARITHMETIC(0x58, "add", R, ER), RYX_ARITHMETIC(0x59, "mul", R, ER), RYX_ARITHMETIC(0x5C, "sub", R, ER),
    RYX_ARITHMETIC(0x5D, "min", S, SAE), RYX_ARITHMETIC(0x5E, "div", R, ER), RYX_ARITHMETIC(0x5F, "max", S, SAE),
#undef RYX_ARITHMETIC
    one(kMap0F, 0x51, _n, kW0, R, Row("vsqrtps", M, y, V, W)),
    one(kMap0F, 0x51, _66, kW1, R, Row("vsqrtpd", M, y, V, W)),
    nds(kMap0F, 0x51, _F3, kW0, ER | kScalarRow, Row("vsqrtss", M, d, V, W)),
    nds(kMap0F, 0x51, _F2, kW1, ER | kScalarRow, Row("vsqrtsd", M, q, V, W)),
#define RYX_LOGIC(op, name)                                          \
  nds(kMap0F, op, _n, kW0, B, Row("v" name "ps", M, y, V, W)), \
      nds(kMap0F, op, _66, kW1, B, Row("v" name "pd", M, y, V, W))
    RYX_LOGIC(0x54, "and"), RYX_LOGIC(0x55, "andn"), RYX_LOGIC(0x56, "or"), RYX_LOGIC(0x57, "xor"),
    RYX_LOGIC(0x14, "unpckl"), RYX_LOGIC(0x15, "unpckh"),
#undef RYX_LOGIC
    nds(kMap0F, 0xC6, _n, kW0, B, Row("vshufps", M, y, V, W, Ib)),
    nds(kMap0F, 0xC6, _66, kW1, B, Row("vshufpd", M, y, V, W, Ib)),
    nds(kMap0F, 0xC2, _n, kW0, S, Row("vcmpps", M, y, KG, W, Ic)),
    nds(kMap0F, 0xC2, _66, kW1, S, Row("vcmppd", M, y, KG, W, Ic)),
    nds(kMap0F, 0xC2, _F3, kW0, SAE | kScalarRow, Row("vcmpss", M, d, KG, W, Ic)),
    nds(kMap0F, 0xC2, _F2, kW1, SAE | kScalarRow, Row("vcmpsd", M, q, KG, W, Ic)),
    one(kMap0F, 0x2E, _n, kW0, SAE | kScalarRow, Row("vucomiss", M, d, V, W)),
    one(kMap0F, 0x2E, _66, kW1, SAE | kScalarRow, Row("vucomisd", M, q, V, W)),
    one(kMap0F, 0x2F, _n, kW0, SAE | kScalarRow, Row("vcomiss", M, d, V, W)),
    one(kMap0F, 0x2F, _66, kW1, SAE | kScalarRow, Row("vcomisd", M, q, V, W)),

    // Conversions. EVEX.W1, which names 64-bit general registers elsewhere,
    // is ignored in 32- and 16-bit code.
    nds(kMap0F, 0x2A, _F3, kWIG, ER | kScalarRow, Row("vcvtsi2ss", M, x, V, Ed)),
    nds(kMap0F, 0x2A, _F2, kWIG, kScalarRow, Row("vcvtsi2sd", M, x, V, Ed)),
    one(kMap0F, 0x2C, _F3, kWIG, SAE | kScalarRow, Row("vcvttss2si", M, d, Gd, W)),
    one(kMap0F, 0x2C, _F2, kWIG, SAE | kScalarRow, Row("vcvttsd2si", M, q, Gd, W)),
    one(kMap0F, 0x2D, _F3, kWIG, ER | kScalarRow, Row("vcvtss2si", M, d, Gd, W)),
    one(kMap0F, 0x2D, _F2, kWIG, ER | kScalarRow, Row("vcvtsd2si", M, q, Gd, W)),
    one(kMap0F, 0x5A, _n, kW0, S, Row("vcvtps2pd", M, h, V, W)),
    nds(kMap0F, 0x5A, _F3, kW0, SAE | kScalarRow, Row("vcvtss2sd", M, d, V, W)),
    nds(kMap0F, 0x5A, _F2, kW1, ER | kScalarRow, Row("vcvtsd2ss", M, q, V, W)),
    one(kMap0F, 0x5B, _n, kW0, R, Row("vcvtdq2ps", M, y, V, W)),
    one(kMap0F, 0x5B, _66, kW0, R, Row("vcvtps2dq", M, y, V, W)),
    one(kMap0F, 0x5B, _F3, kW0, S, Row("vcvttps2dq", M, y, V, W)),
    one(kMap0F, 0xE6, _F3, kW0, B, Row("vcvtdq2pd", M, h, V, W)),
    // Unsigned and quadword conversions: same-width and widening forms.
    one(kMap0F, 0x79, _n, kW0, R, Row("vcvtps2udq", M, y, V, W)),
    one(kMap0F, 0x78, _n, kW0, S, Row("vcvttps2udq", M, y, V, W)),
    one(kMap0F, 0x7A, _F2, kW0, R, Row("vcvtudq2ps", M, y, V, W)),
    one(kMap0F, 0x7B, _66, kW1, R, Row("vcvtpd2qq", M, y, V, W)),
    one(kMap0F, 0x7A, _66, kW1, S, Row("vcvttpd2qq", M, y, V, W)),
    one(kMap0F, 0x79, _66, kW1, R, Row("vcvtpd2uqq", M, y, V, W)),
    one(kMap0F, 0x78, _66, kW1, S, Row("vcvttpd2uqq", M, y, V, W)),
    one(kMap0F, 0xE6, _F3, kW1, R, Row("vcvtqq2pd", M, y, V, W)),
    one(kMap0F, 0x7A, _F3, kW1, R, Row("vcvtuqq2pd", M, y, V, W)),
    one(kMap0F, 0x7B, _66, kW0, R, Row("vcvtps2qq", M, h, V, W)),
    one(kMap0F, 0x7A, _66, kW0, S, Row("vcvttps2qq", M, h, V, W)),
    one(kMap0F, 0x79, _66, kW0, R, Row("vcvtps2uqq", M, h, V, W)),
    one(kMap0F, 0x78, _66, kW0, S, Row("vcvttps2uqq", M, h, V, W)),
    one(kMap0F, 0x7A, _F3, kW0, B, Row("vcvtudq2pd", M, h, V, W)),
    // Narrowing conversions: the destination is half as wide as the source.
    one(kMap0F, 0x5A, _66, kW1, R, Row("vcvtpd2ps", M, y, Vx, W)),
    one(kMap0F, 0xE6, _F2, kW1, R, Row("vcvtpd2dq", M, y, Vx, W)),
    one(kMap0F, 0xE6, _66, kW1, S, Row("vcvttpd2dq", M, y, Vx, W)),
    one(kMap0F, 0x79, _n, kW1, R, Row("vcvtpd2udq", M, y, Vx, W)),
    one(kMap0F, 0x78, _n, kW1, S, Row("vcvttpd2udq", M, y, Vx, W)),
    one(kMap0F, 0x5B, _n, kW1, R, Row("vcvtqq2ps", M, y, Vx, W)),
    one(kMap0F, 0x7A, _F2, kW1, R, Row("vcvtuqq2ps", M, y, Vx, W)),
    one(kMap0F38, 0x13, _66, kW0, SAE, Row("vcvtph2ps", M, h, V, W)),
    one(kMap0F3A, 0x1D, _66, kW0, SAE, Row("vcvtps2ph", M, h, W, V, Ib)),
    nds(kMap0F, 0x7B, _F3, kWIG, ER | kScalarRow, Row("vcvtusi2ss", M, x, V, Ed)),
    nds(kMap0F, 0x7B, _F2, kWIG, kScalarRow, Row("vcvtusi2sd", M, x, V, Ed)),
    one(kMap0F, 0x78, _F3, kWIG, SAE | kScalarRow, Row("vcvttss2usi", M, d, Gd, W)),
    one(kMap0F, 0x78, _F2, kWIG, SAE | kScalarRow, Row("vcvttsd2usi", M, q, Gd, W)),
    one(kMap0F, 0x79, _F3, kWIG, ER | kScalarRow, Row("vcvtss2usi", M, d, Gd, W)),
    one(kMap0F, 0x79, _F2, kWIG, ER | kScalarRow, Row("vcvtsd2usi", M, q, Gd, W)),

    // Integer arithmetic and logic, 0F 60 ... 0F FE.
#define RYX_INTEGER(op, name, wField, features) nds(kMap0F, op, _66, wField, features, Row(name, M, y, V, W))
    RYX_INTEGER(0x60, "vpunpcklbw", kWIG, 0), RYX_INTEGER(0x61, "vpunpcklwd", kWIG, 0),
    RYX_INTEGER(0x62, "vpunpckldq", kW0, B), RYX_INTEGER(0x63, "vpacksswb", kWIG, 0),
    RYX_INTEGER(0x67, "vpackuswb", kWIG, 0), RYX_INTEGER(0x68, "vpunpckhbw", kWIG, 0),
    RYX_INTEGER(0x69, "vpunpckhwd", kWIG, 0), RYX_INTEGER(0x6A, "vpunpckhdq", kW0, B),
    RYX_INTEGER(0x6B, "vpackssdw", kW0, B), RYX_INTEGER(0x6C, "vpunpcklqdq", kW1, B),
    RYX_INTEGER(0x6D, "vpunpckhqdq", kW1, B),
    RYX_INTEGER(0xD4, "vpaddq", kW1, B), RYX_INTEGER(0xD5, "vpmullw", kWIG, 0),
    RYX_INTEGER(0xD8, "vpsubusb", kWIG, 0), RYX_INTEGER(0xD9, "vpsubusw", kWIG, 0),
    RYX_INTEGER(0xDA, "vpminub", kWIG, 0), RYX_INTEGER(0xDB, "vpandd", kW0, B), RYX_INTEGER(0xDB, "vpandq", kW1, B),
    RYX_INTEGER(0xDC, "vpaddusb", kWIG, 0), RYX_INTEGER(0xDD, "vpaddusw", kWIG, 0),
    RYX_INTEGER(0xDE, "vpmaxub", kWIG, 0), RYX_INTEGER(0xDF, "vpandnd", kW0, B), RYX_INTEGER(0xDF, "vpandnq", kW1, B),
    RYX_INTEGER(0xE0, "vpavgb", kWIG, 0), RYX_INTEGER(0xE3, "vpavgw", kWIG, 0),
    RYX_INTEGER(0xE4, "vpmulhuw", kWIG, 0), RYX_INTEGER(0xE5, "vpmulhw", kWIG, 0),
    RYX_INTEGER(0xE8, "vpsubsb", kWIG, 0), RYX_INTEGER(0xE9, "vpsubsw", kWIG, 0),
    RYX_INTEGER(0xEA, "vpminsw", kWIG, 0), RYX_INTEGER(0xEB, "vpord", kW0, B), RYX_INTEGER(0xEB, "vporq", kW1, B),
    RYX_INTEGER(0xEC, "vpaddsb", kWIG, 0), RYX_INTEGER(0xED, "vpaddsw", kWIG, 0),
    RYX_INTEGER(0xEE, "vpmaxsw", kWIG, 0), RYX_INTEGER(0xEF, "vpxord", kW0, B), RYX_INTEGER(0xEF, "vpxorq", kW1, B),
    RYX_INTEGER(0xF4, "vpmuludq", kW1, B), RYX_INTEGER(0xF5, "vpmaddwd", kWIG, 0),
    RYX_INTEGER(0xF6, "vpsadbw", kWIG, 0),
    RYX_INTEGER(0xF8, "vpsubb", kWIG, 0), RYX_INTEGER(0xF9, "vpsubw", kWIG, 0), RYX_INTEGER(0xFA, "vpsubd", kW0, B),
    RYX_INTEGER(0xFB, "vpsubq", kW1, B), RYX_INTEGER(0xFC, "vpaddb", kWIG, 0), RYX_INTEGER(0xFD, "vpaddw", kWIG, 0),
    RYX_INTEGER(0xFE, "vpaddd", kW0, B),
#undef RYX_INTEGER
    // Shifts by a count in an xmm register or 128 bits of memory.
#define RYX_SHIFT(op, name, wField) nds(kMap0F, op, _66, wField, 0, Row(name, M, o, V, Wx))
    RYX_SHIFT(0xD1, "vpsrlw", kWIG), RYX_SHIFT(0xD2, "vpsrld", kW0), RYX_SHIFT(0xD3, "vpsrlq", kW1),
    RYX_SHIFT(0xE1, "vpsraw", kWIG), RYX_SHIFT(0xE2, "vpsrad", kW0), RYX_SHIFT(0xE2, "vpsraq", kW1),
    RYX_SHIFT(0xF1, "vpsllw", kWIG), RYX_SHIFT(0xF2, "vpslld", kW0), RYX_SHIFT(0xF3, "vpsllq", kW1),
#undef RYX_SHIFT
    row(kMap0F, 0x71, _66, kWIG, 1, 0, entryGroup(kShift71, y)),
    row(kMap0F, 0x72, _66, kW0, 1, B, entryGroup(kShift72W0, y)),
    row(kMap0F, 0x72, _66, kW1, 1, B, entryGroup(kShift72W1, y)),
    row(kMap0F, 0x73, _66, kWIG, 1, 0, entryGroup(kShift73, y)),
    one(kMap0F, 0x70, _66, kW0, B, Row("vpshufd", M, y, V, W, Ib)),
    one(kMap0F, 0x70, _F3, kWIG, 0, Row("vpshufhw", M, y, V, W, Ib)),
    one(kMap0F, 0x70, _F2, kWIG, 0, Row("vpshuflw", M, y, V, W, Ib)),
    // Compares into a mask register.
    nds(kMap0F, 0x64, _66, kWIG, 0, Row("vpcmpgtb", M, y, KG, W)),
    nds(kMap0F, 0x65, _66, kWIG, 0, Row("vpcmpgtw", M, y, KG, W)),
    nds(kMap0F, 0x66, _66, kW0, B, Row("vpcmpgtd", M, y, KG, W)),
    nds(kMap0F, 0x74, _66, kWIG, 0, Row("vpcmpeqb", M, y, KG, W)),
    nds(kMap0F, 0x75, _66, kWIG, 0, Row("vpcmpeqw", M, y, KG, W)),
    nds(kMap0F, 0x76, _66, kW0, B, Row("vpcmpeqd", M, y, KG, W)),
    nds(kMap0F38, 0x29, _66, kW1, B, Row("vpcmpeqq", M, y, KG, W)),
    nds(kMap0F38, 0x37, _66, kW1, B, Row("vpcmpgtq", M, y, KG, W)),
    nds(kMap0F3A, 0x1F, _66, kW0, B, Row("vpcmpd", M, y, KG, W, Ic)),
    nds(kMap0F3A, 0x1F, _66, kW1, B, Row("vpcmpq", M, y, KG, W, Ic)),
    nds(kMap0F3A, 0x1E, _66, kW0, B, Row("vpcmpud", M, y, KG, W, Ic)),
    nds(kMap0F3A, 0x1E, _66, kW1, B, Row("vpcmpuq", M, y, KG, W, Ic)),
    nds(kMap0F3A, 0x3F, _66, kW0, 0, Row("vpcmpb", M, y, KG, W, Ic)),
    nds(kMap0F3A, 0x3F, _66, kW1, 0, Row("vpcmpw", M, y, KG, W, Ic)),
    nds(kMap0F3A, 0x3E, _66, kW0, 0, Row("vpcmpub", M, y, KG, W, Ic)),
    nds(kMap0F3A, 0x3E, _66, kW1, 0, Row("vpcmpuw", M, y, KG, W, Ic)),
    nds(kMap0F38, 0x26, _66, kW0, 0, Row("vptestmb", M, y, KG, W)),
    nds(kMap0F38, 0x26, _66, kW1, 0, Row("vptestmw", M, y, KG, W)),
    nds(kMap0F38, 0x27, _66, kW0, B, Row("vptestmd", M, y, KG, W)),
    nds(kMap0F38, 0x27, _66, kW1, B, Row("vptestmq", M, y, KG, W)),
    nds(kMap0F38, 0x26, _F3, kW0, 0, Row("vptestnmb", M, y, KG, W)),
    nds(kMap0F38, 0x26, _F3, kW1, 0, Row("vptestnmw", M, y, KG, W)),
    nds(kMap0F38, 0x27, _F3, kW0, B, Row("vptestnmd", M, y, KG, W)),
    nds(kMap0F38, 0x27, _F3, kW1, B, Row("vptestnmq", M, y, KG, W)),
    one(kMap0F38, 0x28, _F3, kW0, 0, Row("vpmovm2b", M, y, V, KR), kRegisterForm),
    one(kMap0F38, 0x28, _F3, kW1, 0, Row("vpmovm2w", M, y, V, KR), kRegisterForm),
    one(kMap0F38, 0x38, _F3, kW0, 0, Row("vpmovm2d", M, y, V, KR), kRegisterForm),
    one(kMap0F38, 0x38, _F3, kW1, 0, Row("vpmovm2q", M, y, V, KR), kRegisterForm),
    one(kMap0F38, 0x29, _F3, kW0, 0, Row("vpmovb2m", M, y, KG, U), kRegisterForm),
    one(kMap0F38, 0x29, _F3, kW1, 0, Row("vpmovw2m", M, y, KG, U), kRegisterForm),
    one(kMap0F38, 0x39, _F3, kW0, 0, Row("vpmovd2m", M, y, KG, U), kRegisterForm),
    one(kMap0F38, 0x39, _F3, kW1, 0, Row("vpmovq2m", M, y, KG, U), kRegisterForm),

    // 0F 38: shuffles, sign and zero extensions, minima and maxima, blends,
    // permutes, variable shifts, broadcasts.
#define RYX_38(op, name, wField, features) nds(kMap0F38, op, _66, wField, features, Row(name, M, y, V, W))
    RYX_38(0x00, "vpshufb", kWIG, 0), RYX_38(0x04, "vpmaddubsw", kWIG, 0), RYX_38(0x0B, "vpmulhrsw", kWIG, 0),
    RYX_38(0x0C, "vpermilps", kW0, B), RYX_38(0x0D, "vpermilpd", kW1, B),
    RYX_38(0x10, "vpsrlvw", kW1, 0), RYX_38(0x11, "vpsravw", kW1, 0), RYX_38(0x12, "vpsllvw", kW1, 0),
    RYX_38(0x16, "vpermps", kW0, B), RYX_38(0x16, "vpermpd", kW1, B),
    RYX_38(0x28, "vpmuldq", kW1, B), RYX_38(0x2B, "vpackusdw", kW0, B),
    RYX_38(0x36, "vpermd", kW0, B), RYX_38(0x36, "vpermq", kW1, B),
    RYX_38(0x38, "vpminsb", kWIG, 0), RYX_38(0x39, "vpminsd", kW0, B), RYX_38(0x39, "vpminsq", kW1, B),
    RYX_38(0x3A, "vpminuw", kWIG, 0), RYX_38(0x3B, "vpminud", kW0, B), RYX_38(0x3B, "vpminuq", kW1, B),
    RYX_38(0x3C, "vpmaxsb", kWIG, 0), RYX_38(0x3D, "vpmaxsd", kW0, B), RYX_38(0x3D, "vpmaxsq", kW1, B),
    RYX_38(0x3E, "vpmaxuw", kWIG, 0), RYX_38(0x3F, "vpmaxud", kW0, B), RYX_38(0x3F, "vpmaxuq", kW1, B),
    RYX_38(0x40, "vpmulld", kW0, B), RYX_38(0x40, "vpmullq", kW1, B),
    RYX_38(0x45, "vpsrlvd", kW0, B), RYX_38(0x45, "vpsrlvq", kW1, B),
    RYX_38(0x46, "vpsravd", kW0, B), RYX_38(0x46, "vpsravq", kW1, B),
    RYX_38(0x47, "vpsllvd", kW0, B), RYX_38(0x47, "vpsllvq", kW1, B),
    RYX_38(0x64, "vpblendmd", kW0, B), RYX_38(0x64, "vpblendmq", kW1, B),
    RYX_38(0x65, "vblendmps", kW0, B), RYX_38(0x65, "vblendmpd", kW1, B),
    RYX_38(0x66, "vpblendmb", kW0, 0), RYX_38(0x66, "vpblendmw", kW1, 0),
    RYX_38(0x75, "vpermi2b", kW0, 0), RYX_38(0x75, "vpermi2w", kW1, 0),
    RYX_38(0x76, "vpermi2d", kW0, B), RYX_38(0x76, "vpermi2q", kW1, B),
    RYX_38(0x77, "vpermi2ps", kW0, B), RYX_38(0x77, "vpermi2pd", kW1, B),
    RYX_38(0x7D, "vpermt2b", kW0, 0), RYX_38(0x7D, "vpermt2w", kW1, 0),
    RYX_38(0x7E, "vpermt2d", kW0, B), RYX_38(0x7E, "vpermt2q", kW1, B),
    RYX_38(0x7F, "vpermt2ps", kW0, B), RYX_38(0x7F, "vpermt2pd", kW1, B),
    RYX_38(0x8D, "vpermw", kW1, 0),
    RYX_38(0x14, "vprorvd", kW0, B), RYX_38(0x14, "vprorvq", kW1, B),
    RYX_38(0x15, "vprolvd", kW0, B), RYX_38(0x15, "vprolvq", kW1, B),
    RYX_38(0x2C, "vscalefps", kW0, R), RYX_38(0x2C, "vscalefpd", kW1, R),
#undef RYX_38
    one(kMap0F38, 0x1C, _66, kWIG, 0, Row("vpabsb", M, y, V, W)),
    one(kMap0F38, 0x1D, _66, kWIG, 0, Row("vpabsw", M, y, V, W)),
    one(kMap0F38, 0x1E, _66, kW0, B, Row("vpabsd", M, y, V, W)),
    one(kMap0F38, 0x1F, _66, kW1, B, Row("vpabsq", M, y, V, W)),
    one(kMap0F38, 0x42, _66, kW0, S, Row("vgetexpps", M, y, V, W)),
    one(kMap0F38, 0x42, _66, kW1, S, Row("vgetexppd", M, y, V, W)),
    one(kMap0F38, 0x4C, _66, kW0, B, Row("vrcp14ps", M, y, V, W)),
    one(kMap0F38, 0x4C, _66, kW1, B, Row("vrcp14pd", M, y, V, W)),
    one(kMap0F38, 0x4E, _66, kW0, B, Row("vrsqrt14ps", M, y, V, W)),
    one(kMap0F38, 0x4E, _66, kW1, B, Row("vrsqrt14pd", M, y, V, W)),
    // Scalar forms of the exponent, scale and reciprocal rows.
#define RYX_SCALAR(map, op, name, features)                                               \
  nds(map, op, _66, kW0, features | kScalarRow, Row("v" name "ss", M, d, V, W)), \
      nds(map, op, _66, kW1, features | kScalarRow, Row("v" name "sd", M, q, V, W))
    RYX_SCALAR(kMap0F38, 0x43, "getexp", SAE), RYX_SCALAR(kMap0F38, 0x2D, "scalef", ER),
    RYX_SCALAR(kMap0F38, 0x4D, "rcp14", 0), RYX_SCALAR(kMap0F38, 0x4F, "rsqrt14", 0),
#undef RYX_SCALAR
    one(kMap0F38, 0x2A, _F3, kW1, 0, Row("vpbroadcastmb2q", M, y, V, KR), kRegisterForm),
    one(kMap0F38, 0x3A, _F3, kW0, 0, Row("vpbroadcastmw2d", M, y, V, KR), kRegisterForm),
    one(kMap0F38, 0x44, _66, kW0, B, Row("vplzcntd", M, y, V, W)),
    one(kMap0F38, 0x44, _66, kW1, B, Row("vplzcntq", M, y, V, W)),
    one(kMap0F38, 0xC4, _66, kW0, B, Row("vpconflictd", M, y, V, W)),
    one(kMap0F38, 0xC4, _66, kW1, B, Row("vpconflictq", M, y, V, W)),
#define RYX_EXTEND(op, name, size, wField)                                  \
  one(kMap0F38, op, _66, wField, 0, Row("vpmovsx" name, M, size, V, Wx)), \
      one(kMap0F38, op + 0x10, _66, wField, 0, Row("vpmovzx" name, M, size, V, Wx))
    RYX_EXTEND(0x20, "bw", h, kWIG), RYX_EXTEND(0x21, "bd", qu, kWIG), RYX_EXTEND(0x22, "bq", e, kWIG),
    RYX_EXTEND(0x23, "wd", h, kWIG), RYX_EXTEND(0x24, "wq", qu, kWIG), RYX_EXTEND(0x25, "dq", h, kW0),
#undef RYX_EXTEND
    one(kMap0F38, 0x18, _66, kW0, 0, Row("vbroadcastss", M, d, V, Wx)),
    one(kMap0F38, 0x19, _66, kW0, 0, Row("vbroadcastf32x2", M, q, V, Wx)),
    one(kMap0F38, 0x19, _66, kW1, 0, Row("vbroadcastsd", M, q, V, Wx)),
    one(kMap0F38, 0x1A, _66, kW0, 0, Row("vbroadcastf32x4", M, o, V, Mx), kMemoryForm),
    one(kMap0F38, 0x1A, _66, kW1, 0, Row("vbroadcastf64x2", M, o, V, Mx), kMemoryForm),
    one(kMap0F38, 0x1B, _66, kW0, 0, Row("vbroadcastf32x8", M, yw, V, Mx), kMemoryForm),
    one(kMap0F38, 0x1B, _66, kW1, 0, Row("vbroadcastf64x4", M, yw, V, Mx), kMemoryForm),
    one(kMap0F38, 0x58, _66, kW0, 0, Row("vpbroadcastd", M, d, V, Wx)),
    one(kMap0F38, 0x59, _66, kW0, 0, Row("vbroadcasti32x2", M, q, V, Wx)),
    one(kMap0F38, 0x59, _66, kW1, 0, Row("vpbroadcastq", M, q, V, Wx)),
    one(kMap0F38, 0x5A, _66, kW0, 0, Row("vbroadcasti32x4", M, o, V, Mx), kMemoryForm),
    one(kMap0F38, 0x5A, _66, kW1, 0, Row("vbroadcasti64x2", M, o, V, Mx), kMemoryForm),
    one(kMap0F38, 0x5B, _66, kW0, 0, Row("vbroadcasti32x8", M, yw, V, Mx), kMemoryForm),
    one(kMap0F38, 0x5B, _66, kW1, 0, Row("vbroadcasti64x4", M, yw, V, Mx), kMemoryForm),
    one(kMap0F38, 0x78, _66, kW0, 0, Row("vpbroadcastb", M, b, V, Wx)),
    one(kMap0F38, 0x79, _66, kW0, 0, Row("vpbroadcastw", M, w, V, Wx)),
    one(kMap0F38, 0x7A, _66, kW0, 0, Row("vpbroadcastb", M, x, V, Rd), kRegisterForm),
    one(kMap0F38, 0x7B, _66, kW0, 0, Row("vpbroadcastw", M, x, V, Rd), kRegisterForm),
    one(kMap0F38, 0x7C, _66, kWIG, 0, Row("vpbroadcastd", M, x, V, Rd), kRegisterForm),
    one(kMap0F38, 0x88, _66, kW0, kElementScale, Row("vexpandps", M, y, V, W)),
    one(kMap0F38, 0x88, _66, kW1, kElementScale, Row("vexpandpd", M, y, V, W)),
    one(kMap0F38, 0x89, _66, kW0, kElementScale, Row("vpexpandd", M, y, V, W)),
    one(kMap0F38, 0x89, _66, kW1, kElementScale, Row("vpexpandq", M, y, V, W)),
    one(kMap0F38, 0x8A, _66, kW0, kElementScale, Row("vcompressps", M, y, W, V)),
    one(kMap0F38, 0x8A, _66, kW1, kElementScale, Row("vcompresspd", M, y, W, V)),
    one(kMap0F38, 0x8B, _66, kW0, kElementScale, Row("vpcompressd", M, y, W, V)),
    one(kMap0F38, 0x8B, _66, kW1, kElementScale, Row("vpcompressq", M, y, W, V)),
    // Gathers and scatters: the opmask is the mask.
    one(kMap0F38, 0x90, _66, kW0, 0, Row("vpgatherdd", M, d, V, Vsib), kMemoryForm),
    one(kMap0F38, 0x90, _66, kW1, 0, Row("vpgatherdq", M, q, V, Vsib), kMemoryForm),
    one(kMap0F38, 0x91, _66, kW0, 0, Row("vpgatherqd", M, d, V, Vsib), kMemoryForm),
    one(kMap0F38, 0x91, _66, kW1, 0, Row("vpgatherqq", M, q, V, Vsib), kMemoryForm),
    one(kMap0F38, 0x92, _66, kW0, 0, Row("vgatherdps", M, d, V, Vsib), kMemoryForm),
    one(kMap0F38, 0x92, _66, kW1, 0, Row("vgatherdpd", M, q, V, Vsib), kMemoryForm),
    one(kMap0F38, 0x93, _66, kW0, 0, Row("vgatherqps", M, d, V, Vsib), kMemoryForm),
    one(kMap0F38, 0x93, _66, kW1, 0, Row("vgatherqpd", M, q, V, Vsib), kMemoryForm),
    one(kMap0F38, 0xA0, _66, kW0, 0, Row("vpscatterdd", M, d, Vsib, V), kMemoryForm),
    one(kMap0F38, 0xA0, _66, kW1, 0, Row("vpscatterdq", M, q, Vsib, V), kMemoryForm),
    one(kMap0F38, 0xA1, _66, kW0, 0, Row("vpscatterqd", M, d, Vsib, V), kMemoryForm),
    one(kMap0F38, 0xA1, _66, kW1, 0, Row("vpscatterqq", M, q, Vsib, V), kMemoryForm),
    one(kMap0F38, 0xA2, _66, kW0, 0, Row("vscatterdps", M, d, Vsib, V), kMemoryForm),
    one(kMap0F38, 0xA2, _66, kW1, 0, Row("vscatterdpd", M, q, Vsib, V), kMemoryForm),
    one(kMap0F38, 0xA3, _66, kW0, 0, Row("vscatterqps", M, d, Vsib, V), kMemoryForm),
    one(kMap0F38, 0xA3, _66, kW1, 0, Row("vscatterqpd", M, q, Vsib, V), kMemoryForm),
    // Down-converting moves: the narrow operand first.
#define RYX_NARROW(op, name, size)                                                  \
  one(kMap0F38, op, _F3, kW0, 0, Row("vpmov" name, M, size, Wx, V)),               \
      one(kMap0F38, op - 0x10, _F3, kW0, 0, Row("vpmovs" name, M, size, Wx, V)), \
      one(kMap0F38, op - 0x20, _F3, kW0, 0, Row("vpmovus" name, M, size, Wx, V))
    RYX_NARROW(0x30, "wb", h), RYX_NARROW(0x31, "db", qu), RYX_NARROW(0x32, "qb", e),
    RYX_NARROW(0x33, "dw", h), RYX_NARROW(0x34, "qw", qu), RYX_NARROW(0x35, "qd", h),
#undef RYX_NARROW
    // FMA.
#define RYX_FMA(op, name)                                                                           \
  nds(kMap0F38, op, _66, kW0, R, Row("v" name "ps", M, y, V, W)),                                    \
      nds(kMap0F38, op, _66, kW1, R, Row("v" name "pd", M, y, V, W)),                                \
      nds(kMap0F38, op + 1, _66, kW0, ER | kScalarRow, Row("v" name "ss", M, d, V, W)),              \
      nds(kMap0F38, op + 1, _66, kW1, ER | kScalarRow, Row("v" name "sd", M, q, V, W))
#define RYX_FMA_ORDERS(op, name) RYX_FMA(op, name "132"), RYX_FMA(op + 0x10, name "213"), RYX_FMA(op + 0x20, name "231")
    RYX_FMA_ORDERS(0x98, "fmadd"), RYX_FMA_ORDERS(0x9A, "fmsub"), RYX_FMA_ORDERS(0x9C, "fnmadd"),
    RYX_FMA_ORDERS(0x9E, "fnmsub"),
#undef RYX_FMA_ORDERS
#undef RYX_FMA
#define RYX_FMA_ALTERNATING(op, name, alternate)                                \
  nds(kMap0F38, op, _66, kW0, R, Row("v" name "ps", M, y, V, W)),              \
      nds(kMap0F38, op, _66, kW1, R, Row("v" name "pd", M, y, V, W)),          \
      nds(kMap0F38, op + 1, _66, kW0, R, Row("v" alternate "ps", M, y, V, W)), \
      nds(kMap0F38, op + 1, _66, kW1, R, Row("v" alternate "pd", M, y, V, W))
    RYX_FMA_ALTERNATING(0x96, "fmaddsub132", "fmsubadd132"), RYX_FMA_ALTERNATING(0xA6, "fmaddsub213", "fmsubadd213"),
    RYX_FMA_ALTERNATING(0xB6, "fmaddsub231", "fmsubadd231"),
#undef RYX_FMA_ALTERNATING

    // 0F 3A: permutes, aligns, lane inserts and extracts, ternary logic.
    one(kMap0F3A, 0x00, _66, kW1, B, Row("vpermq", M, y, V, W, Ib)),
    one(kMap0F3A, 0x01, _66, kW1, B, Row("vpermpd", M, y, V, W, Ib)),
    nds(kMap0F3A, 0x03, _66, kW0, B, Row("valignd", M, y, V, W, Ib)),
    nds(kMap0F3A, 0x03, _66, kW1, B, Row("valignq", M, y, V, W, Ib)),
    one(kMap0F3A, 0x04, _66, kW0, B, Row("vpermilps", M, y, V, W, Ib)),
    one(kMap0F3A, 0x05, _66, kW1, B, Row("vpermilpd", M, y, V, W, Ib)),
    one(kMap0F3A, 0x08, _66, kW0, S, Row("vrndscaleps", M, y, V, W, Ib)),
    one(kMap0F3A, 0x09, _66, kW1, S, Row("vrndscalepd", M, y, V, W, Ib)),
    nds(kMap0F3A, 0x0A, _66, kW0, SAE | kScalarRow, Row("vrndscaless", M, d, V, W, Ib)),
    nds(kMap0F3A, 0x0B, _66, kW1, SAE | kScalarRow, Row("vrndscalesd", M, q, V, W, Ib)),
    // Mantissa, range, fix-up, reduction and class tests, packed and scalar.
#define RYX_IMMEDIATE(op, name, packedAt, packed, scalarAt, scalar)                                     \
  row(kMap0F3A, op, _66, kW0, packedAt, packed, Row("v" name "ps", M, y, V, W, Ib)),                    \
      row(kMap0F3A, op, _66, kW1, packedAt, packed, Row("v" name "pd", M, y, V, W, Ib)),                \
      row(kMap0F3A, op + 1, _66, kW0, scalarAt, scalar | kScalarRow, Row("v" name "ss", M, d, V, W, Ib)), \
      row(kMap0F3A, op + 1, _66, kW1, scalarAt, scalar | kScalarRow, Row("v" name "sd", M, q, V, W, Ib))
    RYX_IMMEDIATE(0x26, "getmant", 0, S, 2, SAE), RYX_IMMEDIATE(0x50, "range", 2, S, 2, SAE),
    RYX_IMMEDIATE(0x54, "fixupimm", 2, S, 2, SAE), RYX_IMMEDIATE(0x56, "reduce", 0, S, 2, SAE),
#undef RYX_IMMEDIATE
    one(kMap0F3A, 0x66, _66, kW0, B, Row("vfpclassps", M, y, KG, W, Ib)),
    one(kMap0F3A, 0x66, _66, kW1, B, Row("vfpclasspd", M, y, KG, W, Ib)),
    one(kMap0F3A, 0x67, _66, kW0, kScalarRow, Row("vfpclassss", M, d, KG, W, Ib)),
    one(kMap0F3A, 0x67, _66, kW1, kScalarRow, Row("vfpclasssd", M, q, KG, W, Ib)),
    nds(kMap0F3A, 0x42, _66, kW0, 0, Row("vdbpsadbw", M, y, V, W, Ib)),
    nds(kMap0F3A, 0x0F, _66, kWIG, 0, Row("vpalignr", M, y, V, W, Ib)),
    nds(kMap0F3A, 0x25, _66, kW0, B, Row("vpternlogd", M, y, V, W, Ib)),
    nds(kMap0F3A, 0x25, _66, kW1, B, Row("vpternlogq", M, y, V, W, Ib)),
    nds(kMap0F3A, 0x23, _66, kW0, B, Row("vshuff32x4", M, y, V, W, Ib)),
    nds(kMap0F3A, 0x23, _66, kW1, B, Row("vshuff64x2", M, y, V, W, Ib)),
    nds(kMap0F3A, 0x43, _66, kW0, B, Row("vshufi32x4", M, y, V, W, Ib)),
    nds(kMap0F3A, 0x43, _66, kW1, B, Row("vshufi64x2", M, y, V, W, Ib)),
    nds(kMap0F3A, 0x18, _66, kW0, 0, Row("vinsertf32x4", M, o, V, Wx, Ib)),
    nds(kMap0F3A, 0x18, _66, kW1, 0, Row("vinsertf64x2", M, o, V, Wx, Ib)),
    nds(kMap0F3A, 0x38, _66, kW0, 0, Row("vinserti32x4", M, o, V, Wx, Ib)),
    nds(kMap0F3A, 0x38, _66, kW1, 0, Row("vinserti64x2", M, o, V, Wx, Ib)),
    one(kMap0F3A, 0x19, _66, kW0, 0, Row("vextractf32x4", M, o, Wx, V, Ib)),
    one(kMap0F3A, 0x19, _66, kW1, 0, Row("vextractf64x2", M, o, Wx, V, Ib)),
    one(kMap0F3A, 0x39, _66, kW0, 0, Row("vextracti32x4", M, o, Wx, V, Ib)),
    one(kMap0F3A, 0x39, _66, kW1, 0, Row("vextracti64x2", M, o, Wx, V, Ib)),
    nds(kMap0F3A, 0x1A, _66, kW0, 0, Row("vinsertf32x8", M, yw, V, Wy, Ib)),
    nds(kMap0F3A, 0x1A, _66, kW1, 0, Row("vinsertf64x4", M, yw, V, Wy, Ib)),
    nds(kMap0F3A, 0x3A, _66, kW0, 0, Row("vinserti32x8", M, yw, V, Wy, Ib)),
    nds(kMap0F3A, 0x3A, _66, kW1, 0, Row("vinserti64x4", M, yw, V, Wy, Ib)),
    one(kMap0F3A, 0x1B, _66, kW0, 0, Row("vextractf32x8", M, yw, Wy, V, Ib)),
    one(kMap0F3A, 0x1B, _66, kW1, 0, Row("vextractf64x4", M, yw, Wy, V, Ib)),
    one(kMap0F3A, 0x3B, _66, kW0, 0, Row("vextracti32x8", M, yw, Wy, V, Ib)),
    one(kMap0F3A, 0x3B, _66, kW1, 0, Row("vextracti64x4", M, yw, Wy, V, Ib)),
    // Elements into and out of general registers and memory: 128 bits only.
    nds(kMap0F, 0xC4, _66, kWIG, kXmmOnly, Row("vpinsrw", M, w, V, Rd, Ib)),
    one(kMap0F, 0xC5, _66, kWIG, kXmmOnly, Row("vpextrw", M, x, Gd, U, Ib), kRegisterForm),
    one(kMap0F3A, 0x14, _66, kWIG, kXmmOnly, Row("vpextrb", M, b, Rd, V, Ib)),
    one(kMap0F3A, 0x15, _66, kWIG, kXmmOnly, Row("vpextrw", M, w, Rd, V, Ib)),
    one(kMap0F3A, 0x16, _66, kW0, kXmmOnly, Row("vpextrd", M, x, Ed, V, Ib)),
    one(kMap0F3A, 0x17, _66, kWIG, kXmmOnly, Row("vextractps", M, x, Ed, V, Ib)),
    nds(kMap0F3A, 0x20, _66, kWIG, kXmmOnly, Row("vpinsrb", M, b, V, Rd, Ib)),
    nds(kMap0F3A, 0x21, _66, kW0, kXmmOnly, Row("vinsertps", M, d, V, W, Ib)),
    nds(kMap0F3A, 0x22, _66, kW0, kXmmOnly, Row("vpinsrd", M, x, V, Ed, Ib)),
};

// Number of rows. The index stores a row number plus one, so 0 can mean "no row".
constexpr uint32_t kRowCount = sizeof kRows / sizeof kRows[0];
// The largest stored value is kRowCount, which must fit uint16_t. Since the value is strictly
// below 0xFFFF, 0xFFFF is never stored.
static_assert(kRowCount < 0xFFFF, "row numbers fit the index");

// Row number + 1 by map, opcode, prefix, W and register form; 0 = none.
struct RowIndex {
  // One slot for every map (three), opcode (256), prefix (4), W (2) and ModRM form (2): 12288
  // uint16_t slots, 24576 bytes, all filled during compilation.
  std::array<uint16_t, 3 * 256 * 4 * 2 * 2> slot{};
  // Mixed-radix key. The form is bit 0, W is bit 1, the prefix is bits 2 and 3, and the opcode is
  // bits 4 to 11; the map multiplies the rest. For example, map 1, opcode 0x18, prefix 1, W set
  // and memory form: ((1*256+24)*4+1)*2+1 = 2243, times 2 plus 0 = 4486. The largest key, map 2,
  // opcode 0xFF, prefix 3, W and register form, is 12287, the last slot. So map must be below 3
  // and prefix below 4.
  static constexpr uint32_t key(uint32_t map, uint32_t op, uint32_t prefix, bool w, bool reg) {
    // Only evexRow feeds this key. It passes the P0 map field minus one after checking that the
    // field is 1..3, and pp is masked to two bits, so every key it builds lands inside the array.
    return (((map * 256 + op) * 4 + prefix) * 2 + (w ? 1 : 0)) * 2 + (reg ? 1 : 0);
  }
};

// Runs during compilation, so a lookup is a single array read. Every slot that no row claims keeps
// the zero from slot{}.
constexpr RowIndex rowIndex() {
  // Starts with every slot at zero, meaning "no row".
  RowIndex index;
  // Array order sets the winner: a later row that writes a key already written replaces the
  // earlier row's number.
  for (uint32_t i = 0; i < kRowCount; ++i) {
    // The entry being filed.
    const TEvexRow& r = kRows[i];
    // Files the row under each W value it accepts. A row whose W field equals the loop value takes
    // that slot, and a kWIG row takes both.
    for (int w = 0; w < 2; ++w) {
      // Compares the EvexW field with the loop counter 0 or 1; kWIG matches neither test and so is
      // never skipped.
      if (r.w != kWIG && r.w != w) continue;
      // Every row except a register-only one fills the memory-form slot. This is how vmovss 0F 10
      // F3 keeps two rows side by side: the memory-form one with no vvvv, and the register-form
      // nds one with three operands.
      if (r.form != kRegisterForm) index.slot[RowIndex::key(r.map, r.opcode, r.prefix, w, false)] = uint16_t(i + 1);
      // Every row except a memory-only one fills the register-form slot. A kAnyForm row therefore
      // answers for both ModRM forms.
      if (r.form != kMemoryForm) index.slot[RowIndex::key(r.map, r.opcode, r.prefix, w, true)] = uint16_t(i + 1);
    }
  }
  // Returned by value into the constexpr kIndex below, so no copy is made at run time.
  return index;
}

// The finished index, a compile-time constant shared by all decodes with no setup at run time.
constexpr RowIndex kIndex = rowIndex();

}  // namespace

// The table lookup behind evex_decode.cpp's evexRow, which shares this name but not the signature.
// `w` is EVEX.W, and `registerForm` tells whether the ModRM byte after the opcode is 0xC0 or
// above. A null result makes the caller treat the instruction as undecodable.
const TEvexRow* evexRow(ModernMap map, uint8_t opcode, MandatoryPrefix prefix, bool w, bool registerForm) {
  // One read. For example, P0 map 1, opcode 0x58, pp 0, W0 and a register ModRM lead to the vaddps
  // row.
  const uint16_t n = kIndex.slot[RowIndex::key(map, opcode, prefix, w, registerForm)];
  // Undoes the +1 that rowIndex stored, and maps 0 to null for "no row".
  return n ? &kRows[n - 1] : nullptr;
}

}  // namespace ryx::disasm
