// Known register values: substituted for the last operand and for the string
// destination, folded into 32-bit memory operands, never into 16-bit ones.
#include <gtest/gtest.h>

#include "decode_helpers.h"

namespace ryx {
namespace {

using test::decodeBytes;
using test::marked;
using test::parseHex;

enum : uint32_t { kEax = 0, kEcx = 1, kEsi = 6, kEdi = 7 };

void setDword(TKnownRegs& r, uint32_t reg, uint32_t value) {
  r.fixed32 |= uint8_t(1u << reg);
  for (int i = 0; i < 4; ++i) r.values[4 * reg + i] = uint8_t(value >> 8 * i);
}

// eax, ecx, esi, edi known as dwords; al, ah, cl as bytes; ax and si as words.
TKnownRegs knownRegs() {
  TKnownRegs r;
  setDword(r, kEax, 0x00401000);
  setDword(r, kEcx, 2);
  setDword(r, kEsi, 0x00402000);
  setDword(r, kEdi, 0x00403000);
  r.fixed8 = 1u << 0 | 1u << 4 | 1u << 1;  // al, ah, cl
  r.fixed16 = 1u << 0 | 1u << 6;           // ax, si
  return r;
}

struct RegCase {
  const char* bytes;
  const char* text;
};

void PrintTo(const RegCase& c, std::ostream* os) { *os << c.bytes; }

class KnownRegs32Test : public ::testing::TestWithParam<RegCase> {};
class KnownRegs16Test : public ::testing::TestWithParam<RegCase> {};

void expectWithRegs(const RegCase& c, bool code16) {
  TKnownRegs regs = knownRegs();
  EXPECT_EQ(decodeBytes(parseHex(c.bytes), code16, DISASM_PLAIN, 0, 0, &regs).text, marked(c.text)) << c.bytes;
}

TEST_P(KnownRegs32Test, Substitutes) { expectWithRegs(GetParam(), false); }
TEST_P(KnownRegs16Test, Substitutes) { expectWithRegs(GetParam(), true); }

INSTANTIATE_TEST_SUITE_P(Registers, KnownRegs32Test, ::testing::Values(
    RegCase{"89 C8", "mov   eax,{M1}00000002"},   // last operand only
    RegCase{"8B C8", "mov   ecx,{M1}00401000"},
    RegCase{"01 D8", "add   eax,ebx"},            // ebx unknown
    RegCase{"50", "push  {M1}00401000"},
    RegCase{"88 E3", "mov   bl,10"},              // ah: second byte of eax
    RegCase{"88 C3", "mov   bl,00"},
    RegCase{"D3 E0", "shl   eax,02"},
    RegCase{"66 8B D8", "mov   bx,1000"},
    RegCase{"66 8B DE", "mov   bx,2000"},         // si: by the word mask
    RegCase{"66 8B D9", "mov   bx,cx"},           // ecx known as a dword only
    RegCase{"AB", "stosd es:[{M1}00403000]"},     // the destination always
    RegCase{"A5", "movsd es:[{M1}00403000],[{M1}00402000]"},
    RegCase{"AD", "lodsd [{M1}00402000]"},
    RegCase{"D7", "xlat  [ebx]"}));

INSTANTIATE_TEST_SUITE_P(Memory, KnownRegs32Test, ::testing::Values(
    RegCase{"8B 00", "mov   eax,dword ptr [{M1}00401000]"},
    RegCase{"8B 44 8B 04", "mov   eax,dword ptr [ebx+{M1}0000000C]"},
    RegCase{"8B 04 88", "mov   eax,dword ptr [{M1}00401008]"},
    RegCase{"8B 1C 8D 00 20 40 00", "mov   ebx,dword ptr [{M1}00402008]"},
    RegCase{"67 8B 04", "mov   eax,dword ptr [si]"}));

INSTANTIATE_TEST_SUITE_P(Code16, KnownRegs16Test, ::testing::Values(
    RegCase{"AD", "lodsw [2000]"},
    RegCase{"8B 04", "mov   ax,word ptr [si]"},
    RegCase{"8B C6", "mov   ax,2000"},
    RegCase{"AB", "stosw es:[di]"}));

}  // namespace
}  // namespace ryx
