// Undo and Redo from the menu bar, and the three saves: the document does
// the work, the window asks, shows the outcome and keeps menus and title.
#include <cstring>

#include "core/document/command_ids.h"
#include "core/document/open_requests.h"
#include "core/editing/undo_menus.h"
#include "win/document/td_win.h"
#include "win/shell/app.h"
#include "win/ui/menu_bar.h"

namespace ryx::win {

void TDWin::SetupEditingCommands() {
  OnCommand(CM_SAVE, &TDWin::CmSave);
  OnCommand(CM_SAVEAS, &TDWin::CmSaveAs);
  OnCommand(CM_SAVEENLARGED, &TDWin::CmSaveEnlarged);
  OnCommand(CM_UNDO, &TDWin::CmUndo);
  OnCommand(CM_REDO, &TDWin::CmRedo);
  document_.onBytesChanged([this](uint32_t, uint32_t) { UpdateUndoMenus(); });
}

void TDWin::UpdateUndoMenus() {
  TMenuBarEditor bar(Frame());
  updateUndoMenus(bar, document_.history().canUndo(), document_.history().canRedo());
}

void TDWin::CmUndo() { ShowHistoryStep(document_.Undo()); }

void TDWin::CmRedo() { ShowHistoryStep(document_.Redo()); }

void TDWin::ShowHistoryStep(const TUndoStep& step) {
  if (!step.done) return;
  TViewState& v = View();
  v.CursorLowNibble = cursorLowNibbleAfter(step, v.CursorState);
  v.CursorOffset = step.fileOffset;
  const uint32_t slots = listing_.Screen().LineSlots;
  const uint32_t lastLine = slots > 0 && listing_.Screen().LineOffsets.size() >= slots ? listing_.Screen().LineOffsets[slots - 1] : kNone;
  v.TopOffset = topOffsetAfterUndo(step.fileOffset, v.TopOffset, v.HexMode != 0, lastLine, slots);
  SetScrollBar(FALSE);
  Repaint();
}

void TDWin::CmSave() { SaveFile(); }

// Shows why a save did not happen; after a failed backup asks whether to
// save without one and does so.
bool TDWin::Saved(TSaveOutcome outcome, TSaveOutcome (TDocument::*save)(const std::string&, bool, bool),
                  const std::string& path) {
  if (outcome.backupFailed) {
    if (showMessage(outcome.message, hwnd_) != MsgAnswer::Yes) return false;
    outcome = (document_.*save)(path, false, app_.Settings().KeepUndoAfterSave != 0);
  }
  if (!outcome.ok) {
    showMessage(outcome.message, hwnd_);
    return false;
  }
  UpdateUndoMenus();
  return true;
}

bool TDWin::SaveFile() {
  return Saved(document_.save(fileName_, app_.Settings().Create_backups != 0, app_.Settings().KeepUndoAfterSave != 0),
               &TDocument::save, fileName_);
}

void TDWin::CmSaveAs() {
  FileDialogRequest request = saveAsRequest(fileName_);
  request.owner = hwnd_;
  FileDialogAnswer a = prompt().fileDialog(request);
  if (!a.confirmed) return;
  SetFileName(a.fileName);  // a failed save keeps the new name, as the dialog wrote it
  if (SaveFile()) SetFrameTitle();
}

void TDWin::CmSaveEnlarged() {
  // The enlarged file reloads the document.
  if (TraceRunning_) return;
  FileDialogRequest request = saveEnlargedRequest(fileName_);
  request.owner = hwnd_;
  FileDialogAnswer a = prompt().fileDialog(request);
  if (!a.confirmed) return;
  const std::string path = a.fileName;
  if (!Saved(document_.saveEnlarged(path, app_.Settings().Create_backups != 0, app_.Settings().KeepUndoAfterSave != 0),
             &TDocument::saveEnlarged, path))
    return;
  // The new file is loaded as any file is; the names and comments of this
  // session stay, as the sections keep their addresses.
  std::vector<std::pair<uint32_t, std::string>> names = document_.names().snapshot();
  SetFileName(path);
  if (LoadFile(1) != 0) return;
  for (const auto& [address, text] : names) document_.names().add(address, text.c_str(), TCommentContainer::kReplace);
  Repaint();
}

}  // namespace ryx::win
