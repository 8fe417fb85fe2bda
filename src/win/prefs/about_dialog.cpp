/*
 * Shows the about box and makes its picture and link clickable. Setup loads the bitmap and the
 * link font and records both items' rectangles in dialog coordinates; paint, cursor and click
 * handling test points against these rectangles. Mouse moves flip the hover flag only when
 * crossing the link's edge, and they repaint just the link's area. A button release over either
 * area calls the open callback with the web address, which by default uses the shell's open verb.
 */
#include "win/prefs/about_dialog.h"

#include <shellapi.h>
#include <windowsx.h>

#include <cstdio>

#include "core/document/command_ids.h"
#include "core/settings/settings.h"
#include "win/ui/text_convert.h"

namespace ryx::win {
namespace {

constexpr COLORREF kLinkColor = 0xC00000;
constexpr COLORREF kLinkHoverColor = 0xFF5020;

// Converts an item's screen rectangle to the dialog's client coordinates; MapWindowPoints treats
// the RECT as two points.
RECT ItemRect(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

TAboutDlg::TAboutDlg(HWND parent, std::function<void(const std::string& url)> open)
    : TDialog(parent, IDD_ABOUT), open_(std::move(open)) {
  // An empty callback is replaced by the shell's open verb, with the dialog's window as owner.
  if (!open_)
    open_ = [this](const std::string& url) {
      ShellExecuteW(hwnd_, L"open", Wide(url).c_str(), nullptr, nullptr, SW_SHOWDEFAULT);
    };
}

TAboutDlg::~TAboutDlg() {
  if (bitmap_) DeleteObject(bitmap_);
  if (linkFont_) DeleteObject(linkFont_);
}

void TAboutDlg::SetupWindow() {
  wchar_t version[64];
  // %.2i pads the minor number, so a minor of 5 shows as .05.
  std::swprintf(version, 64, L"RYX-Dasm v%i.%.2i ALPHA", kVersionMajor, kVersionMinor);
  SetDlgItemTextW(hwnd_, IDC_ABOUT_VERSION, version);
  bitmap_ = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_ABOUT));
  linkFont_ = CreateFontW(8, 0, 0, 0, 600, FALSE, TRUE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
  picture_ = ItemRect(hwnd_, IDC_ABOUT_PICTURE);
  link_ = ItemRect(hwnd_, IDC_ABOUT_LINK);
}

INT_PTR TAboutDlg::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      Paint();
      return TRUE;
    case WM_MOUSEMOVE:
      MouseMoved(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      return TRUE;
    case WM_SETCURSOR: {
      POINT p;
      GetCursorPos(&p);
      ScreenToClient(hwnd_, &p);
      // The wp argument is the window under the cursor. The hand shows only over the dialog
      // itself, not over a child control, and only inside the link or the picture.
      const bool hand = reinterpret_cast<HWND>(wp) == hwnd_ && (OverLink(p) || OverPicture(p));
      SetCursor(LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW));
      // A dialog procedure returns its message result through DWLP_MSGRESULT; TRUE there keeps the
      // default handling from resetting the cursor.
      SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_LBUTTONUP: {
      const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (OverLink(p) || OverPicture(p)) open_(kWebAddress);
      return TRUE;
    }
  }
  return TDialog::DialogProc(msg, wp, lp);
}

void TAboutDlg::MouseMoved(POINT p) {
  // Only crossing the link's edge flips hovered_ and invalidates the link; moves that stay inside
  // or outside do nothing.
  if (OverLink(p) == hovered_) return;
  hovered_ = !hovered_;
  InvalidateRect(hwnd_, &link_, TRUE);
}

void TAboutDlg::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  if (bitmap_) {
    BITMAP info{};
    GetObjectW(bitmap_, sizeof info, &info);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap_);
    // Centred in the frame, inside its edge.
    const int x = (picture_.left + picture_.right - info.bmWidth) / 2;
    const int y = (picture_.top + picture_.bottom - info.bmHeight) / 2;
    BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    // The bitmap is deselected before DeleteDC. It stays with the dialog, and the destructor frees
    // it.
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  // Drawn opaque on the button face colour, the text covers its background in either hover state.
  HGDIOBJ oldFont = SelectObject(dc, linkFont_);
  SetTextColor(dc, hovered_ ? kLinkHoverColor : kLinkColor);
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  SetBkMode(dc, OPAQUE);
  const std::wstring text = Wide(kWebAddress);
  DrawTextW(dc, text.c_str(), int(text.size()), &link_, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  SelectObject(dc, oldFont);
  EndPaint(hwnd_, &ps);
}

}  // namespace ryx::win
