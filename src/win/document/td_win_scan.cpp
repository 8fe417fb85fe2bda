// The reference scan of the loaded file: started after every load (unless
// the program was started with -noscan) and by Rescan, stopped before the
// file goes away. The scan reports to the status bar from its own thread;
// every finished table repaints the listing, which then shows it.
#include "core/document/command_ids.h"
#include "core/ui/prompt.h"
#include "core/listing/listing_view.h"
#include "win/document/td_win.h"
#include "win/shell/app.h"
#include "win/shell/globals.h"

namespace ryx::win {

namespace {

TScanCallbacks ScanCallbacks(TDApp& app, HWND listing) {
  TScanCallbacks c;
  c.SetStatus = [&app](const std::string& text) { app.SetStatus(text.c_str()); };
  c.ShowScanGauges = [&app](bool show) { app.ShowScanGauges(show); };
  c.SetScanProgress = [&app](uint32_t permille, uint32_t label) { app.SetScanProgress(permille, label); };
  c.SetSectionProgress = [&app](uint32_t permille) { app.SetSectionProgress(permille, 0); };
  // Any thread may invalidate a window; the paint runs on the window's own.
  // The resource viewers and the imports dialog hear of their tables on the
  // window's thread.
  c.TableReady = [listing](TRefTable table) {
    InvalidateRect(listing, nullptr, TRUE);
    PostMessageW(listing, TDWin::WM_REFTABLEREADY, WPARAM(table), 0);
  };
  // Owner-less: the scanning thread may show it while the window is busy.
  c.Report = [](const TMessage& message) { showMessage(message); };
  return c;
}

}  // namespace

void TDWin::ConnectScan() { document_.setScanCallbacks(ScanCallbacks(app_, hwnd_)); }

void TDWin::StartCheckThread() { document_.startScan(TScanOptions{ScanMode_ != 0, instructionSetOf(app_.Settings())}); }

void TDWin::StopCheckThread() { document_.stopScan(); }

void TDWin::CmRescan() {
  // Without a file there is nothing to scan (and no buffer to lock).
  if (!document_.loaded() || TraceRunning_) return;
  // The imports dialog lists the tables the scan is about to rebuild.
  if (TImportsDlg* dialog = ImportsDialog()) dialog->CloseWindow(IDCANCEL);
  StartCheckThread();
}

}  // namespace ryx::win
