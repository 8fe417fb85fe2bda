/*
 * Links Win32 windows to TWindow objects. One window class is registered with StaticProc, Create
 * passes this as the creation parameter, and StaticProc stores it in the window's user data at
 * WM_NCCREATE. From then on each message reaches the object's virtual WndProc, which tries the
 * command table for WM_COMMAND, then the message table, then default processing.
 */
#include "win/ui/window.h"

namespace ryx::win {
namespace {

const wchar_t kClassName[] = L"RyxWindow";

void RegisterWindowClass(WNDPROC proc) {
  // A failed registration leaves registered false, so the next Create tries again; only the first
  // proc passed is ever used.
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  registered = RegisterClassExW(&wc) != 0;
}

}  // namespace

TWindow::~TWindow() {
  if (hwnd_) {
    // Clearing the link first sends the messages DestroyWindow generates to DefWindowProcW, not
    // into an object whose derived parts are already destroyed.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

bool TWindow::Create() {
  RegisterWindowClass(StaticProc);
  const TWindowArgs& a = Attr;
  CreateWindowExW(a.exStyle, kClassName, a.title.c_str(), a.style, a.x, a.y, a.width, a.height, a.parent,
                  a.menu, GetModuleHandleW(nullptr), this);
  // hwnd_ is set during WM_NCCREATE, inside CreateWindowExW; a creation that fails later passes
  // WM_NCDESTROY, which resets it.
  return hwnd_ != nullptr;
}

bool TWindow::Command(UINT id) {
  auto it = commands_.find(id);
  if (it == commands_.end()) return false;
  // A refused command still returns true, so the WM_COMMAND is consumed rather than passed to the
  // message table.
  if (CommandEnabled(id)) it->second();
  return true;
}

bool TWindow::CommandEnabled(UINT id) const {
  auto it = enablers_.find(id);
  return it == enablers_.end() || it->second();
}

TWindow* TWindow::FromHandle(HWND hwnd) {
  return reinterpret_cast<TWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT TWindow::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && Command(LOWORD(wp))) return 0;
  auto it = messages_.find(msg);
  if (it != messages_.end()) return it->second(wp, lp);
  return DefaultProc(msg, wp, lp);
}

LRESULT CALLBACK TWindow::StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Messages that arrive before WM_NCCREATE find no object and get default processing below.
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<TWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  TWindow* self = FromHandle(hwnd);
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  // SetupWindow runs after the object's own WM_CREATE handling, while CreateWindowExW has not yet
  // returned.
  if (msg == WM_CREATE) {
    LRESULT r = self->WndProc(msg, wp, lp);
    self->SetupWindow();
    return r;
  }
  if (msg == WM_NCDESTROY) {
    // The link is cut before the last handler runs, so messages it causes bypass the object; hwnd_
    // is cleared after, so the handler can still use it and the destructor does not destroy the
    // window again.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    LRESULT r = self->WndProc(msg, wp, lp);
    self->hwnd_ = nullptr;
    return r;
  }
  return self->WndProc(msg, wp, lp);
}

}  // namespace ryx::win
