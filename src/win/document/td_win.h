// The listing window over the document (core/document/document.h): loads
// files into it, keeps the image-dependent menu entries current, paints the
// listing in its view modes and routes the commands, scroll bar, keys and
// wheel to the rules that change the document's view.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/document/document.h"
#include "core/document/image_menus.h"
#include "core/document/listing_scroll.h"
#include "core/listing/listing_screen.h"
#include "core/listing/listing_view.h"
#include "core/project/name_importer.h"
#include "win/tracer/trace_vis_win.h"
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
  TViewState& View() { return document_.view; }
  const TViewState& View() const { return document_.view; }
  // The listing font, for every window that shows listing text.
  HFONT ListingFont() const { return listingFont_; }
  // The rows that fit the window wholly.
  uint32_t WholeLines() const { return LineHeight > 0 ? uint32_t(ClientHeight / LineHeight) : 0; }

  char FileName[260] = "";
  void SetFileName(const std::string& name);
  int32_t CharWidth = 0;
  int32_t LineHeight = 0;
  int32_t FontHeight = 0;
  int32_t ClientWidth = 0;
  int32_t ClientHeight = 0;
  bool CtrlHeld = false;
  // The last paint: its rows, LineOffsets, LineSlots, HotSpots and TraceLineY.
  TListingScreen Screen;
  int32_t TraceLineY = -1;
  uint32_t PaintWidth = 0;
  int32_t HoverSpot = -1;
  uint32_t ShowCodeReferences = 1;
  uint32_t ScanMode = 0;
  uint32_t StopTrace = 1;
  uint32_t TraceRunning = 0;
  // The trace visualisation window: made by the first F12 after a reset.
  std::unique_ptr<TTraceVisWin> TraceVis;
  TImageMenuState ImageMenus;
  // The document's reference scan, reporting to the status bar.
  void StartCheckThread();
  void StopCheckThread();

  // Names (td_win_names.cpp). The name dialog for the byte at a file offset;
  // the replace dialog that loader threads reach by sending WM_NAMECONFLICT
  // (wParam: the TNameConflict; result: its TConflictAnswer); the handler a
  // loader thread asks through.
  static constexpr UINT WM_NAMECONFLICT = WM_USER + 1;
  void EditNameAt(uint32_t offset);
  LRESULT EvNameConflict(WPARAM wp, LPARAM lp);
  TConflictHandler NameConflictHandler() const;
  void ShowNameOffset(uint32_t offset);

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
  void CmRescan();
  bool CeViewOffsProg() const;
  bool CeRelocMarks() const;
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
  // Lets the document's scan report to the status bar and repaint this window.
  void ConnectScan();
  void OfferStartupFile();
  void OnViewCommands();
  void ShowViewModes();
  void SetCodeMode(uint32_t bits);
  void SetScrollBar(BOOL redrawRange);
  void Scroll(ScrollCode code, int32_t thumbPosition = 0);
  void ShiftTop(int64_t bytes);
  void Repaint() { InvalidateRect(hwnd_, nullptr, TRUE); }
  TListingView ListingView() const;
  void SetFrameTitle();

  // Undo, Redo and the saves (td_win_editing.cpp).
  void SetupEditingCommands();
  void UpdateUndoMenus();
  void CmUndo();
  void CmRedo();
  void ShowHistoryStep(const TUndoStep& step);
  void CmSave();
  bool CeSave() const;
  void CmSaveAs();
  void CmSaveEnlarged();
  bool Saved(TSaveOutcome outcome, TSaveOutcome (TDocument::*save)(const std::string&, bool, bool),
             const std::string& path);
  bool SaveFile();
  void SaveProject();
  HWND Frame() const { return GetParent(hwnd_); }

  // The trace commands (td_win_trace.cpp). While the continuous trace runs,
  // commands that unload or reload the document are refused.
  void SetupTraceCommands();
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
  void CloseTraceVis() { TraceVis.reset(); }

  // The history's view of the window (td_win_history.cpp).
  uint32_t topOffset() const override;
  bool hexMode() const override;
  uint32_t displayAddress(uint32_t fileOffset) const override;
  bool virtualOffsets() const override;
  void historyChanged() override;

  TDApp& app_;
  TDocument document_;
  HFONT listingFont_ = nullptr;
};

}  // namespace ryx::win
