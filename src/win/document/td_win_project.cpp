// Project files: load (103) reads the file on a worker thread and applies it
// here, on the window's thread; save (104) and save as (105) write it. No
// save runs while a worker (scan, project loader, map or def import) still
// runs.
#include "core/analysis/check_scan.h"
#include "core/document/command_ids.h"
#include "core/project/project_apply.h"
#include "core/project/project_requests.h"
#include "core/ui/prompt.h"
#include "core/util/file_checks.h"
#include "win/document/td_win.h"
#include "win/shell/app.h"
#include "win/ui/ui_thread.h"

namespace ryx::win {
namespace {

// The loader's messages have no owner window.
void warn(const TMessage& m) { showMessage(m); }

}  // namespace

void TDWin::SetupProjectCommands() {
  OnCommand(CM_LOADPROJECT, &TDWin::CmFileLoadProject);
  OnCommand(CM_SAVEPROJECT, &TDWin::CmFileSaveProject);
  OnCommand(CM_SAVEPROJECTAS, &TDWin::CmFileSaveProjectAs);
  OnMessage(WM_PROJECTREAD, &TDWin::EvProjectRead);
}

bool TDWin::WorkersActive() const {
  return document_.scanRunning() || projectLoader_.running() || document_.nameImportRunning(TNameFileKind::Map) ||
         document_.nameImportRunning(TNameFileKind::Def);
}

void TDWin::StopWorkers() {
  // The map and def loaders first, while this window can still answer them.
  document_.stopNameImports();
  StopCheckThread();
  // A project being read is not applied to what is loaded next.
  projectLoader_.join();
  ++projectLoadId_;
}

void TDWin::CmFileLoadProject() {
  if (TraceRunning_ || !CanClose()) return;
  FileDialogRequest request = loadProjectRequest(fileName_);
  request.owner = hwnd_;
  const FileDialogAnswer a = prompt().fileDialog(request);
  if (!a.confirmed) return;
  document_.ProjectFileName = a.fileName;
  startProjectLoad();
}

void TDWin::startProjectLoad() {
  if (TraceRunning_ || projectLoader_.running() || !CanClose()) return;
  StopWorkers();
  document_.ProjectChanged = false;
  TDApp* app = &app_;
  HWND window = hwnd_;
  const WPARAM id = projectLoadId_;
  projectLoader_.start(
      document_.ProjectFileName,
      [app](const std::string& status) { RunOnUiThread([app, status] { app->SetStatus(status.c_str()); }); },
      [window, id](std::unique_ptr<TProjectRead> read) {
        // A window gone meanwhile takes nothing.
        if (PostMessageW(window, WM_PROJECTREAD, id, reinterpret_cast<LPARAM>(read.get()))) read.release();
      });
}

LRESULT TDWin::EvProjectRead(WPARAM id, LPARAM lp) {
  std::unique_ptr<TProjectRead> read(reinterpret_cast<TProjectRead*>(lp));
  projectLoader_.join();
  if (id != projectLoadId_ || !read) return 0;
  ApplyProject(*read);
  return 0;
}

// The loader's steps after the read: the executable, the view, the analysis,
// then the message of a read that failed part-way.
void TDWin::ApplyProject(const TProjectRead& read) {
  const TProjectContents& c = read.contents;
  const std::string project = document_.ProjectFileName;
  if (read.error && read.error->fault == TProjectFault::Open) return warn(projectErrorMessage(*read.error, project));
  if (read.newerVersion()) warn(newerProjectMessage());
  if (c.sectionsStarted == 0) return warn(projectErrorMessage(*read.error, project));

  if (c.fileNameTooLong) warn(longFileNameMessage());
  TUnsafePath unsafe = TUnsafePath::Ask;
  for (;;) {
    const TExecutableChoice choice = chooseProjectExecutable(c, fileName_, canReadFile, unsafe);
    if (choice.step == TExecutableStep::Keep) break;
    if (choice.step == TExecutableStep::AskUnsafe) {
      unsafe = showMessage(unsafePathQuestion(choice.path)) == MsgAnswer::Yes
                   ? TUnsafePath::Allow
                   : TUnsafePath::Skip;
      continue;
    }
    std::string path = choice.path;
    if (choice.step == TExecutableStep::Choose) {
      const FileDialogAnswer a = prompt().fileDialog(projectExecutableRequest());
      if (!a.confirmed) return;
      path = a.fileName;
    }
    SetFileName(path);
    app_.SetStatus("载入文件...");
    if (LoadFile(0) != 0) return;
    // The load forgets the project; this one stays named for saving.
    document_.ProjectFileName = project;
    break;
  }
  if (!document_.loaded()) return;

  for (uint32_t command : projectViewCommands(c.header, View())) RunViewCommand(command);
  applyProjectAnalysis(document_, c);
  if (projectFixesRegisters(c)) PostMessageW(hwnd_, WM_COMMAND, CM_SHOWFIXEDREGISTERS, 0);
  app_.SetStatus(scanSummary(document_.refTables()).c_str());
  ShowTracePosition();
  if (read.error) warn(projectErrorMessage(*read.error, project));
}

void TDWin::RunViewCommand(uint32_t command) {
  switch (command) {
    case CM_AUTOSTRINGS: return CmAutoStrings();
    case CM_RAWOFFSETS: return CmViewOffsRaw();
    case CM_VIRTUALOFFSETS: return CmViewOffsProg();
    case CM_MODE32: return CmMode32();
    case CM_MODE16: return CmMode16();
    case CM_HEXMODE: return CmHexMode();
    default: return;
  }
}

void TDWin::CmFileSaveProject() { SaveProjectCommand(); }

bool TDWin::SaveProjectCommand() {
  if (WorkersActive()) {
    showMessage(projectBusyMessage(), hwnd_);
    return false;
  }
  if (document_.ProjectFileName.empty()) return SaveProjectAs();
  return SaveProject();
}

void TDWin::CmFileSaveProjectAs() { SaveProjectAs(); }

bool TDWin::SaveProjectAs() {
  if (WorkersActive()) {
    showMessage(projectBusyMessage(), hwnd_);
    return false;
  }
  FileDialogRequest request = saveProjectAsRequest(fileName_);
  request.owner = hwnd_;
  const FileDialogAnswer a = prompt().fileDialog(request);
  if (!a.confirmed) return false;
  document_.ProjectFileName = a.fileName;
  return SaveProject();
}

bool TDWin::SaveProject() {
  const std::string& path = document_.ProjectFileName;
  const TProjectSaveFault fault = saveProjectFile(path, writeProject(projectOf(document_, fileName_)), fileName_);
  if (fault != TProjectSaveFault::None) {
    showMessage(projectSaveMessage(fault, path), hwnd_);
    return false;
  }
  document_.ProjectChanged = false;
  return true;
}

}  // namespace ryx::win
