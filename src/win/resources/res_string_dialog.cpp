/*
 * Lists the image's string-table strings with their ids, the code references of the selected
 * string, and a search through the shown texts. fillStringList rebuilds both lists and texts_,
 * optionally keeping only ids present in the string reference table. showStringReferences reads
 * the selected item's id and the two filter boxes, and gotoStringReference passes a chosen offset
 * to the host. findString searches texts_ from the current selection. Reference queries are
 * skipped until stringTablesReady holds.
 */
#include "win/resources/res_string_dialog.h"

#include "core/document/command_ids.h"
#include "core/analysis/resource_refs.h"
#include "core/resources/resource_texts.h"
#include "core/resources/string_table.h"
#include "core/tracer/return_manager.h"
#include "core/ui/prompt.h"
#include "win/ui/text_convert.h"

namespace ryx::win {
namespace {

// Byte room given to AnsiShownText for each listed string.
constexpr size_t kTextBytes = 234;
// Horizontal extent in pixels, so lines wider than the list can be scrolled into view.
constexpr int kListExtent = 1024;
// Limit of the search field. findString's buffer holds this many characters plus the terminator.
constexpr size_t kPhraseLength = 78;


}  // namespace

TShowResStringDlg::TShowResStringDlg(HWND parent, TResourceViewHost host)
    : TDialog(parent, IDD_RESSTRINGS), host_(std::move(host)) {
  // The OK button searches, the referenced-only box refills the list, and either filter box
  // re-queries the references.
  OnCommand(IDOK, &TShowResStringDlg::findString);
  OnCommand(IDC_RESSTRING_REFERENCED, &TShowResStringDlg::fillStringList);
  OnCommand(IDC_RESSTRING_NOARITH, &TShowResStringDlg::showStringReferences);
  OnCommand(IDC_RESSTRING_NOLOGIC, &TShowResStringDlg::showStringReferences);
}

void TShowResStringDlg::SetupWindow() {
  SendMessageW(Item(IDC_RESSTRING_LIST), LB_SETHORIZONTALEXTENT, kListExtent, 0);
  SendMessageW(Item(IDC_RESSTRING_SEARCH), EM_LIMITTEXT, kPhraseLength, 0);
  fillStringList();
}

void TShowResStringDlg::fillStringList() {
  const TRefTables& tables = host_.document.refTables();
  const bool ready = stringTablesReady(tables);
  // The referenced-only filter applies only when the tables are ready and the box is checked.
  // Otherwise used is null and every string is listed.
  auto used = ready && Checked(IDC_RESSTRING_REFERENCED) ? tables.StrRefs() : nullptr;
  HWND list = Item(IDC_RESSTRING_LIST);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  SendMessageW(Item(IDC_RESSTRING_REFS), LB_RESETCONTENT, 0, 0);
  // texts_ is cleared together with the lists, so texts_[i] stays in step with list position i.
  texts_.clear();
  {
    // The lock lives only in this block and is released before the selection and the reference
    // query below.
    TBlockLock lock(host_.document.block());
    // A failed lock leaves both lists empty and adds no still-scanning row.
    if (!lock.bytes()) {
      SetCaption(hwnd_, resource_texts::kCannotLock);
      return;
    }
    TScanImage image(host_.document.image(), lock.bytes());
    // With the list empty, showStringReferences finds no selection and changes nothing.
    if (!image.isPE()) {
      showStringReferences();
      return;
    }
    TStringTable table = readStringTable(image);
    // Redraw is off while items are added and back on once the loop ends.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (const TResourceString& s : table.strings) {
      // Skips strings whose id has no entry in the reference table.
      if (used && !findById(*used, s.id)) continue;
      texts_.push_back(AnsiShownText(stringText(image, s), kTextBytes));
      // Unsorted: list position i shows texts_[i]; the item's data is the id.
      AddListItem(list, stringLinePrefix(s.id) + texts_.back(), LPARAM(s.id));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    // As in the menu viewer, only a missing directory also raises a message box.
    switch (table.fault) {
      case TResourceFault::NoDirectory:
        SetCaption(hwnd_, resource_texts::kBadDirectory);
        showMessage({resource_texts::kNoStringResources, resource_texts::kCannotShowMenus, MsgIcon::Information}, hwnd_);
        break;
      case TResourceFault::NoEntries: SetCaption(hwnd_, resource_texts::kStringRootEmpty); break;
      case TResourceFault::UnexpectedEnd: SetCaption(hwnd_, resource_texts::kUnexpectedEnd); break;
      case TResourceFault::None: break;
    }
  }
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  // Until the tables are ready, the references list holds a single placeholder row with data -1.
  if (ready)
    showStringReferences();
  else
    AddListItem(Item(IDC_RESSTRING_REFS), resource_texts::kStillScanningStrings, LPARAM(-1));
}

void TShowResStringDlg::showStringReferences() {
  const TRefTables& tables = host_.document.refTables();
  // Not ready: returns before clearing, so the placeholder row stays.
  if (!stringTablesReady(tables)) return;
  LRESULT selected = SendMessageW(Item(IDC_RESSTRING_LIST), LB_GETCURSEL, 0, 0);
  if (selected < 0) return;
  HWND refs = Item(IDC_RESSTRING_REFS);
  SendMessageW(refs, LB_RESETCONTENT, 0, 0);
  uint32_t id = uint32_t(SendMessageW(Item(IDC_RESSTRING_LIST), LB_GETITEMDATA, WPARAM(selected), 0));
  // Each checked box adds its flag. For example, both checked hides kArithmeticUse | kLogicalUse.
  uint32_t hidden = (Checked(IDC_RESSTRING_NOARITH) ? kArithmeticUse : 0) | (Checked(IDC_RESSTRING_NOLOGIC) ? kLogicalUse : 0);
  const TImageInfo& image = host_.document.image();
  TReferenceList list =
      stringReferences(tables, id, hidden, [&image](uint32_t offset) { return image.offsetToAddress(offset); });
  for (const TReferenceRow& row : list.rows) AddListItem(refs, row.text, LPARAM(row.offset));
}

void TShowResStringDlg::gotoStringReference() {
  // Needs an idle reference table and a selected string before anything is shown.
  if (host_.document.refTables().busy(TRefTable::StrRefs)) return;
  if (SendMessageW(Item(IDC_RESSTRING_LIST), LB_GETCURSEL, 0, 0) < 0) return;
  HWND refs = Item(IDC_RESSTRING_REFS);
  LRESULT selected = SendMessageW(refs, LB_GETCURSEL, 0, 0);
  if (selected < 0) return;
  LRESULT offset = SendMessageW(refs, LB_GETITEMDATA, WPARAM(selected), 0);
  if (uint32_t(offset) == uint32_t(-1)) return;  // the still-scanning text
  host_.showReference(uint32_t(offset), kReturnString);
}

void TShowResStringDlg::findString() {
  // Zero-filled. GetDlgItemTextW cuts the text to fit and terminates it.
  wchar_t field[kPhraseLength + 1] = L"";
  GetDlgItemTextW(hwnd_, IDC_RESSTRING_SEARCH, field, int(kPhraseLength + 1));
  HWND list = Item(IDC_RESSTRING_LIST);
  if (texts_.empty() || !field[0]) return;
  int selected = int(SendMessageW(list, LB_GETCURSEL, 0, 0));
  // Searches from the current selection, which may be -1. The returned index into texts_ is also
  // the list position because the list is unsorted.
  int found = findStringLine(texts_, selected, Utf8(field));
  if (found < 0) {
    showMessage({resource_texts::kNothingFound, ""}, hwnd_);
    return;
  }
  SendMessageW(list, LB_SETCURSEL, WPARAM(found), 0);
  showStringReferences();
}

INT_PTR TShowResStringDlg::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
  // The same selection routing as the menu viewer: strings re-query references, and references
  // navigate.
  if (msg == WM_COMMAND && HIWORD(wp) == LBN_SELCHANGE && LOWORD(wp) == IDC_RESSTRING_LIST) {
    showStringReferences();
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == LBN_SELCHANGE && LOWORD(wp) == IDC_RESSTRING_REFS) {
    gotoStringReference();
    return TRUE;
  }
  return TDialog::DialogProc(msg, wp, lp);
}

}  // namespace ryx::win
