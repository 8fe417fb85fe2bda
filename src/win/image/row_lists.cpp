/*
 * Puts list-box and combo-box messages behind one set of calls: For maps the control kind to its
 * message set, so the image dialogs fill, select and read both kinds the same way.
 */
#include "win/image/row_lists.h"

#include "win/ui/text_convert.h"

namespace ryx::win {
namespace {

struct Messages {
  UINT reset, add, setData, setSel, getSel;
};

Messages For(TRowControl kind) {
  if (kind == TRowControl::ComboBox) return {CB_RESETCONTENT, CB_ADDSTRING, CB_SETITEMDATA, CB_SETCURSEL, CB_GETCURSEL};
  return {LB_RESETCONTENT, LB_ADDSTRING, LB_SETITEMDATA, LB_SETCURSEL, LB_GETCURSEL};
}

}  // namespace

void ClearRows(HWND control, TRowControl kind) { SendMessageW(control, For(kind).reset, 0, 0); }

void AddRows(HWND control, TRowControl kind, const std::vector<TListRow>& rows) {
  const Messages m = For(kind);
  // Redraw is switched off while adding, so a long list is drawn once after the InvalidateRect
  // below.
  SendMessageW(control, WM_SETREDRAW, FALSE, 0);
  for (const TListRow& row : rows) {
    const std::wstring text = row.ownText ? Wide(row.text) : WideFromAnsi(row.text);
    const LRESULT at = SendMessageW(control, m.add, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // A negative index is the control's error result; that row then gets no item data.
    if (at >= 0) SendMessageW(control, m.setData, WPARAM(at), LPARAM(row.data));
  }
  SendMessageW(control, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(control, nullptr, TRUE);
}

void SelectRow(HWND control, TRowControl kind, size_t index) { SendMessageW(control, For(kind).setSel, index, 0); }

int SelectedRow(HWND control, TRowControl kind) {
  const LRESULT at = SendMessageW(control, For(kind).getSel, 0, 0);
  return at < 0 ? -1 : int(at);
}

}  // namespace ryx::win
