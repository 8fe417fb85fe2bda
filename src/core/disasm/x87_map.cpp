// The x87 escapes D8...DF: per escape byte eight rows by the ModRM reg field,
// each with its memory form (mnemonic, size class) and its register form.
#include "core/disasm/opcode_tables.h"

namespace ryx::disasm {
namespace {

using F = X87Form;

// Single-letter size classes so each row stays short: d stands for kVar, s single, l double, t
// tbyte, and x (kNoSize) gives a memory form no size word.
constexpr SizeClass w = kWord, d = kVar, q = kQword, s = kSingle, l = kDouble, t = kTbyte, x = kNoSize;

// Register forms named by the r/m field ("" = undecodable).
constexpr auto kD9Nop = fixedNames<kMnemonicSlot>({"fnop", "", "", "", "", "", "", ""});
// For D9 /3: a table with every name empty, so no register form of that row decodes.
constexpr auto kNone = fixedNames<kMnemonicSlot>({"", "", "", "", "", "", "", ""});
// These tables are indexed by the r/m field when mod is 3. For example, bytes D9 E8 give reg 5 and
// r/m 0, so kD9Const[0] is chosen, which is "fld1".
constexpr auto kD9Sign = fixedNames<kMnemonicSlot>({"fchs", "fabs", "", "", "ftst", "fxam", "", ""});
constexpr auto kD9Const = fixedNames<kMnemonicSlot>({"fld1", "fldl2t", "fldl2e", "fldpi", "fldlg2", "fldln2", "fldz", ""});
// All eight names are filled, so every register form of D9 /6 and D9 /7 decodes.
constexpr auto kD9Math1 = fixedNames<kMnemonicSlot>({"f2xm1", "fyl2x", "fptan", "fpatan", "fxtract", "fprem1", "fdecstp", "fincstp"});
constexpr auto kD9Math2 = fixedNames<kMnemonicSlot>({"fprem", "fyl2xp1", "fsqrt", "fsincos", "frndint", "fscale", "fsin", "fcos"});
// These tables have a single name, or two for kDBControl. Only DA E9, DB E2, DB E3, DE D9 and DF
// E0 decode; the other r/m values of those rows stay undecodable.
constexpr auto kDAUcompp = fixedNames<kMnemonicSlot>({"", "fucompp", "", "", "", "", "", ""});
constexpr auto kDBControl = fixedNames<kMnemonicSlot>({"", "", "fnclex", "fninit", "", "", "", ""});
constexpr auto kDECompp = fixedNames<kMnemonicSlot>({"", "fcompp", "", "", "", "", "", ""});
constexpr auto kDFStsw = fixedNames<kMnemonicSlot>({"fnstsw", "", "", "", "", "", "", ""});

// Builds a row whose register form is picked by the layout `form` and the name `reg`. Its fifth
// field is null, so no r/m-indexed table is consulted.
constexpr X87Entry mem(const char* m, SizeClass size, F form = F::None, const char* reg = "") {
  // Both names are copied into fixed-width mnemonic slots.
  return X87Entry{fixedName<kMnemonicSlot>(m), size, form, fixedName<kMnemonicSlot>(reg), nullptr};
}
// Builds a row whose register form is taken by r/m from `names`. The table passed in is a
// namespace-scope constant, so the stored pointer stays valid for the program's life. DF /4 passes
// ByRMax in place of the default ByRM.
constexpr X87Entry byRM(const char* m, SizeClass size, const std::array<TMnemonic, 8>& names, F form = F::ByRM) {
  // The register name stays empty because `names` supplies it.
  return X87Entry{fixedName<kMnemonicSlot>(m), size, form, TMnemonic{}, names.data()};
}

}  // namespace

// Indexed as [escape byte - 0xD8][ModRM reg field]. For example, DC E0 has mod 3 and reg 4, so it
// takes row DC /4, whose register form is "fsubr" laid out StIst, while its memory form is "fsub"
// of a double.
const X87Entry kX87Map[8][8] = {
    /* D8 */ {
        /* /0 */ mem("fadd", s, F::StStI),
        /* /1 */ mem("fmul", s, F::StStI),
        /* /2 */ mem("fcom", s, F::StStI),
        /* /3 */ mem("fcomp", s, F::StStI),
        /* /4 */ mem("fsub", s, F::StStI),
        /* /5 */ mem("fsubr", s, F::StStI),
        /* /6 */ mem("fdiv", s, F::StStI),
        /* /7 */ mem("fdivr", s, F::StStI),
    },
    /* D9 */ {
        /* /0 */ mem("fld", s, F::StI),
        /* /1 */ mem("", x, F::StI, "fxch"),
        /* /2 */ byRM("fst", s, kD9Nop),
        /* /3 */ byRM("fstp", s, kNone),
        /* /4 */ byRM("fldenv", x, kD9Sign),
        /* /5 */ byRM("fldcw", w, kD9Const),
        /* /6 */ byRM("fnstenv", x, kD9Math1),
        /* /7 */ byRM("fnstcw", w, kD9Math2),
    },
    /* DA */ {
        /* /0 */ mem("fiadd", d, F::StStI, "fcmovb"),
        /* /1 */ mem("fimul", d, F::StStI, "fcmove"),
        /* /2 */ mem("ficom", d, F::StStI, "fcmovbe"),
        /* /3 */ mem("ficomp", d, F::StStI, "fcmovu"),
        /* /4 */ mem("fisub", d),
        /* /5 */ byRM("fisubr", d, kDAUcompp),
        /* /6 */ mem("fidiv", d),
        /* /7 */ mem("fidivr", d),
    },
    /* DB */ {
        /* /0 */ mem("fild", d, F::StStI, "fcmovnb"),
        /* /1 */ mem("", x, F::StStI, "fcmovne"),
        /* /2 */ mem("fist", d, F::StStI, "fcmovnbe"),
        /* /3 */ mem("fistp", d, F::StStI, "fcmovnu"),
        /* /4 */ byRM("", x, kDBControl),
        /* /5 */ mem("fld", t, F::StStI, "fucomi"),
        /* /6 */ mem("", x, F::StStI, "fcomi"),
        /* /7 */ mem("fstp", t),
    },
    /* DC */ {
        /* /0 */ mem("fadd", l, F::StIst),
        /* /1 */ mem("fmul", l, F::StIst),
        /* /2 */ mem("fcom", l),
        /* /3 */ mem("fcomp", l),
        /* /4 */ mem("fsub", l, F::StIst, "fsubr"),
        /* /5 */ mem("fsubr", l, F::StIst, "fsub"),
        /* /6 */ mem("fdiv", l, F::StIst, "fdivr"),
        /* /7 */ mem("fdivr", l, F::StIst, "fdiv"),
    },
    /* DD */ {
        /* /0 */ mem("fld", l, F::StI, "ffree"),
        /* /1 */ mem("", x),
        /* /2 */ mem("fst", l, F::StI),
        /* /3 */ mem("fstp", l, F::StI),
        /* /4 */ mem("frstor", x, F::StI, "fucom"),
        /* /5 */ mem("", x, F::StI, "fucomp"),
        /* /6 */ mem("fnsave", x),
        /* /7 */ mem("fnstsw", w),
    },
    /* DE */ {
        /* /0 */ mem("fiadd", w, F::StIst, "faddp"),
        /* /1 */ mem("fimul", w, F::StIst, "fmulp"),
        /* /2 */ mem("ficom", w),
        /* /3 */ byRM("ficomp", w, kDECompp),
        /* /4 */ mem("fisub", w, F::StIst, "fsubrp"),
        /* /5 */ mem("fisubr", w, F::StIst, "fsubp"),
        /* /6 */ mem("fidiv", w, F::StIst, "fdivrp"),
        /* /7 */ mem("fidivr", w, F::StIst, "fdivp"),
    },
    /* DF */ {
        /* /0 */ mem("fild", w),
        /* /1 */ mem("", x),
        /* /2 */ mem("fist", w),
        /* /3 */ mem("fistp", w),
        /* /4 */ byRM("fbld", t, kDFStsw, F::ByRMax),
        /* /5 */ mem("fild", q, F::StStI, "fucomip"),
        /* /6 */ mem("fbstp", t, F::StStI, "fcomip"),
        /* /7 */ mem("fistp", q),
    },
};

}  // namespace ryx::disasm
