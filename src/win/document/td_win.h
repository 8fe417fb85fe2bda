// The document and view: owns the loaded file and everything derived from
// it, loads files, and keeps the image-dependent menu entries current.
#pragma once
#include <cstdint>
#include <memory>

#include "core/document/image_menus.h"
#include "core/image/file_block.h"
#include "core/image/image_info.h"
#include "win/ui/window.h"

namespace ryx::win {

class TDApp;

// The project named for loading or saving; cleared by every file load.
extern char ProjectFileName[260];
// The listing font, shared by every window that shows listing text.
extern HFONT ListingFont;

constexpr UINT WM_LOADFILE = WM_USER;  // wParam 0: the file, 1: the project

class TDWin : public TWindow {
 public:
  TDWin(TDApp& app, const char* fileName);
  ~TDWin() override;

  // Loads FileName: 0, or the failure code 1..5 (already reported).
  uint32_t LoadFile(uint32_t full);
  bool CanClose() override;
  // Re-parses the image and updates the menu entries that depend on it.
  void BuildImageMenus();
  uint32_t offsetToDisplay(uint32_t offset);

  char FileName[260] = "";
  std::unique_ptr<TFileBlock> hImage;
  int32_t CharWidth = 0;
  int32_t LineHeight = 0;
  int32_t FontHeight = 0;
  int32_t ClientWidth = 0;
  int32_t ClientHeight = 0;
  uint32_t FileSize = 0;
  uint32_t TopOffset = 0;
  uint32_t HexMode = 0;
  uint32_t VirtualOffsets = 0;
  uint32_t Bits = 32;
  uint32_t JustLoaded = 0;
  TImageInfo ImageInfo;
  uint32_t FileChanged = 0;
  uint32_t ProjectChanged = 0;
  uint32_t CursorState = 0;
  uint32_t ShowCodeReferences = 1;
  uint32_t ScanMode = 0;
  uint32_t StopTrace = 1;
  uint32_t TraceRunning = 0;
  TImageMenuState ImageMenus;

 protected:
  void SetupWindow() override;

 private:
  void CmOpen();
  void CmExit();
  void CmAbout();
  LRESULT EvLoadFile(WPARAM wp, LPARAM lp);
  LRESULT EvDropFiles(WPARAM wp, LPARAM lp);
  LRESULT EvPaint(WPARAM wp, LPARAM lp);
  LRESULT EvPrintClient(WPARAM wp, LPARAM lp);
  void PaintTo(HDC dc);
  LRESULT EvSize(WPARAM wp, LPARAM lp);

  void Unload();
  void OfferStartupFile();
  void SetScrollRangeForFile();
  void ShowBits(uint32_t bits);
  void ShowVirtualOffsets();
  void SetFrameTitle();
  bool SaveFile();
  void SaveProject();
  HWND Frame() const { return GetParent(hwnd_); }

  TDApp& app_;
  COLORREF background_ = RGB(255, 255, 255);
};

}  // namespace ryx::win
