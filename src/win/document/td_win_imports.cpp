// The file menu's map-file and def-file imports: each asks for its file and
// runs in the document's loader thread, reporting to the status bar and
// asking this window about name conflicts (WM_NAMECONFLICT). The loaders
// stop before the file unloads and when the window goes; while a stop waits,
// the messages they send are delivered and answered with "cancel".
#include "core/document/command_ids.h"
#include "core/document/open_requests.h"
#include "win/document/td_win.h"
#include "win/shell/app.h"

namespace ryx::win {

void TDWin::SetupNameImportCommands() {
  OnCommand(CM_LOADMAP, &TDWin::CmLoadMapFile);
  OnCommand(CM_LOADDEF, &TDWin::CmLoadDefFile);
  document_.setNameImportStopPump([] {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  });
}

void TDWin::CmLoadMapFile() { StartNameImport(TNameFileKind::Map, mapFileRequest(fileName_)); }

void TDWin::CmLoadDefFile() { StartNameImport(TNameFileKind::Def, defFileRequest(fileName_)); }

void TDWin::StartNameImport(TNameFileKind kind, FileDialogRequest request) {
  if (!document_.loaded()) return;
  // One import of each kind at a time: its state exists once.
  if (document_.nameImportRunning(kind)) {
    app_.SetStatus(kind == TNameFileKind::Map ? "地图文件仍在载入!" : "Def 文件仍在载入!");
    return;
  }
  request.owner = hwnd_;
  const FileDialogAnswer answer = prompt().fileDialog(request);
  if (!answer.confirmed) return;
  TNameFileCallbacks callbacks;
  TDApp& app = app_;
  callbacks.SetStatus = [&app](const std::string& text) { app.SetStatus(text.c_str()); };
  HWND listing = hwnd_;
  callbacks.Repaint = [listing] { InvalidateRect(listing, nullptr, TRUE); };
  callbacks.Report = [](const TMessage& message) { showMessage(message); };
  document_.startNameImport(kind, answer.fileName, NameConflictHandler(), std::move(callbacks));
}

}  // namespace ryx::win
