// The editing cursor in the listing window: typing hex digits and characters
// over the file, the arrow keys across lines and rows with the view following,
// undo of typed bytes, the status texts, the cursor's colours, double clicks
// on addresses and the hover over reference numbers.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/document/command_ids.h"
#include "core/document/status_texts.h"
#include "core/listing/listing_view.h"
#include "core/settings/settings.h"
#include "listing_helpers.h"
#include "window_capture.h"

namespace ryx::test {
namespace {

struct Listing {
  Listing() : dll("notepad.exe"), h(dll.h), doc(h.doc()), v(doc.View()) {}
  void Char(wchar_t c) {
    SendMessageW(doc.GetHandle(), WM_CHAR, c, 0);
    h.pump();
  }
  void Command(UINT id) {
    SendMessageW(h.frame(), WM_COMMAND, id, 0);
    h.pump();
  }
  uint8_t ByteAt(uint32_t offset) {
    TBlockLock lock(doc.Document().block());
    return lock.bytes()[offset];
  }
  void Cursor(uint32_t state, uint32_t offset, uint32_t low = 0) {
    v.CursorState = state;
    v.CursorOffset = offset;
    v.CursorLowNibble = low;
    PaintedRows(h);
  }
  // The first painted code row at or after `from`.
  uint32_t CodeRow(uint32_t from = 0) {
    for (uint32_t r = from; r < doc.Listing().Screen().RowCount; ++r)
      if (doc.Listing().Screen().Rows[r].kind == RowKind::Code) return r;
    return doc.Listing().Screen().RowCount;
  }
  uint32_t LastCodeRow() {
    uint32_t last = 0;
    for (uint32_t r = 0; r < doc.Listing().Screen().RowCount; ++r)
      if (doc.Listing().Screen().Rows[r].kind == RowKind::Code) last = r;
    return last;
  }
  std::string OffsetText() { return h.app().OffsetGadget->GetText(); }
  std::string ValueText() { return h.app().ValueGadget->GetText(); }
  // The listing's pixel at a character cell's top-left corner.
  uint32_t CellPixel(uint32_t column, uint32_t row) {
    POINT p = {LONG(column) * doc.Listing().CharWidth(), LONG(row) * doc.Listing().LineHeight()};
    MapWindowPoints(doc.GetHandle(), h.frame(), &p, 1);
    return CaptureFrame(h.frame()).at(p.x, p.y);
  }

  LoadedDll dll;
  AppHarness& h;
  win::TDWin& doc;
  TViewState& v;
};

TEST(Keyboard, HexDigitsFillAByteAndUndoStepsBackThroughTheDigits) {
  Listing l;
  l.Command(CM_HEXMODE);
  l.v.TopOffset = 0x400;
  const uint32_t at = 0x412;
  const uint8_t original = l.ByteAt(at);
  l.Cursor(1, at);
  l.Char(L'4');
  const uint8_t firstDigit = uint8_t(0x40 | (original & 0x0F));
  EXPECT_EQ(l.ByteAt(at), firstDigit);
  EXPECT_EQ(l.v.CursorOffset, at);
  EXPECT_EQ(l.v.CursorLowNibble, 1u);
  l.Char(L'1');
  EXPECT_EQ(l.ByteAt(at), 0x41);
  EXPECT_EQ(l.v.CursorOffset, at + 1);
  EXPECT_EQ(l.v.CursorLowNibble, 0u);
  EXPECT_TRUE(l.doc.Document().FileChanged);
  // Other characters type nothing on the digits.
  l.Char(L'x');
  l.Char(L' ');
  EXPECT_EQ(l.v.CursorOffset, at + 1);
  EXPECT_EQ(l.doc.Document().history().undoPos(), 2);

  Key(l.h, VK_BACK);
  EXPECT_EQ(l.ByteAt(at), firstDigit);
  EXPECT_EQ(l.v.CursorOffset, at);
  EXPECT_EQ(l.v.CursorLowNibble, firstDigit != 0x41 ? 1u : 0u);
  Key(l.h, VK_BACK);
  EXPECT_EQ(l.ByteAt(at), original);
  EXPECT_FALSE(l.doc.Document().FileChanged);
}

TEST(Keyboard, CharactersReplaceBytesUpToTheLastOne) {
  Listing l;
  l.Command(CM_HEXMODE);
  l.v.TopOffset = 0x400;
  l.Cursor(2, 0x420);
  l.Char(L'H');
  l.Char(L'i');
  l.Char(L'\t');
  l.Char(L'\b');
  l.Char(L'\xE9');  // e acute, one byte in the listing's code page
  EXPECT_EQ(l.ByteAt(0x420), 'H');
  EXPECT_EQ(l.ByteAt(0x421), 'i');
  EXPECT_EQ(l.ByteAt(0x422), 0xE9);
  EXPECT_EQ(l.v.CursorOffset, 0x423u);
  EXPECT_EQ(l.doc.Document().history().undoPos(), 3);
  // The last byte takes the character and keeps the cursor.
  const uint32_t last = l.doc.Document().fileSize() - 1;
  l.v.TopOffset = last & ~15u;
  l.Cursor(2, last);
  l.Char(L'Z');
  EXPECT_EQ(l.ByteAt(last), 'Z');
  EXPECT_EQ(l.v.CursorOffset, last);
}

TEST(Keyboard, TypingPastTheLastHexRowScrollsIt) {
  Listing l;
  l.Command(CM_HEXMODE);
  l.v.TopOffset = 0x400;
  const uint32_t rows = l.doc.Listing().WholeLines();
  const uint32_t lastByte = 0x400 + kHexBytesPerRow * rows - 1;
  l.Cursor(2, lastByte);
  l.Char(L'A');
  EXPECT_EQ(l.v.CursorOffset, lastByte + 1);
  EXPECT_EQ(l.v.TopOffset, 0x410u);
}

TEST(Keyboard, HexCursorCrossesRowsAndTheViewFollowsAtItsEdges) {
  Listing l;
  l.Command(CM_HEXMODE);
  l.v.TopOffset = 0x400;
  const uint32_t rows = l.doc.Listing().WholeLines();
  const uint32_t lastRow = 0x400 + kHexBytesPerRow * (rows - 1);
  l.Cursor(1, lastRow + 15, 1);
  Key(l.h, VK_RIGHT);
  EXPECT_EQ(l.v.CursorOffset, lastRow + 16);
  EXPECT_EQ(l.v.CursorLowNibble, 0u);
  EXPECT_EQ(l.v.TopOffset, 0x410u);
  EXPECT_EQ(GetScrollPos(l.doc.GetHandle(), SB_VERT), 0x41);
  Key(l.h, VK_LEFT);
  EXPECT_EQ(l.v.CursorOffset, lastRow + 15);
  EXPECT_EQ(l.v.CursorLowNibble, 1u);
  EXPECT_EQ(l.v.TopOffset, 0x410u);
  // Up on the top row scrolls one row back; Down in the middle does not scroll.
  l.Cursor(1, 0x413);
  Key(l.h, VK_UP);
  EXPECT_EQ(l.v.CursorOffset, 0x403u);
  EXPECT_EQ(l.v.TopOffset, 0x400u);
  Key(l.h, VK_DOWN);
  EXPECT_EQ(l.v.CursorOffset, 0x413u);
  EXPECT_EQ(l.v.TopOffset, 0x400u);
  // With Ctrl held the arrows scroll instead.
  SendMessageW(l.doc.GetHandle(), WM_KEYDOWN, VK_CONTROL, 0);
  Key(l.h, VK_DOWN);
  SendMessageW(l.doc.GetHandle(), WM_KEYUP, VK_CONTROL, 0);
  EXPECT_EQ(l.v.CursorOffset, 0x413u);
  EXPECT_EQ(l.v.TopOffset, 0x410u);
}

TEST(Keyboard, HexCursorIsDrawnWithItsAddressAndValue) {
  Listing l;
  l.Command(CM_HEXMODE);
  l.v.TopOffset = 0x400;
  l.Cursor(1, 0x412);
  const TColors& colors = l.h.app().Settings().colors;
  // Byte 2 of the second row: its digits start in column 16, its character in 54.
  EXPECT_EQ(l.CellPixel(16, 1), PixelOf(colors.Cursor));
  EXPECT_EQ(l.CellPixel(54, 1), PixelOf(colors.Cursor_hint));
  EXPECT_EQ(l.OffsetText(), offsetText(l.doc.offsetToDisplay(0x412)));
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | l.ByteAt(0x412 + i);
  EXPECT_EQ(l.ValueText(), valueText(value, false));
  // On the characters the colours change places; without focus both are grey.
  l.Cursor(2, 0x412);
  EXPECT_EQ(l.CellPixel(16, 1), PixelOf(colors.Cursor_hint));
  EXPECT_EQ(l.CellPixel(54, 1), PixelOf(colors.Cursor));
  SendMessageW(l.doc.GetHandle(), WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(l.CellPixel(16, 1), PixelOf(RGB(213, 213, 213)));
  EXPECT_EQ(l.CellPixel(54, 1), PixelOf(RGB(107, 107, 107)));
  SendMessageW(l.doc.GetHandle(), WM_SETFOCUS, 0, 0);
}

TEST(Keyboard, CodeCursorTypesAndFollowsTheLines) {
  Listing l;
  PaintedRows(l.h);
  const TListingScreen& s = l.doc.Listing().Screen();
  const uint32_t row = l.CodeRow();
  ASSERT_LT(row, s.RowCount);
  const uint32_t line = s.LineOffsets[row];
  l.Cursor(1, line);
  l.Char(L'9');
  l.Char(L'0');
  EXPECT_EQ(l.ByteAt(line), 0x90);
  EXPECT_EQ(l.v.CursorOffset, line + 1);
  EXPECT_EQ(l.OffsetText(), offsetText(l.doc.offsetToDisplay(line + 1)));
  Key(l.h, VK_BACK);
  Key(l.h, VK_BACK);
  PaintedRows(l.h);

  // Right from the line's last digit goes on to the next line's first.
  const uint32_t next = s.LineOffsets[l.CodeRow(row + 1)];
  l.Cursor(1, next - 1, 1);
  Key(l.h, VK_RIGHT);
  EXPECT_EQ(l.v.CursorOffset, next);
  EXPECT_EQ(l.v.CursorLowNibble, 0u);
  EXPECT_EQ(l.v.CursorLineStart, next);
  Key(l.h, VK_LEFT);
  EXPECT_EQ(l.v.CursorOffset, next - 1);
  EXPECT_EQ(l.v.CursorLowNibble, 1u);
  // Down keeps the byte index, or takes a shorter line's last byte.
  l.Cursor(1, line);
  Key(l.h, VK_DOWN);
  EXPECT_EQ(l.v.CursorOffset, next);
  EXPECT_EQ(l.v.CursorLineStart, next);
  Key(l.h, VK_UP);
  EXPECT_EQ(l.v.CursorOffset, line);
  EXPECT_EQ(l.v.CursorLineStart, line);

  // Up on the top line scrolls one line back.
  const uint32_t top = l.v.TopOffset;
  l.Cursor(1, s.LineOffsets[l.CodeRow()]);
  Key(l.h, VK_UP);
  EXPECT_LT(l.v.TopOffset, top);
  EXPECT_LT(l.v.CursorOffset, top);
  EXPECT_EQ(l.v.CursorLineStart, l.v.TopOffset);

  // Down on the last code row scrolls the next line into view.
  PaintedRows(l.h);
  const uint32_t lastLine = s.LineOffsets[l.LastCodeRow()];
  l.Cursor(1, lastLine);
  const uint32_t before = l.v.TopOffset;
  Key(l.h, VK_DOWN);
  EXPECT_GT(l.v.TopOffset, before);
  EXPECT_GT(l.v.CursorOffset, lastLine);
  PaintedRows(l.h);
  EXPECT_LT(l.v.CursorOffset, s.LineOffsets[s.LineSlots - 1]);
  EXPECT_EQ(l.OffsetText(), offsetText(l.doc.offsetToDisplay(l.v.CursorOffset)));
}

TEST(Keyboard, LongLinesShowTheBytesAroundTheCursor) {
  Listing l;
  // cs: mov dword ptr [eax+ecx*4+11223344h],12345678h: twelve bytes, more
  // than the byte column shows, so it scrolls with the cursor.
  const uint32_t at = l.v.TopOffset;
  const uint8_t code[] = {0x2E, 0xC7, 0x84, 0x88, 0x44, 0x33, 0x22, 0x11, 0x78, 0x56, 0x34, 0x12};
  ASSERT_TRUE(l.doc.Document().ChangeMemory(at, code, sizeof code));
  PaintedRows(l.h);
  const uint32_t row = l.CodeRow();
  ASSERT_EQ(l.doc.Listing().Screen().LineOffsets[row], at);
  ASSERT_EQ(l.doc.Listing().Screen().LineOffsets[l.CodeRow(row + 1)], at + sizeof code);
  const TColors& colors = l.h.app().Settings().colors;
  l.Cursor(1, at + 3);
  EXPECT_EQ(l.CellPixel(10 + 6, row), PixelOf(colors.Cursor));
  // From the sixth byte on the column starts with "+" and the cursor stays
  // on its fifth shown byte.
  l.Cursor(1, at + 7, 1);
  EXPECT_EQ(l.CellPixel(11 + 8 + 1, row), PixelOf(colors.Cursor));
  EXPECT_NE(l.CellPixel(10 + 14 + 1, row), PixelOf(colors.Cursor));
}

TEST(Keyboard, DoubleClickOnAnAddressSetsThenClearsTheTraceLine) {
  Listing l;
  PaintedRows(l.h);
  uint32_t row = l.CodeRow(1);
  while (int32_t(l.doc.Listing().Screen().LineOffsets[row]) == l.v.TracePosition) row = l.CodeRow(row + 1);
  const uint32_t line = l.doc.Listing().Screen().LineOffsets[row];
  const LPARAM at = MAKELPARAM(2 * l.doc.Listing().CharWidth(), row * l.doc.Listing().LineHeight() + 1);
  SendMessageW(l.doc.GetHandle(), WM_LBUTTONDBLCLK, 0, at);
  EXPECT_EQ(l.v.TracePosition, int32_t(line));
  EXPECT_EQ(l.doc.Document().trace().regs().eip, l.doc.Document().image().offsetToAddress(line));
  SendMessageW(l.doc.GetHandle(), WM_LBUTTONDBLCLK, 0, at);
  EXPECT_EQ(l.v.TracePosition, -1);
  // Outside the address column nothing happens.
  SendMessageW(l.doc.GetHandle(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(20 * l.doc.Listing().CharWidth(), row * l.doc.Listing().LineHeight() + 1));
  EXPECT_EQ(l.v.TracePosition, -1);
}

TEST(Keyboard, HoveringAReferenceNumberHighlightsItAndTellsThePreview) {
  Listing l;
  std::vector<const HotSpot*> heard;
  l.doc.SetHoverPreview([&](const HotSpot* s) { heard.push_back(s); });
  // Page down until a reference is painted.
  for (int i = 0; i < 20 && l.doc.Listing().Screen().HotSpotCount == 0; ++i) {
    Key(l.h, VK_NEXT);
    PaintedRows(l.h);
  }
  ASSERT_GT(l.doc.Listing().Screen().HotSpotCount, 0u);
  const HotSpot spot = l.doc.Listing().Screen().HotSpots[0];
  SendMessageW(l.doc.GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(spot.x + 1, spot.y + 1));
  EXPECT_EQ(l.doc.Listing().HoverSpot(), 0);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0]->target, spot.target);
  // Moving within the number changes nothing; leaving it ends the hover.
  SendMessageW(l.doc.GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(spot.x + 2, spot.y + 2));
  EXPECT_EQ(heard.size(), 1u);
  SendMessageW(l.doc.GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(0, spot.y + 1));
  EXPECT_EQ(l.doc.Listing().HoverSpot(), -1);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1], nullptr);
  SendMessageW(l.doc.GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(spot.x + 1, spot.y + 1));
  SendMessageW(l.doc.GetHandle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(l.doc.Listing().HoverSpot(), -1);
  EXPECT_EQ(heard.size(), 4u);
}

}  // namespace
}  // namespace ryx::test
