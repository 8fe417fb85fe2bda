// The later instruction sets against objdump: every instruction of C code
// compiled for six processor generations and of nasm's table of every form
// (32- and 16-bit code) must decode to objdump's length, and where the
// modern tables decode it, to objdump's text after one normalisation
// (normalised below, the only place the two texts are made alike).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/disasm/decoder.h"
#include "core/image/file_loader.h"
#include "core/image/image_info.h"
#include "core/listing/coloured_runs.h"
#include "objdump_listing.h"

namespace ryx {
namespace {

using test::ObjdumpInstruction;

std::string fixture(const std::string& name) { return std::string(RYX_BINARY_DIR) + "/fixtures/" + name; }

// Only syntax, number format and size keywords, nothing that could hide a
// wrong operand: lower case, blanks (ours pad an operand-less mnemonic);
// the segment letter of our 16-bit numbers ("d1234"); numbers as values (ours hexadecimal
// without prefix and signed, objdump's with 0x, both modulo 2^32); objdump's
// symbol after a branch target, "ds:" before an absolute address, "*1" and
// "+0x0" in addresses, index*scale where we write scale*index; the x87 size
// words "single"/"double"; objdump's pclmulqdq selectors spelt as
// mnemonics, which we write as the immediate; objdump's "{evex}" before an
// EVEX form that has a VEX form too; a broadcast memory operand, which
// objdump writes "dword bcst [eax]" and we "dword ptr [eax]{1to16}"; objdump
// adds the {1to16} only where the registers leave the vector length open
// (vfpclassps k1, vcvtpd2ps xmm0), and ours keeps it exactly there
// (`theirsCounted`).
std::string normalised(std::string s, bool ours, bool code16, bool theirsCounted = false) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  s = std::regex_replace(s, std::regex(" <[^>]*>"), "");
  s = std::regex_replace(s, std::regex("\\s+"), " ");
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (ours && code16) s = std::regex_replace(s, std::regex("\\b[cdefgs]([0-9a-f]{4})\\b"), "$1");
  if (ours) {
    s = std::regex_replace(s, std::regex("single ptr"), "dword ptr");
    s = std::regex_replace(s, std::regex("double ptr"), "qword ptr");
    s = std::regex_replace(s, std::regex("\\b([1248])\\*([a-z]+[0-9]*)"), "$2*$1");
    s = std::regex_replace(s, std::regex("(word) ptr ([^,]*\\])(\\{1to[0-9]+\\})"),
                           theirsCounted ? "$1 bcst $2$3" : "$1 bcst $2");
  } else {
    s = std::regex_replace(s, std::regex("^\\{evex\\} "), "");
    s = std::regex_replace(s, std::regex("(ptr |,|^[a-z0-9]+ )ds:(0x[0-9a-f]+)"), "$1[$2]");
    s = std::regex_replace(s, std::regex("\\*1\\b"), "");
    s = std::regex_replace(s, std::regex("\\+0x0\\]"), "]");
    // The match points into s: the loop stops where it replaces it.
    std::smatch m;
    static const char* const kSelectors[] = {"lqlq", "hqlq", "lqhq", "hqhq"};
    static const int kSelectorValues[] = {0x00, 0x01, 0x10, 0x11};
    if (std::regex_match(s, m, std::regex("(v?)pclmul([hlq]+)dq (.*)")))
      for (int i = 0; i < 4; ++i)
        if (m[2] == kSelectors[i]) {
          s = m[1].str() + "pclmulqdq " + m[3].str() + "," + std::to_string(kSelectorValues[i]);
          break;
        }
  }
  // Numbers in the operands, as decimal values.
  const size_t operands = s.find(' ');
  if (operands == std::string::npos) return s;
  std::string head = s.substr(0, operands + 1), rest = s.substr(operands + 1), out;
  const std::regex number(ours ? "(^|[-+,\\[\\]:])(-?)([0-9a-f]+)\\b" : "(^|[-+,\\[\\]:])(-?)0x([0-9a-f]+)\\b");
  auto begin = std::sregex_iterator(rest.begin(), rest.end(), number);
  size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const std::string digits = m[3];
    if (ours && !std::regex_match(digits, std::regex("[0-9a-f]+")))
      continue;
    if (ours && (m.position(0) + m.length(0) < long(rest.size())) && std::isalpha(rest[m.position(0) + m.length(0)]))
      continue;
    uint32_t v = uint32_t(std::stoull(digits, nullptr, ours ? 16 : 16));
    if (m[2] == "-" && m[1] != "-") v = 0u - v;
    out += rest.substr(last, m.position(0) - last) + m[1].str() + (m[1] == "-" && m[2] == "-" ? "-" : "") + std::to_string(v);
    last = m.position(0) + m.length(0);
  }
  return head + out + rest.substr(last);
}

struct Tally {
  uint32_t instructions = 0, lengthsWrong = 0, modern = 0, textsWrong = 0;
  std::vector<std::string> faults;
  void fault(const std::string& f) {
    if (faults.size() < 30) faults.push_back(f);
  }
};

// `image` holds the bytes (16 readable after the end); `offset(address)` maps
// objdump's addresses to positions, kNone outside.
template <class Offset>
void compare(const uint8_t* image, uint32_t size, bool code16, const std::vector<ObjdumpInstruction>& listing,
             Offset offset, Tally& t) {
  for (const ObjdumpInstruction& o : listing) {
    if (o.text.rfind(".byte", 0) == 0 || o.text.find("(bad)") != std::string::npos) continue;
    const uint32_t at = offset(o.address);
    if (at == kNone || uint64_t(at) + o.length > size) continue;
    ++t.instructions;
    const int32_t delta = int32_t(at - o.address);
    char text[400] = "", classic[400] = "";
    const uint8_t* p = image + at;
    decodeInstruction(p, DISASM_PLAIN, image, delta, text, sizeof text, code16, TInstructionSet::Modern);
    const uint32_t length = uint32_t(p - (image + at));
    stripMarkup(text);
    const uint8_t* q = image + at;
    decodeInstruction(q, DISASM_PLAIN, image, delta, classic, sizeof classic, code16, TInstructionSet::Classic);
    stripMarkup(classic);
    char where[64];
    std::snprintf(where, sizeof where, "%08X: ", o.address);
    if (length != o.length) {
      ++t.lengthsWrong;
      t.fault(std::string(where) + o.text + " | ours " + std::to_string(length) + " '" + text + "'");
      continue;
    }
    if (q == p && std::strcmp(text, classic) == 0) continue;  // the classic tables' text, tested elsewhere
    ++t.modern;
    const std::string theirs = normalised(o.text, false, code16);
    const std::string mine = normalised(text, true, code16, theirs.find("{1to") != std::string::npos);
    if (mine != theirs) {
      ++t.textsWrong;
      t.fault(std::string(where) + "'" + theirs + "' | ours '" + mine + "'");
    }
  }
}

void expectAgreement(const Tally& t, const std::string& what) {
  std::printf("%s: %u instructions, %u decoded by the modern tables\n", what.c_str(), t.instructions, t.modern);
  for (const std::string& f : t.faults) ADD_FAILURE() << what << " " << f;
  EXPECT_EQ(t.lengthsWrong, 0u) << what;
  EXPECT_EQ(t.textsWrong, 0u) << what;
}

class CompiledCodeTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CompiledCodeTest, AgreesWithObjdump) {
  const std::string path = fixture(std::string("vector_") + GetParam() + ".dll");
  if (!std::filesystem::exists(path) || !test::haveObjdump()) GTEST_SKIP() << "needs the MinGW fixtures and objdump";
  TLoadedFile file = readFileIntoBlock(path);
  ASSERT_EQ(file.error, LoadError::None);
  TBlockLock lock(file.block.get());
  TImageInfo image;
  image.parse(lock.bytes(), file.size, path);
  Tally t;
  compare(lock.bytes(), file.size, false, test::runObjdump(path), [&](uint32_t address) {
    return image.rvaToOffset(address - image.imageBase, false);
  }, t);
  EXPECT_GT(t.modern, 30u) << "the fixture shows too few later instructions";
  expectAgreement(t, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Generations, CompiledCodeTest,
                         ::testing::Values("pentium3", "pentium4", "core2", "nehalem", "haswell", "skylake-avx512"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

class EveryFormTest : public ::testing::TestWithParam<int> {};

TEST_P(EveryFormTest, AgreesWithObjdump) {
  const int bits = GetParam();
  const std::string path = fixture("modern_forms" + std::to_string(bits) + ".bin");
  if (!std::filesystem::exists(path) || !test::haveObjdump()) GTEST_SKIP() << "needs nasm's table and objdump";
  TLoadedFile file = readFileIntoBlock(path);
  ASSERT_EQ(file.error, LoadError::None);
  TBlockLock lock(file.block.get());
  Tally t;
  const std::string options = std::string("-D -b binary -m ") + (bits == 16 ? "i8086" : "i386");
  compare(lock.bytes(), file.size, bits == 16, test::runObjdump(path, options),
          [](uint32_t address) { return address; }, t);
  EXPECT_GT(t.instructions, 1000u);
  expectAgreement(t, "forms" + std::to_string(bits));
}

INSTANTIATE_TEST_SUITE_P(Bits, EveryFormTest, ::testing::Values(32, 16));

}  // namespace
}  // namespace ryx
