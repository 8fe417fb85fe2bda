/*
 * Lists the rows from exportRows in a list box whose item data holds each function's file offset,
 * and shows the selected one's address text from exportAddressText. A selection change updates the
 * address field; the Go button or a double click hands the selected offset to the go_ callback.
 * Refill rebuilds the list keeping the selected index, and every resize moves the controls again.
 */
#include "win/image/exports_dialog.h"

#include "core/document/command_ids.h"
#include "core/image/exports.h"
#include "core/ui/prompt.h"
#include "win/image/row_lists.h"
#include "win/ui/text_convert.h"

namespace ryx::win {
namespace {

constexpr int kMinWidth = 230, kMinHeight = 100;
constexpr char kCutText[] =
    "导出表超出文件尾!\n"
    "如果仍有文件出这种问题, 请把它报告给我们, 以便程序能够适应它。";

}  // namespace

TExportsDlg::TExportsDlg(HWND parent, TDocument& document, bool showAddresses, TGotoExport go)
    : TDialog(parent, IDD_EXPORTS), document_(document), showAddresses(showAddresses), go_(std::move(go)) {
  OnCommand(IDC_EXPORTS_GO, &TExportsDlg::CmGo);
}

void TExportsDlg::SetupWindow() {
  Fill(0);
  RECT client;
  GetClientRect(hwnd_, &client);
  Layout(client.right, client.bottom);
}

void TExportsDlg::Refill() {
  if (!hwnd_) return;
  // The old selection is kept by position, not by name: after the bytes change it may land on
  // another function, and Fill falls back to row 0 when it is past the end.
  const int at = SelectedRow(GetDlgItem(hwnd_, IDC_EXPORTS_LIST), TRowControl::ListBox);
  Fill(at < 0 ? 0 : size_t(at));
}

void TExportsDlg::Fill(size_t selection) {
  HWND list = GetDlgItem(hwnd_, IDC_EXPORTS_LIST);
  ClearRows(list, TRowControl::ListBox);
  // Cleared first so that a failed read leaves no stale address behind.
  SetDlgItemTextW(hwnd_, IDC_EXPORTS_ADDRESS, L"");
  if (!document_.image().isPE) {
    SetWindowTextW(hwnd_, Wide("不可携带的可执行的!").c_str());
    return;
  }
  std::vector<TListRow> rows;
  const TExportTables state = exportRows(document_.image(), document_.fileBytes(), rows);
  if (state == TExportTables::NoDirectory) {
    SetWindowTextW(hwnd_, Wide("错目录入口!").c_str());
    showMessage({"此程序不会导出任何函数!", "无法至显示出口的函数!", MsgIcon::Information}, hwnd_);
    return;
  }
  SetWindowTextW(hwnd_, Wide(state == TExportTables::Cut ? "错输出表格!" : "导出的函数").c_str());
  AddRows(list, TRowControl::ListBox, rows);
  // The rows that were produced are still listed before the message explains the cut.
  if (state == TExportTables::Cut)
    showMessage({kCutText, "无法至显示输出函数!", MsgIcon::Information}, hwnd_);
  if (rows.empty()) return;
  // An out-of-range selection, for example index 12 in a list of 5 rows, selects the first row
  // instead.
  SelectRow(list, TRowControl::ListBox, selection < rows.size() ? selection : 0);
  ShowAddress();
}

void TExportsDlg::SetShowAddresses(bool show) {
  showAddresses = show;
  if (hwnd_) ShowAddress();
}

bool TExportsDlg::Selected(uint32_t& offset) const {
  HWND list = GetDlgItem(hwnd_, IDC_EXPORTS_LIST);
  const int at = SelectedRow(list, TRowControl::ListBox);
  if (at < 0) return false;
  // The item data is the file offset that AddRows stored with the row.
  offset = uint32_t(SendMessageW(list, LB_GETITEMDATA, WPARAM(at), 0));
  return true;
}

void TExportsDlg::ShowAddress() {
  uint32_t offset = 0;
  if (!Selected(offset)) return;
  SetDlgItemTextA(hwnd_, IDC_EXPORTS_ADDRESS, exportAddressText(document_.image(), offset, showAddresses).c_str());
}

void TExportsDlg::CmGo() {
  uint32_t offset = 0;
  if (!Selected(offset)) {
    showMessage({"没有选择的功能!", "请首先选择一个项目!"}, hwnd_);
    return;
  }
  go_(offset);
}

void TExportsDlg::Layout(int w, int h) {
  // Positions follow the client size: a 300 by 200 client gives a 290 by 160 list at (5,4) and
  // puts the Go button at x = 182, y = 172.
  MoveWindow(GetDlgItem(hwnd_, IDC_EXPORTS_LIST), 5, 4, w - 10, h - 40, TRUE);
  MoveWindow(GetDlgItem(hwnd_, IDC_EXPORTS_LABEL), w / 2 - 106, h - 23, 52, 15, TRUE);
  MoveWindow(GetDlgItem(hwnd_, IDC_EXPORTS_ADDRESS), w / 2 - 53, h - 23, 65, 15, TRUE);
  MoveWindow(GetDlgItem(hwnd_, IDC_EXPORTS_GO), w / 2 + 32, h - 28, 75, 23, TRUE);
}

INT_PTR TExportsDlg::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wp) == IDC_EXPORTS_LIST && HIWORD(wp) == LBN_SELCHANGE) {
        ShowAddress();
        return TRUE;
      }
      if (LOWORD(wp) == IDC_EXPORTS_LIST && HIWORD(wp) == LBN_DBLCLK) {
        CmGo();
        return TRUE;
      }
      break;
    case WM_GETMINMAXINFO: {
      // Sets the smallest size the user can drag the window to.
      auto* info = reinterpret_cast<MINMAXINFO*>(lp);
      info->ptMinTrackSize.x = kMinWidth;
      info->ptMinTrackSize.y = kMinHeight;
      return TRUE;
    }
    case WM_SIZE:
      // LOWORD and HIWORD of lp are the new client width and height.
      Layout(LOWORD(lp), HIWORD(lp));
      return TRUE;
  }
  return TDialog::DialogProc(msg, wp, lp);
}

}  // namespace ryx::win
