// What the listing tests share: the rows the window painted, the rows the
// command-line program prints for the same range, and driving the window
// through its buttons, keys and scroll bar.
#pragma once
#include <string>
#include <vector>

#include "app_harness.h"
#include "win/shell/runtime_binding.h"
#include "win/ui/button_gadget.h"

namespace ryx::test {

// The program started on a copy of a Wine DLL, with its own settings, once
// the reference scan of the load has ended.
struct LoadedDll {
  explicit LoadedDll(const char* name, bool noScan = false) : file(dir.write(name, wineDll(name))), h(dir) {
    h.start(file, noScan);
    h.waitForScan();
  }
  TempDir dir;
  std::string file;
  AppHarness h;
};

// Paints the listing now and answers its rows without markup.
std::vector<std::string> PaintedRows(AppHarness& h);
// The lines "ryx list" prints for these arguments (the file comes first).
std::vector<std::string> RyxList(const std::string& file, const std::string& options);
// The lines ryx prints (stdout and stderr) for a whole argument string.
std::vector<std::string> RyxLines(const std::string& arguments);
// The "ryx list" options for the window's view from its top over its painted rows.
std::string ListOptionsOf(win::TDWin& doc);

void Click(AppHarness& h, win::TButtonGadget* button);
void Key(AppHarness& h, WPARAM key);
void VScroll(AppHarness& h, WORD request, WORD thumb = 0);
int ScrollMax(AppHarness& h);

// GetScrollInfo bound as the program binds it at start-up.
class ScrollInfoBound {
 public:
  ScrollInfoBound();
  ~ScrollInfoBound();

 private:
  win::TRuntimeLibraries libraries_;
};

}  // namespace ryx::test
