// The two-byte opcode map (0F xx): sixteen blocks of sixteen rows, indexed
// by the high and the low nibble of the second byte. Blocks without a single
// instruction of the covered generation are absent.
#include "core/disasm/opcode_tables.h"
#include "core/disasm/table_notation.h"

namespace ryx::disasm {
namespace {

using namespace notation;

constexpr auto kGroup0F00 = fixedNames<kMnemonicSlot>({"sldt", "str", "lldt", "ltr", "verr", "verw", "", ""});
constexpr auto kGroup0F01 = fixedNames<kMnemonicSlot>({"sgdt", "sidt", "lgdt", "lidt", "smsw", "", "lmsw", "invlpg"});
constexpr auto kGroup0FBA = fixedNames<kMnemonicSlot>({"", "", "", "", "bt", "bts", "btr", "btc"});

constexpr Row kUndecodable = undecodable();
constexpr Row _ = undecodable();

constexpr Row k0x[16] = {
    /* 00 */ nameGroup(kGroup0F00.data(), x, Ew),
    /* 01 */ nameGroup(kGroup0F01.data(), x, Ew),
    /* 02 */ Row("lar", M, v, G, E),
    /* 03 */ Row("lsl", M, v, G, E),
    /* 04 */ _,
    /* 05 */ _,
    /* 06 */ Row("clts", N, x),
    /* 07 */ _,
    /* 08 */ Row("invd", N, x),
    /* 09 */ Row("wbinvd", N, x),
    /* 0A */ _,
    /* 0B */ Row("ud2", N, x),
    /* 0C */ _,
    /* 0D */ _,
    /* 0E */ _,
    /* 0F */ _,
};

constexpr Row k2x[16] = {
    /* 20 */ Row("mov", R, v, E, Cr),
    /* 21 */ Row("mov", R, v, E, Dr),
    /* 22 */ Row("mov", R, v, Cr, E),
    /* 23 */ Row("mov", R, v, Dr, E),
    /* 24 */ Row("mov", R, v, E, Tr),
    /* 25 */ _,
    /* 26 */ Row("mov", R, v, Tr, E),
    /* 27 */ _,
    /* 28 */ _,
    /* 29 */ _,
    /* 2A */ _,
    /* 2B */ _,
    /* 2C */ _,
    /* 2D */ _,
    /* 2E */ _,
    /* 2F */ _,
};

constexpr Row k3x[16] = {
    /* 30 */ Row("wrmsr", N, x),
    /* 31 */ Row("rdtsc", N, x),
    /* 32 */ Row("rdmsr", N, x),
    /* 33 */ Row("rdpmc", N, x),
    /* 34 */ _,
    /* 35 */ _,
    /* 36 */ _,
    /* 37 */ _,
    /* 38 */ _,
    /* 39 */ _,
    /* 3A */ _,
    /* 3B */ _,
    /* 3C */ _,
    /* 3D */ _,
    /* 3E */ _,
    /* 3F */ _,
};

constexpr Row k4x[16] = {
    /* 40 */ Row("cmovo", M, v, G, E),
    /* 41 */ Row("cmovno", M, v, G, E),
    /* 42 */ Row("cmovc", M, v, G, E),
    /* 43 */ Row("cmovae", M, v, G, E),
    /* 44 */ Row("cmove", M, v, G, E),
    /* 45 */ Row("cmovne", M, v, G, E),
    /* 46 */ Row("cmovbe", M, v, G, E),
    /* 47 */ Row("cmovnbe", M, v, G, E),
    /* 48 */ Row("cmovs", M, v, G, E),
    /* 49 */ Row("cmovns", M, v, G, E),
    /* 4A */ Row("cmovpe", M, v, G, E),
    /* 4B */ Row("cmovpo", M, v, G, E),
    /* 4C */ Row("cmovl", M, v, G, E),
    /* 4D */ Row("cmovnl", M, v, G, E),
    /* 4E */ Row("cmovle", M, v, G, E),
    /* 4F */ Row("cmovnle", M, v, G, E),
};

constexpr Row k7x[16] = {
    /* 70 */ _,
    /* 71 */ _,
    /* 72 */ _,
    /* 73 */ _,
    /* 74 */ _,
    /* 75 */ _,
    /* 76 */ _,
    /* 77 */ Row("emms", N, x),
    /* 78 */ _,
    /* 79 */ _,
    /* 7A */ _,
    /* 7B */ _,
    /* 7C */ _,
    /* 7D */ _,
    /* 7E */ _,
    /* 7F */ _,
};

constexpr Row k8x[16] = {
    /* 80 */ Row("jo", N, x, Jv),
    /* 81 */ Row("jno", N, x, Jv),
    /* 82 */ Row("jb", N, x, Jv),
    /* 83 */ Row("jnb", N, x, Jv),
    /* 84 */ Row("jz", N, x, Jv),
    /* 85 */ Row("jnz", N, x, Jv),
    /* 86 */ Row("jbe", N, x, Jv),
    /* 87 */ Row("jnbe", N, x, Jv),
    /* 88 */ Row("js", N, x, Jv),
    /* 89 */ Row("jns", N, x, Jv),
    /* 8A */ Row("jp", N, x, Jv),
    /* 8B */ Row("jnp", N, x, Jv),
    /* 8C */ Row("jl", N, x, Jv),
    /* 8D */ Row("jnl", N, x, Jv),
    /* 8E */ Row("jle", N, x, Jv),
    /* 8F */ Row("jnle", N, x, Jv),
};

constexpr Row k9x[16] = {
    /* 90 */ Row("seto", M, x, Eb),
    /* 91 */ Row("setno", M, x, Eb),
    /* 92 */ Row("setb", M, x, Eb),
    /* 93 */ Row("setnb", M, x, Eb),
    /* 94 */ Row("setz", M, x, Eb),
    /* 95 */ Row("setnz", M, x, Eb),
    /* 96 */ Row("setbe", M, x, Eb),
    /* 97 */ Row("setnbe", M, x, Eb),
    /* 98 */ Row("sets", M, x, Eb),
    /* 99 */ Row("setns", M, x, Eb),
    /* 9A */ Row("setp", M, x, Eb),
    /* 9B */ Row("setnp", M, x, Eb),
    /* 9C */ Row("setl", M, x, Eb),
    /* 9D */ Row("setnl", M, x, Eb),
    /* 9E */ Row("setle", M, x, Eb),
    /* 9F */ Row("setnle", M, x, Eb),
};

constexpr Row kAx[16] = {
    /* A0 */ Row("push", N, x, Sop),
    /* A1 */ Row("pop", N, x, Sop),
    /* A2 */ Row("cpuid", N, x),
    /* A3 */ Row("bt", M, v, E, G),
    /* A4 */ Row("shld", M, v, E, G, Ib),
    /* A5 */ Row("shld", M, v, E, G, CL),
    /* A6 */ _,
    /* A7 */ _,
    /* A8 */ Row("push", N, x, Sop),
    /* A9 */ Row("pop", N, x, Sop),
    /* AA */ Row("rsm", N, x),
    /* AB */ Row("bts", M, v, E, G),
    /* AC */ Row("shrd", M, v, E, G, Ib),
    /* AD */ Row("shrd", M, v, E, G, CL),
    /* AE */ _,
    /* AF */ Row("imul", M, v, G, E),
};

constexpr Row kBx[16] = {
    /* B0 */ Row("cmpxchg", M, b, E, G),
    /* B1 */ Row("cmpxchg", M, v, E, G),
    /* B2 */ Row("lss", M, v, G, E),
    /* B3 */ Row("btr", M, v, E, G),
    /* B4 */ Row("lfs", M, v, G, E),
    /* B5 */ Row("lgs", M, v, G, E),
    /* B6 */ Row("movzx", M, v, G, Eb),
    /* B7 */ Row("movzx", M, v, G, Ew),
    /* B8 */ _,
    /* B9 */ _,
    /* BA */ nameGroup(kGroup0FBA.data(), v, E, Ib),
    /* BB */ Row("btc", M, v, E, G),
    /* BC */ Row("bsf", M, v, G, E),
    /* BD */ Row("bsr", M, v, G, E),
    /* BE */ Row("movsx", M, v, G, Eb),
    /* BF */ Row("movsx", M, v, G, Ew),
};

constexpr Row kCx[16] = {
    /* C0 */ Row("xadd", M, b, E, G),
    /* C1 */ Row("xadd", M, v, E, G),
    /* C2 */ _,
    /* C3 */ _,
    /* C4 */ _,
    /* C5 */ _,
    /* C6 */ _,
    /* C7 */ _,
    /* C8 */ Row("bswap", N, v, Z),
    /* C9 */ Row("bswap", N, v, Z),
    /* CA */ Row("bswap", N, v, Z),
    /* CB */ Row("bswap", N, v, Z),
    /* CC */ Row("bswap", N, v, Z),
    /* CD */ Row("bswap", N, v, Z),
    /* CE */ Row("bswap", N, v, Z),
    /* CF */ Row("bswap", N, v, Z),
};

// By high nibble of the second byte; null = every row absent.
constexpr const Row* kBlocks[16] = {
    /* 0x */ k0x, /* 1x */ nullptr, /* 2x */ k2x, /* 3x */ k3x,
    /* 4x */ k4x, /* 5x */ nullptr, /* 6x */ nullptr, /* 7x */ k7x,
    /* 8x */ k8x, /* 9x */ k9x, /* Ax */ kAx, /* Bx */ kBx,
    /* Cx */ kCx, /* Dx */ nullptr, /* Ex */ nullptr, /* Fx */ nullptr,
};

}  // namespace

const OpcodeEntry& twoByteEntry(uint8_t second) {
  const Row* block = kBlocks[second >> 4];
  return block ? block[second & 15] : kUndecodable;
}

}  // namespace ryx::disasm
