// ryx disasm FILE [--bits 16|32] [--from OFF] [--to OFF | --count N]: a linear
// sweep of the decoder, one line per instruction: file offset, length, text.
// Relative targets print as file offsets (address delta 0).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/number_option.h"
#include "core/disasm/decoder.h"
#include "core/document/file_loader.h"
#include "core/image/image_info.h"

namespace ryx::cli {
namespace {

constexpr const char* kUsage = "usage: ryx disasm FILE [--bits 16|32] [--from OFF] [--to OFF | --count N]\n";
constexpr uint32_t kTextSize = 400;

struct Options {
  std::string file;
  int bits = 0;  // 0: by the file (PE: 32, else 16)
  bool hasFrom = false, hasTo = false, hasCount = false;
  uint32_t from = 0, to = 0, count = 0;
};

int fail(const char* message, const std::string& detail = "") {
  std::fprintf(stderr, "ryx disasm: %s%s\n", message, detail.c_str());
  return 1;
}

// Null on success, else the message.
const char* parseOptions(const Args& args, Options& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0) {
      if (!o.file.empty()) return "more than one file given";
      o.file = a;
      continue;
    }
    if (i + 1 == args.size()) return "option without a value";
    const std::string& value = args[++i];
    uint32_t n = 0;
    if (a == "--bits") {
      if (value != "16" && value != "32") return "--bits takes 16 or 32";
      o.bits = value == "16" ? 16 : 32;
    } else if (a == "--from" || a == "--to" || a == "--count") {
      if (!parseNumber(value, n)) return "bad number (hex with 0x, or decimal)";
      if (a == "--from") o.hasFrom = true, o.from = n;
      else if (a == "--to") o.hasTo = true, o.to = n;
      else o.hasCount = true, o.count = n;
    } else {
      return "unknown option";
    }
  }
  if (o.file.empty()) return "no file given";
  if (o.hasTo && o.hasCount) return "--to and --count exclude each other";
  return nullptr;
}

// Drops reference markers and colour switches (each two bytes).
void stripMarkup(char* text) {
  char* out = text;
  for (const char* p = text; *p; ++p) {
    if ((*p == '\x1F' || *p == '\x1E') && p[1]) ++p;
    else *out++ = *p;
  }
  *out = 0;
}

// An instruction running past the end of the file shows the bytes it has.
void bytesLine(char* text, const uint8_t* p, uint32_t n) {
  int len = std::snprintf(text, kTextSize, "db    ");
  for (uint32_t i = 0; i < n; ++i)
    len += std::snprintf(text + len, kTextSize - len, i ? ",%.2X" : "%.2X", p[i]);
}

}  // namespace

int disasmCommand(const Args& args) {
  Options o;
  if (const char* error = parseOptions(args, o)) {
    std::fprintf(stderr, "ryx disasm: %s\n%s", error, kUsage);
    return 1;
  }
  TLoadedFile file = readFileIntoBlock(o.file);
  if (file.error == LoadError::Open) return fail("cannot open ", o.file + ": " + std::strerror(errno));
  if (file.error != LoadError::None) return fail("cannot load ", o.file + ": " + loadErrorText(file.error, o.file).text);
  TImageInfo image;
  image.parse(file.block.get(), file.size, o.file);

  uint32_t size = file.size;
  uint32_t from = o.hasFrom ? o.from : image.entryOffset != kNone ? image.entryOffset : 0;
  uint32_t end = o.hasTo ? o.to : size;
  if (from >= size) return fail("--from lies outside the file");
  if (end > size) return fail("--to lies outside the file");
  if (end <= from) return fail("--to must lie after --from");
  bool code16 = o.bits ? o.bits == 16 : !image.isPE;

  TBlockLock lock(file.block.get());
  const uint8_t* base = lock.bytes();
  char text[kTextSize];
  uint32_t printed = 0;
  for (uint32_t pos = from; pos < end && (!o.hasCount || printed < o.count); ++printed) {
    const uint8_t* p = base + pos;
    text[0] = 0;
    decodeInstruction(p, DISASM_PLAIN, base, 0, text, kTextSize, code16);
    uint32_t next = uint32_t(p - base);
    if (next > size) {
      next = size;
      bytesLine(text, base + pos, next - pos);
    }
    stripMarkup(text);
    std::printf("%08X  %u  %s\n", pos, next - pos, text);
    pos = next;
  }
  return 0;
}

}  // namespace ryx::cli
