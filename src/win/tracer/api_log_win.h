// The "API 调用" window: the emulated calls of the trace, one row each in the
// order they ran (call site, MODULE!NAME, arguments, result), above the
// console's output. Double-click or Enter on a row moves the listing to its
// call site. It keeps the history across steps; a trace reset or a load,
// which start a new emulated process, empty it. Closing only hides it.
#pragma once
#include <cstdint>
#include <functional>

#include "core/tracer/api_log_view.h"
#include "win/ui/window.h"

namespace ryx::win {

// What the window needs from the document it belongs to.
struct TApiLogSource {
  // The trace's emulated process; null without one (the setting off, no file).
  std::function<const TEmulatedProcess*()> process;
  // Moves the listing to the instruction at a memory address.
  std::function<void(uint32_t address)> showCallSite;
};

class TApiLogWin : public TWindow {
 public:
  TApiLogWin(HWND parent, TApiLogSource source);

  // Shows the window (and brings it up to date) or brings it to the front.
  void Show();
  bool Shown() const { return hwnd_ && IsWindowVisible(hwnd_); }
  // Adds the calls and the console output since the last refresh.
  void Refresh();

  static constexpr int kListId = 1, kConsoleId = 2;

 protected:
  void SetupWindow() override;

 private:
  LRESULT EvSize(WPARAM wp, LPARAM lp);
  LRESULT EvCommand(WPARAM wp, LPARAM lp);
  LRESULT EvVKeyToItem(WPARAM wp, LPARAM lp);
  LRESULT EvClose(WPARAM wp, LPARAM lp);
  void ShowCallSiteOf(int row);

  TApiLogSource source_;
  TApiLogFeed feed_;
  HWND list_ = nullptr;
  HWND console_ = nullptr;
  int32_t widestRow_ = 0;  // pixels, for the list's horizontal scroll
};

}  // namespace ryx::win
