/*
 * Builds the API call window from two child controls: a list box of call rows and a read-only edit
 * for console output. Both are kept in step with the trace's emulated process. Refresh asks the
 * feed what changed since its last call and adds only the new rows, or starts over on a restart. A
 * double-click or Enter on a row passes that row's call site to the source's showCallSite.
 */
#include "win/tracer/api_log_win.h"

#include <algorithm>
#include <utility>

#include "win/ui/text_convert.h"

namespace ryx::win {
namespace {

constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY |
                             LBS_NOINTEGRALHEIGHT | LBS_WANTKEYBOARDINPUT;
constexpr DWORD kConsoleStyle =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;

}  // namespace

TApiLogWin::TApiLogWin(HWND parent, TApiLogSource source) : source_(std::move(source)) {
  Attr.parent = parent;
  Attr.title = L"API 调用";
  Attr.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
  Attr.width = 640;
  Attr.height = 420;
  OnMessage(WM_SIZE, &TApiLogWin::EvSize);
  OnMessage(WM_COMMAND, &TApiLogWin::EvCommand);
  OnMessage(WM_VKEYTOITEM, &TApiLogWin::EvVKeyToItem);
  OnMessage(WM_CLOSE, &TApiLogWin::EvClose);
}

void TApiLogWin::SetupWindow() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  list_ = CreateWindowExW(0, L"LISTBOX", L"", kListStyle, 0, 0, 0, 0, hwnd_, HMENU(INT_PTR(kListId)), instance,
                          nullptr);
  console_ = CreateWindowExW(0, L"EDIT", L"", kConsoleStyle, 0, 0, 0, 0, hwnd_, HMENU(INT_PTR(kConsoleId)),
                             instance, nullptr);
  const HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  SendMessageW(list_, WM_SETFONT, WPARAM(font), FALSE);
  SendMessageW(console_, WM_SETFONT, WPARAM(font), FALSE);
  RECT client;
  GetClientRect(hwnd_, &client);
  // Lays out both children for the current client area, with the same split that later WM_SIZE
  // messages use.
  EvSize(0, MAKELPARAM(client.right, client.bottom));
}

void TApiLogWin::Show() {
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  SetForegroundWindow(hwnd_);
  Refresh();
}

void TApiLogWin::Refresh() {
  // The feed is not advanced before the window exists, so no rows are lost: they are added on the
  // first refresh after creation.
  if (!hwnd_) return;
  const TEmulatedProcess* process = source_.process();
  const TApiLogChange change = feed_.update(process);
  // A restart means a new emulated process, so the old rows, the console text and the widest width
  // no longer apply.
  if (change.restart) {
    SendMessageW(list_, LB_RESETCONTENT, 0, 0);
    SetWindowTextW(console_, L"");
    widestRow_ = 0;
  }
  if (change.rowCount > change.firstNewRow) {
    // Redraw stays off while rows are added, and the list repaints once afterwards. Each row is
    // measured in the list's own font, and the widest width is kept with 8 pixels of margin.
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    HDC dc = GetDC(list_);
    const HGDIOBJ oldFont = SelectObject(dc, HGDIOBJ(SendMessageW(list_, WM_GETFONT, 0, 0)));
    for (size_t i = change.firstNewRow; i < change.rowCount; ++i) {
      const std::wstring line = Wide(apiLogLine(process->log[i]));
      SendMessageW(list_, LB_ADDSTRING, 0, LPARAM(line.c_str()));
      SIZE size = {};
      GetTextExtentPoint32W(dc, line.c_str(), int(line.size()), &size);
      widestRow_ = std::max<int32_t>(widestRow_, size.cx + 8);
    }
    SelectObject(dc, oldFont);
    ReleaseDC(list_, dc);
    // A list box scrolls horizontally only up to this extent, so rows wider than the list become
    // reachable.
    SendMessageW(list_, LB_SETHORIZONTALEXTENT, WPARAM(widestRow_), 0);
    // The newest call in view, as the trace goes on.
    SendMessageW(list_, LB_SETTOPINDEX, WPARAM(change.rowCount - 1), 0);
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
  }
  // The console text is replaced whole, then the caret moves to its end so the last output is in
  // view.
  if (change.consoleChanged && process) {
    SetWindowTextW(console_, Wide(consoleBoxText(process->console)).c_str());
    const LRESULT end = SendMessageW(console_, WM_GETTEXTLENGTH, 0, 0);
    SendMessageW(console_, EM_SETSEL, WPARAM(end), LPARAM(end));
    SendMessageW(console_, EM_SCROLLCARET, 0, 0);
  }
}

// The calls take the upper two thirds, the console the rest.
LRESULT TApiLogWin::EvSize(WPARAM, LPARAM lp) {
  const int width = LOWORD(lp), height = HIWORD(lp);
  // Example: a client height of 301 gives a list of 200 pixels and a console of 101.
  const int split = height * 2 / 3;
  MoveWindow(list_, 0, 0, width, split, TRUE);
  MoveWindow(console_, 0, split, width, height - split, TRUE);
  return 0;
}

void TApiLogWin::ShowCallSiteOf(int row) {
  const TEmulatedProcess* process = source_.process();
  // LB_GETCURSEL answers LB_ERR (-1) when nothing is selected; that, and a row past the end of the
  // log, are ignored.
  if (row < 0 || !process || size_t(row) >= process->log.size()) return;
  source_.showCallSite(process->log[size_t(row)].site);
}

LRESULT TApiLogWin::EvCommand(WPARAM wp, LPARAM lp) {
  if (LOWORD(wp) == kListId && HIWORD(wp) == LBN_DBLCLK)
    ShowCallSiteOf(int(SendMessageW(list_, LB_GETCURSEL, 0, 0)));
  // The command goes on to the default handling whether it was handled here or not.
  return DefaultProc(WM_COMMAND, wp, lp);
}

LRESULT TApiLogWin::EvVKeyToItem(WPARAM wp, LPARAM) {
  if (LOWORD(wp) != VK_RETURN) return -1;  // the list's own keys
  ShowCallSiteOf(int(HIWORD(wp)));
  // Returning -2 tells the list box the key is fully handled, so it takes no action of its own.
  return -2;
}

LRESULT TApiLogWin::EvClose(WPARAM, LPARAM) {
  // The window is hidden, not destroyed, so hwnd_ and the list's rows stay for the next Show.
  ShowWindow(hwnd_, SW_HIDE);
  return 0;
}

}  // namespace ryx::win
