/*
 * Shows a loaded image's header values and section table, plus one section's sizes, addresses and
 * six characteristic flags as check boxes. Fill reads everything through readImageProps and
 * refills the section combo box, whose item data holds each section header's offset. ShowSection
 * reads that header again and remembers its characteristics in shownCharacteristics. Apply merges
 * the ticked boxes into those remembered characteristics and writes the 4-byte result with
 * ChangeMemory; Go passes the section's raw data offset to the callback.
 */
#include "win/image/image_props_dialog.h"

#include "core/document/command_ids.h"
#include "core/ui/prompt.h"
#include "win/image/row_lists.h"
#include "win/ui/text_convert.h"

namespace ryx::win {
namespace {

// Kept in step with the texts from imagePropsTexts: text i goes into box kHeaderFields[i].
const int kHeaderFields[] = {IDC_PROPS_SECTIONCOUNT, IDC_PROPS_ENTRYPOINT,   IDC_PROPS_IMAGEBASE,
                             IDC_PROPS_SECTIONALIGN, IDC_PROPS_FILEALIGN, IDC_PROPS_DIRCOUNT};
const int kSectionFields[] = {IDC_PROPS_VIRTUALSIZE, IDC_PROPS_VIRTUALADDRESS, IDC_PROPS_RAWSIZE,
                              IDC_PROPS_RAWPOINTER};
// The boxes of kSectionFlagBits, in its order.
const int kSectionFlagBoxes[6] = {IDC_PROPS_CODE,       IDC_PROPS_INITDATA, IDC_PROPS_UNINITDATA,
                                  IDC_PROPS_EXECUTABLE, IDC_PROPS_READABLE, IDC_PROPS_WRITABLE};
constexpr char kLockFailed[] = "无法至锁定内存!";

}  // namespace

TImPropDlg::TImPropDlg(HWND parent, TDocument& document, TGotoSection gotoSection)
    : TDialog(parent, IDD_IMAGEPROPS), document_(document), gotoSection_(std::move(gotoSection)) {
  OnCommand(IDC_PROPS_APPLY, &TImPropDlg::CmApply);
  OnCommand(IDC_PROPS_GOTO, &TImPropDlg::CmGotoSection);
}

void TImPropDlg::SetupWindow() { Fill(false); }

void TImPropDlg::CheckChanged() {
  if (hwnd_) Fill(true);
}

// refresh is false on the first fill, where a lock failure goes to the caption. It is true after a
// change of the bytes, where the failure goes to a message box and the previous selection is kept.
void TImPropDlg::Fill(bool refresh) {
  if (!document_.loaded()) {
    if (refresh)
      showMessage({kLockFailed, "TImPropDlg::CheckChanged()"}, hwnd_);
    else
      SetWindowTextW(hwnd_, Wide("错误: 无法至锁定内存!!!").c_str());
    return;
  }
  HWND list = GetDlgItem(hwnd_, IDC_PROPS_SECTIONS);
  // Read before the combo box is cleared, because clearing loses the selection.
  const int previous = refresh ? SelectedRow(list, TRowControl::ComboBox) : 0;
  props_ = readImageProps(document_.image());
  ClearRows(list, TRowControl::ComboBox);
  if (!props_.valid) {
    SetWindowTextW(hwnd_, Wide("不是可移植的可执行!").c_str());
    return;
  }
  SetWindowTextW(hwnd_, Wide("映像属性").c_str());
  const std::vector<std::string> texts = imagePropsTexts(props_);
  for (size_t i = 0; i < texts.size(); ++i) SetDlgItemTextA(hwnd_, kHeaderFields[i], texts[i].c_str());
  std::vector<TListRow> rows;
  for (const TSectionEntry& s : props_.sections) rows.push_back({s.name, s.headerOffset});
  AddRows(list, TRowControl::ComboBox, rows);
  // Falls back to row 0 when nothing was selected (-1) or the section count shrank below the old
  // index.
  SelectRow(list, TRowControl::ComboBox, previous >= 0 && size_t(previous) < rows.size() ? size_t(previous) : 0);
  ShowSection();
}

uint32_t TImPropDlg::SelectedHeader() const {
  HWND list = GetDlgItem(hwnd_, IDC_PROPS_SECTIONS);
  const int at = SelectedRow(list, TRowControl::ComboBox);
  return at < 0 ? kNone : uint32_t(SendMessageW(list, CB_GETITEMDATA, WPARAM(at), 0));
}

bool TImPropDlg::Loaded(const char* caption) const {
  if (!document_.loaded()) showMessage({kLockFailed, caption}, hwnd_);
  return document_.loaded();
}

void TImPropDlg::ShowSection() {
  const uint32_t h = SelectedHeader();
  if (!Loaded("TImPropDlg::EvSecCBSelChange()") || h == kNone) return;
  const TSectionView v = readSectionView(document_.image(), h);
  for (size_t i = 0; i < 4; ++i) SetDlgItemTextA(hwnd_, kSectionFields[i], v.texts[i].c_str());
  // An invalid view still fills its four texts but leaves the check boxes and shownCharacteristics
  // as they were.
  if (!v.valid) return;
  for (size_t i = 0; i < 6; ++i)
    CheckDlgButton(hwnd_, kSectionFlagBoxes[i], (v.characteristics & kSectionFlagBits[i]) ? BST_CHECKED : BST_UNCHECKED);
  shownCharacteristics = v.characteristics;
}

void TImPropDlg::CmApply() {
  const uint32_t h = SelectedHeader();
  if (h == kNone) return;
  uint32_t ticked = 0;
  for (size_t i = 0; i < 6; ++i)
    if (IsDlgButtonChecked(hwnd_, kSectionFlagBoxes[i]) == BST_CHECKED) ticked |= kSectionFlagBits[i];
  // The result combines the characteristics last shown with the ticked bits. An unchanged result
  // writes nothing, so pressing Apply without edits adds no change to the document.
  const uint32_t c = appliedCharacteristics(shownCharacteristics, ticked);
  if (c == shownCharacteristics) return;
  const TCharacteristicsPatch patch = characteristicsPatch(h, c);
  // The change raises the document's event, which refreshes this dialog.
  document_.ChangeMemory(patch.offset, patch.bytes, 4);
}

void TImPropDlg::CmGotoSection() {
  if (!Loaded("TImPropDlg::Goto()")) return;
  const uint32_t h = SelectedHeader();
  const TSectionHeader* header = h == kNone ? nullptr : sectionHeaderAt(document_.image(), h);
  if (!header) return;
  // The callback's code flag is bit 0x20 of the section's characteristics.
  gotoSection_(header->section.rawPointer, (header->section.characteristics & 0x20) != 0);
}

INT_PTR TImPropDlg::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == IDC_PROPS_SECTIONS && HIWORD(wp) == CBN_SELCHANGE) {
    ShowSection();
    return TRUE;
  }
  return TDialog::DialogProc(msg, wp, lp);
}

}  // namespace ryx::win
