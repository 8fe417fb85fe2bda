/*
 * Runs the modeless register dialog over a TFixRegForm, which holds the controls' values between
 * the tracer's TFixedRegs and the window. showValues copies the context into the form and from
 * there into the controls. applyValues reads the edits into the form, writes the form into the
 * context and calls changed. HandleCommand routes commands by control ID range, owner-draw
 * requests go to the stack list or the button painter, and the stack scroll bar moves the form's
 * stack view.
 */
#include "win/tracer/fix_reg_dialog.h"

#include "core/document/command_ids.h"
#include "win/tracer/fr_button.h"
#include "win/ui/text_convert.h"

namespace ryx::win {
namespace {

// Each control kind has a block of consecutive IDs starting at its base. A flag box's ID is its
// base plus the flag's bit number.
bool isButton(UINT id) { return id >= IDC_FIXREGS_BUTTON && id < IDC_FIXREGS_BUTTON + kRegisterButtonCount; }
bool isEdit(UINT id) { return id >= IDC_FIXREGS_EDIT && id < IDC_FIXREGS_EDIT + kRegisterEditCount; }
bool isFlagBox(UINT id) {
  for (const TFlagBox& box : kFlagBoxes)
    if (id == UINT(IDC_FIXREGS_FLAG + box.bit)) return true;
  return false;
}

}  // namespace

TFixRegDlg::TFixRegDlg(HWND parent, TFixedRegs& regs, std::function<bool()> autoMode, std::function<void()> changed)
    : TDialog(parent, IDD_FIXREGS),
      regs_(regs),
      autoMode_(std::move(autoMode)),
      changed_(std::move(changed)),
      stackList_(form_.stack, regs) {}

TFixRegDlg::~TFixRegDlg() {
  // Gone before the font it uses, and without a last word to this object.
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, DWLP_USER, 0);
    DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
  if (font_) DeleteObject(font_);
}

void TFixRegDlg::SetupWindow() {
  // The font is made once and kept for the object's life; the destructor deletes it after the
  // window is gone.
  if (!font_)
    font_ = CreateFontW(8, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
  for (int i = 0; i < kRegisterButtonCount; ++i)
    SendDlgItemMessageW(hwnd_, IDC_FIXREGS_BUTTON + i, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  for (int i = 0; i < kRegisterEditCount; ++i)
    SendDlgItemMessageW(hwnd_, IDC_FIXREGS_EDIT + i, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  const int listBottom =
      stackList_.Attach(GetDlgItem(hwnd_, IDC_FIXREGS_STACK), GetDlgItem(hwnd_, IDC_FIXREGS_STACKBAR), font_);
  // Ten rows may need more room than the template's dialog units give.
  RECT client, outer;
  GetClientRect(hwnd_, &client);
  GetWindowRect(hwnd_, &outer);
  // The window grows by whatever room the list lacks. Example: with a list bottom of 180 and a
  // client bottom of 170, need is 14 and the window grows by 14 pixels, leaving 4 below the list.
  // A need of zero or less leaves the size unchanged.
  const int need = listBottom + 4 - client.bottom;
  if (need > 0)
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + need,
                 SWP_NOMOVE | SWP_NOZORDER);
  showValues();
  shown_ = true;
}

void TFixRegDlg::Show() {
  // The first call only creates the window and returns; the filling and shown_ come from
  // SetupWindow.
  if (!hwnd_) {
    CreateModeless();
    return;
  }
  showValues();
  shown_ = true;
  ShowWindow(hwnd_, SW_SHOW);
}

void TFixRegDlg::Hide() {
  if (!hwnd_) return;
  // Values are applied first, so text typed into an edit but not yet confirmed reaches the context
  // before the dialog goes.
  applyValues();
  shown_ = false;
  ShowWindow(hwnd_, SW_HIDE);
}

void TFixRegDlg::showValues() {
  form_.showValues(regs_);
  ShowControls();
}

void TFixRegDlg::applyValues() {
  ReadEdits();
  form_.applyValues(regs_);
  // The form's values are shown again after applying, so the edits read back as the form now holds
  // them.
  ShowControls();
  changed_();
}

void TFixRegDlg::ShowControls() {
  if (!hwnd_) return;
  // While filling_ is set, HandleCommand does not apply an edit that loses the focus as the
  // controls are written.
  filling_ = true;
  for (int i = 0; i < kRegisterEditCount; ++i)
    SetDlgItemTextW(hwnd_, IDC_FIXREGS_EDIT + i, Wide(form_.edits[i]).c_str());
  for (const TFlagBox& box : kFlagBoxes)
    CheckDlgButton(hwnd_, IDC_FIXREGS_FLAG + box.bit, form_.flags >> box.bit & 1 ? BST_CHECKED : BST_UNCHECKED);
  // The buttons are owner-drawn: invalidating them makes WM_DRAWITEM repaint each one from
  // form_.buttons.
  for (int i = 0; i < kRegisterButtonCount; ++i) InvalidateRect(GetDlgItem(hwnd_, IDC_FIXREGS_BUTTON + i), nullptr, FALSE);
  stackList_.Refresh();
  filling_ = false;
}

void TFixRegDlg::ReadEdits() {
  if (!hwnd_) return;
  for (int i = 0; i < kRegisterEditCount; ++i) {
    wchar_t text[64] = L"";
    // Each edit is read up to 63 characters; longer text is cut.
    GetDlgItemTextW(hwnd_, IDC_FIXREGS_EDIT + i, text, 64);
    form_.edits[i] = Utf8(text);
  }
}

void TFixRegDlg::FlipButton(int button) {
  form_.flip(button, autoMode_());
  // applyValues also reads every edit, so any pending edit text is applied along with the flip.
  applyValues();
}

void TFixRegDlg::FlagClicked() {
  // The flag word is rebuilt from every box, not just the one that was clicked.
  form_.flags = 0;
  for (const TFlagBox& box : kFlagBoxes)
    if (IsDlgButtonChecked(hwnd_, IDC_FIXREGS_FLAG + box.bit) == BST_CHECKED) form_.flags |= 1u << box.bit;
  form_.applyFlags(regs_);
}

void TFixRegDlg::ScrollStack(WORD code, WORD thumb) {
  using Scroll = TStackList::Scroll;
  Scroll request;
  switch (code) {
    case SB_LINEUP: request = Scroll::LineUp; break;
    case SB_LINEDOWN: request = Scroll::LineDown; break;
    case SB_PAGEUP: request = Scroll::PageUp; break;
    case SB_PAGEDOWN: request = Scroll::PageDown; break;
    case SB_TOP: request = Scroll::Top; break;
    case SB_BOTTOM: request = Scroll::Bottom; break;
    case SB_THUMBPOSITION: request = Scroll::Thumb; break;
    // Thumb tracking and the end-of-scroll notice are ignored, so dragging moves the rows only
    // when the thumb is released.
    default: return;
  }
  form_.stack.scroll(request, thumb);
  stackList_.Refresh();
}

bool TFixRegDlg::HandleCommand(WORD id, WORD code) {
  // For IDs of the dialog's own controls, the call answers true whatever the notification, so they
  // never reach TDialog.
  if (isButton(id)) {
    if (code == BN_CLICKED || code == BN_DOUBLECLICKED) FlipButton(id - IDC_FIXREGS_BUTTON);
    return true;
  }
  if (isFlagBox(id)) {
    if (code == BN_CLICKED) FlagClicked();
    return true;
  }
  if (isEdit(id)) {
    // Values are applied only on a real loss of focus while the dialog is shown; focus moves
    // during filling or while hidden do nothing.
    if (code == EN_KILLFOCUS && shown_ && !filling_) applyValues();
    return true;
  }
  // Enter in an edit takes what was typed; Esc closes as the close box does.
  if (id == IDOK) {
    applyValues();
    return true;
  }
  if (id == IDCANCEL) {
    Hide();
    return true;
  }
  return false;
}

INT_PTR TFixRegDlg::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (HandleCommand(LOWORD(wp), HIWORD(wp))) return TRUE;
      break;
    case WM_CLOSE:
      Hide();
      return TRUE;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      // Other owner-drawn items fall through to TDialog.
      if (item.CtlID == IDC_FIXREGS_STACK)
        stackList_.DrawItem(item);
      else if (isButton(item.CtlID))
        DrawFRButton(item, form_.buttons[item.CtlID - IDC_FIXREGS_BUTTON]);
      else
        break;
      return TRUE;
    }
    case WM_VSCROLL:
      // Only the stack's bar scrolls here; other scroll bars go to TDialog.
      if (reinterpret_cast<HWND>(lp) != stackList_.Bar()) break;
      ScrollStack(LOWORD(wp), HIWORD(wp));
      return TRUE;
  }
  return TDialog::DialogProc(msg, wp, lp);
}

}  // namespace ryx::win
