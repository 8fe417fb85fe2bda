/*
 * Draws the history gadget in the control bar and manages its drop-down list. TRetComboGadget
 * paints the newest entry and a combo button. A click either goes back to the newest entry or
 * opens or closes a TReturnListBox. The list box is a subclassed popup LISTBOX filled from the
 * history. A click on a row hides it and calls Choose, and losing the focus hides it and records
 * where the cursor was. Both classes read the history through the THistory function, which may
 * answer null.
 */
#include "win/tracer/ret_combo_gadget.h"

#include "core/tracer/return_combo.h"
#include "core/ui/prompt.h"
#include "win/ui/gadget_window.h"
#include "win/ui/text_convert.h"

namespace ryx::win {
namespace {

// The gadget size matches GetDesiredSize. The combo button runs from x 183 to 199, 16 pixels wide.
// The list is 2 pixels narrower than the gadget and placed 1 pixel in.
constexpr int kWidth = 200, kHeight = 22, kButtonLeft = 183;
constexpr int kListWidth = 198, kListHeight = 100;

int averageCharWidth(HDC dc) {
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  // Falls back to 8 pixels when the metrics give no width, so the tab stop is never zero.
  return tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 8;
}

}  // namespace

TReturnListBox::TReturnListBox(TRetComboGadget& gadget, POINT at) : gadget_(gadget) {
  // The popup is owned by the top-level window; without a gadget window it has no owner.
  HWND owner = gadget.Window ? GetAncestor(gadget.Window->GetHandle(), GA_ROOT) : nullptr;
  hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"LISTBOX", L"",
                          WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
                          at.x, at.y, kListWidth, kListHeight, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
  // If creation fails, hwnd_ stays null and the destructor does nothing.
  if (!hwnd_) return;
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  const int tabStop = 40;  // dialog units: ten average characters
  SendMessageW(hwnd_, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
  if (const TReturnManager* history = gadget.History())
    for (const std::string& line : history->listLines())
      SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(line).c_str()));
  // The object pointer goes into the window before Proc is installed, because Proc reads it on
  // every message.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  listProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TReturnListBox::Proc)));
  ShowWindow(hwnd_, SW_SHOW);
  SetFocus(hwnd_);
}

TReturnListBox::~TReturnListBox() {
  if (!hwnd_) return;
  // The list box's own procedure is restored first, so the messages sent during destruction, a
  // focus loss among them, no longer reach Proc.
  SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listProc_));
  DestroyWindow(hwnd_);
}

LRESULT CALLBACK TReturnListBox::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<TReturnListBox*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  const WNDPROC listProc = self->listProc_;
  switch (msg) {
    case WM_LBUTTONUP: {
      // The default handling runs first, so the click has already set the selection when it is
      // read.
      LRESULT r = CallWindowProcW(listProc, hwnd, msg, wp, lp);
      const LRESULT selected = SendMessageW(hwnd, LB_GETCURSEL, 0, 0);
      if (selected != LB_ERR) {
        ShowWindow(hwnd, SW_HIDE);
        self->Closed = true;
        // Going back may destroy this list: nothing of it is used after.
        self->gadget_.Choose(uint32_t(selected));
      }
      return r;
    }
    case WM_KILLFOCUS:
      // The cursor position lets ToggleList tell whether this focus loss came from a click on the
      // combo button.
      GetCursorPos(&self->LostFocusAt);
      self->Closed = true;
      ShowWindow(hwnd, SW_HIDE);
      // The message still goes on to the list box's own procedure.
      break;
  }
  return CallWindowProcW(listProc, hwnd, msg, wp, lp);
}

TRetComboGadget::TRetComboGadget(THistory history, TGoBack goBack)
    : TGadget(0, TBorder::None), history_(std::move(history)), goBack_(std::move(goBack)) {}

TRetComboGadget::~TRetComboGadget() = default;

void TRetComboGadget::Choose(uint32_t newestIndex) { goBack_(newestIndex); }

void TRetComboGadget::LButtonDown(POINT p) {
  const TReturnManager* history = History();
  const RECT& b = GetBounds();
  // returnComboClick decides from the entry count and the click's position inside the gadget;
  // GoBack means the newest entry, index 0.
  switch (returnComboClick(history ? history->count() : 0, p.x - b.left, p.y - b.top)) {
    case ReturnComboClick::None: return;
    case ReturnComboClick::GoBack: goBack_(0); return;
    case ReturnComboClick::ToggleList: ToggleList(); return;
  }
}

void TRetComboGadget::ToggleList() {
  // Example: the list is open and the user clicks the combo button. The list first loses the focus
  // with the cursor over the button and marks itself closed. This call then finds that position on
  // the button and only discards the list. If a click elsewhere closed the list, a later button
  // click opens a new one.
  if (list_ && list_->Closed) {
    // The click that took the focus from the list closed it; it does not
    // open it again.
    POINT at = list_->LostFocusAt;
    list_.reset();
    if (Window) ScreenToClient(Window->GetHandle(), &at);
    const RECT& b = GetBounds();
    if (onReturnComboButton(at.x - b.left, at.y - b.top)) return;
  } else if (list_) {
    list_.reset();
    return;
  }
  if (!Window) return;
  // One pixel in from the gadget's left and one pixel below its bottom, converted to screen
  // coordinates for the popup.
  POINT corner = {GetBounds().left + 1, GetBounds().bottom + 1};
  ClientToScreen(Window->GetHandle(), &corner);
  list_ = std::make_unique<TReturnListBox>(*this, corner);
}

void TRetComboGadget::PaintContents(HDC dc) {
  const RECT& b = GetBounds();
  const TReturnManager* history = History();
  const uint32_t count = history ? history->count() : 0;

  RECT field = {b.left, b.top, b.left + kWidth, b.top + kHeight};
  // BF_ADJUST shrinks field to the inside of the edge, so the fill leaves the border intact.
  DrawEdge(dc, &field, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &field, GetSysColorBrush(COLOR_WINDOW));
  RECT button = {b.left + kButtonLeft, b.top + 1, b.left + kWidth - 1, b.top + kHeight - 2};
  // The button looks inactive unless there are at least two entries.
  DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (count > 1 ? 0 : DFCS_INACTIVE));

  const TResult<std::string> last =
      history ? history->getLastRetString(50) : TResult<std::string>{"没有可用的返回", std::nullopt};
  const std::wstring text = Wide(last.value);
  // Ten average characters, the same as the list's tab stop of 40 dialog units.
  const int tabStop = 10 * averageCharWidth(dc);
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  // Clipped to the field left of the button, so long text never paints over the button.
  HRGN clip = CreateRectRgn(field.left, field.top, button.left, field.bottom);
  SelectClipRgn(dc, clip);
  TabbedTextOutW(dc, b.left + 4, b.top + 3, text.c_str(), int(text.size()), 1, &tabStop, b.left + 4);
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  showError(last);
}

}  // namespace ryx::win
