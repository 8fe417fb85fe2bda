// The listing's screen: the font and its cell grid, the client size, the
// rows, hot spots and trace line of the last paint, the hovered reference
// number and the cursor's focus. It paints the rows, the cursor and the
// hovered number and answers what lies under a point; the window routes its
// messages here and to the document.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "core/document/view_state.h"
#include "core/listing/line_sources.h"
#include "core/listing/listing_screen.h"
#include "core/listing/listing_view.h"
#include "core/navigation/listing_click.h"
#include "core/settings/settings.h"

namespace ryx {
class TListingContext;
}

namespace ryx::win {

// What the status bar shows of the cursor after a paint.
struct TCursorReadout {
  bool shown = false;
  uint32_t offset = 0;
  bool hasValue = false;  // the hex dump also shows the value under the cursor
  uint32_t value = 0;
};

class TListingPane {
 public:
  TListingPane();
  ~TListingPane();
  TListingPane(const TListingPane&) = delete;
  TListingPane& operator=(const TListingPane&) = delete;

  // Makes the font of this size and takes its cell metrics from hwnd's screen.
  void SetFont(HWND hwnd, uint32_t size);
  HFONT Font() const { return font_; }
  int32_t CharWidth() const { return charWidth_; }
  int32_t LineHeight() const { return lineHeight_; }
  int32_t FontHeight() const { return fontHeight_; }
  // The cell grid as the walker needs it: a cell at least one pixel.
  TListingWindow Grid() const;

  // The client area's new size; the screen keeps one row more than fits wholly.
  void Resize(int32_t width, int32_t height);
  // After a font change: as many rows as now fit.
  void FitRows() { screen_.resize(WholeLines() + 1); }
  int32_t ClientWidth() const { return clientWidth_; }
  int32_t ClientHeight() const { return clientHeight_; }
  // The rows that fit the window wholly.
  uint32_t WholeLines() const { return lineHeight_ > 0 ? uint32_t(clientHeight_ / lineHeight_) : 0; }

  // The last paint: its rows, LineOffsets, LineSlots, HotSpots and TraceLineY.
  const TListingScreen& Screen() const { return screen_; }
  // The formatters' faults of the last paint, handed out once.
  std::vector<TMessage> TakeFaults();
  int32_t TraceLineY() const { return traceLineY_; }
  // Forgets the last paint's rows and hot spots (the file went or changed).
  void ForgetRows() { screen_.RowCount = 0; }
  void ForgetHotSpots() { screen_.HotSpotCount = 0; }

  // Paints the listing over the whole client area: the rows from
  // view.TopOffset, then the cursor. A hovered number the update covers is
  // painted over and no longer counts as hovered.
  struct TPaint {
    const TListingContext* listing = nullptr;  // null or not ok: the background alone
    TListingView view;
    TLineFormat format;
    const TColors* colors = nullptr;
    uint32_t fileSize = 0;
  };
  TCursorReadout Paint(HDC dc, const RECT& client, const RECT& update, const TPaint& paint, TViewState& v);
  // Asks hwnd for a repaint of the code rows of the line at offset.
  void RepaintRowsAt(HWND hwnd, uint32_t offset) const;

  // The keyboard focus, for the cursor's colours.
  void SetFocused(bool focused) { focused_ = focused; }

  // The hot spot under a point, -1 for none.
  int32_t SpotAt(int32_t x, int32_t y) const;
  // The hovered spot: -1 none, -2 painted over since it was drawn.
  int32_t HoverSpot() const { return hoverSpot_; }
  // Redraws the number left plainly and the one entered inverted; true when
  // the hovered spot changed.
  bool Hover(HWND hwnd, int32_t x, int32_t y, const TColors& colors, bool bits16, bool virtualOffsets);
  const HotSpot* HoveredSpot() const;
  // What a click at a point of the client area hits.
  TClickHit ClickAt(const TViewState& v, int32_t x, int32_t y) const;
  // The row under y, or -1 below the last row.
  int32_t RowAt(int32_t y) const;

 private:
  TCursorReadout DrawCursor(HDC dc, const TViewState& v, const uint8_t* bytes, uint32_t fileSize,
                            const TColors& colors) const;
  void DrawHotSpotNumber(HDC dc, const HotSpot& spot, bool highlight, const TColors& colors, bool bits16,
                         bool virtualOffsets) const;

  HFONT font_ = nullptr;
  int32_t charWidth_ = 0;
  int32_t lineHeight_ = 0;
  int32_t fontHeight_ = 0;
  int32_t clientWidth_ = 0;
  int32_t clientHeight_ = 0;
  TListingScreen screen_;
  int32_t traceLineY_ = -1;
  int32_t hoverSpot_ = -1;
  bool focused_ = true;
};

}  // namespace ryx::win
