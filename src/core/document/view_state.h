// The document's view members: what the listing shows and where it stands.
// The document window holds them; the mode, scroll and key rules change them.
#pragma once
#include <cstdint>

namespace ryx {

struct TViewState {
  uint32_t FileSize = 0;
  uint32_t TopOffset = 0;         // image offset of the first row
  uint32_t HexMode = 0;           // hex dump instead of disassembly
  uint32_t Bits = 32;             // 32 or 16: how code is decoded
  uint32_t VirtualOffsets = 0;    // positions shown as memory addresses
  uint32_t AutoStrings = 0;       // text strings found inside code
  uint32_t ThumbScaled = 0;       // a thumb drag runs on the scaled range
  uint32_t CursorState = 0;       // 0 none, 1 on the hex digits, 2 on the characters
  uint32_t CursorOffset = 0;
  uint32_t CursorLowNibble = 0;
  uint32_t ClampCursorToView = 0; // the next paint pulls the cursor into the view
  int32_t TracePosition = -1;     // image offset of the tracer's instruction
  bool JustLoaded = false;        // a load placed the view; the trace reset clears it
  bool CtrlHeld = false;          // Ctrl is down over the listing
};

}  // namespace ryx
