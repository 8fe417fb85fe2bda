// The dump windows: the one the context menus and a click on a memory
// reference open, and the preview that follows the hovered reference; both
// repaint when a patch or an undo step touches what they show. Also the
// edit-instruction dialog of a click on a mnemonic.
#include <algorithm>

#include "core/disasm/decoder.h"
#include "core/document/command_ids.h"
#include "core/document/view_modes.h"
#include "core/navigation/goto_target.h"
#include "core/ui/prompt.h"
#include "core/listing/listing_view.h"
#include "win/document/td_win.h"
#include "win/editing/asm_edit_dialog.h"
#include "win/editing/opcode_library.h"
#include "win/shell/app.h"

namespace ryx::win {
namespace {

// The dump opened by command gets a caption and a system menu; the preview below is a bare
// bordered popup, so the two styles give different outer sizes for the same rows.
constexpr DWORD kDumpStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kPreviewStyle = WS_POPUP | WS_BORDER;

// The outer size of a dump window whose client shows `rows` lines.
SIZE DumpWindowSize(DWORD style, int32_t lineHeight, uint32_t rows, bool scrollBar) {
  // The client height is one line per row, e.g. 20 rows of a 16-pixel line give 320;
  // AdjustWindowRectEx grows this to the outer rectangle of the style, and the scroll bar's width
  // is added on top when asked for.
  RECT r = {0, 0, TDumpWin::kClientWidth, lineHeight * int32_t(rows)};
  AdjustWindowRectEx(&r, style, FALSE, 0);
  return {r.right - r.left + (scrollBar ? GetSystemMetrics(SM_CXVSCROLL) : 0), r.bottom - r.top};
}

}  // namespace

// Besides the commands, this installs the hover hook that drives the preview and chooses the
// assembler folder of the edit dialog.
void TDWin::SetupDumpCommands() {
  OnCommand(CM_DUMPCODE, &TDWin::CmDumpCode);
  OnCommand(CM_DUMPDATA, &TDWin::CmDumpData);
  OnCommand(CM_DUMPCODERVA, &TDWin::CmDumpCodeRVA);
  OnCommand(CM_DUMPCODEMEM, &TDWin::CmDumpCodeMem);
  OnCommand(CM_DUMPDATARVA, &TDWin::CmDumpDataRVA);
  OnCommand(CM_DUMPDATAMEM, &TDWin::CmDumpDataMem);
  HoverPreview = [this](const HotSpot* spot) { PreviewHover(spot); };
  // Both windows hear of every patched or undone byte range; the accessors give null for a closed
  // window, so a closed one is skipped.
  document_.onBytesChanged([this](uint32_t offset, uint32_t count) {
    if (TDumpWin* dump = DumpWin()) dump->BytesChanged(offset, count);
    if (TDumpWin* preview = PreviewWin()) preview->BytesChanged(offset, count);
  });
  AssemblerFolder = ProgramFolder();
}

TLineFormat TDWin::CodeLineFormat() const { return lineFormatOf(ListingView(), document_.image(), app_.Settings()); }

TDumpHost TDWin::DumpHost() {
  return {hwnd_, document_, listing_, app_.Settings(), [this] { return CodeLineFormat(); }};
}

// The settings' row count is kept within 1..100: 0 gives 1, 500 gives 100.
uint32_t TDWin::DumpRows() const { return std::clamp<uint32_t>(app_.Settings().Dump_rows, 1, 100); }

void TDWin::ClosePreview() {
  // The mark must be read before the reset, while the preview still exists; afterwards its listing
  // row is redrawn without the light.
  const uint32_t marked = PreviewMark();
  previewWin_.reset();
  RepaintRowsAt(marked);
}

// Unlike ClosePreview, no listing row is redrawn here.
void TDWin::CloseDumps() {
  previewWin_.reset();
  dumpWin_.reset();
}

void TDWin::OpenDumpWindow(uint32_t start, uint32_t target, uint32_t kind, int32_t x, int32_t y,
                           bool guestMemory) {
  // Guest memory is addressed by memory address, not file offset, so only file dumps are checked
  // against the file size.
  if (!document_.loaded() || (!guestMemory && start >= document_.fileSize())) return;
  const uint32_t rows = DumpRows();
  const SIZE size = DumpWindowSize(kDumpStyle, listing_.LineHeight(), rows, true);
  TDumpRect place;
  if (TDumpWin* preview = PreviewWin()) {
    // The window takes the preview's place.
    RECT r;
    GetWindowRect(preview->GetHandle(), &r);
    // The new window keeps the preview's left edge but its top stays at least one caption height
    // down, and the left is pulled back so the wider window still ends on the screen.
    place = {r.left, std::max<int32_t>(r.top, GetSystemMetrics(SM_CYCAPTION)), size.cx, size.cy};
    place.left = std::min<int32_t>(place.left, GetSystemMetrics(SM_CXSCREEN) - size.cx);
    ClosePreview();
  } else {
    POINT p = {x, y};
    ClientToScreen(hwnd_, &p);
    place = dumpPlacement(p.x, p.y, size.cx, size.cy, listing_.LineHeight(), GetSystemMetrics(SM_CXSCREEN),
                          GetSystemMetrics(SM_CYSCREEN));
  }
  // Any earlier dump goes first, so there is at most one.
  dumpWin_.reset();
  TDumpView view{start, target, kind == 1, View().VirtualOffsets != 0, rows};
  view.guestMemory = guestMemory;
  dumpWin_ = std::make_unique<TDumpWin>(DumpHost(), view, true, place);
  // A window that fails to open is dropped, leaving DumpWin null; the listing then repaints as a
  // whole.
  if (!dumpWin_->Open()) dumpWin_.reset();
  Repaint();
}

// The code dumps put the target in the middle of the window.
void TDWin::CmDumpCode() {
  // With 20 rows, middle is 9, so the start lies 9 instructions before the target in the view's
  // 16- or 32-bit mode; with 1 row it is 0 and the dump starts at the target.
  const uint32_t middle = DumpRows() / 2 > 0 ? DumpRows() / 2 - 1 : 0;
  const uint32_t start = previousInstruction(document_.fileBytes().data(), context_.offset, middle,
                                             View().Bits == 16, instructionSetOf(app_.Settings()));
  OpenDumpWindow(start, context_.offset, 0, context_.x, context_.y);
}

void TDWin::CmDumpData() { OpenDumpWindow(context_.offset, context_.offset, 1, context_.x, context_.y); }

void TDWin::DumpAtWord(GotoKind kind, bool data) {
  uint32_t word = 0;
  const char* lockCaption =
      kind == kGotoRva ? "TDWin::CmDumpCodeRVA(): Memory error!" : "TDWin::CmDumpCodeMem(): Memory error!";
  if (!ContextWord(word, lockCaption)) return;
  TGotoTarget t = wordTarget(document_.image(), word, kind);
  // Memory only the trace holds (section tails, .bss, heap, stack, the
  // thread's blocks) shows as the trace has it.
  const uint32_t address = kind == kGotoRva ? document_.image().imageBase + word : word;
  if (!t.found || t.offset >= document_.fileSize()) {
    // The trace's guest bytes are read only while the document's block is locked.
    TBlockLock lock(document_.block());
    if (lock.bytes() && document_.trace().guestBytes(lock.bytes()).beyondFile(address)) {
      OpenDumpWindow(address, address, 1, context_.x, context_.y, true);
      return;
    }
  }
  if (t.found && t.offset >= document_.fileSize()) {
    // Inside a section but past a cut file's end: nothing there to show.
    t.found = false;
    // The refusal shown is the one wordTarget gives for the word 0xFFFFFFFF of the same kind.
    t.refusal = wordTarget(document_.image(), 0xFFFFFFFF, kind).refusal;
  }
  if (!t.found) {
    showMessage(t.refusal, hwnd_);
    return;
  }
  // Data dumps start at the target; code dumps step back to centre it, as CmDumpCode does.
  if (data) {
    OpenDumpWindow(t.offset, t.offset, 1, context_.x, context_.y);
    return;
  }
  const uint32_t middle = DumpRows() / 2 > 0 ? DumpRows() / 2 - 1 : 0;
  OpenDumpWindow(previousInstruction(document_.fileBytes().data(), t.offset, middle, View().Bits == 16,
                                     instructionSetOf(app_.Settings())),
                 t.offset, 0,
                 context_.x, context_.y);
}

void TDWin::CmDumpCodeRVA() { DumpAtWord(kGotoRva, false); }
void TDWin::CmDumpCodeMem() { DumpAtWord(kGotoMemoryAddress, false); }
void TDWin::CmDumpDataRVA() { DumpAtWord(kGotoRva, true); }
void TDWin::CmDumpDataMem() { DumpAtWord(kGotoMemoryAddress, true); }

void TDWin::PreviewHover(const HotSpot* spot) {
  // The listing rows are redrawn only when the previewed target changed, once to drop the old
  // light and once to light the new row.
  const uint32_t before = PreviewMark();
  UpdatePreview(spot);
  const uint32_t after = PreviewMark();
  if (after == before) return;
  RepaintRowsAt(before);
  RepaintRowsAt(after);
}

void TDWin::UpdatePreview(const HotSpot* spot) {
  if (!spot) {
    ClosePreview();
    return;
  }
  const uint32_t target = spot->target;
  // A target outside the file leaves any preview as it was.
  if (!document_.loaded() || target >= document_.fileSize()) return;
  // When the command-opened dump already starts at the target, the preview would only repeat it.
  if (TDumpWin* dump = DumpWin(); dump && dump->topOffset() == target) {
    ClosePreview();
    return;
  }
  // Calls, jumps and incoming references show code with the target in the
  // middle; memory references show its bytes.
  const bool code = (spot->kind & 0x40) != 0;
  const uint32_t rows = DumpRows();
  const uint32_t middle = rows / 2 > 0 ? rows / 2 - 1 : 0;
  const uint32_t start = code ? previousInstruction(document_.fileBytes().data(), target, middle, View().Bits == 16,
                                                    instructionSetOf(app_.Settings()))
                              : target;
  if (TDumpWin* preview = PreviewWin()) {
    // An open preview is moved rather than remade, and only when its target differs or it shows
    // hex where code is wanted, or code where hex is wanted.
    if (preview->markOffset() != target || preview->hexMode() == code) preview->Retarget(start, target, !code);
    return;
  }
  // The preview has no scroll bar and is placed near the hovered number, converted to screen
  // coordinates.
  const SIZE size = DumpWindowSize(kPreviewStyle, listing_.LineHeight(), rows, false);
  POINT p = {spot->x, spot->y};
  ClientToScreen(hwnd_, &p);
  const TDumpRect place = dumpPlacement(p.x, p.y, size.cx, size.cy, listing_.LineHeight(),
                                        GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  const TDumpView view{start, target, !code, View().VirtualOffsets != 0, rows};
  previewWin_ = std::make_unique<TDumpWin>(DumpHost(), view, false, place);
  if (!previewWin_->Open()) previewWin_.reset();
}

bool TDWin::EditInstruction(uint32_t offset) {
  if (!document_.loaded() || offset >= document_.fileSize()) return false;
  // The dialog is modal; only its OK leads to the repaint and a true result.
  TAsmEditDlg dialog(hwnd_, document_, offset, AssemblerFolder);
  if (dialog.Execute() != IDOK) return false;
  Repaint();
  return true;
}

}  // namespace ryx::win
