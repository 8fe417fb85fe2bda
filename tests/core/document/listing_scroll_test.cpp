/*
 * Exercises scrollListing, which applies one scroll-bar request to a TViewState and returns what
 * the bar and window should do next: a new position, perhaps a new range, a repaint, or a message
 * box. Every call reads the same shared image of one-byte lines through context(), while each test
 * sets the file size, top offset and hex flag in its own view. Code mode moves by bytes up to
 * FileSize − 1, and hex mode moves by 16-byte rows. A drag whose position can't be read switches
 * the bar to a 0..50000 scaled range until EndScroll restores the real one.
 */
#include <gtest/gtest.h>

#include "../listing/listing_fixture.h"
#include "core/document/listing_scroll.h"

namespace ryx::test {
namespace {

// A raw file of one-byte instructions: every code line is one byte long.
ListingImage& nops() {
  // Static, so the 0x1000-byte image is built once and every context points into the same object;
  // the tests vary the view's FileSize, not this image.
  static ListingImage img(std::vector<uint8_t>(0x1000, 0x90));
  return img;
}

// Defaults to a cursor that stays put; only CursorFollowsTheView passes true.
TScrollContext context(uint32_t lines, bool follow = false) {
  TScrollContext c;
  c.wholeLines = lines;
  c.cursorFollows = follow;
  c.src = &nops().src;
  c.fmt.code16 = true;
  return c;
}

// The message box's text and caption, empty without one.
std::string text(const TScrollOutcome& out) { return out.message ? out.message->text : ""; }
std::string caption(const TScrollOutcome& out) { return out.message ? out.message->caption : ""; }

// barPosition is what the scroll bar reported. In code mode ThumbPosition and EndScroll take it as
// the new top, and a failed track read falls back to it.
TScrollRequest request(ScrollCode code, int32_t bar = 0) {
  TScrollRequest r;
  r.code = code;
  r.barPosition = bar;
  return r;
}

// Fills both the track and thumb positions with one value, so each read kind sees the same number.
// bar stays separate, and a Failed read lands on it: track(Failed, 0xABC, 5) puts the code view at
// 5.
TScrollRequest track(TrackRead how, int32_t position, int32_t bar = 0) {
  TScrollRequest r = request(ScrollCode::ThumbTrack, bar);
  r.track = how;
  r.trackPosition = position;
  r.thumbPosition = position;
  return r;
}

TViewState view(uint32_t size, uint32_t top, uint32_t hex = 0) {
  TViewState v;
  v.FileSize = size;
  v.TopOffset = top;
  v.HexMode = hex;
  return v;
}

// A one-byte file has range 0 in both modes, so for every kind of move the top, the scaled flag
// and the reported position stay 0 and no new range is sent.
TEST(ListingScroll, OneByteFileNeverMoves) {
  const TScrollRequest requests[] = {request(ScrollCode::LineDown), request(ScrollCode::PageDown),
                                     request(ScrollCode::Bottom), request(ScrollCode::EndScroll, 3),
                                     track(TrackRead::Read, 7), track(TrackRead::Unbound, 7)};
  for (uint32_t hex : {0u, 1u}) {
    for (const TScrollRequest& r : requests) {
      TViewState v = view(1, 0, hex);
      TScrollOutcome out = scrollListing(v, r, context(20));
      EXPECT_EQ(v.TopOffset, 0u);
      EXPECT_EQ(v.ThumbScaled, 0u);
      EXPECT_FALSE(out.setRange);
      EXPECT_EQ(out.position, 0);
    }
  }
}

TEST(ListingScroll, CodeRequestsMoveByLinesPagesAndPositions) {
  struct Case { const char* name; TScrollRequest r; uint32_t lines, top, expected; };
  const Case cases[] = {
      {"line down", request(ScrollCode::LineDown), 20, 10, 11},
      {"line up", request(ScrollCode::LineUp), 20, 10, 9},
      {"line up at 0", request(ScrollCode::LineUp), 20, 0, 0},
      {"page down", request(ScrollCode::PageDown), 20, 10, 29},
      {"page up", request(ScrollCode::PageUp), 20, 30, 11},
      {"page down, one line", request(ScrollCode::PageDown), 1, 10, 10},
      {"page down, no whole line", request(ScrollCode::PageDown), 0, 10, 10},
      {"line down at the end", request(ScrollCode::LineDown), 20, 0xFFF, 0xFFF},
      {"top", request(ScrollCode::Top), 20, 10, 0},
      {"bottom", request(ScrollCode::Bottom), 20, 10, 0xFFF},
      {"thumb position takes the bar", request(ScrollCode::ThumbPosition, 0x345), 20, 10, 0x345},
      {"end of scroll takes the bar", request(ScrollCode::EndScroll, 0x345), 20, 10, 0x345},
      {"track read in 32 bits", track(TrackRead::Read, 0xABC, 5), 20, 10, 0xABC},
      {"track past the end", track(TrackRead::Read, 0x5000, 5), 20, 10, 0xFFF},
      {"track not readable", track(TrackRead::Failed, 0xABC, 5), 20, 10, 5},
  };
  for (const Case& c : cases) {
    TViewState v = view(0x1000, c.top);
    TScrollOutcome out = scrollListing(v, c.r, context(c.lines));
    EXPECT_EQ(v.TopOffset, c.expected) << c.name;
    EXPECT_TRUE(out.setPosition) << c.name;
    EXPECT_EQ(out.position, int32_t(c.expected)) << c.name;
    EXPECT_FALSE(out.setRange) << c.name;
    EXPECT_TRUE(out.repaint) << c.name;
    // Only an unreadable track brings a message; in code mode it has text and an empty caption.
    EXPECT_EQ(text(out), c.r.track == TrackRead::Failed ? "GetScrollInfo 未工作..." : "") << c.name;
    EXPECT_EQ(caption(out), "") << c.name;
  }
}

// The first Unbound event only converts the current top: 0x7FF / 0xFFF × 50000 = 24993.9,
// truncated to 24993, with the top left where it was.
TEST(ListingScroll, CodeDragWithoutScrollInfoRunsOnTheScaledRange) {
  // The scaled drag maps 0..50000 onto 0..FileSize − 1 − lines, here 4095 − 20 = 4075, not onto
  // the full 0xFFF.
  const uint32_t lines = 20, scale = 0x1000 - 1 - lines;
  TViewState v = view(0x1000, 0x7FF);
  TScrollOutcome out = scrollListing(v, track(TrackRead::Unbound, 0x7FF), context(lines));
  EXPECT_EQ(v.ThumbScaled, 1u);
  EXPECT_TRUE(out.setRange);
  EXPECT_EQ(out.rangeMax, 50000);
  EXPECT_EQ(out.position, int32_t(double(0x7FF) / 0xFFF * 50000));
  EXPECT_EQ(v.TopOffset, 0x7FFu);

  out = scrollListing(v, track(TrackRead::Unbound, 10000, 24993), context(lines));
  // 10000 × 4075 / 50000 = 815; the position echoes the thumb, and the range is not sent again
  // while scaled.
  EXPECT_EQ(v.TopOffset, 10000 * scale / 50000);
  EXPECT_EQ(out.position, 10000);
  EXPECT_FALSE(out.setRange);

  // Beyond the scaled range: a message and nothing else.
  out = scrollListing(v, track(TrackRead::Unbound, 50001, 10000), context(lines));
  EXPECT_EQ(text(out), "thumbPos=00050001");
  EXPECT_EQ(caption(out), "THUMBPOS>50000!!!!!");
  EXPECT_FALSE(out.repaint);
  EXPECT_FALSE(out.setPosition);
  EXPECT_EQ(v.TopOffset, 10000 * scale / 50000);

  // Released at the end: the view stays where the drag showed it.
  out = scrollListing(v, track(TrackRead::Unbound, 50000, 10000), context(lines));
  EXPECT_EQ(v.TopOffset, scale);
  // EndScroll ends the scaled drag: ThumbScaled returns to 0, and the bar gets the real range
  // 0xFFF with position 4075, where the drag left the top.
  out = scrollListing(v, request(ScrollCode::EndScroll, 50000), context(lines));
  EXPECT_EQ(v.ThumbScaled, 0u);
  EXPECT_EQ(v.TopOffset, scale);
  EXPECT_TRUE(out.setRange);
  EXPECT_EQ(out.rangeMax, 0xFFF);
  EXPECT_EQ(out.position, int32_t(scale));
}

TEST(ListingScroll, HexRequestsMoveByRows) {
  // 0x1000 bytes, 20 whole lines: range 0 .. 238.
  struct Case { const char* name; TScrollRequest r; uint32_t top, expected; };
  // Hex mode steps by 16-byte rows and keeps the top's low digit, so a line up from 0x105 gives
  // 0xF5, and a page is 19 rows (0x130). A line down from the last row 0xFF0 is taken back, and
  // Bottom lands on 0xF10. ThumbPosition and EndScroll leave the top alone here, unlike code mode.
  // A read track of 0x30 from 0x203 ends at 0x2F3, which is row 0x2F with the low digit 3 kept.
  const Case cases[] = {
      {"line down", request(ScrollCode::LineDown), 0x100, 0x110},
      {"line down at the last row is undone", request(ScrollCode::LineDown), 0xFF0, 0xFF0},
      {"line up", request(ScrollCode::LineUp), 0x105, 0xF5},
      {"line up at the top", request(ScrollCode::LineUp), 0x8, 0},
      {"page down", request(ScrollCode::PageDown), 0x100, 0x100 + 19 * 16},
      {"page up", request(ScrollCode::PageUp), 0x200, 0x200 - 19 * 16},
      {"top", request(ScrollCode::Top), 0x200, 0},
      {"bottom leaves five rows empty", request(ScrollCode::Bottom), 0x200, 0xF10},
      {"thumb position keeps the top", request(ScrollCode::ThumbPosition, 3), 0x200, 0x200},
      {"end of scroll keeps the top", request(ScrollCode::EndScroll, 3), 0x200, 0x200},
      {"track read in 32 bits", track(TrackRead::Read, 0x30), 0x203, 0x2F3},
      {"track at the top", track(TrackRead::Read, 0), 0x203, 0},
      {"track not readable", track(TrackRead::Failed, 0x30), 0x203, 0x203},
  };
  for (const Case& c : cases) {
    TViewState v = view(0x1000, c.top, 1);
    TScrollOutcome out = scrollListing(v, c.r, context(20));
    EXPECT_EQ(v.TopOffset, c.expected) << c.name;
    // The reported position is the top's row, top >> 4: 0x2F3 gives 0x2F.
    EXPECT_EQ(out.position, int32_t(c.expected >> 4)) << c.name;
    EXPECT_TRUE(out.repaint) << c.name;
    const bool failed = c.r.track == TrackRead::Failed;
    // The hex path's failure text differs from the code path's and comes with a caption.
    EXPECT_EQ(text(out), failed ? "GetScrollInfo 未工作 (2)" : "") << c.name;
    EXPECT_EQ(caption(out), failed ? "TdumpWin::EvVScroll()" : "") << c.name;
  }
}

// Hex drags scale over the 238 rows. 0x770 is row 119, shown as 119 / 238 × 50000 = 25000, and
// 25000 maps back to 119 rows = 0x770. Unlike the unscaled hex EndScroll, this one takes its bar
// position: 50000 becomes row 238, top 0xEE0, and the range is set back to 238.
TEST(ListingScroll, HexDragWithoutScrollInfoRunsOnTheScaledRange) {
  const int32_t rows = 238;
  TViewState v = view(0x1000, 0x770, 1);
  TScrollOutcome out = scrollListing(v, track(TrackRead::Unbound, 0x77), context(20));
  EXPECT_EQ(v.ThumbScaled, 1u);
  EXPECT_EQ(out.rangeMax, 50000);
  EXPECT_EQ(out.position, int32_t(double(0x77) / rows * 50000));
  out = scrollListing(v, track(TrackRead::Unbound, 25000), context(20));
  EXPECT_EQ(v.TopOffset, uint32_t(25000 * rows / 50000 * 16));
  EXPECT_EQ(out.position, 25000);
  out = scrollListing(v, request(ScrollCode::EndScroll, 50000), context(20));
  EXPECT_EQ(v.ThumbScaled, 0u);
  EXPECT_EQ(v.TopOffset, uint32_t(rows * 16));
  EXPECT_EQ(out.rangeMax, rows);
  EXPECT_EQ(out.position, rows);

  // A dump that fits the window has no rows to scale by.
  TViewState small = view(0x80, 0, 1);
  out = scrollListing(small, track(TrackRead::Unbound, 0), context(20));
  EXPECT_EQ(out.position, 0);
  scrollListing(small, track(TrackRead::Unbound, 40000), context(20));
  EXPECT_EQ(small.TopOffset, 0u);
}

TEST(ListingScroll, CursorFollowsTheView) {
  struct Case { const char* name; uint32_t hex; TScrollRequest r; uint32_t top, cursor, low;
                uint32_t expectedCursor, expectedLow, clamp; };
  // With cursorFollows set, a cursor scrolled out of view is moved onto the view. In code mode Top
  // puts it at 0 and Bottom at 0xFFF on the low nibble, and a line down from 0x100 moves a cursor
  // at 0x100 to 0x101. Hex mode keeps the cursor's column: a page down to 0x230 moves 0x105 to
  // 0x235. A page up to 0x1D0, whose last of 20 rows is 0x300, moves 0x4F7 to 0x307.
  // ClampCursorToView ends up 1 in every code case except the one where the cursor moved, and 0 in
  // every hex case.
  const Case cases[] = {
      {"code top", 0, request(ScrollCode::Top), 0x100, 0x150, 1, 0, 0, 1},
      {"code bottom", 0, request(ScrollCode::Bottom), 0x100, 0x150, 0, 0xFFF, 1, 1},
      {"code cursor above the new top", 0, request(ScrollCode::LineDown), 0x100, 0x100, 1, 0x101, 1, 0},
      {"code cursor below the top", 0, request(ScrollCode::LineDown), 0x100, 0x180, 1, 0x180, 1, 1},
      {"hex cursor above keeps its column", 1, request(ScrollCode::PageDown), 0x100, 0x105, 1, 0x235, 1, 0},
      {"hex cursor below keeps its column", 1, request(ScrollCode::PageUp), 0x300, 0x4F7, 0, 0x307, 0, 0},
      {"hex cursor inside stays", 1, request(ScrollCode::LineDown), 0x100, 0x180, 0, 0x180, 0, 0},
      {"hex bottom", 1, request(ScrollCode::Bottom), 0x100, 0x180, 0, 0xFFF, 1, 0},
  };
  for (const Case& c : cases) {
    TViewState v = view(0x1000, c.top, c.hex);
    v.CursorOffset = c.cursor;
    v.CursorLowNibble = c.low;
    scrollListing(v, c.r, context(20, true));
    EXPECT_EQ(v.CursorOffset, c.expectedCursor) << c.name;
    EXPECT_EQ(v.CursorLowNibble, c.expectedLow) << c.name;
    EXPECT_EQ(v.ClampCursorToView, c.clamp) << c.name;
  }
  // Without the setting the cursor stays.
  TViewState v = view(0x1000, 0x100);
  v.CursorOffset = 0x20;
  scrollListing(v, request(ScrollCode::Bottom), context(20));
  EXPECT_EQ(v.CursorOffset, 0x20u);
  EXPECT_EQ(v.ClampCursorToView, 0u);
}

}  // namespace
}  // namespace ryx::test
