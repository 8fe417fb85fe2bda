/*
 * Builds and routes the main frame. SetupWindow loads the menu and icon, creates the bars, creates
 * the client as a child and lays them out; Layout runs again on every WM_SIZE. WM_COMMAND tries
 * the client's Command before the base window. Opening a popup and IdleAction grey or enable items
 * through the client's HasEnabler and CommandEnabled. WM_MENUSELECT sends hint strings to the
 * status bar.
 */
#include "win/ui/frame.h"

#include "win/ui/button_gadget.h"
#include "win/ui/text_convert.h"

namespace ryx::win {

TDecoratedFrame::TDecoratedFrame(const std::wstring& title, TWindow& client) : client_(client) {
  Attr.title = title;
}

void TDecoratedFrame::Insert(TGadgetWindow& bar, TLocation location) {
  if (location == TLocation::Top)
    top_ = &bar;
  else
    bottom_ = dynamic_cast<TStatusBar*>(&bar);
}

void TDecoratedFrame::SetupWindow() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (menuId_) SetMenu(hwnd_, LoadMenuW(instance, MAKEINTRESOURCEW(menuId_)));
  if (iconId_) {
    HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(iconId_));
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  }
  if (top_) top_->CreateIn(hwnd_);
  if (bottom_) bottom_->CreateIn(hwnd_);
  // Set before Create so the client is made a visible child of this frame.
  client_.Attr.parent = hwnd_;
  client_.Attr.style |= WS_CHILD | WS_VISIBLE;
  client_.Create();
  Layout();
}

void TDecoratedFrame::Layout() {
  RECT r;
  GetClientRect(hwnd_, &r);
  int top = 0, bottom = r.bottom;
  if (top_ && top_->GetHandle()) {
    int h = top_->GetDesiredHeight();
    MoveWindow(top_->GetHandle(), 0, 0, r.right, h, TRUE);
    top = h;
  }
  if (bottom_ && bottom_->GetHandle()) {
    int h = bottom_->GetDesiredHeight();
    bottom -= h;
    MoveWindow(bottom_->GetHandle(), 0, bottom, r.right, h, TRUE);
  }
  // The client gets what lies between the bars. E.g. a 400-pixel client area with a 26-pixel top
  // bar and a 22-pixel status bar puts the client at y 26 with height 352; when the bars leave no
  // room its height is 0.
  if (client_.GetHandle()) MoveWindow(client_.GetHandle(), 0, top, r.right, bottom > top ? bottom - top : 0, TRUE);
}

void TDecoratedFrame::MenuSelect(UINT id, UINT flags, HMENU menu) {
  if (!bottom_) return;
  if (flags == 0xFFFF && !menu) {
    bottom_->SetHintText(nullptr);  // the menu closed
    return;
  }
  wchar_t hint[256] = L"";
  // Popups and separators keep the empty buffer as their hint.
  if (!(flags & (MF_POPUP | MF_SEPARATOR))) LoadStringW(GetModuleHandleW(nullptr), id, hint, 256);
  bottom_->SetHintText(Utf8(hint).c_str());
}

void TDecoratedFrame::UpdateCommandStates(HMENU popup) {
  for (int i = 0, n = GetMenuItemCount(popup); i < n; ++i) {
    UINT id = GetMenuItemID(popup, i);
    if (id == UINT(-1) || id == 0) continue;  // submenus and separators
    // An enabler decides outright. Otherwise a command is greyed only when neither the client nor
    // the frame handles it, and is left as it is when one does.
    if (client_.HasEnabler(id))
      EnableMenuItem(popup, i, MF_BYPOSITION | (client_.CommandEnabled(id) ? MF_ENABLED : MF_GRAYED));
    else if (!client_.HandlesCommand(id) && !HandlesCommand(id))
      EnableMenuItem(popup, i, MF_BYPOSITION | MF_GRAYED);
  }
}

void TDecoratedFrame::IdleAction() {
  // Only buttons whose command has an enabler are touched; the others keep their enabled state.
  if (top_)
    for (TGadget* gadget : top_->Gadgets())
      if (auto* button = dynamic_cast<TButtonGadget*>(gadget))
        if (client_.HasEnabler(button->GetId())) button->SetEnabled(client_.CommandEnabled(button->GetId()));
  HMENU bar = GetMenu(hwnd_);
  bool changed = false;
  // Walks only the menu bar's top-level items; commands inside popups are set when the popup
  // opens.
  for (int i = 0, n = bar ? GetMenuItemCount(bar) : 0; i < n; ++i) {
    const UINT id = GetMenuItemID(bar, i);
    if (id == UINT(-1) || !client_.HasEnabler(id)) continue;  // popups and commands without an enabler
    const bool enabled = client_.CommandEnabled(id);
    // Items already in the wanted state are skipped, so the bar is redrawn only when one actually
    // changed.
    if (enabled == !(GetMenuState(bar, UINT(i), MF_BYPOSITION) & MF_GRAYED)) continue;
    EnableMenuItem(bar, UINT(i), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
    changed = true;
  }
  if (changed) DrawMenuBar(hwnd_);
}

LRESULT TDecoratedFrame::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_SETFOCUS:
      if (client_.GetHandle()) SetFocus(client_.GetHandle());
      return 0;
    case WM_COMMAND:
      // Commands the client does not take fall through to the base window's handling.
      if (client_.Command(LOWORD(wp))) return 0;
      break;
    case WM_MENUSELECT:
      MenuSelect(LOWORD(wp), HIWORD(wp), reinterpret_cast<HMENU>(lp));
      return 0;
    case WM_INITMENUPOPUP:
      UpdateCommandStates(reinterpret_cast<HMENU>(wp));
      return 0;
    case WM_CLOSE:
      // The window is destroyed only if both the client and the frame agree; otherwise the close
      // is ignored.
      if (client_.CanClose() && CanClose()) DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      if (QuitOnDestroy) PostQuitMessage(0);
      return 0;
  }
  return TWindow::WndProc(msg, wp, lp);
}

}  // namespace ryx::win
