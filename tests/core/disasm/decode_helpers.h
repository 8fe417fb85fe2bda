// Decoding hand-written byte strings for the decoder tests.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/disasm/decoder.h"
#include "core/util/hex_digits.h"

namespace ryx::test {

// "F0 01 08" -> bytes.
inline std::vector<uint8_t> parseHex(const char* hex) {
  std::vector<uint8_t> out;
  for (const char* p = hex; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    out.push_back(uint8_t(std::stoul(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return out;
}

// The expected texts write reference markers as "{M1}" ... "{M8}" and
// colour switches as "{C4}"...; this turns them into their two bytes.
inline std::string marked(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (p[0] == '{' && (p[1] == 'M' || p[1] == 'C') && p[2] && p[3] == '}') {
      out += p[1] == 'M' ? '\x1F' : '\x1E';
      out += char(std::stoi(std::string(1, p[2]), nullptr, 16));
      p += 3;
    } else {
      out += *p;
    }
  }
  return out;
}

// An annotation as marked-up text: colours and reference markers as their
// two bytes, as the decoder's plain-text sink writes them.
struct NoteText final : IAnnotationSink {
  std::string written;
  void text(const char* s, uint32_t n) override { written.append(s, n); }
  void colour(uint8_t code) override { written += {'\x1E', char(code)}; }
  void reference(uint8_t kind, uint32_t value, int digits) override {
    char d[8];
    written += {'\x1F', char(kind)};
    written.append(d, size_t(formatHex(value, digits, d)));
  }
};

// What a test's symbol source says: `note` cut to size - 1 characters.
inline void say(IAnnotationSink& out, uint32_t size, const std::string& note) {
  if (size) out.text(note.data(), uint32_t(std::min<size_t>(note.size(), size - 1)));
}

struct Decoded {
  std::string text;
  uint32_t length;
};

// Decodes the bytes placed at image offset `at` of a zero-padded buffer.
inline Decoded decodeBytes(const std::vector<uint8_t>& bytes, bool code16, DisasmMode mode = DISASM_PLAIN,
                           uint32_t at = 0, int32_t delta = 0, const TKnownRegs* regs = nullptr,
                           const TSymbolSource* symbols = nullptr,
                           TInstructionSet set = TInstructionSet::Classic) {
  std::vector<uint8_t> image(at + bytes.size() + 16, 0);
  std::copy(bytes.begin(), bytes.end(), image.begin() + at);
  const uint8_t* p = image.data() + at;
  char text[400] = "";
  decodeInstruction(p, mode, image.data(), delta, text, sizeof text, code16, set, regs, symbols);
  return {text, uint32_t(p - (image.data() + at))};
}

}  // namespace ryx::test
