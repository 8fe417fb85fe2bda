// The click target of a reference on a painted listing row.
#pragma once
#include <cstdint>

namespace ryx {

enum HotSpotKind : uint16_t {
  kHotSpotMemory = 0,      // memory or 16-bit reference
  kHotSpotCall = 0x40,
  kHotSpotJump = 0x41,
  kHotSpotIncoming = 0x42, // a source address in an incoming-reference row
  kHotSpotFarCall = 0x60,
  kHotSpotFarJump = 0x61
};

struct HotSpot {
  uint32_t target = 0;  // image offset the reference leads to
  uint32_t origin = 0;  // memory and 16-bit: the number as written; else the line's image offset
  uint32_t shown = 0;   // the value on screen (far: selector << 16 + offset)
  int32_t x = 0;        // pixel column where the number starts
  int32_t y = 0;        // pixel row of the line
  uint16_t width = 0;   // pixel width of the number
  uint16_t kind = kHotSpotMemory;
};

// Where a line is painted, for the hot spots' pixel positions: the grid is
// monospaced, so a column is charWidth pixels wide.
struct TLinePlace {
  int32_t x = 0;
  int32_t y = 0;
  int32_t charWidth = 1;
};

// Room for hot spots; count grows as they are recorded and never passes capacity.
struct THotSpotList {
  HotSpot* spots = nullptr;
  uint32_t capacity = 0;
  uint32_t count = 0;

  void add(const HotSpot& h) {
    if (count < capacity) spots[count++] = h;
  }
};

}  // namespace ryx
