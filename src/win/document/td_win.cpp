/*
 * The main document window binds its commands and messages in the constructor and does the window
 * work in SetupWindow, which posts WM_LOADFILE or offers a startup file. Every load runs through
 * LoadFile: it stops the workers, unloads the previous document, loads fileName_ and rebuilds
 * menus, dialogs, scroll bar and title. fileName_ is the state all of these share, and SetFileName
 * sets it before each load. Opening and dropping a file both go through CanClose first, which can
 * stop a trace or save changes.
 */
#include "win/document/td_win.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>

#include "core/document/close_question.h"
#include "core/document/command_ids.h"
#include "core/image/file_loader.h"
#include "core/document/open_requests.h"
#include "core/document/status_texts.h"
#include "core/ui/prompt.h"
#include "win/prefs/about_dialog.h"
#include "win/shell/app.h"
#include "win/shell/globals.h"
#include "win/ui/menu_bar.h"
#include "win/ui/text_convert.h"

namespace ryx::win {

// Copies at most the buffer's size minus one byte and always terminates the result, so a longer
// name is cut short.
void TDWin::SetFileName(const std::string& name) {
  size_t n = std::min(name.size(), sizeof fileName_ - 1);
  std::memcpy(fileName_, name.data(), n);
  fileName_[n] = '\0';
}

// Only binds handlers and window attributes here; nothing that needs hwnd_ happens before
// SetupWindow.
TDWin::TDWin(TDApp& app, const char* fileName) : app_(app) {
  Attr.style = WS_VSCROLL;
  Attr.x = Attr.y = 0;
  Attr.width = 600;
  Attr.height = 360;
  SetFileName(fileName ? fileName : "");
  OnCommand(CM_OPEN, &TDWin::CmOpen);
  OnCommand(CM_EXIT, &TDWin::CmExit);
  OnCommand(CM_ABOUT, &TDWin::CmAbout);
  OnCommand(CM_PREFERENCES, &TDWin::CmPreferences);
  OnCommand(CM_RESCAN, &TDWin::CmRescan);
  OnViewCommands();
  SetupEditingCommands();
  SetupTraceCommands();
  SetupNavigationCommands();
  SetupProjectCommands();
  SetupNameImportCommands();
  SetupResourceCommands();
  SetupImageCommands();
  SetupKeyboard();
  SetupDumpCommands();
  OnMessage(WM_LOADFILE, &TDWin::EvLoadFile);
  OnMessage(WM_DROPFILES, &TDWin::EvDropFiles);
  OnMessage(WM_PAINT, &TDWin::EvPaint);
  OnMessage(WM_PRINTCLIENT, &TDWin::EvPrintClient);
  OnMessage(WM_SIZE, &TDWin::EvSize);
  OnMessage(WM_VSCROLL, &TDWin::EvVScroll);
  OnMessage(WM_KEYDOWN, &TDWin::EvKeyDown);
  OnMessage(WM_KEYUP, &TDWin::EvKeyUp);
  OnMessage(WM_MOUSEWHEEL, &TDWin::EvMouseWheel);
  OnMessage(WM_NAMECONFLICT, &TDWin::EvNameConflict);
}

TDWin::~TDWin() {
  // The dialog edits the document's context: it goes first.
  FixRegDlg.reset();
  CloseDumps();
  StopWorkers();
}

void TDWin::SetupWindow() {
  if (pLoadImage) {
    HANDLE icon = pLoadImage(GetModuleHandleW(nullptr), MAKEINTRESOURCEA(IDI_MAIN), IMAGE_ICON, 16, 16, 0);
    if (icon) SetClassLongPtrW(Frame(), GCLP_HICONSM, reinterpret_cast<LONG_PTR>(icon));
  }
  SetListingFont(app_.Settings().Font_size);

  listing_.Resize(600, 360);
  MoveWindow(hwnd_, 0, 0, 600, 360, TRUE);
  DragAcceptFiles(hwnd_, TRUE);
  ConnectScan();

  TDocumentSettings doc = loadDocumentSettings(TProfileFile(app_.IniPath()));
  ShowCodeReferences = doc.ShowCodeReferences;
  ScanMode_ = doc.ScanMode;
  // The load is posted rather than called, so it runs from the message loop after setup returns,
  // as a plain-file load with wParam 0.
  if (fileName_[0])
    PostMessageW(hwnd_, WM_LOADFILE, 0, 0);
  else if (doc.OpenFileOnStartup)
    OfferStartupFile();
}

void TDWin::OfferStartupFile() {
  FileDialogAnswer a = prompt().fileDialog(startupOpenRequest(fileName_));
  if (!a.confirmed) return;
  SetFileName(a.fileName);
  bool project = isProjectFileName(fileName_);
  if (project) document_.ProjectFileName = fileName_;
  // wParam 1 makes EvLoadFile start a project load instead of LoadFile, so ProjectFileName has to
  // be set before the post.
  PostMessageW(hwnd_, WM_LOADFILE, project ? 1 : 0, 0);
}

// Closes every dialog that shows the current file before document_.unload, then clears the API
// log, undo menus, menu bar and scroll position.
void TDWin::Unload() {
  CloseImageDialogs();
  gotoDlg_.reset();
  CloseDumps();
  searchDlg_.reset();
  CloseResourceDialogs();
  CloseTraceVis();
  document_.unload();
  RefreshApiLog();
  UpdateUndoMenus();
  DrawMenuBar(Frame());
  SetScrollPos(hwnd_, SB_VERT, 0, TRUE);
}

// Returns 0 on success or the LoadError as a number. Workers stop first because they read the
// document being replaced. With `full` set, exports are also named and, unless NoScan is on, the
// check thread starts.
uint32_t TDWin::LoadFile(uint32_t full) {
  StopWorkers();
  if (document_.loaded()) Unload();
  const LoadError error = document_.load(fileName_);
  if (error != LoadError::None) {
    showMessage(loadErrorText(error, fileName_), hwnd_);
    // Nothing of the previous file may stay described.
    BuildImageMenus();
    return uint32_t(error);
  }
  app_.SetSizeText(document_.fileSize());
  const std::string note = headerNoteText(document_.image());
  if (!note.empty()) app_.SetStatus(note.c_str());
  BuildImageMenus();
  UpdateUndoMenus();
  // Where the tracer starts, and the top the listing shows it from, as the
  // trace reset after a load leaves them.
  document_.placeViewAfterLoad(app_.Settings());
  RefreshFixRegDlg();
  RefreshApiLog();
  ShowCommandStates();
  SetScrollBar(FALSE);
  if (full) {
    document_.nameExports();
    if (!app_.NoScan()) StartCheckThread();
  }
  SetFrameTitle();
  return 0;
}

void TDWin::SetFrameTitle() { SetWindowTextW(Frame(), WideFromAnsi(frameTitle(fileName_)).c_str()); }

void TDWin::BuildImageMenus() {
  TMenuBarEditor bar(Frame());
  updateImageMenus(bar, ImageMenus, document_.image());
  if (!document_.image().isPE) CloseImageDialogs();
  if (TGotoDlg* dialog = GotoDialog()) dialog->SetPe(document_.image().isPE != 0);
}

uint32_t TDWin::offsetToDisplay(uint32_t offset) const {
  if (!document_.loaded()) return 0;
  const TImageInfo& image = document_.image();
  const bool memoryAddresses = View().VirtualOffsets != 0;
  // Subtracts the DOS shift for the chosen address mode before converting; with nothing loaded the
  // result is 0.
  return image.displayAddress(offset - image.dosAddressShift(memoryAddresses), memoryAddresses);
}

bool TDWin::CanClose() {
  // A running trace is asked to stop and this close is refused; the user has to try again once it
  // ends.
  if (TraceRunning_) {
    StopTrace = 1;
    return false;
  }
  const bool fileChanged = document_.FileChanged, projectChanged = document_.ProjectChanged;
  TCloseQuestion q = closeQuestion(fileChanged, projectChanged);
  if (q.ask) {
    MsgAnswer a = showMessage(q.question, hwnd_);
    if (a == MsgAnswer::Cancel) return false;
    if (a == MsgAnswer::Yes) {
      // Yes saves whatever changed, file first: file only → SaveFile; both → SaveFile then the
      // project; project only → the project. Any failed save refuses the close, while No closes
      // without saving.
      if (fileChanged && !projectChanged) return SaveFile();
      if (fileChanged && !SaveFile()) return false;
      if (!SaveProjectCommand()) return false;
    }
  }
  // Going on: a search would run over a file about to go.
  searchDlg_.reset();
  return true;
}

void TDWin::CmOpen() {
  if (!CanClose()) return;
  FileDialogRequest request = openCommandRequest(fileName_);
  request.owner = hwnd_;
  FileDialogAnswer a = prompt().fileDialog(request);
  if (!a.confirmed) return;
  SetFileName(a.fileName);
  // The previous document is already unloaded at this point, so a failed open ends the program
  // with exit code 2.
  if (LoadFile(1) != 0) {
    PostQuitMessage(2);
    return;
  }
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void TDWin::CmExit() { PostMessageW(Frame(), WM_CLOSE, 0, 0); }

void TDWin::CmAbout() { TAboutDlg(hwnd_).Execute(); }

LRESULT TDWin::EvLoadFile(WPARAM wp, LPARAM) {
  // A load posted while a trace runs is dropped, not queued.
  if (TraceRunning_) return 0;
  if (wp == 0) LoadFile(1);
  if (wp == 1) startProjectLoad();
  InvalidateRect(hwnd_, nullptr, TRUE);
  return 0;
}

LRESULT TDWin::EvDropFiles(WPARAM wp, LPARAM) {
  HDROP drop = reinterpret_cast<HDROP>(wp);
  char name[260] = "";
  // Only the first dropped file is taken, cut to 260 bytes, and DragFinish runs even when CanClose
  // refuses.
  DragQueryFileA(drop, 0, name, sizeof name);
  if (CanClose()) {
    SetFileName(name);
    LoadFile(1);
  }
  DragFinish(drop);
  InvalidateRect(hwnd_, nullptr, TRUE);
  return 0;
}

LRESULT TDWin::EvSize(WPARAM, LPARAM lp) {
  // LOWORD and HIWORD of lParam are the new client width and height.
  listing_.Resize(LOWORD(lp), HIWORD(lp));
  SetScrollBar(TRUE);
  Repaint();
  return 0;
}

}  // namespace ryx::win
