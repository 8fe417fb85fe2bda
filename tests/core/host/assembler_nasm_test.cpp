// Our assembler against an independent one: Debian's nasm assembles the same
// instructions in its own syntax, and the bytes (and so the lengths) must be
// the same, in 32- and 16-bit code, branches included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/assembler/assembler.h"
#include "../temp_dir.h"

namespace ryx {
namespace {

// One instruction written in both syntaxes, with the code size and the address it is assembled at.
struct Pair {
  const char* ours;   // the listing's syntax
  const char* nasm;   // nasm's
  int bits;
  uint32_t address;
};

// std::system returns 0 only when the shell ran nasm -v and it exited with 0.
bool haveNasm() { return std::system("nasm -v > /dev/null 2>&1") == 0; }

// Writes a one-line source to a fresh temporary folder, assembles it to a flat binary and returns
// that file's bytes. A non-zero exit only sets error; the output file is still read.
std::string nasmBytes(const Pair& p, std::string& error) {
  test::TempDir dir;
  // The bits and org directives give nasm the same code size and address as our call, so relative
  // branches get the same displacement.
  const std::string source = dir.write("line.asm", "bits " + std::to_string(p.bits) + "\norg " +
                                                       std::to_string(p.address) + "\n" + p.nasm + "\n");
  const std::string out = dir.file("line.bin");
  // The bin format writes bare bytes with no header, so the file holds exactly the instruction;
  // the paths are single-quoted and nasm's messages are sent to stdout.
  const std::string command = "nasm -f bin -o '" + out + "' '" + source + "' 2>&1";
  if (std::system(command.c_str()) != 0) error = "nasm refused it";
  return test::TempDir::read(out);
}

class AssemblerNasmTest : public ::testing::TestWithParam<Pair> {};

TEST_P(AssemblerNasmTest, SameBytes) {
  // Skipped rather than failed where nasm is not installed.
  if (!haveNasm()) GTEST_SKIP() << "needs nasm";
  const Pair& p = GetParam();
  std::string error;
  const std::string expected = nasmBytes(p, error);
  ASSERT_TRUE(error.empty()) << p.nasm << ": " << error;
  // A length of 0 means our assembler refused the text, with its reason in error.
  TAssembly a = assembleInstruction(p.ours, p.address, p.bits == 16);
  ASSERT_NE(a.length, 0u) << p.ours << ": " << a.error;
  // Comparing the bytes as strings checks the lengths as well.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.bytes), a.length), expected) << p.ours;
}

// Our syntax writes numbers in hex without a prefix, so 1000 pairs with 0x1000, and some 16-bit
// operands take a d, as in d1234. The jnz pair brackets the short range: from 0x401000 a two-byte
// jump to 0x401080 needs displacement 0x7E, but 0x401082 needs 0x80, past 127, so the near form is
// expected. In 16-bit code, 32-bit registers and addresses need size prefixes, which both
// assemblers must emit alike.
INSTANTIATE_TEST_SUITE_P(
    Forms, AssemblerNasmTest,
    ::testing::Values(
        // 32-bit: registers, immediates of every width, memory forms.
        Pair{"mov eax,ebx", "mov eax,ebx", 32, 0}, Pair{"add eax,5", "add eax,5", 32, 0},
        Pair{"add eax,1000", "add eax,0x1000", 32, 0}, Pair{"add al,5", "add al,5", 32, 0},
        Pair{"mov eax,dword ptr [esp+00000004]", "mov eax,[esp+4]", 32, 0},
        Pair{"lea ecx,dword ptr [esp+00000004]", "lea ecx,[esp+4]", 32, 0},
        Pair{"push dword ptr [ecx-00000004]", "push dword [ecx-4]", 32, 0}, Pair{"and esp,-10", "and esp,-0x10", 32, 0},
        Pair{"mov dword ptr fs:[00000000],esp", "mov [fs:0],esp", 32, 0},
        Pair{"mov eax,dword ptr [00401000]", "mov eax,[0x401000]", 32, 0},
        Pair{"mov byte ptr [eax+4*ebx+00000100],7F", "mov byte [eax+ebx*4+0x100],0x7f", 32, 0},
        Pair{"mov eax,dword ptr [ebp]", "mov eax,[ebp]", 32, 0},
        Pair{"imul eax,ecx,10", "imul eax,ecx,0x10", 32, 0}, Pair{"shl eax,1", "shl eax,1", 32, 0},
        Pair{"sar dword ptr [ebp+08],cl", "sar dword [ebp+8],cl", 32, 0}, Pair{"test al,1", "test al,1", 32, 0},
        Pair{"xchg eax,ecx", "xchg eax,ecx", 32, 0}, Pair{"ret 000C", "ret 0xc", 32, 0},
        Pair{"enter 0010,00", "enter 0x10,0", 32, 0}, Pair{"push es", "push es", 32, 0},
        Pair{"out dx,al", "out dx,al", 32, 0}, Pair{"bswap ecx", "bswap ecx", 32, 0},
        Pair{"setnz al", "setnz al", 32, 0}, Pair{"cmovl eax,dword ptr [ebx]", "cmovl eax,[ebx]", 32, 0},
        Pair{"call dword ptr [4*eax+00401000]", "call [eax*4+0x401000]", 32, 0},
        Pair{"movzx eax,word ptr [esi]", "movzx eax,word [esi]", 32, 0}, Pair{"mov cr0,eax", "mov cr0,eax", 32, 0},
        // Prefixes in nasm's order.
        Pair{"rep movsd", "rep movsd", 32, 0}, Pair{"lock cmpxchg dword ptr [ecx],edx", "lock cmpxchg [ecx],edx", 32, 0},
        Pair{"mov word ptr fs:[eax],0001", "mov word [fs:eax],1", 32, 0},
        Pair{"lock add dword ptr fs:[eax],ecx", "lock add [fs:eax],ecx", 32, 0},
        // x87.
        Pair{"fld double ptr [eax]", "fld qword [eax]", 32, 0}, Pair{"fistp qword ptr [eax]", "fistp qword [eax]", 32, 0},
        Pair{"fadd st,st(2)", "fadd st0,st2", 32, 0}, Pair{"fld tbyte ptr [eax]", "fld tword [eax]", 32, 0},
        Pair{"fnstsw ax", "fnstsw ax", 32, 0}, Pair{"fxch st(3)", "fxch st3", 32, 0},
        // Branches: short and near against the address (nasm keeps a jump to a
        // number near unless told).
        Pair{"jmp 00401000", "jmp short 0x401000", 32, 0x401000}, Pair{"jz 00402000", "jz 0x402000", 32, 0x401000},
        Pair{"call 00401234", "call 0x401234", 32, 0x401000}, Pair{"loop 00400FF0", "loop 0x400ff0", 32, 0x401000},
        Pair{"jnz 00401080", "jnz short 0x401080", 32, 0x401000},
        Pair{"jnz 00401082", "jnz near 0x401082", 32, 0x401000},
        // 16-bit code.
        Pair{"mov ax,word ptr [bx+si+0004]", "mov ax,[bx+si+4]", 16, 0}, Pair{"mov ax,word ptr [bp]", "mov ax,[bp]", 16, 0},
        Pair{"mov eax,ebx", "mov eax,ebx", 16, 0}, Pair{"push d1234", "push 0x1234", 16, 0},
        Pair{"mov al,byte ptr [d0010]", "mov al,[0x10]", 16, 0}, Pair{"les bx,word ptr [d0000]", "les bx,[0]", 16, 0},
        Pair{"int 21", "int 0x21", 16, 0}, Pair{"movsw", "movsw", 16, 0},
        Pair{"mov eax,dword ptr [ebx]", "mov eax,[ebx]", 16, 0}, Pair{"jmp 0200", "jmp 0x200", 16, 0x100},
        Pair{"jz 0110", "jz short 0x110", 16, 0x100}, Pair{"call 0300", "call 0x300", 16, 0x100},
        // BMI1, BMI2 (the three-byte VEX form, vvvv as second or third
        // operand, the group F3 by the reg field) and ADX.
        Pair{"andn eax,ebx,ecx", "andn eax,ebx,ecx", 32, 0}, Pair{"andn eax,ebx,dword ptr [ecx]", "andn eax,ebx,[ecx]", 32, 0},
        Pair{"bextr eax,dword ptr [esi+08],edx", "bextr eax,[esi+8],edx", 32, 0},
        Pair{"blsi eax,ecx", "blsi eax,ecx", 32, 0}, Pair{"blsmsk edi,dword ptr [ebp-04]", "blsmsk edi,[ebp-4]", 32, 0},
        Pair{"blsr esp,eax", "blsr esp,eax", 32, 0}, Pair{"bzhi eax,ecx,edx", "bzhi eax,ecx,edx", 32, 0},
        Pair{"mulx eax,ebx,dword ptr [esi+08]", "mulx eax,ebx,[esi+8]", 32, 0},
        Pair{"pdep edx,ecx,dword ptr [4*eax+00401000]", "pdep edx,ecx,[eax*4+0x401000]", 32, 0},
        Pair{"pext ecx,ebx,eax", "pext ecx,ebx,eax", 32, 0}, Pair{"rorx eax,ecx,05", "rorx eax,ecx,5", 32, 0},
        Pair{"rorx eax,dword ptr [ecx],1F", "rorx eax,[ecx],0x1f", 32, 0},
        Pair{"sarx eax,dword ptr [ecx],edx", "sarx eax,[ecx],edx", 32, 0}, Pair{"shlx eax,ecx,edi", "shlx eax,ecx,edi", 32, 0},
        Pair{"shrx ebp,esp,ecx", "shrx ebp,esp,ecx", 32, 0}, Pair{"adcx eax,ecx", "adcx eax,ecx", 32, 0},
        Pair{"adox eax,dword ptr [ecx]", "adox eax,[ecx]", 32, 0},
        Pair{"andn eax,ebx,dword ptr [bx+si]", "andn eax,ebx,[bx+si]", 16, 0},
        Pair{"andn eax,ebx,dword ptr [ecx]", "andn eax,ebx,[ecx]", 16, 0},
        Pair{"shrx eax,ecx,edx", "shrx eax,ecx,edx", 16, 0}));

}  // namespace
}  // namespace ryx
