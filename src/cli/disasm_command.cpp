// ryx disasm FILE [--bits 16|32] [--from OFF] [--to OFF | --count N] [--classic]: a linear
// sweep of the decoder, one line per instruction: file offset, length, text.
// Relative targets print as file offsets (address delta 0).
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/arguments.h"
#include "cli/loaded_document.h"
#include "core/disasm/decoder.h"
#include "core/listing/coloured_runs.h"
#include "core/image/image_info.h"

namespace ryx::cli {
namespace {

constexpr const char* kUsage = "usage: ryx disasm FILE [--bits 16|32] [--from OFF] [--to OFF | --count N] [--classic]\n";
constexpr uint32_t kTextSize = 400;

struct Options {
  std::string file;
  int bits = 0;  // 0: by the file (PE: 32, else 16)
  bool hasFrom = false, hasTo = false, hasCount = false;
  bool classic = false;  // the classic tables only
  uint32_t from = 0, to = 0, count = 0;
};

// Null on success, else the message.
const char* parseOptions(const Args& args, Options& o) {
  TArguments a;
  const char* error = a.split(args, {"--classic"}, {"--bits", "--from", "--to", "--count"});
  if (!error) error = a.bits(o.bits);
  if (!error) error = a.number("--from", o.from);
  if (!error) error = a.number("--to", o.to);
  if (!error) error = a.number("--count", o.count);
  if (error) return error;
  o.file = a.file();
  o.hasFrom = a.has("--from");
  o.hasTo = a.has("--to");
  o.hasCount = a.has("--count");
  o.classic = a.has("--classic");
  if (o.hasTo && o.hasCount) return "--to and --count exclude each other";
  return nullptr;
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
  if (const char* error = parseOptions(args, o)) return usageError("disasm", error, kUsage);
  std::unique_ptr<TDocument> document = loadDocument(o.file, "disasm");
  if (!document) return 1;
  const TImageInfo& image = document->image();

  uint32_t size = document->fileSize();
  uint32_t from = o.hasFrom ? o.from : image.entryOffset != kNone ? image.entryOffset : 0;
  uint32_t end = o.hasTo ? o.to : size;
  if (const char* error = checkRange(from, o.hasTo, o.to, size)) return commandError("disasm", error);
  bool code16 = o.bits ? o.bits == 16 : !image.isPE;

  TBlockLock lock(document->block());
  const uint8_t* base = lock.bytes();
  char text[kTextSize];
  uint32_t printed = 0;
  for (uint32_t pos = from; pos < end && (!o.hasCount || printed < o.count); ++printed) {
    const uint8_t* p = base + pos;
    text[0] = 0;
    decodeInstruction(p, DISASM_PLAIN, base, 0, text, kTextSize, code16,
                      o.classic ? TInstructionSet::Classic : TInstructionSet::Modern);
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
