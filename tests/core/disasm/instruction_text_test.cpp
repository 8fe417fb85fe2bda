// The instruction text, character for character, and the length, for every
// operand kind, size and segment form, 16-bit code and the x87 escapes.
#include <gtest/gtest.h>

#include "decode_helpers.h"

namespace ryx {
namespace {

using test::decodeBytes;
using test::marked;
using test::parseHex;

// One row of the parameterised tables below. Each row is decoded as 32-bit or 16-bit code
// depending on which fixture's suite lists it; the row itself carries no mode.
struct TextCase {
  // Space-separated hex byte pairs, as parseHex reads them, e.g. "8B 04 24". Trailing bytes beyond
  // the first instruction are allowed, since length says how many should be consumed.
  const char* bytes;
  // The mnemonic column is padded to six characters, so "push  ebp" has two spaces and an
  // operandless "nop   " keeps its trailing spaces. In the rows, {M2} marks near call targets,
  // {M3} jumps, {M4} far calls, {M7} far jumps and {M1} addresses and wide immediates. {M8} marks
  // 16-bit values and is followed by a segment letter: d by default, e after a 26 override, c
  // after 2E.
  const char* text;     // {Mk}: reference marker of kind k
  // Rows the decoder refuses set 1: only the first byte is consumed and printed as "db    XX". For
  // example, "F3 90" gives "db    F3" with length 1, leaving 90 for the next instruction.
  int length = -1;      // -1: all the bytes
  // Relative targets are counted from here. "74 00" at 0x10 ends at 0x12, so the target is 0x12+0.
  // In 16-bit code, "E9 00 10" at 0xFFF0 ends at 0xFFF3; 0xFFF3+0x1000 wraps within 64 KiB to
  // 0x0FF3.
  uint32_t at = 0;      // image offset of the first byte
};

// gtest prints this when a parameterised case fails, so the report names the row by its bytes
// instead of dumping the struct's raw memory.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.bytes; }

// Checks one row three ways: the plain decode's text, the plain decode's length, and a length-only
// decode that must agree with the plain one. The last check keeps the cheaper length path from
// drifting away from full decoding. Every message carries the bytes so a failure names its row.
void expectText(const TextCase& c, bool code16) {
  std::vector<uint8_t> bytes = parseHex(c.bytes);
  // A plain decode with no known registers and no symbol source, starting at the row's image
  // offset. It supplies both the compared text and the reference length.
  test::Decoded plain = decodeBytes(bytes, code16, DISASM_PLAIN, c.at);
  // marked expands the {Mk} placeholders into the decoder's own marker form, so the row can be
  // written readably.
  EXPECT_EQ(plain.text, marked(c.text)) << c.bytes;
  // A negative length means the whole byte string must be one instruction. For example, "05 00 10
  // 40 00" must report 5.
  EXPECT_EQ(plain.length, c.length < 0 ? bytes.size() : uint32_t(c.length)) << c.bytes;
  // DISASM_LENGTH is given the same start offset, since any position-dependent handling must match
  // the plain decode's.
  EXPECT_EQ(decodeBytes(bytes, code16, DISASM_LENGTH, c.at).length, plain.length) << c.bytes;
}

// Same row type as Text16Test; only the code16 flag passed by its test body differs. The Layout,
// Operands, Memory and X87 suites are instantiated on it.
class Text32Test : public ::testing::TestWithParam<TextCase> {};
// Instantiated by the Code16 suite, where the default operand and address sizes are 16 bits, so 66
// and 67 switch to 32.
class Text16Test : public ::testing::TestWithParam<TextCase> {};
// Runs one row as 32-bit code: "55" must read "push  ebp".
TEST_P(Text32Test, Decodes) { expectText(GetParam(), false); }
// Runs one row as 16-bit code: "55" must read "push  bp", and memory forms use the bx/bp/si/di
// combinations.
TEST_P(Text16Test, Decodes) { expectText(GetParam(), true); }

// Mnemonic column, prefixes and the rules that make an instruction undecodable.
INSTANTIATE_TEST_SUITE_P(Layout, Text32Test, ::testing::Values(
    TextCase{"90", "nop   "},
    TextCase{"55", "push  ebp"},
    TextCase{"27", "daa   "},
    TextCase{"37", "aaa   "},
    TextCase{"F0 01 08", "lock  add dword ptr [eax],ecx"},
    TextCase{"F0 F0 90", "lock  lock  nop "},
    TextCase{"F0 D9 00", "lock  fld   single ptr [eax]"},
    TextCase{"F3 A5", "repz  movsd es:[edi],[esi]"},
    TextCase{"F3 AB", "repz  stosd es:[edi]"},
    TextCase{"F2 AE", "repnz scasb es:[edi]"},
    TextCase{"66 A5", "movsw es:[edi],[esi]"},
    TextCase{"F3 90", "db    F3", 1},
    TextCase{"F3 C3", "db    F3", 1},
    TextCase{"F3 98", "db    F3", 1},
    TextCase{"F2 F3 A4", "db    F2", 1},
    TextCase{"66 66 90", "nop   "},
    TextCase{"2E 74 05", "db    2E", 1},
    TextCase{"2E AA", "db    2E", 1},
    TextCase{"26 A4", "movsb es:[edi],es:[esi]"},
    TextCase{"D4 0A", "aam   "},
    TextCase{"D5 0A", "aad   "},
    TextCase{"D4 08", "db    D4", 1},
    TextCase{"98", "cwde  "},
    TextCase{"66 98", "cbw   "},
    TextCase{"99", "cdq   "},
    TextCase{"66 99", "cwd   "},
    TextCase{"E3 05", "jecxz {M3}00000007"},
    TextCase{"67 E3 05", "jcxz  {M3}00000008"},
    TextCase{"D6", "db    D6", 1},
    TextCase{"F1", "db    F1", 1},
    TextCase{"0F D0 C0", "db    0F", 1},
    TextCase{"0F 18 00", "db    0F", 1},
    TextCase{"0F 01 28", "db    0F", 1},
    TextCase{"0F BA C0 05", "db    0F", 1},
    TextCase{"FE D0", "db    FE", 1},
    TextCase{"FF 38", "db    FF", 1},
    TextCase{"FF D8", "db    FF", 1},
    TextCase{"66 FF 18", "call  far ptr [eax]"}));

// Every operand kind with its sizes and markers.
INSTANTIATE_TEST_SUITE_P(Operands, Text32Test, ::testing::Values(
    TextCase{"01 C8", "add   eax,ecx"},
    TextCase{"02 C1", "add   al,cl"},
    TextCase{"04 05", "add   al,05"},
    TextCase{"05 00 10 40 00", "add   eax,00401000"},
    TextCase{"66 05 34 12", "add   ax,1234"},
    TextCase{"82 C1 FF", "add   cl,FF"},
    TextCase{"0C 05", "or    al,05"},
    TextCase{"0D 00 10 40 00", "or    eax,{M1}00401000"},
    TextCase{"80 C1 05", "add   cl,05"},
    TextCase{"81 C1 00 10 40 00", "add   ecx,{M1}00401000"},
    TextCase{"83 C4 F8", "add   esp,-08"},
    TextCase{"83 C4 08", "add   esp,08"},
    TextCase{"83 C0 80", "add   eax,-80"},
    TextCase{"6A 05", "push  05"},
    TextCase{"68 00 10 40 00", "push  {M1}00401000"},
    TextCase{"66 B8 34 12", "mov   ax,{M8}d1234"},
    TextCase{"B0 12", "mov   al,12"},
    TextCase{"C7 00 00 10 40 00", "mov   dword ptr [eax],{M1}00401000"},
    TextCase{"C2 0C 00", "ret   000C"},
    TextCase{"CA 04 00", "retf  0004"},
    TextCase{"C8 10 00 01", "enter 0010,01"},
    TextCase{"CC", "int   3"},
    TextCase{"CD 21", "int   21"},
    TextCase{"D1 E0", "shl   eax,1"},
    TextCase{"D3 E0", "shl   eax,cl"},
    TextCase{"C1 F8 04", "sar   eax,04"},
    TextCase{"D0 F0", "shl   al,1"},
    TextCase{"D7", "xlat  [ebx]"},
    TextCase{"26 D7", "xlat  es:[ebx]"},
    TextCase{"EC", "in    al,dx"},
    TextCase{"EF", "out   dx,eax"},
    TextCase{"E4 60", "in    al,60"},
    TextCase{"E6 60", "out   60,al"},
    TextCase{"06", "push  es"},
    TextCase{"1F", "pop   ds"},
    TextCase{"0F A0", "push  fs"},
    TextCase{"0F A9", "pop   gs"},
    TextCase{"8C D8", "mov   ax,ds"},
    TextCase{"8E D8", "mov   ds,ax"},
    TextCase{"8C F0", "mov   ax,<undefined seg>"},
    TextCase{"63 C8", "arpl  ax,cx"},
    TextCase{"0F 20 C0", "mov   eax,cr0"},
    TextCase{"0F 22 D8", "mov   cr3,eax"},
    TextCase{"0F 23 F8", "mov   dr7,eax"},
    TextCase{"0F 24 F3", "mov   ebx,tr6"},
    TextCase{"0F 20 05", "mov   ebp,cr0"},  // the mod field is ignored: no displacement
    TextCase{"0F 22 45", "mov   cr0,ebp"},
    TextCase{"AC", "lodsb [esi]"},
    TextCase{"64 AD", "lodsd fs:[esi]"},
    TextCase{"6C", "insb  es:[edi],dx"},
    TextCase{"6F", "outsd dx,[esi]"},
    TextCase{"A1 00 30 40 00", "mov   eax,dword ptr [{M1}00403000]"},
    TextCase{"A2 00 30 40 00", "mov   byte ptr [{M1}00403000],al"},
    TextCase{"64 A1 18 00 00 00", "mov   eax,dword ptr fs:[{M1}00000018]"},
    TextCase{"66 A1 00 30 40 00", "mov   ax,word ptr [{M1}00403000]"},
    TextCase{"67 A1 34 12", "mov   eax,dword ptr [{M8}d1234]"},
    TextCase{"EB 05", "jmp   {M3}00000007"},
    TextCase{"EB FE", "jmp   {M3}00000000"},
    TextCase{"74 00", "jz    {M3}00000012", -1, 0x10},
    TextCase{"E9 00 01 00 00", "jmp   {M3}00000105"},
    TextCase{"0F 84 10 00 00 00", "jz    {M3}00000016"},
    TextCase{"E8 FB FF FF FF", "call  {M2}00000000"},
    TextCase{"E2 FE", "loop  {M3}00000000"},
    TextCase{"66 E9 10 00", "jmp   {M3}00010014", -1, 0x10000},
    TextCase{"9A 78 56 34 12 00 10", "call  {M4}1000:12345678"},
    TextCase{"EA 78 56 34 12 00 10", "jmp   {M7}1000:12345678"},
    TextCase{"66 9A 34 12 00 10", "call  {M4}1000:1234"},
    TextCase{"69 C0 10 00 00 00", "imul  eax,eax,{M1}00000010"},
    TextCase{"6B C0 FF", "imul  eax,eax,-01"},
    TextCase{"0F AF C1", "imul  eax,ecx"},
    TextCase{"0F A4 C3 05", "shld  ebx,eax,05"},
    TextCase{"0F AD C3", "shrd  ebx,eax,cl"},
    TextCase{"0F A3 C3", "bt    ebx,eax"},
    TextCase{"0F BA E0 05", "bt    eax,05"},
    TextCase{"0F B6 C1", "movzx eax,cl"},
    TextCase{"66 0F B6 C1", "movzx ax,cl"},
    TextCase{"0F BF 00", "movsx eax,word ptr [eax]"},
    TextCase{"0F C8", "bswap eax"},
    TextCase{"0F 94 C0", "setz  al"},
    TextCase{"0F 40 C1", "cmovo eax,ecx"},
    TextCase{"0F B1 0A", "cmpxchg dword ptr [edx],ecx"},
    TextCase{"0F C0 C1", "xadd  cl,al"},
    TextCase{"0F 31", "rdtsc "},
    TextCase{"0F 0B", "ud2   "},
    TextCase{"0F 00 C0", "sldt  ax"},
    TextCase{"0F 01 10", "lgdt  word ptr [eax]"},
    TextCase{"0F 02 C1", "lar   eax,ecx"},
    TextCase{"91", "xchg  ecx,eax"},
    TextCase{"F6 C1 01", "test  cl,01"},
    TextCase{"F7 C1 00 10 40 00", "test  ecx,{M1}00401000"},
    TextCase{"F7 D8", "neg   eax"},
    TextCase{"F7 E1", "mul   eax,ecx"},
    TextCase{"F6 F1", "div   al,cl"},
    TextCase{"FE C0", "inc   al"},
    TextCase{"FF C0", "inc   eax"},
    TextCase{"FF 15 10 20 40 00", "call  dword ptr [{M1}00402010]"},
    TextCase{"FF 18", "call  far ptr [eax]"},
    TextCase{"FF 2C 24", "jmp   far ptr [esp]"},
    TextCase{"FF E0", "jmp   eax"},
    TextCase{"66 FF 30", "push  word ptr [eax]"},
    TextCase{"8D 45 F8", "lea   eax,dword ptr [ebp-{M1}00000008]"},
    TextCase{"62 01", "bound eax,dword ptr [ecx]"},
    TextCase{"C4 01", "les   eax,dword ptr [ecx]"},
    TextCase{"8F 00", "pop   dword ptr [eax]"}));

// r/m memory forms with 32-bit addressing, sizes and segment overrides.
INSTANTIATE_TEST_SUITE_P(Memory, Text32Test, ::testing::Values(
    TextCase{"8A 44 B0 10", "mov   al,byte ptr [eax+4*esi+{M1}00000010]"},
    TextCase{"66 8B 00", "mov   ax,word ptr [eax]"},
    TextCase{"8B 04 8C", "mov   eax,dword ptr [esp+4*ecx]"},
    TextCase{"8B 04 0C", "mov   eax,dword ptr [esp+ecx]"},
    TextCase{"8B 04 8D 00 20 40 00", "mov   eax,dword ptr [4*ecx+{M1}00402000]"},
    TextCase{"8B 04 24", "mov   eax,dword ptr [esp]"},
    TextCase{"8B 04 25 00 30 40 00", "mov   eax,dword ptr [{M1}00403000]"},
    TextCase{"8B 05 00 30 40 00", "mov   eax,dword ptr [{M1}00403000]"},
    TextCase{"8B 80 00 01 00 00", "mov   eax,dword ptr [eax+{M1}00000100]"},
    TextCase{"8B 40 80", "mov   eax,dword ptr [eax-{M1}00000080]"},
    TextCase{"8B 80 00 00 00 80", "mov   eax,dword ptr [eax-{M1}80000000]"},
    TextCase{"8B 45 00", "mov   eax,dword ptr [ebp]"},
    TextCase{"64 8B 05 00 00 00 00", "mov   eax,dword ptr fs:[{M1}00000000]"},
    TextCase{"2E 8B 00", "mov   eax,dword ptr cs:[eax]"},
    TextCase{"26 3E 8B 00", "mov   eax,dword ptr ds:[eax]"},
    TextCase{"67 8B 07", "mov   eax,dword ptr [bx]"}));

// 16-bit code: operand and address size word, segment letters, 64 KiB wrap.
INSTANTIATE_TEST_SUITE_P(Code16, Text16Test, ::testing::Values(
    TextCase{"55", "push  bp"},
    TextCase{"8B 02", "mov   ax,word ptr [bp+si]"},
    TextCase{"8B 42 06", "mov   ax,word ptr [bp+si+0006]"},
    TextCase{"8B 46 FA", "mov   ax,word ptr [bp-0006]"},
    TextCase{"8B 87 34 12", "mov   ax,word ptr [bx+1234]"},
    TextCase{"8B 06 34 12", "mov   ax,word ptr [{M8}d1234]"},
    TextCase{"26 8B 06 34 12", "mov   ax,word ptr es:[{M8}e1234]"},
    TextCase{"67 8B 00", "mov   ax,word ptr [eax]"},
    TextCase{"A1 34 12", "mov   ax,word ptr [{M8}d1234]"},
    TextCase{"A1 FE FF", "mov   ax,word ptr [{M8}dFFFE]"},
    TextCase{"2E A1 34 12", "mov   ax,word ptr cs:[{M8}c1234]"},
    TextCase{"B8 34 12", "mov   ax,{M8}d1234"},
    TextCase{"66 B8 78 56 34 12", "mov   eax,{M1}12345678"},
    TextCase{"2E C7 06 34 12 78 56", "mov   word ptr cs:[{M8}c1234],{M8}c5678"},
    TextCase{"D7", "xlat  [bx]"},
    TextCase{"AD", "lodsw [si]"},
    TextCase{"66 AD", "lodsd [si]"},
    TextCase{"F3 A4", "repz  movsb es:[di],[si]"},
    TextCase{"E3 05", "jcxz  {M3}0007"},
    TextCase{"EB FE", "jmp   {M3}0010", -1, 0x10},
    TextCase{"E9 00 10", "jmp   {M3}0FF3", -1, 0xFFF0},
    TextCase{"E8 00 00", "call  {M2}12348", -1, 0x12345},
    TextCase{"66 E9 00 00 01 00", "jmp   {M3}10006"},
    TextCase{"9A 34 12 00 10", "call  {M4}1000:1234"},
    TextCase{"66 9A 78 56 34 12 00 10", "call  {M4}1000:12345678"},
    TextCase{"DD 07", "fld   double ptr [bx]"}));

// The x87 escapes: memory sizes, register forms, names by r/m, own padding.
INSTANTIATE_TEST_SUITE_P(X87, Text32Test, ::testing::Values(
    TextCase{"D9 C8", "fxch  st(0)"},
    TextCase{"D9 C9", "fxch  st(1)"},
    TextCase{"D9 D1", "db    D9", 1},
    TextCase{"D9 D8", "db    D9", 1},
    TextCase{"DF E0", "fnstsw ax"},
    TextCase{"D9 E8", "fld1"},
    TextCase{"D9 D0", "fnop"},
    TextCase{"DD D8", "fstp  st(0)"},
    TextCase{"DE C9", "fmulp st(1),st"},
    TextCase{"D8 C1", "fadd  st,st(1)"},
    TextCase{"DC E9", "fsub  st(1),st"},
    TextCase{"DF 38", "fistp qword ptr [eax]"},
    TextCase{"D9 00", "fld   single ptr [eax]"},
    TextCase{"DD 00", "fld   double ptr [eax]"},
    TextCase{"DB 28", "fld   tbyte ptr [eax]"},
    TextCase{"DA 00", "fiadd dword ptr [eax]"},
    TextCase{"DE 00", "fiadd word ptr [eax]"},
    TextCase{"D9 20", "fldenv [eax]"},
    TextCase{"DD 30", "fnsave [eax]"},
    TextCase{"D9 38", "fnstcw word ptr [eax]"},
    TextCase{"DB E3", "fninit"},
    TextCase{"DE D9", "fcompp"},
    TextCase{"DA E9", "fucompp"},
    TextCase{"DB E8", "fucomi st,st(0)"},
    TextCase{"DF E9", "fucomip st,st(1)"},
    TextCase{"DA C1", "fcmovb st,st(1)"},
    TextCase{"DD 08", "db    DD", 1},
    TextCase{"DD C8", "db    DD", 1},
    TextCase{"DF C0", "db    DF", 1},
    TextCase{"F3 D9 E8", "repz  fld1"},
    TextCase{"2E D9 E8", "fld1"},
    TextCase{"2E D9 00", "fld   single ptr cs:[eax]"},
    TextCase{"D9 05 00 30 40 00", "fld   single ptr [{M1}00403000]"}));

}  // namespace
}  // namespace ryx
