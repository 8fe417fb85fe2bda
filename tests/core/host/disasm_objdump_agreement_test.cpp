// Instruction lengths against an independent disassembler: every instruction
// start that the MinGW objdump reports in the code sections of real Wine DLLs
// must decode to the same length here, with the modern tables (the later
// instruction sets are compared as well). Where objdump decodes something
// our decoder shows as "db" by design (sets beyond those tables, such as
// the rarer AVX-512 rows and AVX512-FP16, prefixes that apply to nothing), the comparison resumes at
// objdump's next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/disasm/decoder.h"
#include "core/image/file_loader.h"
#include "core/image/image_info.h"
#include "objdump_listing.h"

namespace ryx {
namespace {

const char* const kDllDir = "/usr/lib/i386-linux-gnu/wine/i386-windows";
using test::haveObjdump;
using test::kObjdump;
using test::ObjdumpInstruction;
using test::runObjdump;

// objdump's Intel-syntax names of the instructions the decoder covers.
const std::set<std::string> kCovered = {
    "aaa", "aad", "aam", "aas", "adc", "add", "and", "arpl", "bound", "bsf", "bsr", "bswap", "bt", "btc",
    "btr", "bts", "call", "cbw", "cwde", "cwd", "cdq", "clc", "cld", "cli", "clts", "cmc", "cmova",
    "cmovae", "cmovb", "cmovbe", "cmove", "cmovg", "cmovge", "cmovl", "cmovle", "cmovne", "cmovno",
    "cmovnp", "cmovns", "cmovo", "cmovp", "cmovs", "cmp", "cmps", "cmpxchg", "cpuid", "daa", "das", "dec",
    "div", "emms", "enter", "hlt", "idiv", "imul", "in", "inc", "ins", "int", "int3", "into", "invd",
    "invlpg", "iret", "iretw", "ja", "jae", "jb", "jbe", "jcxz", "jecxz", "je", "jg", "jge", "jl", "jle",
    "jmp", "jne", "jno", "jnp", "jns", "jo", "jp", "js", "lahf", "lar", "lds", "lea", "leave", "les",
    "lfs", "lgdt", "lgs", "lidt", "lldt", "lmsw", "lods", "loop", "loope", "loopne", "lsl", "lss", "ltr",
    "mov", "movs", "movsx", "movzx", "mul", "neg", "nop", "not", "or", "out", "outs", "pop", "popa",
    "popaw", "popf", "popfw", "push", "pusha", "pushaw", "pushf", "pushfw", "rcl", "rcr", "rdmsr", "rdpmc",
    "rdtsc", "ret", "retf", "rol", "ror", "rsm", "sahf", "sal", "sar", "sbb", "scas", "seta", "setae",
    "setb", "setbe", "sete", "setg", "setge", "setl", "setle", "setne", "setno", "setnp", "setns", "seto",
    "setp", "sets", "sgdt", "shl", "shld", "shr", "shrd", "sidt", "sldt", "smsw", "stc", "std", "sti",
    "stos", "str", "sub", "test", "ud2", "verr", "verw", "fwait", "wbinvd", "wrmsr", "xadd", "xchg", "xlat",
    "xor",
    // x87
    "f2xm1", "fabs", "fadd", "faddp", "fbld", "fbstp", "fchs", "fnclex", "fcmovb", "fcmovbe", "fcmove",
    "fcmovnb", "fcmovnbe", "fcmovne", "fcmovnu", "fcmovu", "fcom", "fcomi", "fcomip", "fcomp", "fcompp",
    "fcos", "fdecstp", "fdiv", "fdivp", "fdivr", "fdivrp", "ffree", "fiadd", "ficom", "ficomp", "fidiv",
    "fidivr", "fild", "fimul", "fincstp", "fninit", "fist", "fistp", "fisub", "fisubr", "fld", "fld1",
    "fldcw", "fldenv", "fldl2e", "fldl2t", "fldlg2", "fldln2", "fldpi", "fldz", "fmul", "fmulp", "fnop",
    "fpatan", "fprem", "fprem1", "fptan", "frndint", "frstor", "fnsave", "fscale", "fsin", "fsincos",
    "fsqrt", "fst", "fnstcw", "fnstenv", "fstp", "fnstsw", "fsub", "fsubp", "fsubr", "fsubrp", "ftst",
    "fucom", "fucomi", "fucomip", "fucomp", "fucompp", "fxam", "fxch", "fxtract", "fyl2x", "fyl2xp1",
};

// Prefix words objdump prints when a prefix applies to no operand.
const std::set<std::string> kPrefixWords = {"rep", "repz", "repe", "repnz", "repne", "lock", "cs",
                                            "ds",  "es",   "ss",   "fs",    "gs",    "data16", "addr16",
                                            "bnd", "notrack"};

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// Whether our decoder may show this objdump instruction as "db" by design.
bool outsideCoverage(const ObjdumpInstruction& insn, const uint8_t* bytes) {
  std::vector<std::string> w = words(insn.text);
  size_t i = 0;
  while (i < w.size() && kPrefixWords.count(w[i])) ++i;
  if (i > 0 || i == w.size()) return true;  // a prefix that applies to nothing, or "(bad)"
  const std::string& mnemonic = w[i];
  if (!kCovered.count(mnemonic)) return true;
  if (mnemonic == "nop" && i + 1 < w.size()) return true;                       // 0F 1F: multi-byte nop
  if ((mnemonic == "aam" || mnemonic == "aad") && bytes[1] != 0x0A) return true;  // other number bases
  return false;
}

struct Agreement {
  uint64_t compared = 0;    // objdump starts of covered instructions
  uint64_t agreed = 0;
  uint64_t resynced = 0;    // objdump starts our decoder shows as "db" by design
  std::vector<std::string> disagreements;

  void add(const Agreement& o) {
    compared += o.compared;
    agreed += o.agreed;
    resynced += o.resynced;
    for (const std::string& d : o.disagreements)
      if (disagreements.size() < 40) disagreements.push_back(d);
  }
};

std::string hexBytes(const uint8_t* p, uint32_t n) {
  std::string s;
  char b[4];
  for (uint32_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02X ", p[i]);
    s += b;
  }
  return s;
}

Agreement compareFile(const std::string& path) {
  Agreement a;
  TLoadedFile file = readFileIntoBlock(path);
  if (file.error != LoadError::None) return a;
  TImageInfo image;
  image.parse(file.block->bytes(), file.size, path);
  if (!image.isPE) return a;
  TBlockLock lock(file.block.get());
  const uint8_t* base = lock.bytes();

  auto compareOne = [&](uint32_t offset, ObjdumpInstruction insn) {
    for (;;) {
      const uint8_t* p = base + offset;
      char text[400] = "";
      decodeInstruction(p, DISASM_PLAIN, base, 0, text, sizeof text, false, TInstructionSet::Modern);
      uint32_t length = uint32_t(p - (base + offset));
      // objdump folds waits, with the prefixes before them, into the x87
      // control instruction that follows ("fstsw"): separate instructions here.
      if (std::strncmp(text, "wait ", 5) == 0 && length < insn.length) {
        ++a.compared;
        ++a.agreed;
        offset += length;
        insn.length -= length;
        continue;
      }
      bool db = std::strncmp(text, "db ", 3) == 0;
      if (length != insn.length && db && outsideCoverage(insn, base + offset)) {
        ++a.resynced;
        return;
      }
      ++a.compared;
      if (length == insn.length) {
        ++a.agreed;
        return;
      }
      char where[400];
      std::snprintf(where, sizeof where, "%s +%08X: %s| objdump %u '%s', ours %u '%s'",
                    path.substr(path.find_last_of('/') + 1).c_str(), offset,
                    hexBytes(base + offset, std::max(length, insn.length)).c_str(), insn.length,
                    insn.text.c_str(), length, text);
      if (a.disagreements.size() < 40) a.disagreements.push_back(where);
      return;
    }
  };

  for (const ObjdumpInstruction& insn : runObjdump(path)) {
    // ".byte": objdump's bytes left at a section end, no instruction.
    if (insn.text.rfind(".byte", 0) == 0) continue;
    uint32_t offset = image.rvaToOffset(insn.address - image.imageBase, false);
    if (offset == kNone || uint64_t(offset) + insn.length > file.size) continue;
    compareOne(offset, insn);
  }
  return a;
}

void expectFullAgreement(const Agreement& a, const char* what) {
  double percent = a.compared ? 100.0 * double(a.agreed) / double(a.compared) : 100.0;
  std::printf("%s: %llu of %llu instruction starts agree (%.4f %%), %llu shown as db by design\n", what,
              (unsigned long long)a.agreed, (unsigned long long)a.compared, percent,
              (unsigned long long)a.resynced);
  for (const std::string& d : a.disagreements) ADD_FAILURE() << d;
  EXPECT_EQ(a.agreed, a.compared) << what;
}

bool prerequisites() { return access(kDllDir, R_OK) == 0 && haveObjdump(); }

class ObjdumpAgreementTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ObjdumpAgreementTest, LengthsAgree) {
  if (!prerequisites()) GTEST_SKIP() << "needs " << kDllDir << " and " << kObjdump;
  std::string path = std::string(kDllDir) + "/" + GetParam();
  struct stat st;
  if (stat(path.c_str(), &st) != 0) GTEST_SKIP() << path << " is not installed";
  Agreement a = compareFile(path);
  ASSERT_GT(a.compared, 1000u) << "objdump reported too little code in " << path;
  expectFullAgreement(a, GetParam());
}

// Compiler output (kernel32, user32), hand-written assembly and x87 maths
// (ntdll, msvcrt), a large C++-free code base with much arithmetic (gdi32).
INSTANTIATE_TEST_SUITE_P(WineDlls, ObjdumpAgreementTest,
                         ::testing::Values("kernel32.dll", "ntdll.dll", "msvcrt.dll", "user32.dll", "gdi32.dll"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// The whole installation takes minutes: run with RYX_AGREEMENT_ALL=1.
TEST(ObjdumpAgreementTest, WholeInstallation) {
  if (!std::getenv("RYX_AGREEMENT_ALL")) GTEST_SKIP() << "set RYX_AGREEMENT_ALL=1 to sweep every file";
  if (!prerequisites()) GTEST_SKIP() << "needs " << kDllDir << " and " << kObjdump;
  Agreement total;
  uint32_t files = 0;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(kDllDir), closedir);
  while (dirent* e = readdir(dir.get())) {
    if (e->d_name[0] == '.') continue;
    total.add(compareFile(std::string(kDllDir) + "/" + e->d_name));
    ++files;
  }
  std::printf("%u files\n", files);
  expectFullAgreement(total, "whole installation");
}

}  // namespace
}  // namespace ryx
