// comdlg32's common dialogs: the file, font and colour dialogs are modal,
// so the call waits for the user and then returns as if cancelled; the
// emulated machine has no printer, so the printing dialogs fail at once.
#include "core/tracer/winapi/api_table.h"

#include <iterator>

namespace ryx::winapi {
namespace {

constexpr uint32_t kNoDefaultPrinter = 0x1008;  // PDERR_NODEFAULTPRN

void cancelled(TApiCall& c) { c.waits(0); }

void noPrinter(TApiCall& c) {
  c.process.dialogError = kNoDefaultPrinter;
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
    {"CommDlgExtendedError", [](TApiCall& c) { c.returns(c.process.dialogError); }, ""},
};

}  // namespace

const TApiGroup kComdlg32Dialogs = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi
