/*
 * Turns goto requests into file offsets. converted maps an RVA or memory address through
 * rvaToOffset and wraps the result as found or as a refusal message. gotoOffset and gotoLine then
 * move the view's top once an offset is known. Dialog values on files without a PE header pass
 * through unconverted, while menu words are converted unless their kind is a file offset.
 */
#include "core/navigation/goto_target.h"

#include <cstdio>
#include <cstdlib>

#include "core/listing/hot_spot.h"
#include "core/listing/line_stepping.h"

namespace ryx {
namespace {

// The answer of rvaToOffset that converted treats as a failed conversion.
constexpr uint32_t kNoOffset = 0xFFFFFFFF;

TGotoTarget refused(const char* text, const char* caption) {
  TGotoTarget t;
  t.refusal.text = text;
  t.refusal.caption = caption;
  return t;
}

TGotoTarget found(uint32_t offset) {
  TGotoTarget t;
  t.found = true;
  t.offset = offset;
  return t;
}

uint32_t convert(const TImageInfo& image, uint32_t value, GotoKind kind) {
  // A memory address becomes an RVA by subtracting the image base: 0x401000 with base 0x400000
  // gives RVA 0x1000. An address below the base wraps to a large RVA.
  if (kind == kGotoMemoryAddress) value -= image.imageBase;
  return image.rvaToOffset(value, true);
}

// The two conversions' refusals differ only in the text ("在文件内" for the dialog).
TGotoTarget converted(const TImageInfo& image, uint32_t value, GotoKind kind, const char* text) {
  if (kind == kGotoFileOffset) return found(value);
  const uint32_t offset = convert(image, value, kind);
  if (offset == kNoOffset) return refused(text, kind == kGotoRva ? "无效的RVA 地址!" : "无效的内存地址!");
  return found(offset);
}

}  // namespace

uint32_t readGotoValue(const std::string& text) {
  return uint32_t(std::strtoul(text.substr(0, 28).c_str(), nullptr, 16));
}

TGotoTarget dialogTarget(const TImageInfo& image, uint32_t value, GotoKind kind) {
  if (!image.isPE) return found(value);
  return converted(image, value, kind, "对不起, 地址没有在文件内!");
}

TGotoTarget wordTarget(const TImageInfo& image, uint32_t word, GotoKind kind) {
  return converted(image, word, kind, "对不起, 地址没有在文件!");
}

bool wordLeadsIntoFile(const TImageInfo& image, uint32_t word, GotoKind kind, uint32_t fileSize) {
  if (kind == kGotoFileOffset) return word < fileSize;
  const uint32_t offset = convert(image, word, kind);
  // Refuses offset 0 as well as any offset past the end; kNoOffset is never below fileSize, so it
  // is refused too.
  return offset != 0 && offset < fileSize;
}

uint32_t entryTarget(const TImageInfo& image, bool sixteenBit) {
  return sixteenBit && image.isPE ? image.dosEntryOffset : image.entryOffset;
}

uint32_t referenceTarget(const TImageInfo& image, uint32_t target, uint32_t kind, bool memoryAddresses) {
  // Only jumps are shifted; calls and every other kind keep their target unchanged.
  return kind == kHotSpotJump ? target + image.dosAddressShift(memoryAddresses) : target;
}

int32_t referenceHistoryKind(uint32_t kind) {
  switch (kind) {
    case kHotSpotCall:
    case kHotSpotFarCall:
      return 0;
    case kHotSpotJump:
    case kHotSpotFarJump:
    case kHotSpotIncoming:
      return 1;
  }
  return 2;
}

TMessage invalidGotoMessage(uint32_t offset) {
  char text[16];
  // Eight uppercase hex digits with leading zeros, which fit the 16-byte buffer together with the
  // ending zero.
  std::snprintf(text, sizeof text, "%.8lX", static_cast<unsigned long>(offset));
  TMessage r;
  r.text = text;
  r.caption = "无效的转到地址:";
  return r;
}

bool gotoOffset(TViewState& view, uint32_t offset, int32_t contextLines, const TLineSources& src,
                const TLineFormat& fmt) {
  if (offset >= view.FileSize) return false;
  if (contextLines != 0) {
    view.TracePosition = int32_t(offset);
    // The offset itself becomes the marked trace position, and the top moves contextLines lines
    // above it.
    offset = previousLine(src, fmt, offset, uint32_t(contextLines));
  }
  view.TopOffset = offset;
  return true;
}

bool gotoLine(TViewState& view, uint32_t offset, int32_t contextLines, const TLineSources& src,
              const TLineFormat& fmt) {
  if (offset >= view.FileSize) return false;
  const uint32_t before = previousLine(src, fmt, offset, 1);
  // If stepping back one line and forward again lands on offset, offset already starts a line;
  // otherwise it lies inside the line that starts at before.
  const uint32_t line = nextLine(src, fmt, before, 1) == offset ? offset : before;
  return gotoOffset(view, line, contextLines, src, fmt);
}

}  // namespace ryx
