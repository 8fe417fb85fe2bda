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
    // With a register ModRM: a VEX or EVEX prefix (the classic tables'
    // register forms of LES, LDS and BOUND), or undecodable.
    SetCase{"C5 F4 58 C2", false, "lds   esi,esp", "vaddps ymm0,ymm1,ymm2"},
    SetCase{"C4 E2 7D 18 00", false, "les   esp,edx", "vbroadcastss ymm0,dword ptr [eax]"},
    SetCase{"C5 F4 58 C2", true, "lds   si,sp", "vaddps ymm0,ymm1,ymm2"},
    SetCase{"66 C5 F4 58 C2", false, "lds   si,sp", "db    66"},
    SetCase{"C4 E1 7D 10 00", false, "les   esp,ecx", "vmovupd ymm0,ymmword ptr [eax]"},
    SetCase{"C4 E4 7D 10 00", false, "les   esp,esp", "db    C4"},
    SetCase{"62 F1 7C 48 58 C1", false, "bound esi,ecx", "vaddps zmm0,zmm0,zmm1"},
    // EVEX: opmask and zeroing, a broadcast and the displacement counted in
    // its elements, or in whole vectors without one; rounding and {sae}
    // (the vectors then 512 bits); the mask instructions.
    SetCase{"62 F1 74 D9 58 40 01", false, "bound esi,ecx", "vaddps zmm0{k1}{z},zmm1,dword ptr [eax+{M1}00000004]{1to16}"},
    SetCase{"62 F1 F5 38 58 40 FF", false, "bound esi,ecx",
            "vaddpd ymm0,ymm1,qword ptr [eax-{M1}00000008]{1to4}"},
    SetCase{"62 F1 74 0A 58 40 10", false, "bound esi,ecx", "vaddps xmm0{k2},xmm1,xmmword ptr [eax+{M1}00000100]"},
    SetCase{"62 F1 F5 18 58 C2", false, "bound esi,ecx", "vaddpd zmm0,zmm1,zmm2{rn-sae}"},
    SetCase{"62 F1 76 38 2A C0", false, "bound esi,ecx", "vcvtsi2ss xmm0,xmm1,eax{rd-sae}"},
    SetCase{"62 F3 FD 18 09 C1 05", false, "bound esi,ebx", "vrndscalepd zmm0,zmm1{sae},05"},
    SetCase{"62 F2 7D 49 A0 44 90 02", false, "bound esi,edx",
            "vpscatterdd dword ptr [eax+4*zmm2+{M1}00000008]{k1},zmm0"},
    SetCase{"62 F2 7D 49 88 40 01", false, "bound esi,edx", "vexpandps zmm0{k1},zmmword ptr [eax+{M1}00000004]"},
    SetCase{"C5 F8 92 C8", false, "lds   edi,eax", "kmovw k1,eax"},
    SetCase{"C4 E1 F8 90 08", false, "les   esp,ecx", "kmovq k1,qword ptr [eax]"},
    // A narrowing conversion's destination: ymm beside zmm, else xmm.
    SetCase{"62 F1 FD 48 5A C1", false, "bound esi,ecx", "vcvtpd2ps ymm0,zmm1"},
    SetCase{"62 F1 FD 28 5A C1", false, "bound esi,ecx", "vcvtpd2ps xmm0,ymm1"},
    SetCase{"62 F3 75 08 20 C0 09", false, "bound esi,ebx", "vpinsrb xmm0,xmm1,eax,09"},
    // EVEX refused: zeroing without a mask, b where the row has no use for
    // it, a reserved bit, V' clear, L'L 3, a 128-bit-only row at 512 bits,
    // prefixes before it.
    SetCase{"62 F1 74 88 58 C2", false, "bound esi,ecx", "db    62"},
    SetCase{"62 F1 74 18 28 C2", false, "bound esi,ecx", "db    62"},
    SetCase{"62 F9 74 48 58 C2", false, "bound edi,ecx", "db    62"},
    SetCase{"62 F1 74 40 58 C2", false, "bound esi,ecx", "db    62"},
    SetCase{"62 F1 74 68 58 C2", false, "bound esi,ecx", "db    62"},
    SetCase{"62 F3 75 48 20 C0 09", false, "bound esi,ebx", "db    62"},
    SetCase{"66 62 F1 74 48 58 C2", false, "bound si,cx", "db    66"},
    // Compare predicates in the mnemonic where objdump names them.
    SetCase{"0F C2 C1 02", false, "db    0F", "cmpleps xmm0,xmm1"},
    SetCase{"0F C2 C1 09", false, "db    0F", "cmpps xmm0,xmm1,09"},
    SetCase{"C5 F4 C2 C2 09", false, "lds   esi,esp", "vcmpngeps ymm0,ymm1,ymm2"},
    SetCase{"62 F1 74 1A C2 CA 03", false, "bound esi,ecx", "vcmpunordps k1{k2},zmm1,zmm2{sae}"},
    SetCase{"62 F3 F5 48 1E CA 05", false, "bound esi,ebx", "vpcmpnltuq k1,zmm1,zmm2"},
    SetCase{"62 F3 75 48 1F CA 03", false, "bound esi,ebx", "vpcmpd k1,zmm1,zmm2,03"},
    // 256-bit vlddqu; gathers whose index and data differ in width.
    SetCase{"C5 FF F0 00", false, "lds   edi,edi", "vlddqu ymm0,[eax]"},
    SetCase{"C4 E2 6D 91 04 88", false, "les   esp,edx", "vpgatherqd xmm0,dword ptr [eax+4*ymm1],xmm2"},
    SetCase{"C4 E2 ED 92 04 C8", false, "les   esp,edx", "vgatherdpd ymm0,qword ptr [eax+8*xmm1],ymm2"},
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
