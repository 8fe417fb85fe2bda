/*
 * Holds the listing window's font, its measured cell grid and the last painted screen, and answers
 * paint, cursor, hover and click queries from that screen. Paint rebuilds screen_ from the
 * document's sources at the current top offset, then draws the rows and the cursor. The hot-spot,
 * row and click lookups between paints all read the screen_ left by the last paint. SetFont sets
 * font_ and the cell sizes that painting and these lookups use.
 */
#include "win/listing/listing_pane.h"

#include <algorithm>

#include "core/document/listing_context.h"
#include "core/document/listing_cursor.h"
#include "core/listing/cursor_cells.h"
#include "core/listing/row_colours.h"
#include "win/listing/listing_font.h"
#include "win/listing/listing_painter.h"

namespace ryx::win {
namespace {

// The cursor's colours while the window has no keyboard focus.
constexpr COLORREF kUnfocusedCursor = RGB(107, 107, 107);
constexpr COLORREF kUnfocusedCursorHint = RGB(213, 213, 213);

}  // namespace

TListingPane::TListingPane() { screen_.resize(1); }

TListingPane::~TListingPane() {
  if (font_) DeleteObject(font_);
}

void TListingPane::SetFont(HWND hwnd, uint32_t size) {
  // The previous font is freed before it is replaced; the pane keeps ownership of font_ until its
  // destructor.
  if (font_) DeleteObject(font_);
  font_ = CreateListingFont(size);
  HDC dc = GetDC(hwnd);
  // Measured with the new font selected into a window DC; the old font is restored before the DC
  // is released.
  HGDIOBJ old = SelectObject(dc, font_);
  const TListingFontMetrics metrics = MeasureListingFont(dc);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  charWidth_ = metrics.charWidth;
  lineHeight_ = metrics.lineHeight;
  fontHeight_ = metrics.fontHeight;
}

TListingWindow TListingPane::Grid() const {
  TListingWindow window;
  window.charWidth = charWidth_ > 0 ? charWidth_ : 1;
  window.lineHeight = lineHeight_ > 0 ? lineHeight_ : 1;
  // A negative width counts as 0; a 500-pixel client with 8-pixel cells gives 62 columns.
  window.columns = uint32_t(std::max(clientWidth_, 0) / window.charWidth);
  return window;
}

void TListingPane::Resize(int32_t width, int32_t height) {
  clientWidth_ = width;
  clientHeight_ = height;
  FitRows();
}

std::vector<TMessage> TListingPane::TakeFaults() {
  // Moves the faults out and clears the list, so each fault is handed over only once.
  std::vector<TMessage> faults = std::move(screen_.Faults);
  screen_.Faults.clear();
  return faults;
}

TCursorReadout TListingPane::Paint(HDC dc, const RECT& client, const RECT& update, const TPaint& paint,
                                   TViewState& v) {
  const TColors& colors = *paint.colors;
  SetBkColor(dc, colors.Background);
  // The whole client is cleared to the background first, so a missing or failed listing shows
  // blank.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
  if (!paint.listing || !paint.listing->ok()) return {};
  const TListingContext& listing = *paint.listing;

  if (hoverSpot_ >= 0 && uint32_t(hoverSpot_) < screen_.HotSpotCount) {
    // The paint draws over the highlighted number.
    const POINT p = {screen_.HotSpots[hoverSpot_].x, screen_.HotSpots[hoverSpot_].y};
    // -2 marks the highlight as painted over. It is not a valid index, so the next Hover over a
    // spot draws its highlight again without redrawing the old number.
    if (PtInRect(&update, p)) hoverSpot_ = -2;
  }
  screen_.PaintWidth = uint32_t(client.right);
  TListingWindow window = Grid();
  // The column count uses this paint's client width rather than clientWidth_ from the last Resize.
  window.columns = uint32_t(client.right / window.charWidth);
  screen_.paint(listing.sources(), paint.view, paint.format, listing.extras(), window, v.TopOffset);
  traceLineY_ = screen_.TraceLineY;
  // Handled once per request, after the paint has set the line offsets. A cursor at or past the
  // last line offset is pulled back by one: with a view end of 0x1200, a cursor at 0x1300 becomes
  // 0x11FF.
  if (!v.HexMode && v.ClampCursorToView) {
    v.ClampCursorToView = 0;
    const uint32_t viewEnd = screen_.LineOffsets[screen_.LineSlots - 1];
    if (v.CursorOffset >= viewEnd && viewEnd > 0) v.CursorOffset = viewEnd - 1;
  }

  HGDIOBJ oldFont = SelectObject(dc, font_);
  SetBkMode(dc, OPAQUE);
  DrawListingRows(dc, screen_, {window.charWidth, window.lineHeight, client.right}, colors);
  TCursorReadout cursor;
  if (v.CursorState) cursor = DrawCursor(dc, v, listing.bytes(), paint.fileSize, colors);
  SelectObject(dc, oldFont);
  return cursor;
}

TCursorReadout TListingPane::DrawCursor(HDC dc, const TViewState& v, const uint8_t* bytes, uint32_t fileSize,
                                        const TColors& colors) const {
  TCursorReadout out;
  if (!v.CursorState || !bytes || v.CursorOffset >= fileSize) return out;
  const COLORREF cursor = focused_ ? colors.Cursor : kUnfocusedCursor;
  const int cw = charWidth_ > 0 ? charWidth_ : 1;
  if (v.HexMode) {
    if (v.CursorOffset < v.TopOffset) return out;
    const uint32_t distance = v.CursorOffset - v.TopOffset;
    const uint32_t row = distance / kHexBytesPerRow;
    if (row >= screen_.RowCount) return out;
    const char* text = screen_.Rows[row].text;
    const THexCursorColumns col = hexCursorColumns(distance % kHexBytesPerRow);
    const int y = int(row) * lineHeight_;
    const COLORREF hint = focused_ ? colors.Cursor_hint : kUnfocusedCursorHint;
    // CursorState 1 puts the cursor on the hex digits and the hint on the character column; any
    // other non-zero state swaps the two colours. With the low nibble active, only the second
    // digit is highlighted.
    const bool onDigits = v.CursorState == 1;
    const uint32_t digit = col.digits + (onDigits && v.CursorLowNibble ? 1 : 0);
    const int digits = onDigits && v.CursorLowNibble ? 1 : 2;
    DrawTextCells(dc, int(digit) * cw, y, text + digit, digits, cw, onDigits ? colors.Background : colors.Text,
                  onDigits ? cursor : hint);
    DrawTextCells(dc, int(col.character) * cw, y, text + col.character, 1, cw,
                  onDigits ? colors.Text : colors.Background, onDigits ? hint : cursor);
    out.hasValue = true;
    out.value = cursorValue(bytes, fileSize, v.CursorOffset);
  } else {
    const int32_t row = cursorRow(screen_.LineOffsets.data(), screen_.LineSlots, v.CursorOffset);
    // In listing mode the cursor is drawn only on a code row holding its offset.
    if (row < 0 || uint32_t(row) >= screen_.RowCount || screen_.Rows[row].kind != RowKind::Code) return out;
    const uint32_t start = screen_.LineOffsets[row];
    const uint32_t end = rowLineEnd(screen_.LineOffsets.data(), screen_.LineSlots, uint32_t(row));
    const TCursorByteColumn col = cursorByteColumn(bytes, start, end, v.CursorOffset, v.CursorLowNibble != 0);
    uint32_t background = colors.Background;
    rowBackgroundColour(screen_.Rows[row].background, colors, background);
    const int y = row * lineHeight_;
    // A long line's column shows the bytes around the cursor.
    if (col.scrolled)
      DrawTextCells(dc, int(kByteColumnStart) * cw, y, col.text, int(kByteColumnWidth), cw, colors.Text, background);
    // col.text begins at kByteColumnStart, so the cursor's character sits at cursorColumn -
    // kByteColumnStart within it.
    DrawTextCells(dc, int(col.cursorColumn) * cw, y, col.text + (col.cursorColumn - kByteColumnStart), 1, cw,
                  colors.Background, cursor);
  }
  out.shown = true;
  out.offset = v.CursorOffset;
  return out;
}

void TListingPane::RepaintRowsAt(HWND hwnd, uint32_t offset) const {
  if (!hwnd || offset == kNone) return;
  RECT client;
  GetClientRect(hwnd, &client);
  for (uint32_t i = 0; i < screen_.RowCount; ++i) {
    if (screen_.Rows[i].kind != RowKind::Code || screen_.Rows[i].offset != offset) continue;
    // Each shown code row with that offset is invalidated; FALSE skips erasing because Paint
    // clears the whole client itself.
    const RECT row = {0, LONG(i) * lineHeight_, client.right, LONG(i + 1) * lineHeight_};
    InvalidateRect(hwnd, &row, FALSE);
  }
}

int32_t TListingPane::SpotAt(int32_t x, int32_t y) const {
  return hotSpotAt(screen_.HotSpots, screen_.HotSpotCount, x, y, lineHeight_);
}

bool TListingPane::Hover(HWND hwnd, int32_t x, int32_t y, const TColors& colors, bool bits16, bool virtualOffsets) {
  const int32_t spot = SpotAt(x, y);
  // Nothing is drawn when the spot is unchanged or when neither the old nor the new position is on
  // a spot.
  if (spot == hoverSpot_ || (spot < 0 && hoverSpot_ < 0)) return false;
  HDC dc = GetDC(hwnd);
  HGDIOBJ oldFont = SelectObject(dc, font_);
  // The old number is redrawn plain first, then the new one highlighted, straight onto a window DC
  // outside WM_PAINT.
  if (hoverSpot_ >= 0 && uint32_t(hoverSpot_) < screen_.HotSpotCount)
    DrawHotSpotNumber(dc, screen_.HotSpots[hoverSpot_], false, colors, bits16, virtualOffsets);
  if (spot >= 0) DrawHotSpotNumber(dc, screen_.HotSpots[spot], true, colors, bits16, virtualOffsets);
  SelectObject(dc, oldFont);
  ReleaseDC(hwnd, dc);
  hoverSpot_ = spot;
  return true;
}

const HotSpot* TListingPane::HoveredSpot() const {
  return hoverSpot_ >= 0 && uint32_t(hoverSpot_) < screen_.HotSpotCount ? &screen_.HotSpots[hoverSpot_] : nullptr;
}

void TListingPane::DrawHotSpotNumber(HDC dc, const HotSpot& spot, bool highlight, const TColors& colors, bool bits16,
                                     bool virtualOffsets) const {
  const std::string text = hotSpotNumberText(spot, bits16, virtualOffsets);
  const COLORREF colour = hotSpotColour(spot, colors);
  // A number on the trace line gets the trace highlight as its plain colour, so removing the hover
  // highlight restores what Paint drew there.
  const COLORREF plain = spot.y == traceLineY_ ? colors.Hilight : colors.Background;
  DrawTextCells(dc, spot.x, spot.y, text.data(), int(text.size()), charWidth_ > 0 ? charWidth_ : 1,
                highlight ? colors.Background : colour, highlight ? colour : plain);
}

TClickHit TListingPane::ClickAt(const TViewState& v, int32_t x, int32_t y) const {
  return classifyClick(v, screen_.LineOffsets, screen_.LineSlots, {x, y, charWidth_, lineHeight_}, v.CursorLineStart);
}

int32_t TListingPane::RowAt(int32_t y) const {
  if (lineHeight_ <= 0 || y < 0) return -1;
  // With 16-pixel lines, y = 40 is row 2; a negative y or a row past RowCount gives -1.
  const uint32_t row = uint32_t(y / lineHeight_);
  return row < screen_.RowCount ? int32_t(row) : -1;
}

}  // namespace ryx::win
