/*
 * Produces the listing's rows one call at a time. In hex mode each call dumps a fixed-width row.
 * Otherwise each code line passes through a fixed order of steps, which may add gap, entry, TLS,
 * name and reference rows before its code row, and an end rule and gap after it. The walker keeps
 * its position and current step between calls, so next() resumes where the last row ended. Code
 * and reference rows append their hot spots to one shared list, and the window's row count limits
 * the walk.
 */
#include "core/listing/listing_walker.h"

#include <cstdio>

#include "core/disasm/decoder.h"
#include "core/image/image_info.h"
#include "core/listing/address_column.h"
#include "core/listing/hex_dump.h"
#include "core/listing/line_markup.h"
#include "core/listing/line_stepping.h"
#include "core/listing/line_writer.h"
#include "core/listing/listing_texts.h"
#include "core/listing/plain_text.h"

namespace ryx {
namespace {

// The tracer's instruction must start a line of its own when it lies this
// close behind a line start.
constexpr uint32_t kTraceAlignWindow = 32;
constexpr uint32_t kAddressDigits = 8;
// A number with its two colour switches, a separator and "...".
constexpr uint32_t kRoomForOneMore = kAddressDigits + 4 + 2 + 3 + 2;

// A zero colour writes no colour switch, so blank rows get an empty text.
void textRow(TListingRow& row, RowKind kind, uint32_t offset, uint8_t colour, const char* text, bool plain) {
  row.kind = kind;
  row.offset = offset;
  LineWriter w(row.text, sizeof row.text, plain);
  if (colour) w.colour(colour);
  w.put(text);
}

}  // namespace

TListingWalker::TListingWalker(const TLineSources& src, const TListingView& view, const TLineFormat& fmt,
                               const TListingExtras& extras, const TListingWindow& window,
                               THotSpotList& spots, uint32_t top)
    : src_(src), view_(view), fmt_(fmt), extras_(extras), window_(window), spots_(spots) {
  at_.offset = top;
}

bool TListingWalker::next(TListingRow& row) {
  // A zero row limit, as rowsToNextLine uses, means the walk ends only at the file's end.
  if (window_.rows && row_ >= window_.rows) return false;
  // Every row writes its kind, offset and text; clearing the whole text
  // buffer would cost more than a short row.
  row.background = RowBackground::None;
  row.firstHotSpot = row.hotSpotCount = 0;
  if (view_.hexMode) {
    if (at_.offset >= src_.fileSize) return false;
    row.kind = RowKind::Hex;
    row.offset = at_.offset;
    HexDump(at_.offset, src_, kHexBytesPerRow, row.text, sizeof row.text, view_.virtualOffsets);
    at_.offset = nextRowStart(true, src_, fmt_, at_.offset);
    ++row_;
    return true;
  }
  for (;;) {
    // A new line's steps begin only while bytes are left.
    if (step_ == Step::Done) {
      if (at_.offset >= src_.fileSize) return false;
      startLine();
    }
    const Step step = step_;
    // The step advances before it is emitted, so a step with nothing to show falls through to the
    // next one. References does not advance here: it emits one row per call, and emit moves it on
    // to Code once its list runs out.
    if (step != Step::References) step_ = Step(uint8_t(step) + 1);
    if (emit(step, row)) {
      ++row_;
      return true;
    }
  }
}

void TListingWalker::startLine() {
  lineStart_ = at_.offset;
  step_ = Step::EntryGap;
  // -1 when no TLS callback starts here, and also when there is no image info.
  tlsIndex_ = src_.info ? src_.info->tlsCallbackIndex(lineStart_) : -1;
  const uint8_t* p = src_.image + lineStart_;
  endsRoutine_ = isReturn(p);
  // A return later gets an end rule and a gap, and a jump gets only a gap. The jump test needs at
  // least two bytes left in the file.
  endsJump_ = !endsRoutine_ && src_.fileSize - lineStart_ >= 2 && isUnconditionalJump(p);
  nextReference_ = 0;
  const IIncomingReferences* refs = extras_.references;
  // References are read only when they are shown and the table is not being written; otherwise the
  // References step emits nothing.
  referenceCount_ = view_.showCodeReferences && refs && !refs->busy() ? refs->countTo(lineStart_) : 0;
}

bool TListingWalker::emit(Step step, TListingRow& row) {
  const bool atEntry = src_.info && src_.info->entryOffset == lineStart_;
  switch (step) {
    case Step::EntryGap:
      // No gap before the marker when it would be the screen's first row.
      if (!atEntry || row_ == 0) return false;
      textRow(row, RowKind::Blank, lineStart_, 0, "", fmt_.plainText);
      return true;
    case Step::Entry:
      if (!atEntry) return false;
      textRow(row, RowKind::EntryMarker, lineStart_, kColourEndlines, kEntryMarkerText, fmt_.plainText);
      return true;
    case Step::TlsGap:
      if (tlsIndex_ < 0 || row_ == 0) return false;
      textRow(row, RowKind::Blank, lineStart_, 0, "", fmt_.plainText);
      return true;
    case Step::Tls: {
      if (tlsIndex_ < 0) return false;
      char text[64];
      std::snprintf(text, sizeof text, kTlsMarkerFormat, tlsIndex_ + 1);
      textRow(row, RowKind::TlsMarker, lineStart_, kColourEndlines, text, fmt_.plainText);
      return true;
    }
    case Step::Name: {
      char name[kListingLineCapacity];
      // Names are looked up by memory address, whatever address kind the view shows.
      const uint32_t address = shownAddress(src_, lineStart_, true);
      if (!extras_.names || !extras_.names->findName(address, name, sizeof name)) return false;
      makePlain(name);
      row.kind = RowKind::NameHeader;
      row.offset = lineStart_;
      LineWriter w(row.text, sizeof row.text, fmt_.plainText);
      w.colour(kColourUser1);
      w.put(kNameHeaderOpen);
      w.put(name);
      w.put(kNameHeaderClose);
      return true;
    }
    case Step::References:
      if (nextReference_ >= referenceCount_) {
        step_ = Step::Code;
        return false;
      }
      referencesRow(row);
      return true;
    case Step::Code:
      codeRow(row);
      // Nothing follows most lines: the walk then stands between lines at once.
      if (!endsRoutine_) step_ = endsJump_ ? Step::Gap : Step::Done;
      return true;
    case Step::EndRule:
      if (!endsRoutine_) return false;
      // formatListingLine has already moved at_.offset to the next line, so the rows after a line
      // carry that next line's start.
      textRow(row, RowKind::EndRule, at_.offset, kColourEndlines, kEndRuleText, fmt_.plainText);
      return true;
    case Step::Gap:
      if (!endsRoutine_ && !endsJump_) return false;
      textRow(row, RowKind::Blank, at_.offset, 0, "", fmt_.plainText);
      return true;
    case Step::Done: return false;
  }
  return false;
}

RowBackground TListingWalker::backgroundAt(uint32_t offset) const {
  // The previewed target is lit exactly as the tracer's line is, and a breakpoint combines with
  // either.
  const bool traced = offset == view_.tracePosition || offset == view_.markedPosition;
  const bool breakPoint = src_.tracer && src_.tracer->isBreakPoint(offset);
  if (breakPoint) return traced ? RowBackground::TraceOnBreakpoint : RowBackground::Breakpoint;
  return traced ? RowBackground::Trace : RowBackground::None;
}

uint32_t TListingWalker::lineReach(uint32_t offset) const {
  const uint32_t trace = view_.tracePosition;
  // For example, with the line at 0x100 and the trace at 0x110 (16 bytes, within 32): if the next
  // line would start past 0x110, the reach becomes 0x110. The line is then cut there, and the
  // traced instruction starts its own line.
  if (trace == kNone || trace <= offset || trace - offset > kTraceAlignWindow) return src_.fileSize;
  return nextLine(src_, fmt_, offset, 1) > trace ? trace : src_.fileSize;
}

void TListingWalker::codeRow(TListingRow& row) {
  row.kind = RowKind::Code;
  row.offset = lineStart_;
  row.background = backgroundAt(lineStart_);
  const uint32_t free = spots_.capacity - spots_.count;
  // The line's hot spots are written straight into the shared array behind those already recorded,
  // capped by the per-line maximum and the room left.
  THotSpotList line{spots_.spots + spots_.count, free < kMaxHotSpotsPerLine ? free : kMaxHotSpotsPerLine};
  // Hot spots of the code row get x from 0 and y from the row's pixel top.
  const TLinePlace place{0, int32_t(row_) * window_.lineHeight, window_.charWidth};
  formatListingLine(at_, lineReach(lineStart_), src_, fmt_, place, line, row.text, sizeof row.text);
  row.firstHotSpot = spots_.count;
  row.hotSpotCount = line.count;
  spots_.count += line.count;
}

// The sources of jumps and calls to this line, wrapped at the window's
// width; the last usable rows end the list with "..." instead.
void TListingWalker::referencesRow(TListingRow& row) {
  row.kind = RowKind::References;
  row.offset = lineStart_;
  LineWriter w(row.text, sizeof row.text, fmt_.plainText);
  if (nextReference_ == 0) {
    w.colour(kColourPRefTRef);
    w.put(kReferencesLabel);
  } else {
    // Continuation rows indent with blanks to the label's column width.
    w.blanksTo(kReferencesLabelColumns);
  }
  uint32_t column = kReferencesLabelColumns;  // the label's bytes are not its columns
  // Within two rows of the limit, a full row ends with "..." instead of wrapping onto a row that
  // would not be shown.
  const bool lastRows = window_.rows && row_ + 2 >= window_.rows;
  for (;;) {
    // Each pass uses up one reference. Callers reach this only with one left, so every row shows
    // at least one number.
    const uint32_t source = extras_.references->sourceTo(lineStart_, nextReference_++);
    HotSpot spot;
    spot.target = source;
    spot.origin = lineStart_;
    // dosAdjustment is added to the source offset before it becomes the shown number.
    spot.shown = shownAddress(src_, source + fmt_.dosAdjustment, view_.virtualOffsets);
    spot.x = int32_t(column) * window_.charWidth;
    spot.y = int32_t(row_) * window_.lineHeight;
    spot.width = uint16_t(kAddressDigits * window_.charWidth);
    spot.kind = kHotSpotIncoming;
    w.colour(kColourPRefRef);
    w.hex(spot.shown, kAddressDigits);
    // A number that was cut off gets no hot spot, so no click target covers text that is missing.
    if (!w.cut()) spots_.add(spot);
    column += kAddressDigits;
    if (nextReference_ >= referenceCount_) break;
    w.colour(kColourPRefTRef);
    // A very wide window fills the row's buffer before its width.
    const bool full = column + kAddressDigits + 3 >= window_.columns || w.remaining() < kRoomForOneMore;
    if (full && lastRows) {
      w.put(kReferencesMore);
      nextReference_ = referenceCount_;
      break;
    }
    w.put(kReferencesSeparator);
    column += 2;
    // A full row still ends with its separator; the next call carries on from nextReference_.
    if (full) break;
  }
}

}  // namespace ryx
