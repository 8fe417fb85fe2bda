// The document's history as the listing window sees it: the entries take
// the view's top line and mode, the control bar's gadget repaints after every
// change, and going back restores an entry's mode and position.
#include "core/ui/prompt.h"
#include "win/document/td_win.h"
#include "win/shell/app.h"
#include "win/tracer/ret_combo_gadget.h"

namespace ryx::win {

uint32_t TDWin::topOffset() const { return View().TopOffset; }
bool TDWin::hexMode() const { return View().HexMode != 0; }
uint32_t TDWin::displayAddress(uint32_t fileOffset) const {
  return offsetToDisplay(fileOffset);
}
bool TDWin::virtualOffsets() const { return View().VirtualOffsets != 0; }

void TDWin::historyChanged() {
  if (app_.ReturnCombo) app_.ReturnCombo->Invalidate();
}

void TDWin::goBack(uint32_t i) {
  if (!document_.loaded()) return;
  const TResult<ReturnEntry> removed = document_.trace().history().removeReturnsDownto(i);
  showError(removed);
  const ReturnEntry& entry = removed.value;
  if (entry.hexMode)
    CmHexMode();
  else
    SetCodeMode(View().Bits == 16 ? 16 : 32);
  GotoOffset(entry.fileOffset, 0);
}

}  // namespace ryx::win
