// The listing's vertical scroll bar: how each scroll request moves the top
// row, in disassembly (positions are file offsets) and in the hex dump
// (positions are 16-byte rows). The window reads its scroll bar, asks here,
// and carries out the outcome.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/document/view_state.h"
#include "core/listing/line_sources.h"
#include "core/ui/message.h"

namespace ryx {

enum class ScrollCode : uint8_t { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom, EndScroll };

// How the thumb's drag position came: read in 32 bits from the scroll bar,
// the read failed, or there is no function to read it (then the request's
// own 16-bit position is all there is, and drags run on a scaled range).
enum class TrackRead : uint8_t { Unbound, Read, Failed };

// The range a thumb drag runs on when positions are only 16 bits wide.
constexpr int32_t kScaledThumbRange = 50000;

struct TScrollRequest {
  ScrollCode code = ScrollCode::EndScroll;
  int32_t barPosition = 0;    // the scroll bar's position before the request
  int32_t thumbPosition = 0;  // the request's own thumb position
  TrackRead track = TrackRead::Unbound;
  int32_t trackPosition = 0;  // when track is Read
};

struct TScrollContext {
  uint32_t wholeLines = 0;    // rows that fit the window wholly
  bool cursorFollows = false; // the Cursor_follow_view setting
  // The locked image and the line format: disassembly steps by code lines.
  const TLineSources* src = nullptr;
  TLineFormat fmt;
};

// What the window does after a request.
struct TScrollOutcome {
  bool setRange = false;  // range 0 .. rangeMax, not redrawn yet
  int32_t rangeMax = 0;
  bool setPosition = false;  // redrawn
  int32_t position = 0;
  std::optional<TMessage> message;  // a message box
  bool repaint = false;
};

TScrollOutcome scrollListing(TViewState& v, const TScrollRequest& r, const TScrollContext& c);

}  // namespace ryx
