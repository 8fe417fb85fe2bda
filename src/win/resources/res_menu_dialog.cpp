/*
 * Lists the image's menu resources, shows the selected one as script text in an edit field, and
 * lists the code references of the item on a clicked line. fillMenuList fills menus_ and calls
 * showMenu, which rebuilds lines_ from the selection. A subclassed edit procedure calls
 * showMenuReferences after each click, and that method uses lines_ to find the item behind the
 * caret line. Choosing a reference hands its file offset to the host. Each step that reads image
 * bytes holds a block lock only for its own scan.
 */
#include "win/resources/res_menu_dialog.h"

#include "core/document/command_ids.h"
#include "core/analysis/resource_refs.h"
#include "core/resources/resource_texts.h"
#include "core/ui/prompt.h"
#include "core/tracer/return_manager.h"
#include "win/ui/text_convert.h"

namespace ryx::win {
namespace {

// Column width handed to menuScript for the shown text lines.
constexpr size_t kTextColumns = 75;


}  // namespace

TShowResMenuDlg::TShowResMenuDlg(HWND parent, TResourceViewHost host, HFONT font)
    : TDialog(parent, IDD_RESMENUS), host_(std::move(host)), font_(font) {}

TShowResMenuDlg::~TShowResMenuDlg() {
  // Puts back the edit control's own procedure while the window still exists, so the control no
  // longer calls MenuEditProc for a destroyed dialog. Nothing is restored if subclassing never
  // took place.
  if (hwnd_ && editProc_) SetWindowLongPtrW(Item(IDC_RESMENU_TEXT), GWLP_WNDPROC, LONG_PTR(editProc_));
}

void TShowResMenuDlg::SetupWindow() {
  HWND edit = Item(IDC_RESMENU_TEXT);
  if (font_) SendMessageW(edit, WM_SETFONT, WPARAM(font_), FALSE);
  // A click in the text refreshes the reference list for the clicked line.
  SetWindowLongPtrW(edit, GWLP_USERDATA, LONG_PTR(this));
  // The this pointer stored just before is how the static MenuEditProc finds its dialog. The
  // returned procedure is kept for chaining and for the destructor.
  editProc_ = WNDPROC(SetWindowLongPtrW(edit, GWLP_WNDPROC, LONG_PTR(&TShowResMenuDlg::MenuEditProc)));
  fillMenuList();
}

LRESULT CALLBACK TShowResMenuDlg::MenuEditProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<TShowResMenuDlg*>(GetWindowLongPtrW(edit, GWLP_USERDATA));
  // The original procedure runs first, so the click has already moved the caret when
  // showMenuReferences asks for the caret line.
  LRESULT r = CallWindowProcW(self->editProc_, edit, msg, wp, lp);
  if (msg == WM_LBUTTONDOWN) self->showMenuReferences();
  return r;
}

void TShowResMenuDlg::fillMenuList() {
  // The list and menus_ are cleared before locking, so a failed lock or a non-PE image leaves both
  // empty.
  SendMessageW(Item(IDC_RESMENU_LIST), LB_RESETCONTENT, 0, 0);
  menus_.clear();
  TBlockLock lock(host_.document.block());
  if (!lock.bytes()) {
    SetCaption(hwnd_, resource_texts::kCannotLock);
    return;
  }
  TScanImage image(host_.document.image(), lock.bytes());
  if (!image.isPE()) return;
  TMenuResources list = listMenuResources(image);
  menus_ = std::move(list.menus);
  for (size_t i = 0; i < menus_.size(); ++i)
    AddListItem(Item(IDC_RESMENU_LIST), menuLabel(menus_[i], AnsiShownText), LPARAM(i));
  // Faults are reported after whatever menus were read have been listed. Only a missing directory
  // also raises a message box.
  switch (list.fault) {
    case TResourceFault::NoDirectory:
      SetCaption(hwnd_, resource_texts::kBadDirectory);
      showMessage({resource_texts::kNoMenuResources, resource_texts::kCannotShowMenus, MsgIcon::Information}, hwnd_);
      break;
    case TResourceFault::NoEntries: SetCaption(hwnd_, resource_texts::kMenuRootEmpty); break;
    case TResourceFault::UnexpectedEnd: SetCaption(hwnd_, resource_texts::kUnexpectedEnd); break;
    case TResourceFault::None: break;
  }
  // On an empty list, selecting item 0 fails, and showMenu then finds no selection and leaves the
  // text empty.
  SendMessageW(Item(IDC_RESMENU_LIST), LB_SETCURSEL, 0, 0);
  showMenu();
}

void TShowResMenuDlg::showMenu() {
  HWND edit = Item(IDC_RESMENU_TEXT);
  // Text and line map are cleared first, so every early return leaves no lines for a click to
  // resolve.
  SetWindowTextW(edit, L"");
  lines_.clear();
  LRESULT selected = SendMessageW(Item(IDC_RESMENU_LIST), LB_GETCURSEL, 0, 0);
  if (selected < 0) return;
  LRESULT index = SendMessageW(Item(IDC_RESMENU_LIST), LB_GETITEMDATA, WPARAM(selected), 0);
  if (index < 0 || size_t(index) >= menus_.size()) return;
  TBlockLock lock(host_.document.block());
  if (!lock.bytes()) return;
  TScanImage image(host_.document.image(), lock.bytes());
  lines_ = menuScript(image, menus_[size_t(index)], AnsiShownText, kTextColumns, resource_texts::kNoMenuData);
  std::string text;
  // Writes one line per entry of lines_, which showMenuReferences indexes by the caret's line
  // number.
  for (const TMenuLine& line : lines_) text += line.text + "\r\n";
  SetWindowTextW(edit, Wide(text).c_str());
  SendMessageW(edit, EM_SETSEL, 0, 0);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

void TShowResMenuDlg::showMenuReferences() {
  // WPARAM(-1) asks for the line that holds the caret.
  LRESULT line = SendMessageW(Item(IDC_RESMENU_TEXT), EM_LINEFROMCHAR, WPARAM(-1), 0);
  // Clicks below the last line, or with no menu shown, leave the reference list as it was.
  if (line < 0 || size_t(line) >= lines_.size()) return;
  HWND refs = Item(IDC_RESMENU_REFS);
  SendMessageW(refs, LB_RESETCONTENT, 0, 0);
  const TMenuLine& l = lines_[size_t(line)];
  const TImageInfo& image = host_.document.image();
  TReferenceList list = menuReferences(host_.document.refTables(), l.hasItem, l.id,
                                       [&image](uint32_t offset) { return image.offsetToAddress(offset); });
  for (const TReferenceRow& row : list.rows) AddListItem(refs, row.text, LPARAM(row.offset));
  // A message row carries data -1, which gotoMenuReference treats as no place to show.
  if (!list.message.empty()) AddListItem(refs, list.message, LPARAM(-1));
}

void TShowResMenuDlg::gotoMenuReference() {
  // Choices are ignored while the menu reference table is busy.
  if (host_.document.refTables().busy(TRefTable::MenuRefs)) return;
  HWND refs = Item(IDC_RESMENU_REFS);
  LRESULT selected = SendMessageW(refs, LB_GETCURSEL, 0, 0);
  if (selected < 0) return;
  LRESULT offset = SendMessageW(refs, LB_GETITEMDATA, WPARAM(selected), 0);
  if (uint32_t(offset) == uint32_t(-1)) return;  // a message, not a reference
  host_.showReference(uint32_t(offset), kReturnMenu);
}

INT_PTR TShowResMenuDlg::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
  // A new menu selection redraws the text. A new reference selection goes straight to that place.
  // Everything else goes to the base dialog.
  if (msg == WM_COMMAND && HIWORD(wp) == LBN_SELCHANGE && LOWORD(wp) == IDC_RESMENU_LIST) {
    showMenu();
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == LBN_SELCHANGE && LOWORD(wp) == IDC_RESMENU_REFS) {
    gotoMenuReference();
    return TRUE;
  }
  return TDialog::DialogProc(msg, wp, lp);
}

}  // namespace ryx::win
