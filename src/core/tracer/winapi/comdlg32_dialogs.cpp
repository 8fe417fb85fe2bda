// comdlg32's common dialogs: the file, font and colour dialogs are modal,
// so the call waits for the user and then returns as if cancelled; the
// emulated machine has no printer, so the printing dialogs fail at once.
#include "core/tracer/winapi/api_table.h"

#include <iterator>
#include <string>

namespace ryx::winapi {
namespace {

constexpr uint32_t kNoDefaultPrinter = 0x1008;  // PDERR_NODEFAULTPRN

void cancelled(TApiCall& c) { c.waits(0); }

void noPrinter(TApiCall& c) {
  c.process.dialogError = kNoDefaultPrinter;
  c.returns(0);
}

// GetFileTitle: the name after the path's last separator; 0 once copied,
// the size it needs when the buffer is short, -1 for an unreadable path.
void fileTitle(TApiCall& c, bool wide) {
  constexpr uint32_t kMaxPath = 32768;
  std::string path;
  if (!(wide ? c.wideText(c.arg(0), path, kMaxPath) : c.text(c.arg(0), path, kMaxPath))) return c.returns(0xFFFFFFFF);
  const size_t cut = path.find_last_of("\\/:");
  const std::string title = cut == std::string::npos ? path : path.substr(cut + 1);
  const uint32_t needed = uint32_t(title.size() + 1);
  if (c.arg(2) < needed) return c.returns(needed);
  c.copyText(c.arg(1), c.arg(2), title, wide);
  c.returns(0);
}

const TApiFunction kFunctions[] = {
    {"GetOpenFileNameA", cancelled, "p"},
    {"GetOpenFileNameW", cancelled, "p"},
    {"GetSaveFileNameA", cancelled, "p"},
    {"GetSaveFileNameW", cancelled, "p"},
    {"ChooseFontA", cancelled, "p"},
    {"ChooseFontW", cancelled, "p"},
    {"ChooseColorA", cancelled, "p"},
    {"ChooseColorW", cancelled, "p"},
    {"PrintDlgA", noPrinter, "p"},
    {"PrintDlgW", noPrinter, "p"},
    {"PageSetupDlgA", noPrinter, "p"},
    {"PageSetupDlgW", noPrinter, "p"},
    {"GetFileTitleA", [](TApiCall& c) { fileTitle(c, false); }, "psd"},
    {"GetFileTitleW", [](TApiCall& c) { fileTitle(c, true); }, "pwd"},
    {"CommDlgExtendedError", [](TApiCall& c) { c.returns(c.process.dialogError); }, ""},
};

}  // namespace

const TApiGroup kComdlg32Dialogs = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi
