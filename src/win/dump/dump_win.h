// The dump window: a few lines of the loaded file as code or as hex rows, the
// line of interest highlighted (core/dump/dump_view.h). Opened by command it
// has a caption, a scroll bar and the keys; as the listing's hover preview it
// is a bare popup that never takes the focus. Every paint reads the file
// afresh, so patches and traced writes show at once. Opened on memory that
// only the trace holds, it shows the trace's memory as hex rows.
#pragma once
#include <functional>

#include "core/document/document.h"
#include "core/dump/dump_view.h"
#include "core/settings/settings.h"
#include "win/listing/listing_pane.h"
#include "win/ui/window.h"

namespace ryx::win {

// What a dump window reads from the listing window that opens it.
struct TDumpHost {
  HWND parent;
  TDocument& document;
  const TListingPane& listing;  // the font and its cells
  const TSettings& settings;    // the colours and the instruction sets
  std::function<TLineFormat()> codeLineFormat;
};

class TDumpWin : public TWindow {
 public:
  TDumpWin(const TDumpHost& host, const TDumpView& view, bool scrollable, const TDumpRect& place);

  // Creates and shows the window (the preview without activating it).
  bool Open();
  bool IsOpen() const { return hwnd_ != nullptr; }
  void Close();

  uint32_t topOffset() const { return view_.topOffset; }
  uint32_t markOffset() const { return view_.markOffset; }
  bool hexMode() const { return view_.hexMode; }
  bool scrollable() const { return scrollable_; }
  // Shows another place (the preview following the hovered reference).
  void Retarget(uint32_t top, uint32_t mark, bool hexMode);
  bool virtualOffsets() const { return view_.virtualOffsets; }
  // Labels the lines by memory address or by file offset, as the listing.
  void SetAddressKind(bool virtualOffsets);
  // Repaints when the last paint showed any of the changed bytes.
  void BytesChanged(uint32_t offset, uint32_t count);
  // A view of the trace's memory repaints after every trace step or reset.
  void TraceMoved();
  // The lines of the last paint.
  const TDumpPage& Page() const { return page_; }

  static constexpr int32_t kClientWidth = 325;
  static constexpr COLORREF kBackground = RGB(0xFF, 0xFF, 0xDF);
  static constexpr COLORREF kHighlight = RGB(0xE1, 0xE1, 0xC1);

 protected:
  void SetupWindow() override;

 private:
  LRESULT EvPaint(WPARAM wp, LPARAM lp);
  LRESULT EvPrintClient(WPARAM wp, LPARAM lp);
  LRESULT EvEraseBkgnd(WPARAM, LPARAM) { return 1; }
  LRESULT EvKeyDown(WPARAM wp, LPARAM lp);
  LRESULT EvVScroll(WPARAM wp, LPARAM lp);
  LRESULT EvMouseWheel(WPARAM wp, LPARAM lp);
  LRESULT EvMouseActivate(WPARAM wp, LPARAM lp);
  void PaintTo(HDC dc);
  void Move(DumpMove move, uint32_t thumb = 0);
  void SetScrollRange();
  void WidenTo(int32_t clientWidth);

  TDumpHost host_;
  TDumpView view_;
  bool scrollable_;
  TDumpPage page_;
  int32_t wheel_ = 0;
};

}  // namespace ryx::win
