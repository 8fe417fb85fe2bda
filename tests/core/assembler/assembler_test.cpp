// The assembler on its own: the syntax it reads (numbers, sizes, segments,
// prefixes, other names), the encoding it picks, the values its bytes decode
// to, the reasons it gives, and the library call's bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/assembler/assembler.h"
#include "core/disasm/decoder.h"
#include "operand_values.h"

namespace ryx {
namespace {

std::string hexOf(const TAssembly& a) {
  std::string s;
  char b[4];
  for (uint32_t i = 0; i < a.length; ++i) {
    std::snprintf(b, sizeof b, i ? " %02X" : "%02X", a.bytes[i]);
    s += b;
  }
  return s;
}

struct Form {
  const char* text;
  bool code16;
  uint32_t address;
  const char* bytes;
};

class AssemblerFormTest : public ::testing::TestWithParam<Form> {};

TEST_P(AssemblerFormTest, Encodes) {
  const Form& f = GetParam();
  TAssembly a = assembleInstruction(f.text, f.address, f.code16);
  EXPECT_EQ(hexOf(a), f.bytes) << f.text << ": " << a.error;
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, AssemblerFormTest,
    ::testing::Values(
        // Numbers: hex as the listing writes them, 0x, h, a decimal dot,
        // the listing's 16-bit letter form, a sign.
        Form{"mov eax,00401000", false, 0, "B8 00 10 40 00"}, Form{"mov eax,0x401000", false, 0, "B8 00 10 40 00"},
        Form{"mov eax,401000h", false, 0, "B8 00 10 40 00"}, Form{"mov eax,0ah", false, 0, "B8 0A 00 00 00"},
        Form{"mov eax,100.", false, 0, "B8 64 00 00 00"}, Form{"mov ax,d1234", false, 0, "66 B8 34 12"},
        Form{"MOV EAX,FFFFFFFF", false, 0, "B8 FF FF FF FF"}, Form{"mov eax,-1", false, 0, "B8 FF FF FF FF"},
        Form{"mov al,ah", false, 0, "88 E0"},  // a register name is never read as a number
        // The shortest immediate, also when typed at full width.
        Form{"add eax,FFFFFFFF", false, 0, "83 C0 FF"}, Form{"push -1", false, 0, "6A FF"},
        Form{"push 00000080", false, 0, "68 80 00 00 00"}, Form{"push 80", false, 0, "6A 80"},
        Form{"push -80", false, 0, "6A 80"}, Form{"push d0080", false, 0, "66 68 80 00"}, Form{"cmp ax,22", false, 0, "66 83 F8 22"},
        Form{"cmp ax,0022", false, 0, "66 3D 22 00"}, Form{"add al,5", false, 0, "04 05"},
        // Memory: sizes, segments, SIB, base and index in either order.
        Form{"mov dword ptr fs:[00000000],esp", false, 0, "64 89 25 00 00 00 00"},
        Form{"mov [esp+8],eax", false, 0, "89 44 24 08"}, Form{"lea eax,[ebp+esi]", false, 0, "8D 04 2E"},
        Form{"lea eax,[4*ecx+ebx-04]", false, 0, "8D 44 8B FC"}, Form{"movzx eax,byte ptr [esi]", false, 0, "0F B6 06"},
        Form{"mov ax,word ptr [bx+si+0004]", true, 0, "8B 40 04"}, Form{"mov eax,[bx]", false, 0, "67 8B 07"},
        Form{"mov eax,dword ptr [d1000]", false, 0, "67 A1 00 10"},
        // Prefix words and other names of the same instruction.
        Form{"rep movsd", false, 0, "F3 A5"}, Form{"repz  movsb es:[edi],[esi]", false, 0, "F3 A4"},
        Form{"lock xadd [ecx],eax", false, 0, "F0 0F C1 01"}, Form{"sal eax,1", false, 0, "D1 E0"},
        // Branches against the address; short when the target is near.
        Form{"jz 00401010", false, 0x401000, "74 0E"}, Form{"je 00402000", false, 0x401000, "0F 84 FA 0F 00 00"},
        Form{"call 00401000", false, 0x401000, "E8 FB FF FF FF"}, Form{"jmp 0100", true, 0x100, "EB FE"},
        Form{"jmp 1234:00005678", false, 0, "66 EA 78 56 34 12"}, Form{"jecxz 00000010", false, 0, "E3 0E"},
        Form{"jcxz 00000010", false, 0, "67 E3 0D"},
        // x87, system and implicit forms.
        Form{"fld tbyte ptr [eax]", false, 0, "DB 28"}, Form{"fxch st(1)", false, 0, "D9 C9"},
        Form{"fsubp st(1),st", false, 0, "DE E9"}, Form{"fnstsw ax", false, 0, "DF E0"}, Form{"aad", false, 0, "D5 0A"},
        Form{"mov cr0,eax", false, 0, "0F 22 C0"}, Form{"int 3", false, 0, "CC"}, Form{"xchg eax,ecx", false, 0, "91"},
        Form{"cwde", true, 0, "66 98"}, Form{"xlat", false, 0, "D7"},
        // The later integer instructions: mandatory prefixes before an
        // operand-size prefix, the 0F 38 map, memory-only and register forms.
        Form{"cmovnle eax,dword ptr [ebx]", false, 0, "0F 4F 03"}, Form{"nop", false, 0, "90"},
        Form{"nop dword ptr [eax+eax]", false, 0, "0F 1F 04 00"}, Form{"nop ax", false, 0, "66 0F 1F C0"},
        Form{"pause", false, 0, "F3 90"}, Form{"popcnt ax,cx", false, 0, "66 F3 0F B8 C1"},
        Form{"lzcnt eax,dword ptr [ecx]", false, 0, "F3 0F BD 01"}, Form{"tzcnt edx,esi", false, 0, "F3 0F BC D6"},
        Form{"bts dword ptr [eax],05", false, 0, "0F BA 28 05"}, Form{"cmpxchg8b qword ptr [esi]", false, 0, "0F C7 0E"},
        Form{"movbe word ptr [ecx],ax", false, 0, "66 0F 38 F1 01"}, Form{"crc32 eax,byte ptr [ecx]", false, 0, "F2 0F 38 F0 01"},
        Form{"crc32 eax,cx", false, 0, "66 F2 0F 38 F1 C1"}, Form{"lfence", false, 0, "0F AE E8"},
        Form{"rdtscp", false, 0, "0F 01 F9"}, Form{"popcnt ax,cx", true, 0, "F3 0F B8 C1"}));

// Assembled, then decoded again: the operands hold the numbers the text
// says, at the width the processor reads them; a narrower field is used only
// where it holds the same number.
class AssemblerValueTest : public ::testing::TestWithParam<Form> {};

TEST_P(AssemblerValueTest, DecodesToTheTypedValues) {
  const Form& f = GetParam();
  TAssembly a = assembleInstruction(f.text, f.address, f.code16);
  ASSERT_NE(a.length, 0u) << f.text << ": " << a.error;
  uint8_t bytes[kMaxAssembledLength + 16] = {};
  std::memcpy(bytes, a.bytes, a.length);
  TInstruction insn;
  EXPECT_EQ(decodeInstruction(bytes, bytes, int32_t(0u - f.address), f.code16, TInstructionSet::Modern, insn), a.length) << f.text;
  EXPECT_EQ(test::instructionValues(insn), f.bytes) << f.text << ": " << hexOf(a);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, AssemblerValueTest,
    ::testing::Values(
        // A far pointer keeps its 32-bit offset, also one that is a
        // sign-extended word; a word offset where it is one.
        Form{"call 0010:FFFF8000", false, 0, "call far:10:FFFF8000"},
        Form{"jmp 0010:FFFFFFFF", false, 0, "jmp far:10:FFFFFFFF"},
        Form{"call 0010:00008000", false, 0, "call far:10:8000"},
        Form{"jmp 0010:00012345", true, 0, "jmp far:10:12345"},
        // Immediates: the typed number, or a negative one sign-extended.
        Form{"ret FFFF", false, 0, "ret imm/FFFF:FFFF"}, Form{"ret -1", false, 0, "ret imm/FFFF:FFFF"},
        Form{"mov ax,-8000", false, 0, "mov reg1/1:0 imm/FFFF:8000"},
        Form{"mov al,-80", false, 0, "mov reg1/0:0 imm/FF:80"},
        Form{"add eax,FFFFFFFF", false, 0, "add reg1/2:0 imm/FFFFFFFF:FFFFFFFF"},
        Form{"add eax,FFFFFF80", false, 0, "add reg1/2:0 imm/FFFFFFFF:FFFFFF80"},
        Form{"add eax,FF", false, 0, "add reg1/2:0 imm/FFFFFFFF:FF"},
        Form{"push FFFFFFFF", false, 0, "push imm/FFFFFFFF:FFFFFFFF"},
        Form{"add ax,FFFF", true, 0, "add reg1/1:0 imm/FFFF:FFFF"},
        Form{"shl eax,1F", false, 0, "shl reg1/2:0 imm/FF:1F"},
        // Absolute addresses: 16-bit addressing only for a number that is
        // a 16-bit address; a negative one wraps as the address does.
        Form{"mov ax,[FFFF8000]", true, 0, "mov reg1/1:0 mem1/32[0+0<<0+FFFF8000] seg-1"},
        Form{"mov ax,[-8000]", true, 0, "mov reg1/1:0 mem1/16[0+0<<0+8000] seg-1"},
        Form{"mov ax,[bx-04]", true, 0, "mov reg1/1:0 mem1/16[8+0<<0+FFFC] seg-1"},
        Form{"mov eax,[ecx+FFFFFFFC]", false, 0, "mov reg1/2:0 mem2/32[2+0<<0+FFFFFFFC] seg-1"}));

struct Refusal {
  const char* text;
  const char* reason;  // a part of the message
};

class AssemblerRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(AssemblerRefusalTest, SaysWhy) {
  const Refusal& r = GetParam();
  TAssembly a = assembleInstruction(r.text, 0, false);
  EXPECT_EQ(a.length, 0u) << r.text;
  EXPECT_NE(a.error.find(r.reason), std::string::npos) << r.text << ": " << a.error;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, AssemblerRefusalTest,
    ::testing::Values(Refusal{"", "no instruction"}, Refusal{"   ", "no instruction"},
                      Refusal{"frob eax", "unknown instruction 'frob'"},
                      Refusal{"movbe eax,ecx", "no form of 'movbe' takes these operands"}, Refusal{"mov eax,[ebx", "missing ']'"},
                      Refusal{"mov eax,123456789", "does not fit in 32 bits"}, Refusal{"mov eax,12x", "not a number"},
                      Refusal{"mov eax,[ebx*3]", "factor"}, Refusal{"mov eax,[eax+ebx+ecx]", "two registers"},
                      Refusal{"mov eax,[-ebx]", "subtracted"}, Refusal{"mov eax,[es]", "cannot address"},
                      Refusal{"inc [eax]", "operand size not given"}, Refusal{"mov al,1234", "no form of 'mov'"},
                      Refusal{"mov eax,ebx,ecx,edx", "too many operands"}, Refusal{"mov eax ebx", "unexpected"},
                      Refusal{"lock", "needs an instruction"}, Refusal{"jmp 12345:0", "selector has 16 bits"},
                      Refusal{"mov eax,[bx+ebx]", "no form"}, Refusal{"mov dword ptr eax,1", "needs a memory"},
                      Refusal{"mov eax,[esp*2]", "no form"}, Refusal{"mov es,cs", "no form"},
                      // Numbers wider than every field that could hold them.
                      Refusal{"ret FFFFFFFF", "no form of 'ret'"}, Refusal{"ret 10000", "no form of 'ret'"},
                      Refusal{"mov ax,FFFFFFFF", "no form of 'mov'"}, Refusal{"mov al,FFFFFF80", "no form of 'mov'"},
                      Refusal{"shl eax,101", "no form of 'shl'"}, Refusal{"int 103", "no form of 'int'"},
                      Refusal{"enter 10000,0", "no form of 'enter'"}, Refusal{"mov eax,[bx+FFFFFFFC]", "no form"},
                      // The VEX forms: dword registers only, no legacy prefix, a byte count.
                      Refusal{"andn ax,bx,cx", "no form of 'andn'"}, Refusal{"lock andn eax,ebx,ecx", "no form of 'andn'"},
                      Refusal{"blsr eax,word ptr [ecx]", "no form of 'blsr'"}, Refusal{"rorx eax,ecx,100", "no form of 'rorx'"},
                      Refusal{"shlx eax,ecx,05", "no form of 'shlx'"}));

TEST(AssemblerBufferTest, WritesOnlyTheCode) {
  uint8_t code[kAssemblyBufferSize];
  std::memset(code, 0xCC, sizeof code);
  EXPECT_EQ(assembleIntoBuffer(code, "push ebp", 0, false), 1u);
  EXPECT_EQ(code[0], 0x55);
  EXPECT_EQ(code[1], 0xCC);
  EXPECT_EQ(assembleIntoBuffer(code, "inc ax", 0, true), 1u);
  EXPECT_EQ(code[0], 0x40);
}

TEST(AssemblerBufferTest, RefusesWithoutWriting) {
  uint8_t code[kAssemblyBufferSize];
  std::memset(code, 0xCC, sizeof code);
  const std::string tooLong = "nop" + std::string(kMaxAssemblyText, ' ');
  for (const char* text : {"frob", "", tooLong.c_str()}) {
    EXPECT_EQ(assembleIntoBuffer(code, text, 0, false), 0u) << text;
    EXPECT_EQ(code[0], 0xCC);
  }
  EXPECT_EQ(assembleIntoBuffer(nullptr, "nop", 0, false), 0u);
  EXPECT_EQ(assembleIntoBuffer(code, nullptr, 0, false), 0u);
}

}  // namespace
}  // namespace ryx
