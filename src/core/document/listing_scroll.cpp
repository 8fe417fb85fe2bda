/*
 * Turns each scroll-bar request into a new TopOffset and into what the window must do to its bar
 * (range, position, message, repaint). scrollListing handles files under two bytes and picks
 * scrollCode or scrollHex by HexMode. Both share the scaled drag: when the thumb's 32-bit position
 * cannot be read, the first ThumbTrack switches the bar to 0..kScaledThumbRange and sets
 * ThumbScaled. Later tracks map back through scaled(), and EndScroll restores the real range. A
 * following cursor is kept with the view.
 */
#include "core/document/listing_scroll.h"

#include <algorithm>
#include <cstdio>

#include "core/document/view_modes.h"
#include "core/listing/line_stepping.h"
#include "core/listing/listing_view.h"

namespace ryx {
namespace {

constexpr const char kTrackFailedText[] = "GetScrollInfo 未工作...";
constexpr const char kHexTrackFailedText[] = "GetScrollInfo 未工作 (2)";
constexpr const char kHexTrackFailedCaption[] = "TdumpWin::EvVScroll()";
constexpr const char kThumbTooFarFormat[] = "thumbPos=%.8i";
constexpr const char kThumbTooFarCaption[] = "THUMBPOS>50000!!!!!";

// A range of zero gives 0 instead of dividing by zero. For example, 25000 on a scale of 969 over
// 50000 gives 484.
int64_t scaled(int64_t value, int64_t scale, int64_t range) { return range > 0 ? value * scale / range : 0; }

void startScaledDrag(TViewState& v, TScrollOutcome& out, int32_t position) {
  v.ThumbScaled = 1;
  out.setRange = true;
  out.rangeMax = kScaledThumbRange;
  out.setPosition = true;
  out.position = position;
}

// Top and bottom take a following cursor along to the file's first or last byte.
void cursorToEnd(TViewState& v, const TScrollContext& c, bool last) {
  if (!c.cursorFollows) return;
  v.CursorOffset = last ? v.FileSize - 1 : 0;
  v.CursorLowNibble = last;
}

// The rows of a code drag's scale: the last window full of lines sits at its end.
int64_t codeDragScale(const TViewState& v, uint32_t wholeLines) {
  // For example, FileSize 1000 with 30 lines gives 969; a small file gives 0.
  return std::max<int64_t>(int64_t(v.FileSize) - 1 - wholeLines, 0);
}

void scrollCode(TViewState& v, const TScrollRequest& r, const TScrollContext& c, TScrollOutcome& out) {
  const TLineSources& src = *c.src;
  // A page keeps one row in common with the last view: 30 whole lines step 29 lines.
  const uint32_t page = c.wholeLines > 0 ? c.wholeLines - 1 : 0;
  const int64_t last = int64_t(v.FileSize) - 1;
  // The target starts as the bar's old position, which ThumbPosition and the unbound or failed
  // track cases keep.
  int64_t t = r.barPosition;
  switch (r.code) {
    case ScrollCode::LineUp: t = previousLine(src, c.fmt, v.TopOffset, 1); break;
    case ScrollCode::LineDown: t = nextLine(src, c.fmt, v.TopOffset, 1); break;
    case ScrollCode::PageUp: t = previousLine(src, c.fmt, v.TopOffset, page); break;
    case ScrollCode::PageDown: t = nextLine(src, c.fmt, v.TopOffset, page); break;
    case ScrollCode::ThumbPosition: break;
    case ScrollCode::ThumbTrack:
      if (r.track == TrackRead::Read) {
        // In disassembly, bar positions are file offsets, so the read position is the new top as
        // it stands.
        t = r.trackPosition;
      } else if (r.track == TrackRead::Failed) {
        out.message = TMessage{kTrackFailedText, ""};
      } else if (!v.ThumbScaled) {
        // The first unscaled track only switches the bar to the scaled range at the top's share of
        // the file. The top itself does not move, because ThumbScaled now skips the step below.
        startScaledDrag(v, out, int32_t(double(v.TopOffset) / double(last) * kScaledThumbRange));
      } else if (r.thumbPosition > kScaledThumbRange) {
        char text[32];
        std::snprintf(text, sizeof text, kThumbTooFarFormat, r.thumbPosition);
        out.message = TMessage{text, kThumbTooFarCaption};
        return;  // nothing changes, nothing to repaint
      } else {
        // A scaled track sets the top directly, which need not be a line start. Thumb 25000 on a
        // scale of 969 gives 484.
        v.TopOffset = uint32_t(scaled(r.thumbPosition, codeDragScale(v, c.wholeLines), kScaledThumbRange));
        out.setPosition = true;
        out.position = r.thumbPosition;
      }
      break;
    case ScrollCode::Top:
      t = 0;
      cursorToEnd(v, c, false);
      break;
    case ScrollCode::Bottom:
      t = last;
      cursorToEnd(v, c, true);
      break;
    case ScrollCode::EndScroll:
      if (v.ThumbScaled) {
        // The drag ends where its last track request showed.
        v.ThumbScaled = 0;
        out.setRange = true;
        out.rangeMax = scrollRangeMax(v, c.wholeLines);
        // Ending a scaled drag maps the bar's scaled position back onto the drag's scale and
        // restores the real range.
        t = scaled(r.barPosition, codeDragScale(v, c.wholeLines), kScaledThumbRange);
      }
      break;
  }
  // Every target is clamped into the file, whichever request produced it.
  t = std::clamp<int64_t>(t, 0, last);
  // During a scaled drag the bar already holds the thumb position, so the unscaled position is not
  // written over it.
  if (!v.ThumbScaled) {
    v.TopOffset = uint32_t(t);
    out.setPosition = true;
    out.position = scrollPosition(v);
  }
  // A cursor above the top jumps onto it. Otherwise only ClampCursorToView is set, since where the
  // view ends depends on a line layout not computed here.
  if (c.cursorFollows) {
    if (v.CursorOffset < v.TopOffset)
      v.CursorOffset = v.TopOffset;
    else
      v.ClampCursorToView = 1;
  }
  out.repaint = true;
}

void scrollHex(TViewState& v, const TScrollRequest& r, const TScrollContext& c, TScrollOutcome& out) {
  const int64_t lines = c.wholeLines;
  const int64_t t0 = v.TopOffset;
  // A page is one row short of a window: 30 lines step 464 bytes.
  const int64_t page = 16 * lines - 16;
  const int64_t rows = scrollRangeMax(v, c.wholeLines);  // R: the row range
  int64_t t = t0;
  switch (r.code) {
    case ScrollCode::LineUp: t -= 16; break;
    case ScrollCode::LineDown: t += 16; break;
    case ScrollCode::PageUp: t -= page; break;
    case ScrollCode::PageDown: t += page; break;
    case ScrollCode::ThumbTrack:
      if (r.track == TrackRead::Read) {
        // The read position counts 16-byte rows. The top keeps its column within the row and goes
        // one row back: position 10 with t0 0x23 gives 160 + 3 - 16 = 147.
        t = int64_t(r.trackPosition) * 16 + (t0 & 15) - 16;
      } else if (r.track == TrackRead::Failed) {
        out.message = TMessage{kHexTrackFailedText, kHexTrackFailedCaption};
      } else if (!v.ThumbScaled) {
        // The thumb is placed at the top's row (t0 >> 4) as a share of the row range.
        startScaledDrag(v, out, rows > 0 ? int32_t(double(t0 >> 4) / double(rows) * kScaledThumbRange) : 0);
      } else {
        // Scaled drags land on whole rows; the top's column is dropped.
        t = scaled(r.thumbPosition, rows, kScaledThumbRange) * 16;
        out.setPosition = true;
        out.position = r.thumbPosition;
      }
      break;
    case ScrollCode::Top:
      t = 0;
      cursorToEnd(v, c, false);
      break;
    case ScrollCode::Bottom:
      // Rounded down, also below zero, which the check below turns into 0.
      t = (int64_t(v.FileSize) - 16 * lines + 80) & ~int64_t(15);
      cursorToEnd(v, c, true);
      break;
    case ScrollCode::EndScroll:
      if (v.ThumbScaled) {
        v.ThumbScaled = 0;
        t = scaled(r.barPosition, rows, kScaledThumbRange) * 16;
        out.setRange = true;
        out.rangeMax = int32_t(rows);
      }
      break;
    case ScrollCode::ThumbPosition: break;
  }
  // A target at or past the file's end keeps the old top instead of being clamped; a negative one
  // becomes 0.
  if (t >= int64_t(v.FileSize)) t = t0;
  if (t < 0) t = 0;
  v.TopOffset = uint32_t(t);
  if (c.cursorFollows) {
    const int64_t top = v.TopOffset;
    int64_t cursor = v.CursorOffset;
    // The column comes from the low four bits of the distance, also when the cursor is above the
    // top. A cursor above moves to that column in the first row.
    const int64_t column = (cursor - top) & 15;
    // With top 0x100, 10 lines and cursor 0x1F7, the cursor is below, column 7, and moves to 0x1A0
    // + 7 - 16 = 0x197.
    if (cursor < top)
      cursor = top + column;
    else if (top + 16 * lines < cursor)
      cursor = top + 16 * lines + column - 16;
    // The moved cursor never passes the last byte.
    v.CursorOffset = uint32_t(std::min<int64_t>(cursor, int64_t(v.FileSize) - 1));
  }
  if (!v.ThumbScaled) {
    out.setPosition = true;
    out.position = scrollPosition(v);
  }
  out.repaint = true;
}

}  // namespace

TScrollOutcome scrollListing(TViewState& v, const TScrollRequest& r, const TScrollContext& c) {
  TScrollOutcome out;
  // Covers files of zero or one byte.
  if (v.FileSize < 2) {
    // Nothing to scroll: the top stays on the only byte.
    v.TopOffset = 0;
    v.ThumbScaled = 0;
    out.setPosition = true;
    out.repaint = true;
    return out;
  }
  if (v.HexMode)
    scrollHex(v, r, c, out);
  else
    scrollCode(v, r, c, out);
  return out;
}

}  // namespace ryx
