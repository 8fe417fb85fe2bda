// Goto, search and the mouse: the goto and search dialogs, the entry-point
// command, following references by click, and the right-button menus with
// their commands. Every jump made for the user records the view in the
// navigation history first.
#include <windowsx.h>

#include <cstdio>
#include <cstring>

#include "core/document/command_ids.h"
#include "core/document/view_modes.h"
#include "core/listing/line_stepping.h"
#include "core/navigation/context_menus.h"
#include "core/navigation/listing_click.h"
#include "core/search/byte_search.h"
#include "core/settings/settings.h"
#include "core/ui/prompt.h"
#include "win/document/td_win.h"
#include "win/shell/app.h"
#include "win/shell/globals.h"
#include "win/ui/text_convert.h"

namespace ryx::win {
namespace {

// Shared text for the boxes shown when the file's memory cannot be locked; each caller pairs it
// with its own caption.
constexpr const char kFileLockText[] = "无法至锁定文件内存!";

// The 32-bit word at a file offset that leaves room for it.
uint32_t WordAt(const uint8_t* bytes, uint32_t offset) {
  // memcpy reads the four bytes with no alignment needed, so any offset works. The caller must
  // have checked that offset + 4 is within the file, as ContextWord and EvRButtonUp do.
  uint32_t w = 0;
  std::memcpy(&w, bytes + offset, sizeof w);
  return w;  // little-endian hosts only (x86)
}

}  // namespace

// The button-down handlers only capture the mouse and note which button went down. The matching
// button-up handler acts, so a press and release of different buttons does nothing.
void TDWin::SetupNavigationCommands() {
  OnCommand(CM_GOTO, &TDWin::CmGoto);
  OnCommand(CM_GOTOEP, &TDWin::CmGotoEP);
  OnCommand(CM_SEARCH, &TDWin::CmSearch);
  OnCommand(CM_GOTOCODE, &TDWin::CmGotoCode);
  OnCommand(CM_GOTODATA, &TDWin::CmGotoData);
  OnCommand(CM_GOTOFILEOFFSET, &TDWin::CmGotoFileOffset);
  OnCommand(CM_GOTORVA, &TDWin::CmGotoRVA);
  OnCommand(CM_GOTOMEMADDRESS, &TDWin::CmGotoMemAddress);
  OnCommand(CM_FINDADDRESSREFS, &TDWin::CmFindAddressReferences);
  OnCommand(CM_SEARCHVALUE, &TDWin::CmSearchValue);
  OnCommand(CM_SEARCHREFVALUE, &TDWin::CmSearchRefValue);
  OnCommand(CM_SETNAME, &TDWin::CmSetName);
  OnCommand(CM_TOGGLEBREAKPOINT, &TDWin::CmToggleBreakPoint);
  OnCommand(CM_REMOVERELOCATION, &TDWin::CmRemoveRelocation);
  OnCommand(CM_GOTORELOCATION, &TDWin::CmGotoRelocation);
  OnMessage(WM_LBUTTONDOWN, &TDWin::EvLButtonDown);
  OnMessage(WM_RBUTTONDOWN, &TDWin::EvRButtonDown);
  OnMessage(WM_LBUTTONUP, &TDWin::EvLButtonUp);
  OnMessage(WM_RBUTTONUP, &TDWin::EvRButtonUp);
}


// ---- moving the listing

bool TDWin::MoveView(uint32_t offset, int32_t contextLines, bool wholeLine) {
  // The listing context is held for the whole move. With no usable listing the move fails quietly:
  // no box is shown.
  const TListingContext listing = document_.listing();
  if (!listing.ok()) return false;
  const TLineSources src = listing.sources();
  const TLineFormat fmt = lineFormatOf(ListingView(), document_.image(), app_.Settings());
  // wholeLine picks gotoLine and otherwise gotoOffset. Both update View() from the same line
  // sources and format, so the hex and code layouts are both handled by the core.
  const bool moved = wholeLine ? gotoLine(View(), offset, contextLines, src, fmt)
                               : gotoOffset(View(), offset, contextLines, src, fmt);
  if (!moved) {
    const TMessage m = invalidGotoMessage(offset);
    showMessage(m, hwnd_);
    return false;
  }
  // The hot spots belong to the screen before the move, so they are dropped before the repaint
  // records new ones.
  listing_.ForgetHotSpots();
  SetScrollPos(hwnd_, SB_VERT, scrollPosition(View()), TRUE);
  Repaint();
  return true;
}

// Both wrappers ignore whether the move succeeded. Callers that record history do so before
// calling, so a refused move still leaves its history entry.
void TDWin::GotoOffset(uint32_t offset, int32_t contextLines) { MoveView(offset, contextLines, false); }
void TDWin::GotoLine(uint32_t offset, int32_t contextLines) { MoveView(offset, contextLines, true); }

void TDWin::AddReturn(int32_t kind, uint32_t offset) { document_.trace().history().addReturn(kind, offset); }

// ---- the goto dialog and the entry point

void TDWin::CmGoto() {
  // Only one goto dialog exists at a time. It is modeless and reports each typed value through
  // GotoTyped; a closed dialog is replaced by a new one.
  if (!document_.loaded() || (gotoDlg_ && gotoDlg_->IsOpen())) return;
  gotoDlg_ = std::make_unique<TGotoDlg>(hwnd_, gotoMemory_, document_.image().isPE != 0,
                                        [this](uint32_t value, GotoKind kind) { GotoTyped(value, kind); });
  gotoDlg_->CreateModeless();
}

void TDWin::GotoTyped(uint32_t value, GotoKind kind) {
  const TGotoTarget t = dialogTarget(document_.image(), value, kind);
  if (!t.found) {
    showMessage(t.refusal, hwnd_);
    return;
  }
  // The current top is recorded only once the target is known to be valid.
  AddReturn(kReturnGoto, View().TopOffset);
  GotoOffset(t.offset, 0);
}

void TDWin::CmGotoEP() {
  if (!document_.loaded()) return;
  // Whether the entry point is taken in 16-bit form depends on the view's current bit width.
  const uint32_t target = entryTarget(document_.image(), View().Bits == 16);
  const TReturnManager& history = document_.trace().history();
  // Already there, or already recorded: a second choice adds nothing.
  const bool recorded = View().TopOffset == target ||
                        (history.count() > 0 && history.entry(history.count() - 1).fileOffset == target);
  // A target beyond the file records nothing, but GotoOffset still runs and shows the refusal.
  if (!recorded && target < View().FileSize) AddReturn(kReturnGoto, View().TopOffset);
  GotoOffset(target, 0);
}

// ---- search

void TDWin::OpenSearchDialog() {
  if (searchDlg_ && searchDlg_->IsOpen()) return;
  // The dialog's search button always searches from the current top, with no context lines.
  searchDlg_ = std::make_unique<TSearchDlg>(hwnd_, searchMemory_, app_.IniPath(), [this] { Search(View().TopOffset, 0); });
  searchDlg_->CreateModeless();
}

void TDWin::CmSearch() {
  if (document_.loaded()) OpenSearchDialog();
}

int TDWin::Search(uint32_t start, int32_t contextLines) {
  if (!searchDlg_ || !searchDlg_->IsOpen()) return 0;
  TSearchDlg& dialog = *searchDlg_;
  const bool context = contextLines != 0;
  // A repeated search resumes from the last hit if it is still among the screen's line offsets;
  // this is how it steps past the match it just showed.
  start = searchResumeOffset(start, dialog.lastHit, listing_.Screen().LineOffsets);
  const TSearchPattern pattern = buildSearchPattern(dialog.Phrase(), dialog.Type(), dialog.CaseSensitive());
  // The core may correct the type or phrase the user gave. The dialog is updated so that it shows
  // what is really searched.
  if (pattern.type != dialog.Type()) dialog.SetType(pattern.type);
  if (pattern.refused) {
    const TMessage& m = pattern.refusal;
    showMessage(m, hwnd_);
    return 0;
  }
  if (pattern.phrase != dialog.Phrase()) dialog.SetPhrase(pattern.phrase);
  searchMemory_.phrase = pattern.phrase;
  const uint32_t size = View().FileSize;
  if (!patternFits(pattern, size)) {
    const TMessage m = patternTooLongMessage();
    showMessage(m, hwnd_);
    return 0;
  }
  // The file's bytes stay locked for the whole search, including while the wrap question is open.
  TBlockLock lock(document_.block());
  if (!lock.bytes()) {
    showMessage({"无法至锁定内存!!!", "TSearchDlg::Search() (2)"}, hwnd_);
    return 0;
  }
  const bool backward = dialog.Backward();
  TByteSearch search(lock.bytes(), size, pattern, backward, start, context);
  bool declined = false;
  // The callback asks whether to wrap around. declined records a "no" so the not-found box is not
  // shown on top of that answer.
  const TSearchResult hit = runSearch(search, [&] {
    const TMessage q = wrapQuestion(backward, pattern.foldCase);
    declined = showMessage(q, hwnd_) != MsgAnswer::Yes;
    return !declined;
  });
  if (hit.state != SearchState::Found) {
    if (!declined) {
      const TMessage m = notFoundMessage();
      showMessage(m, hwnd_);
    }
    return 0;
  }
  AddReturn(kReturnSearch, View().TopOffset);
  // With caller-given context lines, the hit is shown that many lines down. In hex mode it is
  // shown at its exact offset; in code mode it is shown on its line with 4 lines of context.
  if (context)
    GotoLine(hit.offset, contextLines);
  else if (View().HexMode)
    GotoOffset(hit.offset, 0);
  else
    GotoLine(hit.offset, 4);
  // Stored so the next search can resume past this hit.
  dialog.lastHit = hit.offset;
  return 1;
}

// Used by the context menus. For example, value 0x401000 becomes the phrase "00401000", searched
// forward as a hex value from offset 0 with 4 lines of context.
void TDWin::ContextSearch(uint32_t value) {
  OpenSearchDialog();
  // OpenSearchDialog returns at once if the dialog is already open, so this only catches a dialog
  // that failed to open.
  if (!searchDlg_->IsOpen()) return;
  char text[16];
  std::snprintf(text, sizeof text, "%.8X", value);
  searchDlg_->SetPhrase(text);
  searchDlg_->SetType(kSearchHexValue);
  searchDlg_->SetForward();
  // After a hit the listing is put in code mode: 16-bit if the view was 16-bit, otherwise 32-bit.
  if (Search(0, 4)) SetCodeMode(View().Bits == 16 ? 16 : 32);
}

bool TDWin::ContextWord(uint32_t& word, const char* lockCaption) {
  TBlockLock lock(document_.block());
  if (!lock.bytes()) {
    showMessage({kFileLockText, lockCaption}, hwnd_);
    return false;
  }
  // The check is done in 64 bits so an offset near 2^32 cannot wrap. Example: with a size of 100,
  // offset 96 reads bytes 96 to 99, while offset 97 is refused with no box.
  if (uint64_t(context_.offset) + 4 > View().FileSize) return false;
  word = WordAt(lock.bytes(), context_.offset);
  return true;
}

void TDWin::CmFindAddressReferences() {
  // Only the block's presence is checked here. The memory address is derived from the context
  // offset alone, without reading bytes.
  if (!document_.block()) {
    showMessage({kFileLockText, "TDWin::CmGotoEP() : Memory error"}, hwnd_);
    return;
  }
  ContextSearch(document_.image().memoryAddressOf(context_.offset));
}

void TDWin::CmSearchValue() {
  uint32_t word = 0;
  if (ContextWord(word, "TDWin::CmSearchValue() : Memory error")) ContextSearch(word);
}

void TDWin::CmSearchRefValue() {
  // context_.value is the value the hot spot showed, filled by the right-click on a reference.
  ContextSearch(context_.value);
  ClosePreview();
}

// ---- context-menu gotos

void TDWin::GotoReference(bool data) {
  if (!document_.block()) {
    showMessage({kFileLockText, data ? "TDWin::EvLButtonUp() : memory error!" : "TDWin::CmGotoCode() : memory error!"}, hwnd_);
    return;
  }
  // A data reference is recorded as a plain goto, and a code reference by its reference kind.
  // Either way the history returns to the clicked line, not to the top.
  AddReturn(data ? kReturnGoto : referenceHistoryKind(context_.refKind), context_.origin);
  const uint32_t target =
      referenceTarget(document_.image(), context_.offset, context_.refKind, View().VirtualOffsets != 0);
  // The switch to hex mode comes first so the move is laid out in the mode the target is shown in.
  if (data) CmHexMode();
  GotoOffset(target, 0);
  ClosePreview();
}

void TDWin::CmGotoCode() { GotoReference(false); }
void TDWin::CmGotoData() { GotoReference(true); }

void TDWin::GotoContextWord(GotoKind kind) {
  uint32_t word = 0;
  // The three commands share this path and differ only in how the word is read as a target.
  if (!ContextWord(word, "TDWin::CmGotoFileOffset() : Memory error")) return;
  const TGotoTarget t = wordTarget(document_.image(), word, kind);
  if (!t.found) {
    showMessage(t.refusal, hwnd_);
    return;
  }
  AddReturn(kReturnGoto, context_.origin);
  GotoOffset(t.offset, 0);
}

void TDWin::CmGotoFileOffset() { GotoContextWord(kGotoFileOffset); }
void TDWin::CmGotoRVA() { GotoContextWord(kGotoRva); }
void TDWin::CmGotoMemAddress() { GotoContextWord(kGotoMemoryAddress); }

void TDWin::CmSetName() { EditNameAt(context_.offset); }

void TDWin::CmToggleBreakPoint() {
  // context_.origin is the clicked line's start for the address column, or the reference's origin.
  document_.trace().regs().toggleBreakPoint(context_.origin);
  Repaint();
}

// ---- relocation entries

// The entry's type becomes 0 through the undoable byte change, which re-reads
// the table: the mark goes and Undo brings it back.
void TDWin::CmRemoveRelocation() {
  if (document_.removeRelocation(context_.offset)) Repaint();
}

void TDWin::CmGotoRelocation() {
  // kNone means the offset lies in no relocation entry, so nothing happens.
  const uint32_t entry = document_.relocationEntryOffset(context_.offset);
  if (entry == kNone) return;
  AddReturn(kReturnGoto, context_.origin);
  GotoOffset(entry, 0);
}

// ---- the mouse

LRESULT TDWin::EvLButtonDown(WPARAM, LPARAM) {
  // Capture makes the button-up arrive even if the mouse is released outside the window.
  SetCapture(hwnd_);
  PressedButton = 0;
  return 0;
}

LRESULT TDWin::EvRButtonDown(WPARAM, LPARAM) {
  SetCapture(hwnd_);
  PressedButton = 1;
  return 0;
}

LRESULT TDWin::EvLButtonUp(WPARAM, LPARAM lp) {
  ReleaseCapture();
  const bool mine = PressedButton == 0;
  PressedButton = -1;
  if (!mine || !document_.loaded()) return 0;
  const int32_t x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
  const TClickHit hit = listing_.ClickAt(View(), x, y);
  if (hit.area == ClickArea::None) return 0;
  TViewState& v = View();
  if (v.HexMode) {
    const bool onByte = hit.area == ClickArea::Byte || hit.area == ClickArea::Characters;
    // CursorState is 0 for no cursor, 1 for the byte column and 2 for the character column. A
    // click past the file's end, or off the bytes, removes the cursor.
    v.CursorState = !onByte || hit.offset >= v.FileSize ? 0 : hit.area == ClickArea::Byte ? 1 : 2;
    v.CursorOffset = hit.offset;
    v.CursorLowNibble = hit.lowNibble ? 1 : 0;
    Repaint();
    return 0;
  }
  if (hit.area == ClickArea::Byte) {
    v.CursorState = 1;
    v.CursorOffset = hit.offset;
    v.CursorLowNibble = hit.lowNibble ? 1 : 0;
    v.CursorLineStart = hit.lineStart;
    Repaint();
    return 0;
  }
  // Any other click in code mode removes the cursor before reference spots are looked at.
  if (v.CursorState) {
    v.CursorState = 0;
    Repaint();
  }
  const int32_t spot = listing_.SpotAt(x, y);
  // A spot is followed only if it is the hovered one, or if no hover has been recorded.
  if (spot >= 0 && (spot == listing_.HoverSpot() || listing_.HoverSpot() == -1)) {
    const HotSpot h = listing_.Screen().HotSpots[spot];
    switch (h.kind) {
      case kHotSpotMemory:
        // A memory reference opens a dump window at the spot's position instead of moving the
        // listing.
        OpenDumpWindow(h.target, h.target, 1, h.x, h.y);
        return 0;
      case kHotSpotCall:
      case kHotSpotFarCall:
      case kHotSpotJump:
      case kHotSpotFarJump:
      case kHotSpotIncoming:
        ClosePreview();
        AddReturn(referenceHistoryKind(h.kind), h.origin);
        GotoOffset(referenceTarget(document_.image(), h.target, h.kind, v.VirtualOffsets != 0), 0);
        return 0;
      default:
        // After the box, control falls through to the mnemonic check below.
        showMessage({"未知的参考类型!", "TDWin::EvLButtonUp() : Ref error"}, hwnd_);
    }
  }
  // A click on the mnemonic of a code row with at least one byte opens instruction editing for
  // that line. The row bound guards the Rows lookup.
  if (hit.area == ClickArea::Mnemonic && hit.row < listing_.Screen().RowCount && listing_.Screen().Rows[hit.row].kind == RowKind::Code &&
      hit.lineEnd > hit.lineStart)
    EditInstruction(hit.lineStart);
  return 0;
}

LRESULT TDWin::EvRButtonUp(WPARAM, LPARAM lp) {
  ReleaseCapture();
  const bool mine = PressedButton == 1;
  PressedButton = -1;
  if (!mine || !document_.loaded()) return 0;
  const int32_t x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
  const TClickHit hit = listing_.ClickAt(View(), x, y);
  std::vector<TContextEntry> menu;
  if (hit.area == ClickArea::None) return 0;
  // The menu is placed at the start of the clicked row, one character in from the edge.
  if (hit.area == ClickArea::AddressColumn) {
    context_.refKind = 0;
    context_.offset = context_.origin = hit.lineStart;
    context_.x = listing_.CharWidth();
    context_.y = int32_t(hit.row) * listing_.LineHeight();
    menu = addressColumnMenu();
  } else if (hit.area == ClickArea::Byte || (View().HexMode && hit.area == ClickArea::Characters)) {
    // A byte menu needs a whole word. Example: with a size of 100, offset 96 gets a menu and
    // offset 97 gets none.
    if (uint64_t(hit.offset) + 3 >= View().FileSize) return 0;
    TBlockLock lock(document_.block());
    if (!lock.bytes()) {
      showMessage({kFileLockText, "TDWin::EvRButtonUp() : Memory error"}, hwnd_);
      return 0;
    }
    context_.refKind = 0;
    context_.offset = context_.origin = hit.offset;
    context_.x = x;
    context_.y = y;
    const TImageInfo& image = document_.image();
    const TRelocationMarks* relocs = document_.relocationMarks();
    const uint32_t rva = image.offsetToRva(hit.offset);
    const uint32_t word = WordAt(lock.bytes(), hit.offset);
    const TGuestBytes guest = document_.trace().guestBytes(lock.bytes());
    // The menu is chosen from the word under the click, whether relocation marks exist, whether
    // this RVA is relocated, and whether the word (as is, or added to the image base) points
    // beyond the file.
    menu = byteMenu(image, word, View().FileSize, relocs != nullptr,
                    relocs && rva != kNone && relocs->isRelocated(rva) == 1,
                    guest.beyondFile(image.imageBase + word), guest.beyondFile(word));
  } else if (!View().HexMode) {
    const int32_t spot = listing_.SpotAt(x, y);
    // Stricter than a left click: the spot must be the hovered one.
    if (spot < 0 || spot != listing_.HoverSpot()) return 0;
    const HotSpot& h = listing_.Screen().HotSpots[spot];
    context_.refKind = h.kind;
    // For a memory reference the origin is the clicked line; for other references it is the spot's
    // own origin.
    context_.origin = h.kind == kHotSpotMemory ? hit.lineStart : h.origin;
    context_.offset = h.target;
    context_.value = h.shown;
    context_.x = h.x;
    context_.y = h.y;
    menu = referenceMenu();
  } else {
    return 0;
  }
  // An entry whose command is 0 becomes a separator. The chosen item arrives as WM_COMMAND to this
  // window, and its handler reads context_, which is why context_ is filled before the menu opens.
  HMENU popup = CreatePopupMenu();
  for (const TContextEntry& e : menu) {
    if (e.command == 0)
      AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    else
      AppendMenuW(popup, MF_STRING | (e.grayed ? MF_GRAYED : 0), e.command, Wide(e.text).c_str());
  }
  POINT p = {x, y};
  ClientToScreen(hwnd_, &p);
  // The call returns when the menu closes, so the menu can be destroyed right after.
  TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0, hwnd_, nullptr);
  DestroyMenu(popup);
  return 0;
}

}  // namespace ryx::win
