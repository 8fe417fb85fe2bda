// The listing window over the document (core/document/document.h): loads
// files into it, keeps the image-dependent menu entries current and routes
// the commands, scroll bar, keys, mouse and wheel to the rules that change the
// document's view; its listing pane (win/listing/listing_pane.h) paints.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/document/command_states.h"
#include "core/document/document.h"
#include "core/document/image_menus.h"
#include "core/document/listing_cursor.h"
#include "core/document/listing_scroll.h"
#include "core/listing/listing_view.h"
#include "core/navigation/goto_target.h"
#include "core/navigation/listing_click.h"
#include "core/names/name_importer.h"
#include "win/image/exports_dialog.h"
#include "win/image/image_props_dialog.h"
#include "win/image/imports_dialog.h"
#include "win/navigation/goto_dialog.h"
#include "win/navigation/search_dialog.h"
#include "win/resources/res_menu_dialog.h"
#include "win/resources/res_string_dialog.h"
#include "core/project/project_loader.h"
#include "win/tracer/fix_reg_dialog.h"
#include "core/settings/preferences.h"
#include "core/ui/prompt.h"
#include "win/tracer/api_log_win.h"
#include "win/tracer/trace_vis_win.h"
#include "win/dump/dump_win.h"
#include "win/listing/listing_pane.h"
#include "win/ui/window.h"

namespace ryx::win {

class TDApp;

constexpr UINT WM_LOADFILE = WM_USER;  // wParam 0: the file, 1: the project

class TDWin : public TWindow, private IReturnView {
 public:
  TDWin(TDApp& app, const char* fileName);
  ~TDWin() override;

  // Loads FileName: 0, or the failure code 1..5 (already reported).
  uint32_t LoadFile(uint32_t full);
  bool CanClose() override;
  // Re-parses the image and updates the menu entries that depend on it.
  void BuildImageMenus();
  uint32_t offsetToDisplay(uint32_t offset) const;
  // Back to the i-th newest entry of the history, in its view mode.
  void goBack(uint32_t i);
  TDocument& Document() { return document_; }
  TDApp& App() const { return app_; }
  TViewState& View() { return document_.view; }
  const TViewState& View() const { return document_.view; }
  // The listing's screen: its font, cell grid, the last paint's rows and
  // hot spots.
  const TListingPane& Listing() const { return listing_; }

  // The loaded (or next) file's path, at most 259 characters.
  const char* FileName() const { return fileName_; }
  void SetFileName(const std::string& name);
  // The continuous trace (F5) runs; StopRunningTrace asks it to stop and
  // says whether one ran.
  bool TraceRunning() const { return TraceRunning_ != 0; }
  bool StopRunningTrace();
  // The scan's switch from the settings file: the extreme scan.
  bool ScanMode() const { return ScanMode_ != 0; }
  // The trace visualisation window: made by the first F12 after a reset.
  TTraceVisWin* TraceVisWindow() const { return TraceVis.get(); }
  // The "API 调用" window: made by its first menu command, kept until the
  // window goes; null before.
  TApiLogWin* ApiLogWin() const { return apiLogWin_.get(); }
  // The fixed-register dialog: made by the first F11 or command 127, kept
  // until the window goes.
  TFixRegDlg* FixRegDialog() const { return FixRegDlg.get(); }
  const TImageMenuState& ImageMenuState() const { return ImageMenus; }
  // The document's reference scan, reporting to the status bar.
  void StartCheckThread();
  void StopCheckThread();

  // Names (td_win_names.cpp). The name dialog for the byte at a file offset;
  // the replace dialog that loader threads reach by sending WM_NAMECONFLICT
  // (wParam: the TNameConflict; result: its TConflictAnswer); the handler a
  // loader thread asks through.
  static constexpr UINT WM_NAMECONFLICT = WM_USER + 1;
  // The project loader's read, handed over (wParam: the load's number,
  // lParam: the TProjectRead, owned by the handler).
  static constexpr UINT WM_PROJECTREAD = WM_USER + 2;
  // The scan finished a reference table (wParam: its TRefTable).
  static constexpr UINT WM_REFTABLEREADY = WM_USER + 20;
  void EditNameAt(uint32_t offset);
  LRESULT EvNameConflict(WPARAM wp, LPARAM lp);
  TConflictHandler NameConflictHandler() const;
  void ShowNameOffset(uint32_t offset);

  // Navigation (td_win_navigation.cpp): the listing moved to a file offset
  // or to the line holding it (refused with a message outside the file); the
  // search dialog's search, 1 when a match was shown.
  void GotoOffset(uint32_t offset, int32_t contextLines);
  void GotoLine(uint32_t offset, int32_t contextLines);
  int Search(uint32_t start, int32_t contextLines);
  TGotoDlg* GotoDialog() const { return gotoDlg_ && gotoDlg_->IsOpen() ? gotoDlg_.get() : nullptr; }
  TSearchDlg* SearchDialog() const { return searchDlg_ && searchDlg_->IsOpen() ? searchDlg_.get() : nullptr; }
  TShowResMenuDlg* ResMenuDialog() const { return resMenuDlg_ && resMenuDlg_->IsOpen() ? resMenuDlg_.get() : nullptr; }
  TShowResStringDlg* ResStringDialog() const {
    return resStringDlg_ && resStringDlg_->IsOpen() ? resStringDlg_.get() : nullptr;
  }
  // What the last right click chose, which the context menu's commands act on.
  struct TContextClick {
    uint32_t refKind = 0;
    uint32_t origin = 0;
    uint32_t offset = 0;
    uint32_t value = 0;
    int32_t x = 0;
    int32_t y = 0;
  };
  const TContextClick& ContextClick() const { return context_; }
  // As if a right click had chosen it (the commands also come from keys).
  void SetContextClick(const TContextClick& click) { context_ = click; }

  // The image information dialogs (td_win_image.cpp), null unless open.
  TImPropDlg* ImagePropsDialog() const { return imPropDlg_ && imPropDlg_->IsOpen() ? imPropDlg_.get() : nullptr; }
  TImportsDlg* ImportsDialog() const { return importsDlg_ && importsDlg_->IsOpen() ? importsDlg_.get() : nullptr; }
  TExportsDlg* ExportsDialog() const { return exportsDlg_ && exportsDlg_->IsOpen() ? exportsDlg_.get() : nullptr; }

  // Hears of every hovered reference number: the spot the mouse entered, or
  // null when it left one. The preview of the reference's target hooks in here.
  void SetHoverPreview(std::function<void(const HotSpot* entered)> hear) { HoverPreview = std::move(hear); }

  // The dump windows (td_win_dump.cpp): the one opened by command and the
  // hover preview, at most one of each; null while closed.
  TDumpWin* DumpWin() const { return dumpWin_ && dumpWin_->IsOpen() ? dumpWin_.get() : nullptr; }
  TDumpWin* PreviewWin() const { return previewWin_ && previewWin_->IsOpen() ? previewWin_.get() : nullptr; }
  // Opens DumpWin at start with target marked, kind 0 code, 1 data, near
  // the point (x, y) of the listing; with guestMemory, start and target are
  // memory addresses of the trace's guest.
  void OpenDumpWindow(uint32_t start, uint32_t target, uint32_t kind, int32_t x, int32_t y,
                      bool guestMemory = false);
  void ClosePreview();
  // The listing's code-line format, which the dump windows share.
  TLineFormat CodeLineFormat() const;
  // What the dump windows read of this window.
  TDumpHost DumpHost();
  // A click on a line's mnemonic: the edit-instruction dialog for the line;
  // true when it wrote code.
  bool EditInstruction(uint32_t offset);
  // Where opcode.dll is loaded from: the program's folder.
  void SetAssemblerFolder(std::wstring folder) { AssemblerFolder = std::move(folder); }

 protected:
  void SetupWindow() override;

 private:
  void CmOpen();
  void CmExit();
  void CmAbout();
  void CmMode32();
  void CmMode16();
  void CmHexMode();
  void CmViewOffsRaw();
  void CmViewOffsProg();
  void CmAutoStrings();
  void CmRelocMarks();
  void CmModernInstructions();
  void ToggleGeneralSetting(uint32_t TSettings::*setting, const char* key);
  void CmRescan();
  LRESULT EvLoadFile(WPARAM wp, LPARAM lp);
  LRESULT EvDropFiles(WPARAM wp, LPARAM lp);
  LRESULT EvPaint(WPARAM wp, LPARAM lp);
  LRESULT EvPrintClient(WPARAM wp, LPARAM lp);
  void PaintTo(HDC dc, const RECT& update);
  LRESULT EvSize(WPARAM wp, LPARAM lp);
  LRESULT EvVScroll(WPARAM wp, LPARAM lp);
  LRESULT EvKeyDown(WPARAM wp, LPARAM lp);
  LRESULT EvKeyUp(WPARAM wp, LPARAM lp);
  LRESULT EvMouseWheel(WPARAM wp, LPARAM lp);

  void Unload();
  // Makes the listing font of this size and takes its cell metrics.
  void SetListingFont(uint32_t size) { listing_.SetFont(hwnd_, size); }
  // The preferences dialog (td_win_prefs.cpp): runs it, then applies the
  // font, the background and the document switches that changed.
  void CmPreferences();
  void ApplyPreferences(const TPreferences& p);
  // Lets the document's scan report to the status bar and repaint this window.
  void ConnectScan();
  void OfferStartupFile();
  void OnViewCommands();
  // Check marks and button states from the command table.
  TCommandContext CommandContext() const;
  void ShowCommandStates();
  // After 115 or 116: the dump window, the exports dialog, the return combo
  // and the listing show the new address kind.
  void ShowAddressKind();
  void SetCodeMode(uint32_t bits);
  void SetScrollBar(BOOL redrawRange);
  void Scroll(ScrollCode code, int32_t thumbPosition = 0);
  void ShiftTop(int64_t bytes);
  void Repaint() { InvalidateRect(hwnd_, nullptr, TRUE); }
  // Asks for a repaint of the code rows of the line at offset.
  void RepaintRowsAt(uint32_t offset) { listing_.RepaintRowsAt(hwnd_, offset); }
  TListingView ListingView() const;
  void SetFrameTitle();

  // Undo, Redo and the saves (td_win_editing.cpp).
  void SetupEditingCommands();
  void UpdateUndoMenus();
  void CmUndo();
  void CmRedo();
  void ShowHistoryStep(const TUndoStep& step);
  void CmSave();
  void CmSaveAs();
  void CmSaveEnlarged();
  bool Saved(TSaveOutcome outcome, TSaveOutcome (TDocument::*save)(const std::string&, bool, bool),
             const std::string& path);
  bool SaveFile();
  HWND Frame() const { return GetParent(hwnd_); }

  // Project files (td_win_project.cpp).
  void SetupProjectCommands();
  void CmFileLoadProject();
  void startProjectLoad();
  LRESULT EvProjectRead(WPARAM wp, LPARAM lp);
  void ApplyProject(const TProjectRead& read);
  void RunViewCommand(uint32_t command);
  void CmFileSaveProject();
  void CmFileSaveProjectAs();
  // Command 104: refused while a worker runs; asks for a name when there is none.
  bool SaveProjectCommand();
  bool SaveProjectAs();
  // Writes the project to ProjectFileName.
  bool SaveProject();
  // The scan, the project loader and the name imports: any running blocks
  // saving a project.
  bool WorkersActive() const;
  // Before anything else is loaded.
  void StopWorkers();

  // The trace commands (td_win_trace.cpp). While the continuous trace runs,
  // commands that unload or reload the document are refused.
  void SetupTraceCommands();
  // Whether a trace point is set; says so in a box when not.
  bool HasTracePoint();
  void CmTraceCommand();
  void CmTraceContinous();
  void CmShowNextInstruction();
  void CmClearBreakPoints();
  void ShowTraceResult(int result);
  void ShowTracePosition();
  // Trace start points and the visualisation (td_win_trace.cpp).
  void CmTraceReset();
  void CmSetTraceEntryPoint();
  void CmTraceTlsCallback(uint32_t n);
  void CmTraceTlsMore();
  void CmVisualTrace();
  void CmEmulateApi();
  void CmApiLog();
  void RefreshApiLog();
  void CloseTraceVis() { TraceVis.reset(); }
  // The register dialog (td_win_registers.cpp): F11 shows or hides it, 127
  // only shows it; a shown one follows every change of the context.
  void CmFixedRegisters();
  void CmShowFixedRegisters();
  void RefreshFixRegDlg();

  // The history's view of the window (td_win_history.cpp).
  uint32_t topOffset() const override;
  bool hexMode() const override;
  uint32_t displayAddress(uint32_t fileOffset) const override;
  bool virtualOffsets() const override;
  void historyChanged() override;

  // Navigation (td_win_navigation.cpp).
  void SetupNavigationCommands();
  bool MoveView(uint32_t offset, int32_t contextLines, bool wholeLine);
  void AddReturn(int32_t kind, uint32_t offset);
  void CmGoto();
  void GotoTyped(uint32_t value, GotoKind kind);
  void CmGotoEP();
  void OpenSearchDialog();
  void CmSearch();
  void ContextSearch(uint32_t value);
  bool ContextWord(uint32_t& word, const char* lockCaption);
  void CmFindAddressReferences();
  void CmSearchValue();
  void CmSearchRefValue();
  void GotoReference(bool data);
  void CmGotoCode();
  void CmGotoData();
  void GotoContextWord(GotoKind kind);
  void CmGotoFileOffset();
  void CmGotoRVA();
  void CmGotoMemAddress();
  void CmSetName();
  void CmToggleBreakPoint();
  void CmRemoveRelocation();
  void CmGotoRelocation();
  LRESULT EvLButtonDown(WPARAM wp, LPARAM lp);
  LRESULT EvRButtonDown(WPARAM wp, LPARAM lp);
  LRESULT EvLButtonUp(WPARAM wp, LPARAM lp);
  LRESULT EvRButtonUp(WPARAM wp, LPARAM lp);
  // The dump windows (td_win_dump.cpp).
  void SetupDumpCommands();
  void CmDumpCode();
  void CmDumpData();
  void CmDumpCodeRVA();
  void CmDumpCodeMem();
  void CmDumpDataRVA();
  void CmDumpDataMem();
  void DumpAtWord(GotoKind kind, bool data);
  uint32_t DumpRows() const;
  // The preview follows the hovered reference; the listing row of the
  // previewed target is lit while it shows.
  void PreviewHover(const HotSpot* spot);
  void UpdatePreview(const HotSpot* spot);
  uint32_t PreviewMark() const { return PreviewWin() ? PreviewWin()->markOffset() : kNone; }
  void CloseDumps();
  std::unique_ptr<TDumpWin> dumpWin_;
  std::unique_ptr<TDumpWin> previewWin_;
  std::unique_ptr<TApiLogWin> apiLogWin_;
  std::unique_ptr<TGotoDlg> gotoDlg_;
  std::unique_ptr<TSearchDlg> searchDlg_;
  TGotoMemory gotoMemory_;
  TSearchMemory searchMemory_;
  // The map-file and def-file imports (td_win_imports.cpp).
  void SetupNameImportCommands();
  void CmLoadMapFile();
  void CmLoadDefFile();
  void StartNameImport(TNameFileKind kind, FileDialogRequest request);

  // The image information dialogs (td_win_image.cpp).
  void SetupImageCommands();
  // Shows the refusal for a file that is not PE, under the caption.
  bool RefusedWithoutPe(const char* caption);
  void CmImageProps();
  void CmImports();
  void CmExports();
  void CloseImageDialogs();
  void RefreshImageDialogs();
  std::unique_ptr<TImPropDlg> imPropDlg_;
  std::unique_ptr<TImportsDlg> importsDlg_;
  std::unique_ptr<TExportsDlg> exportsDlg_;

  // The cursor, typing, double clicks and hover (td_win_keyboard.cpp,
  // td_win_hover.cpp).
  void SetupKeyboard();
  LRESULT EvChar(WPARAM wp, LPARAM lp);
  LRESULT EvSetFocus(WPARAM wp, LPARAM lp);
  LRESULT EvKillFocus(WPARAM wp, LPARAM lp);
  LRESULT EvLButtonDblClk(WPARAM wp, LPARAM lp);
  LRESULT EvMouseMove(WPARAM wp, LPARAM lp);
  LRESULT EvMouseLeave(WPARAM wp, LPARAM lp);
  void MoveCursor(CursorKey key);
  void Hover(int32_t x, int32_t y);
  bool TrackingLeave = false;

  // The menu and string resource viewers (td_win_resources.cpp).
  void SetupResourceCommands();
  TResourceViewHost ResourceViewHost();
  void CmShowResMenus();
  void CmShowResStrings();
  LRESULT EvRefTableReady(WPARAM wp, LPARAM lp);
  void CloseResourceDialogs();
  std::unique_ptr<TShowResMenuDlg> resMenuDlg_;
  std::unique_ptr<TShowResStringDlg> resStringDlg_;

  TDApp& app_;
  char fileName_[260] = "";
  uint32_t ShowCodeReferences = 1;
  uint32_t ScanMode_ = 0;
  uint32_t StopTrace = 1;
  uint32_t TraceRunning_ = 0;
  std::unique_ptr<TTraceVisWin> TraceVis;
  std::unique_ptr<TFixRegDlg> FixRegDlg;
  TImageMenuState ImageMenus;
  // Which button went down in the listing: 0 left, 1 right, -1 none.
  int32_t PressedButton = -1;
  TContextClick context_;
  std::function<void(const HotSpot* entered)> HoverPreview;
  std::wstring AssemblerFolder;
  TDocument document_;
  TProjectLoader projectLoader_;
  WPARAM projectLoadId_ = 0;
  TListingPane listing_;
};

}  // namespace ryx::win
