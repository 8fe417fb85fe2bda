// The two-byte codes embedded in listing text. A reference marker (0x1F and a
// kind) stands before a number that may become a coloured, clickable
// reference; a colour switch (0x1E and a code) changes the colour of all that
// follows. Both are invisible: they take no column on screen.
#pragma once
#include <cstdint>

namespace ryx {

constexpr char kColourSwitch = '\x1E';
constexpr char kReferenceMarker = '\x1F';

// Listing lines are formatted into buffers of these sizes.
constexpr uint32_t kListingLineCapacity = 400;
constexpr uint32_t kHexLineCapacity = 120;

// Colour switch codes.
enum ColourCode : uint8_t {
  kColourMemoryRef = 1,
  kColourCallRef = 2,
  kColourJumpRef = 3,
  kColourImportRef = 4,
  kColourCallRefAlt = 5,
  kColourTextRef = 6,
  kColourUser1 = 7,
  kColourUser2 = 8,
  kColourEndlines = 9,
  kColourPRefRef = 10,
  kColourPRefTRef = 11,
  kBackgroundLine = 0x40,        // back to the line's own background
  kBackgroundTraceFirst = 0x41,  // 0x41...0x47: trace state in the low three bits
  kBackgroundTraceLast = 0x47,
  kBackgroundRelocFirst = 0x50,  // first byte of a relocated dword
  kBackgroundRelocRest = 0x51,   // its other three bytes
  kColourText = 0xFF             // any code not listed above means this too
};

// Reference marker kinds, as the decoder and the annotations write them.
enum MarkerKind : uint8_t {
  kMarkMemory = 1,     // 8-digit memory address or value
  kMarkCall = 2,       // relative call target
  kMarkJump = 3,       // relative jump, loop or conditional jump target
  kMarkFarCall = 4,    // "selector:offset" of a far call
  kMarkFarJump = 7,    // "selector:offset" of a far jump
  kMarkSegment16 = 8   // segment letter and a 4-digit offset
};

}  // namespace ryx
