// instructionLength against the full decode: every opcode of both maps with
// every ModRM byte and the SIB cases that change a length, and every byte
// position of a real DLL (prefixes, data and all).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "core/disasm/decoder.h"

namespace ryx {
namespace {

uint32_t recordLength(const uint8_t* p, bool code16, TInstructionSet set) {
  TInstruction insn;
  return decodeInstruction(p, p, 0, code16, set, insn);
}

TEST(InstructionLengthTest, AgreesWithTheDecoderOnEveryOpcodeAndModRM) {
  // The tails: SIB bases 0 and 5, and a VEX-like byte after a register ModRM.
  const uint8_t tails[][3] = {{0x00, 0x00, 0x00}, {0x05, 0x11, 0x22}, {0x24, 0xF8, 0x7F}};
  for (TInstructionSet set : {TInstructionSet::Classic, TInstructionSet::Modern})
    for (bool code16 : {false, true})
      for (const uint8_t* before : {(const uint8_t*)nullptr, (const uint8_t*)"\x0F", (const uint8_t*)"\x66"})
        for (uint32_t op = 0; op < 256; ++op)
          for (uint32_t modrm = 0; modrm < 256; ++modrm)
            for (const auto& tail : tails) {
              uint8_t bytes[40] = {};
              uint32_t n = 0;
              if (before) bytes[n++] = before[0];
              bytes[n++] = uint8_t(op);
              bytes[n++] = uint8_t(modrm);
              std::copy(std::begin(tail), std::end(tail), bytes + n);
              ASSERT_EQ(instructionLength(bytes, code16, set), recordLength(bytes, code16, set))
                  << std::hex << (before ? int(before[0]) : -1) << ' ' << op << ' ' << modrm << ' '
                  << int(tail[0]) << (set == TInstructionSet::Modern ? " modern" : " classic")
                  << (code16 ? " 16" : " 32");
            }
}

TEST(InstructionLengthTest, AgreesWithTheDecoderAtEveryByteOfARealDll) {
  std::ifstream in("/usr/lib/i386-linux-gnu/wine/i386-windows/user32.dll", std::ios::binary);
  if (!in) GTEST_SKIP() << "Wine's user32.dll is not installed";
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t size = bytes.size();
  bytes.resize(size + 16);
  for (TInstructionSet set : {TInstructionSet::Classic, TInstructionSet::Modern})
    for (size_t i = 0; i < size; ++i)
      ASSERT_EQ(instructionLength(&bytes[i], false, set), recordLength(&bytes[i], false, set)) << std::hex << i;
}

}  // namespace
}  // namespace ryx
