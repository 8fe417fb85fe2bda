// The dump window's model: a few lines of the file from `topOffset`, as code
// or as hex rows of 8 bytes, the line at `markOffset` highlighted; how its
// keys, scroll bar and wheel move it; and where a dump window opens near a
// point of the screen. The window only draws what this answers.
#pragma once
#include <cstdint>
#include <vector>

#include "core/listing/line_sources.h"
#include "core/disasm/markup_codes.h"

namespace ryx {

class TGuestBytes;

constexpr uint32_t kDumpHexBytes = 8;
constexpr uint32_t kDumpNoMark = 0xFFFFFFFF;

struct TDumpView {
  uint32_t topOffset = 0;
  uint32_t markOffset = kDumpNoMark;
  bool hexMode = false;
  bool virtualOffsets = false;  // memory addresses, else file offsets
  uint32_t rows = 6;
  // The trace's memory beyond the file: topOffset and markOffset are guest
  // addresses and every line is a hex row, in either mode.
  bool guestMemory = false;
};

struct TDumpLine {
  uint32_t offset = 0;
  bool marked = false;  // drawn on the highlight background
  char text[kListingLineCapacity] = {};
};

struct TDumpPage {
  std::vector<TDumpLine> lines;
  uint32_t secondOffset = 0;  // where the second line starts (the end when there is none)
  uint32_t endOffset = 0;     // after the last line
  uint32_t widestColumns = 0;  // visible characters of the widest line
};

// The lines the window shows. `fmt` is the listing's code-line format; its
// address kind is replaced by the view's. In code mode a line that would run
// past the mark is shown as the bytes up to the mark ("db" line), so the
// marked offset always starts a line of its own.
TDumpPage dumpPage(const TDumpView& view, const TLineSources& src, const TLineFormat& fmt);

// The lines of a guest-memory view: hex rows labelled with their memory
// address; a row's bytes stop where the guest has no memory.
TDumpPage dumpMemoryPage(const TDumpView& view, const TGuestBytes& guest);

// Whether a change of `count` bytes at `offset` touches what the last page showed.
inline bool dumpShows(const TDumpView& view, const TDumpPage& page, uint32_t offset, uint32_t count) {
  return uint64_t(offset) + count > view.topOffset && offset < page.endOffset;
}

enum class DumpMove : uint8_t { LineUp, LineDown, PageUp, PageDown, Top, Bottom, Thumb, ByteBack, ByteOn };

// The top offset after a move; `thumb` is the scroll bar's tracking position
// for DumpMove::Thumb. `image` is the file block (fileSize bytes and the 16
// zero bytes after them). Short files keep the top at 0. A guest-memory view
// moves by rows over the whole 32-bit address space.
uint32_t dumpMoved(const TDumpView& view, DumpMove move, uint32_t thumb, const uint8_t* image,
                   uint32_t fileSize, bool code16, TInstructionSet set);

struct TDumpScrollRange {
  int32_t max = 0;       // the range is 0 .. max
  int32_t position = 0;
};

// The scroll bar of the view's mode: bytes in code mode, 8-byte rows in hex
// mode and in a guest-memory view.
TDumpScrollRange dumpScrollRange(const TDumpView& view, uint32_t fileSize);

// The mouse wheel: the moves that `delta` (with what was left over in
// `accumulator`) makes. With the right button held each 120 units move the
// top one byte (on for a turn towards the user); otherwise each 40 units
// (120 with the left button held) scroll one line, down for a turn towards
// the user.
struct TDumpWheel {
  int32_t bytes = 0;  // > 0: towards the end
  int32_t lines = 0;  // > 0: down
};
TDumpWheel dumpWheel(int32_t& accumulator, int32_t delta, bool rightButton, bool leftButton);

// A window of width x height opened for a point (x, y) in screen
// coordinates: below right of it, kept on the screen, and above the point's
// line (one line of `lineHeight` higher) when it does not fit below.
struct TDumpRect {
  int32_t left = 0, top = 0, width = 0, height = 0;
};
TDumpRect dumpPlacement(int32_t x, int32_t y, int32_t width, int32_t height, int32_t lineHeight,
                        int32_t screenWidth, int32_t screenHeight);

}  // namespace ryx
