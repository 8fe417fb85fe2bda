/*
 * Moves the editing cursor for the arrow keys in both views. The hex dump steps on a fixed grid of
 * kHexBytesPerRow bytes. The disassembly reads the last paint's row table (one entry per painted
 * row, plus where painting stopped) to find the cursor's row and line, and it falls back to
 * previousLine/nextLine once a move leaves the painted rows. Both views update CursorOffset,
 * CursorLowNibble and CursorLineStart together. At the edges they scroll one line at a time
 * through scrollListing, and a cursor still outside the view gets a new TopOffset placed around
 * it. The return value tells whether the top changed.
 */
#include "core/document/listing_cursor.h"

#include <algorithm>

#include "core/listing/line_stepping.h"
#include "core/listing/listing_view.h"

namespace ryx {
namespace {

// Each line is a separate LineUp or LineDown request, so code lines step by real line starts; the
// outcomes are dropped.
void scrollLines(TViewState& v, int32_t lines, const TScrollContext& c) {
  TScrollRequest r;
  r.code = lines < 0 ? ScrollCode::LineUp : ScrollCode::LineDown;
  for (int32_t i = 0; i < std::abs(lines); ++i) scrollListing(v, r, c);
}

// Sideways by one digit on the hex digits, by one byte on the characters.
void moveSideways(TViewState& v, CursorKey key, bool digits) {
  if (key == CursorKey::Left) {
    // On the low digit, Left goes back to the high digit of the same byte. Otherwise it goes to
    // the previous byte and lands on its low digit when stepping by digits. At offset 0 on the
    // high digit nothing moves.
    if (digits && v.CursorLowNibble) {
      v.CursorLowNibble = 0;
    } else if (v.CursorOffset > 0) {
      --v.CursorOffset;
      v.CursorLowNibble = digits ? 1 : 0;
    }
  } else if (digits && !v.CursorLowNibble) {
    v.CursorLowNibble = 1;
  } else if (v.CursorOffset + 1 < v.FileSize) {
    ++v.CursorOffset;
    v.CursorLowNibble = 0;
  }
}

// The cursor at byte `index` of the line [start, end), or on its last byte's
// low digit when the line is shorter.
void placeOnLine(TViewState& v, uint32_t start, uint32_t end, uint32_t index) {
  // An empty line is treated as one byte long, so end - 1 stays inside it.
  if (end <= start) end = start + 1;
  // An index past the line's length lands on the line's last byte, low digit. Otherwise the digit
  // choice is left as it was.
  if (index >= end - start) {
    v.CursorOffset = end - 1;
    v.CursorLowNibble = 1;
  } else {
    v.CursorOffset = start + index;
  }
  v.CursorLineStart = start;
}

}  // namespace

bool moveHexCursor(TViewState& v, CursorKey key, const TScrollContext& c) {
  if (v.FileSize == 0) return false;
  const uint32_t top = v.TopOffset;
  switch (key) {
    case CursorKey::Left:
    // Digit steps happen only when CursorState is 1; any other state steps whole bytes.
    case CursorKey::Right: moveSideways(v, key, v.CursorState == 1); break;
    case CursorKey::Up:
      // In the first row, Up does nothing.
      if (v.CursorOffset >= kHexBytesPerRow) v.CursorOffset -= kHexBytesPerRow;
      break;
    case CursorKey::Down:
      // Down moves only when a byte exists a full row below. With FileSize 40, cursor 20 goes to
      // 36, but cursor 25 (15 bytes left) stays.
      if (v.FileSize - v.CursorOffset > kHexBytesPerRow) v.CursorOffset += kHexBytesPerRow;
      break;
  }
  const uint64_t span = uint64_t(kHexBytesPerRow) * c.wholeLines;
  auto below = [&] { return v.CursorOffset >= v.TopOffset + span; };
  // A move of one row just past either edge scrolls by one line.
  if (v.CursorOffset < v.TopOffset) scrollLines(v, -1, c);
  else if (below()) scrollLines(v, 1, c);
  // If the cursor is still outside, the top is set half a window above it. With wholeLines 20,
  // half is 160, so cursor 1000 gives top 840.
  if (v.CursorOffset < v.TopOffset || below()) {
    const uint32_t half = kHexBytesPerRow / 2 * c.wholeLines;
    v.TopOffset = v.CursorOffset > half ? v.CursorOffset - half : 0;
  }
  return v.TopOffset != top;
}

int32_t cursorRow(const uint32_t* lineOffsets, uint32_t lineSlots, uint32_t offset) {
  if (!lineOffsets || lineSlots < 2) return -1;
  const uint32_t rows = lineSlots - 1;
  // Offsets before the first row or at or after where painting stopped belong to no painted row.
  if (offset < lineOffsets[0] || offset >= lineOffsets[rows]) return -1;
  int32_t row = 0;
  while (uint32_t(row + 1) < rows && lineOffsets[row + 1] <= offset) ++row;
  return row;
}

uint32_t rowLineEnd(const uint32_t* lineOffsets, uint32_t lineSlots, uint32_t row) {
  const uint32_t rows = lineSlots - 1;
  // The first later row with a different entry is the next line. With {100,100,104,110}, row 0
  // ends at 104 and row 2 ends at 110, where painting stopped.
  for (uint32_t k = row + 1; k < rows; ++k)
    if (lineOffsets[k] != lineOffsets[row]) return lineOffsets[k];
  return lineOffsets[rows];
}

bool moveCodeCursor(TViewState& v, CursorKey key, const TCodeCursorContext& c) {
  if (v.FileSize == 0 || !c.scroll.src) return false;
  const TLineSources& src = *c.scroll.src;
  const TLineFormat& fmt = c.scroll.fmt;
  const uint32_t* rowOffset = c.lineOffsets;
  const uint32_t top = v.TopOffset;
  const uint32_t last = v.FileSize - 1;
  const int32_t row = cursorRow(c.lineOffsets, c.lineSlots, v.CursorOffset);
  int32_t lines = 0;  // to scroll, positive down

  // The cursor is off the painted rows, so CursorLineStart alone tracks its line.
  if (row < 0) {
    // Outside the view nothing is drawn: the line start steps by itself.
    if (key == CursorKey::Left || key == CursorKey::Right) {
      moveSideways(v, key, true);
    } else if (key == CursorKey::Up) {
      const uint32_t start = previousLine(src, fmt, v.CursorLineStart, 1);
      // The cursor moves back by as much as the line start did; the min keeps it from going below
      // 0.
      v.CursorOffset -= std::min(v.CursorOffset, v.CursorLineStart - start);
      v.CursorLineStart = start;
    } else {
      const uint32_t start = nextLine(src, fmt, v.CursorLineStart, 1);
      v.CursorOffset += start - v.CursorLineStart;
      v.CursorLineStart = start;
    }
  } else {
    const uint32_t rows = c.lineSlots - 1;
    const uint32_t line = rowOffset[row];
    // Where the line of row r ends; past the painted rows, the next line start.
    auto lineEnd = [&](uint32_t r) {
      const uint32_t end = rowLineEnd(rowOffset, c.lineSlots, r);
      // When the table gives no end after the row's start, nextLine computes one.
      return end > rowOffset[r] ? end : nextLine(src, fmt, rowOffset[r], 1);
    };
    const uint32_t index = v.CursorOffset - line;
    v.CursorLineStart = line;
    switch (key) {
      case CursorKey::Left:
        moveSideways(v, key, true);
        // Stepping before the line's start puts the cursor on the previous line; one line is
        // scrolled only if the cursor left the top.
        if (v.CursorOffset < line) {
          v.CursorLineStart = previousLine(src, fmt, line, 1);
          if (v.CursorOffset < v.TopOffset) lines = -1;
        }
        break;
      case CursorKey::Right: {
        // The end is taken before the move, since the move changes CursorOffset.
        const uint32_t end = lineEnd(uint32_t(row));
        moveSideways(v, key, true);
        if (v.CursorOffset >= end) {
          v.CursorLineStart = end;
          // The view scrolls only when the cursor passes where painting stopped.
          if (v.CursorOffset >= rowOffset[rows]) lines = 1;
        }
        break;
      }
      case CursorKey::Up: {
        int32_t k = row - 1;
        while (k >= 0 && rowOffset[k] == line) --k;
        if (k >= 0) {
          placeOnLine(v, rowOffset[k], line, index);
        } else if (line > 0) {
          const uint32_t previous = previousLine(src, fmt, line, 1);
          // The previous line's end is capped at the current line's start, so the index cannot run
          // into the current line.
          placeOnLine(v, previous, std::min(nextLine(src, fmt, previous, 1), line), index);
          lines = -1;
        }
        break;
      }
      case CursorKey::Down:
        // With at least two painted rows below, the next row's entry is the next line's start.
        // Nearer the bottom, nextLine is used and the view scrolls.
        if (uint32_t(row) + 2 < rows) {
          const uint32_t next = rowOffset[row + 1];
          if (next <= last) placeOnLine(v, next, lineEnd(uint32_t(row) + 1), index);
        } else {
          const uint32_t next = nextLine(src, fmt, line, 1);
          // next > line makes sure nextLine advanced; next <= last keeps the new line inside the
          // file.
          if (next > line && next <= last) {
            placeOnLine(v, next, nextLine(src, fmt, line, 2), index);
            // The view scrolls by the rows between this line's code row and the next one's
            // (markers, names, references), or by one row without that callback.
            lines = c.rowsToNextLine ? int32_t(c.rowsToNextLine(line)) : 1;
          }
        }
        break;
    }
  }
  if (lines) scrollLines(v, lines, c.scroll);
  // Sideways and downward steps can reach past the last byte, so the cursor is brought back onto
  // it.
  v.CursorOffset = std::min(v.CursorOffset, last);
  const bool outside =
      v.CursorOffset < v.TopOffset || (c.viewEnd && v.CursorOffset >= c.viewEnd(v.TopOffset));
  // A cursor still outside the view gets a top lineSlots / 3 lines before it. With 31 slots, that
  // is 10 lines above, about a third of the view.
  if (outside) v.TopOffset = previousLine(src, fmt, v.CursorOffset, c.lineSlots / 3);
  return v.TopOffset != top;
}

}  // namespace ryx
