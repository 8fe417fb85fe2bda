// The document and view: owns the loaded file and everything derived from
// it, loads files, keeps the image-dependent menu entries current, and shows
// the listing in its view modes with its scroll bar, keys and wheel.
#pragma once
#include <cstdint>
#include <memory>

#include "core/analysis/check_thread.h"
#include "core/document/image_menus.h"
#include "core/document/listing_scroll.h"
#include "core/document/view_state.h"
#include "core/image/file_block.h"
#include "core/image/image_info.h"
#include "core/listing/listing_screen.h"
#include "core/listing/listing_view.h"
#include "core/listing/relocation_marks.h"
#include "core/project/comment_container.h"
#include "core/project/name_importer.h"
#include "win/ui/window.h"

namespace ryx::win {

class TDApp;

// The project named for loading or saving; cleared by every file load.
extern char ProjectFileName[260];
// The listing font, shared by every window that shows listing text.
extern HFONT ListingFont;

constexpr UINT WM_LOADFILE = WM_USER;  // wParam 0: the file, 1: the project

// The view members (TopOffset, HexMode, Bits, ...) come from TViewState.
class TDWin : public TWindow, public TViewState {
 public:
  TDWin(TDApp& app, const char* fileName);
  ~TDWin() override;

  // Loads FileName: 0, or the failure code 1..5 (already reported).
  uint32_t LoadFile(uint32_t full);
  bool CanClose() override;
  // Re-parses the image and updates the menu entries that depend on it.
  void BuildImageMenus();
  uint32_t offsetToDisplay(uint32_t offset);
  // The rows that fit the window wholly.
  uint32_t WholeLines() const { return LineHeight > 0 ? uint32_t(ClientHeight / LineHeight) : 0; }

  char FileName[260] = "";
  std::unique_ptr<TFileBlock> hImage;
  int32_t CharWidth = 0;
  int32_t LineHeight = 0;
  int32_t FontHeight = 0;
  int32_t ClientWidth = 0;
  int32_t ClientHeight = 0;
  uint32_t JustLoaded = 0;
  TImageInfo ImageInfo;
  std::unique_ptr<TRelocationMarks> RelocationMarks;  // null: the image has no relocation table
  uint32_t FileChanged = 0;
  uint32_t ProjectChanged = 0;
  uint32_t CtrlHeld = 0;
  // The last paint: its rows, LineOffsets, LineSlots, HotSpots and TraceLineY.
  TListingScreen Screen;
  int32_t TraceLineY = -1;
  uint32_t PaintWidth = 0;
  int32_t HoverSpot = -1;
  uint32_t ShowCodeReferences = 1;
  uint32_t ScanMode = 0;
  uint32_t StopTrace = 1;
  uint32_t TraceRunning = 0;
  TImageMenuState ImageMenus;
  // Names and comments of the loaded file's addresses.
  TCommentContainer CommentStore{50, 100};
  // The reference tables and the thread that rebuilds them after every load.
  TRefTables RefTables;
  std::unique_ptr<TCheckThread> CheckThread;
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
  void OfferStartupFile();
  void OnViewCommands();
  void ShowViewModes();
  void SetCodeMode(uint32_t bits);
  void SetScrollBar(BOOL redrawRange);
  void Scroll(ScrollCode code, int32_t thumbPosition = 0);
  void ShiftTop(int64_t bytes);
  void Repaint() { InvalidateRect(hwnd_, nullptr, TRUE); }
  TListingView ListingView() const;
  // What the listing reads besides the locked image's bytes.
  TLineSources Sources(const uint8_t* image) const;
  void SetFrameTitle();
  bool SaveFile();
  void SaveProject();
  HWND Frame() const { return GetParent(hwnd_); }

  TDApp& app_;
};

}  // namespace ryx::win
