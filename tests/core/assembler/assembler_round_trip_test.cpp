// Every instruction the decoder shows in real code, retyped: assembling its
// text at its address gives bytes that decode to the same text (numbers may
// be written at another width, "FFFFFFFF" as "-01") and to the same operand
// values for the processor, never longer than the original bytes. A few Wine DLLs by default; RYX_ROUND_TRIP_ALL=1 sweeps
// the whole installation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/assembler/asm_syntax.h"
#include "core/assembler/assembler.h"
#include "core/assembler/line_match.h"
#include "core/disasm/decoder.h"
#include "core/image/file_loader.h"
#include "core/image/image_info.h"
#include "core/listing/coloured_runs.h"
#include "operand_values.h"

namespace ryx {
namespace {

const char* const kDllDir = "/usr/lib/i386-linux-gnu/wine/i386-windows";
constexpr uint32_t kCode = 0x20000000u | 0x20u;  // executable, or code

struct RoundTrip {
  uint64_t instructions = 0, shorter = 0;
  uint64_t alike = 0;  // other values behind the very same text (66 6A 05 and 6A 05 both read "push 05")
  std::vector<std::string> failures;
  size_t limit = 30;
  void fail(const std::string& s) {
    if (failures.size() < limit) failures.push_back(s);
  }
};

// Text and record of the instruction at `p`, shown at `address`.
uint32_t decodeAt(const uint8_t* p, const uint8_t* base, uint32_t address, TInstruction& insn, char* text,
                  bool code16 = false) {
  const int32_t delta = int32_t(uint32_t(p - base) - address);
  uint32_t length = decodeInstruction(p, base, delta, code16, TInstructionSet::Modern, insn);
  const uint8_t* q = p;
  text[0] = 0;
  decodeInstruction(q, DISASM_PLAIN, base, delta, text, 400, code16, TInstructionSet::Modern);
  stripMarkup(text);
  return length;
}

// The assembler takes the integer instructions, VEX-encoded ones (BMI)
// included; the vector registers' ones (MMX, SSE, AVX) are listed, not
// retyped.
bool retypable(const TInstruction& insn) {
  if (!insn.valid) return false;
  using namespace disasm::operand;
  for (int i = 0; i < insn.operandCount; ++i) {
    const uint8_t form = insn.operands[i].form;
    if ((form >= P && form <= Wx) || form >= Xmm0) return false;  // a vector register, or memory in its place
    if (insn.vex && form != Gd && form != Ed && form != Bd && form != Ib) return false;
  }
  return insn.operandCount > 0 || !insn.vex;
}

struct Retyped {
  TAssembly assembly;
  std::string text;   // what the assembled bytes decode to
  bool same = false;  // read as the same instruction as the original text
};

// Assembles a listing line again at its address and decodes the bytes; the
// failures both sweeps share are recorded: text that reads differently, and
// operands whose values differ from those of `original`, the line's own
// decoding. Empty when the line does not assemble.
std::optional<Retyped> retype(const char* text, const TInstruction& original, uint32_t address, bool code16,
                              const std::string& where, RoundTrip& r) {
  Retyped out{assembleInstruction(text, address, code16), {}, false};
  if (!out.assembly.length) {
    r.fail(where + out.assembly.error);
    return std::nullopt;
  }
  uint8_t again[kMaxAssembledLength + 16] = {};
  std::memcpy(again, out.assembly.bytes, out.assembly.length);
  TInstruction insn2;
  char text2[400];
  decodeAt(again, again, address, insn2, text2, code16);
  out.text = text2;
  assembler::TAsmLine typed, decoded;
  int implied = 0;
  out.same = std::strcmp(text, text2) == 0 ||
             (assembler::parseLine(text, typed).empty() && assembler::parseLine(text2, decoded).empty() &&
              assembler::sameInstruction(typed, decoded, insn2, implied));
  if (!out.same) r.fail(where + "reads back as '" + text2 + "'");
  // xchg exchanges: its operands may come back in the other order.
  const std::string values = test::instructionValues(insn2);
  const bool xchg = std::strcmp(original.mnemonic->text, "xchg") == 0;
  if (values != test::instructionValues(original) && !(xchg && values == test::instructionValues(original, true))) {
    if (std::strcmp(text, text2) == 0) ++r.alike;
    else r.fail(where + "operands " + values + " instead of " + test::instructionValues(original));
  }
  return out;
}

void roundTripFile(const std::string& path, uint64_t limit, RoundTrip& r) {
  TLoadedFile file = readFileIntoBlock(path);
  if (file.error != LoadError::None) return;
  TImageInfo image;
  image.parse(file.block->bytes(), file.size, path);
  if (!image.isPE) return;
  TBlockLock lock(file.block.get());
  const uint8_t* base = lock.bytes();
  const std::string name = path.substr(path.find_last_of('/') + 1);
  uint64_t done = 0;
  for (const TSection& s : image.sections) {
    if (!(s.characteristics & kCode) || s.rawPointer >= file.size) continue;
    const uint32_t end = std::min<uint64_t>(uint64_t(s.rawPointer) + s.rawSize, file.size);
    for (uint32_t offset = s.rawPointer; offset < end && done < limit;) {
      const uint32_t address = image.imageBase + s.virtualAddress + (offset - s.rawPointer);
      TInstruction insn;
      char text[400];
      const uint32_t length = decodeAt(base + offset, base, address, insn, text);
      offset += length;
      if (!retypable(insn) || offset > end) continue;
      ++done;
      ++r.instructions;
      const std::string where = name + " " + std::to_string(address) + " '" + text + "': ";
      const std::optional<Retyped> again = retype(text, insn, address, false, where, r);
      if (!again) continue;
      const TAssembly& a = again->assembly;
      if (a.length > length) r.fail(where + "longer than the original");
      if (a.length < length) ++r.shorter;
      if (a.length == length && again->same && std::memcmp(a.bytes, base + offset - length, length) != 0 &&
          again->text != text)
        r.fail(where + "another encoding of equal length that reads differently");
    }
  }
}

void expectClean(const RoundTrip& r, uint64_t atLeast) {
  std::printf("%llu instructions retyped, %llu assembled shorter, %llu shown alike with other values\n",
              (unsigned long long)r.instructions, (unsigned long long)r.shorter, (unsigned long long)r.alike);
  for (const std::string& f : r.failures) ADD_FAILURE() << f;
  EXPECT_GE(r.instructions, atLeast);
}

bool haveDlls() { return std::filesystem::is_directory(kDllDir); }

class AssemblerRoundTripTest : public ::testing::TestWithParam<const char*> {};

TEST_P(AssemblerRoundTripTest, EveryInstructionRetypes) {
  const std::string path = std::string(kDllDir) + "/" + GetParam();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed";
  RoundTrip r;
  roundTripFile(path, 40000, r);
  expectClean(r, 1000);
}

// Compiler output (kernel32), hand-written assembly and x87 (msvcrt, ntdll),
// arithmetic-heavy C (gdi32).
INSTANTIATE_TEST_SUITE_P(WineDlls, AssemblerRoundTripTest,
                         ::testing::Values("kernel32.dll", "msvcrt.dll", "ntdll.dll", "gdi32.dll"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// Retypes the instruction at the start of `bytes` (with room after it), and
// records whether it comes back longer than it was.
void retypeBytes(const uint8_t* bytes, bool code16, RoundTrip& r) {
  const uint32_t address = code16 ? 0x1000 : 0x401000;
  TInstruction insn;
  char text[400];
  const uint32_t length = decodeAt(bytes, bytes, address, insn, text, code16);
  if (!retypable(insn)) return;
  ++r.instructions;
  const std::string where = std::string(code16 ? "16" : "32") + "-bit '" + text + "': ";
  const std::optional<Retyped> again = retype(text, insn, address, code16, where, r);
  if (!again) return;
  // A word-size branch in 32-bit code: the processor would cut EIP to 16
  // bits, so the shown target is encoded at full width.
  const bool cutBranch = !code16 && insn.branch() && insn.opSize == 1;
  if (again->assembly.length > length && !cutBranch) r.fail(where + "longer than the original");
}

// Every opcode of both maps and the x87 escapes, with ModRM bytes of every
// mod and the prefixes the decoder knows, in 32- and 16-bit code: each
// valid decoding retypes.
TEST(AssemblerRoundTripTest, EveryOpcodeBothModes) {
  const std::vector<std::vector<uint8_t>> prefixes = {{}, {0x66}, {0x67}, {0x64}, {0xF3}, {0xF0}, {0x66, 0x67}};
  const uint8_t modrms[] = {0x00, 0x05, 0x06, 0x0C, 0x14, 0x44, 0x4D, 0x84, 0x9C, 0xC1, 0xD8, 0xE9, 0x0A, 0xFF};
  RoundTrip r;
  r.limit = 400;
  for (bool code16 : {false, true}) {
    for (const std::vector<uint8_t>& prefix : prefixes) {
      for (int twoByte = 0; twoByte < 2; ++twoByte) {
        for (int op = 0; op < 256; ++op) {
          for (uint8_t modrm : modrms) {
            uint8_t bytes[48] = {};
            uint32_t n = 0;
            for (uint8_t b : prefix) bytes[n++] = b;
            if (twoByte) bytes[n++] = 0x0F;
            bytes[n++] = uint8_t(op);
            bytes[n++] = modrm;
            const uint8_t tail[] = {0x25, 0x80, 0x11, 0xF2, 0x33, 0x44, 0x05, 0x66};
            for (uint8_t b : tail) bytes[n++] = b;
            retypeBytes(bytes, code16, r);
          }
        }
      }
    }
  }
  expectClean(r, 10000);
}

// The VEX-encoded integer instructions: every opcode of the 0F 38 and 0F 3A
// maps with each mandatory prefix, vvvv and W, register and memory ModRM
// bytes, in 32- and 16-bit code.
TEST(AssemblerRoundTripTest, EveryVexIntegerFormBothModes) {
  const uint8_t modrms[] = {0x01, 0x46, 0x14, 0xC1, 0xD9, 0xEC};
  RoundTrip r;
  for (bool code16 : {false, true})
    for (uint8_t map : {0xE2, 0xE3})
      for (int op = 0xF0; op < 0x100; ++op)
        for (uint8_t wvvvvpp : {0x60, 0x61, 0x62, 0x63, 0x78, 0x7B, 0x40, 0xC2, 0x53})
          for (uint8_t modrm : modrms) {
            uint8_t bytes[48] = {0xC4, map, wvvvvpp, uint8_t(op), modrm, 0x85, 0x00, 0x10, 0x40, 0x00, 0x1F};
            retypeBytes(bytes, code16, r);
          }
  expectClean(r, 300);
}

TEST(AssemblerRoundTripTest, WholeInstallation) {
  if (!std::getenv("RYX_ROUND_TRIP_ALL")) GTEST_SKIP() << "set RYX_ROUND_TRIP_ALL=1 to sweep every file";
  if (!haveDlls()) GTEST_SKIP() << "needs " << kDllDir;
  RoundTrip r;
  for (const auto& e : std::filesystem::directory_iterator(kDllDir)) roundTripFile(e.path().string(), ~0ull, r);
  expectClean(r, 100000);
}

}  // namespace
}  // namespace ryx
