// Where the goto commands lead: a typed value or a 32-bit word of the file
// read as a file offset, an RVA or a memory address; the entry point; the
// target of a clicked reference. Each answers a file offset or the message
// that refuses it; the window records the view in the history only after a
// target was found.
#pragma once
#include <cstdint>
#include <string>

#include "core/document/view_state.h"
#include "core/image/image_info.h"
#include "core/listing/line_sources.h"
#include "core/ui/message.h"

namespace ryx {

enum GotoKind : uint32_t { kGotoFileOffset = 0, kGotoRva = 1, kGotoMemoryAddress = 2 };

struct TGotoTarget {
  bool found = false;
  uint32_t offset = 0xFFFFFFFF;
  TMessage refusal;  // when not found
};

// The goto dialog's field: hexadecimal as strtoul reads it (leading blanks,
// an optional 0x, up to the first other character; 0 without digits), of
// its first 28 characters.
uint32_t readGotoValue(const std::string& text);

// The goto dialog's value of a kind. Files without a PE header take every
// value as a file offset. The offset is not range-checked here (gotoOffset does).
TGotoTarget dialogTarget(const TImageInfo& image, uint32_t value, GotoKind kind);
// The context menu's word at the clicked byte read as a kind.
TGotoTarget wordTarget(const TImageInfo& image, uint32_t word, GotoKind kind);
// Whether the context menu offers the word as a kind: the conversion gives
// an offset other than 0 inside the file.
bool wordLeadsIntoFile(const TImageInfo& image, uint32_t word, GotoKind kind, uint32_t fileSize);

// The entry point's file offset (the DOS entry in 16-bit mode on a PE
// file), kNone without one.
uint32_t entryTarget(const TImageInfo& image, bool sixteenBit);

// A reference's target: jumps of 16-bit code shown at memory addresses on
// an MZ file without a PE header lie the DOS header further on.
uint32_t referenceTarget(const TImageInfo& image, uint32_t target, uint32_t kind, bool memoryAddresses);
// The history kind a followed reference records: call, jump or goto.
int32_t referenceHistoryKind(uint32_t kind);

// GotoOffset's refusal of an offset outside the file: "%.8lX", "无效的转到地址:".
TMessage invalidGotoMessage(uint32_t offset);

// GotoOffset on the view: with contextLines the offset becomes the marked
// line and the top goes that many lines above it. False (and nothing
// changes) when the offset lies outside the file.
bool gotoOffset(TViewState& view, uint32_t offset, int32_t contextLines, const TLineSources& src,
                const TLineFormat& fmt);
// GotoLine: the same for the line that holds the offset.
bool gotoLine(TViewState& view, uint32_t offset, int32_t contextLines, const TLineSources& src,
              const TLineFormat& fmt);

}  // namespace ryx
