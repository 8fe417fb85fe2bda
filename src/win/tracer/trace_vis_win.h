// The trace visualisation window: the record of traced bytes as a picture,
// one pixel per file byte, 320 to a row, 180 rows at a time. It reads the
// document's current record at every paint, so a reset never leaves it
// showing freed state; the listing window refreshes it at display rate while
// a trace runs. Closing only hides it.
#pragma once
#include "core/document/document_trace.h"
#include "win/ui/window.h"

namespace ryx::win {

class TTraceVisWin : public TWindow {
 public:
  TTraceVisWin(HWND parent, TDocumentTrace& trace);

  // Shows the window when hidden, hides it when shown.
  void Toggle();
  bool Shown() const { return hwnd_ && IsWindowVisible(hwnd_); }
  // Brings the picture and the scroll bar up to date with the record.
  void Refresh();

 protected:
  void SetupWindow() override;

 private:
  LRESULT EvPaint(WPARAM wp, LPARAM lp);
  LRESULT EvPrintClient(WPARAM wp, LPARAM lp);
  void PaintTo(HDC dc);
  LRESULT EvVScroll(WPARAM wp, LPARAM lp);
  LRESULT EvKeyUp(WPARAM wp, LPARAM lp);
  LRESULT EvClose(WPARAM wp, LPARAM lp);
  LRESULT EvEraseBkgnd(WPARAM, LPARAM) { return 1; }
  void ShowFirstRow();

  TDocumentTrace& trace_;
  int32_t shownFirstRow_ = -1;
};

}  // namespace ryx::win
