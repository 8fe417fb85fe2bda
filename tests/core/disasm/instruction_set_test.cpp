// The two instruction sets on the same bytes: the classic tables leave the
// later instructions undecodable, the modern ones read them; the encodings
// the later sets reuse (LES, LDS, BOUND, a repeated NOP) stay what they were
// where the byte after them says so.
#include <gtest/gtest.h>

#include <cstdio>

#include "decode_helpers.h"

namespace ryx {
namespace {

using test::decodeBytes;
using test::marked;
using test::parseHex;

struct SetCase {
  const char* bytes;
  bool code16;
  const char* classic;
  const char* modern;
};

void PrintTo(const SetCase& c, std::ostream* os) { *os << c.bytes; }

class InstructionSetTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(InstructionSetTest, DecodesBySet) {
  const SetCase& c = GetParam();
  const std::vector<uint8_t> bytes = parseHex(c.bytes);
  EXPECT_EQ(decodeBytes(bytes, c.code16).text, marked(c.classic));
  EXPECT_EQ(decodeBytes(bytes, c.code16, DISASM_PLAIN, 0, 0, nullptr, nullptr, TInstructionSet::Modern).text,
            marked(c.modern));
}

INSTANTIATE_TEST_SUITE_P(Encodings, InstructionSetTest, ::testing::Values(
    SetCase{"66 0F 6F C1", false, "db    66", "movdqa xmm0,xmm1"},
    SetCase{"0F 1F 44 00 00", false, "db    0F", "nop   dword ptr [eax+eax]"},
    SetCase{"66 0F 1F 44 00 00", false, "db    66", "nop   word ptr [eax+eax]"},
    SetCase{"F3 90", false, "db    F3", "pause "},
    SetCase{"F3 0F B8 C1", false, "db    F3", "popcnt eax,ecx"},
    SetCase{"66 F3 0F B8 C1", false, "db    66", "popcnt ax,cx"},
    SetCase{"0F 40 C1", false, "cmovo eax,ecx", "cmovo eax,ecx"},
    SetCase{"F2 0F 10 05 10 30 40 00", false, "db    F2", "movsd xmm0,qword ptr [{M1}00403010]"},
    SetCase{"0F FC 08", false, "db    0F", "paddb mm1,qword ptr [eax]"},
    // C4 / C5 / 62 with a memory ModRM: LES, LDS, BOUND in both sets.
    SetCase{"C4 08", false, "les   ecx,dword ptr [eax]", "les   ecx,dword ptr [eax]"},
    SetCase{"C5 08", true, "lds   cx,word ptr [bx+si]", "lds   cx,word ptr [bx+si]"},
    SetCase{"62 08", false, "bound ecx,dword ptr [eax]", "bound ecx,dword ptr [eax]"},
    // With a register ModRM: a VEX prefix (the classic tables' register
    // forms of LES and LDS), an EVEX prefix not decoded, or undecodable.
    SetCase{"C5 F4 58 C2", false, "lds   esi,esp", "vaddps ymm0,ymm1,ymm2"},
    SetCase{"C4 E2 7D 18 00", false, "les   esp,edx", "vbroadcastss ymm0,dword ptr [eax]"},
    SetCase{"C5 F4 58 C2", true, "lds   si,sp", "vaddps ymm0,ymm1,ymm2"},
    SetCase{"66 C5 F4 58 C2", false, "lds   si,sp", "db    66"},
    SetCase{"C4 E1 7D 10 00", false, "les   esp,ecx", "vmovupd ymm0,ymmword ptr [eax]"},
    SetCase{"C4 E4 7D 10 00", false, "les   esp,esp", "db    C4"},
    SetCase{"62 F1 7C 48 58 C1", false, "bound esi,ecx", "db    62"},
    // Register-only and memory-only forms refuse the other.
    SetCase{"0F 12 C1", false, "db    0F", "movhlps xmm0,xmm1"},
    SetCase{"0F 12 00", false, "db    0F", "movlps xmm0,qword ptr [eax]"},
    SetCase{"0F C7 C8", false, "db    0F", "db    0F"},
    SetCase{"0F 38 F0 C1", false, "db    0F", "db    0F"},
    // The gathers' index field names xmm4 where a general register's would be none.
    SetCase{"C4 E2 69 90 04 A0", false, "les   esp,edx", "vpgatherdd xmm0,dword ptr [eax+4*xmm4],xmm2"}));

// Their memory operands are annotated and referenced as any other's.
class EchoSymbols : public TSymbolSource {
 public:
  void symbolise(uint32_t value, IAnnotationSink& out, uint32_t size, bool memory, SymbolHint, int32_t) const override {
    char note[32];
    std::snprintf(note, sizeof note, " <s %08X m%d>", value, memory);
    test::say(out, size, note);
  }
  void symboliseTarget(uint32_t value, IAnnotationSink& out, uint32_t size, bool, bool, int32_t) const override {
    char note[32];
    std::snprintf(note, sizeof note, " <t %08X>", value);
    test::say(out, size, note);
  }
};

TEST(InstructionSetTest, VectorMemoryIsAnnotated) {
  EchoSymbols echo;
  const std::vector<uint8_t> bytes = parseHex("F2 0F 10 05 10 30 40 00");
  EXPECT_EQ(decodeBytes(bytes, false, DISASM_SYMBOLS, 0, 0, nullptr, &echo, TInstructionSet::Modern).text,
            marked("movsd xmm0,qword ptr [{M1}00403010] <s 00403010 m1>"));
}

}  // namespace
}  // namespace ryx
