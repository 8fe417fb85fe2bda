// Splits a marked-up listing line into pieces of one colour, so the window
// only has to draw them; and the same line without any markup.
#pragma once
#include <cstdint>

#include "core/settings/settings.h"

namespace ryx {

struct TColourRun {
  const char* text;      // into the line; not zero-terminated
  uint32_t length;
  uint8_t textCode;      // the colour switch code in force (kColourText at the start)
  uint8_t backgroundCode;  // kBackgroundLine at the start
};

// Fills runs (at most capacity; the rest of the line is dropped) and returns
// how many. Empty pieces are left out; reference markers are skipped.
uint32_t splitColouredRuns(const char* line, TColourRun* runs, uint32_t capacity);

// 0x00BBGGRR colours of a run's codes. A background code of kBackgroundLine
// means the line's own background: backgroundColour returns false for it.
uint32_t textColour(uint8_t code, const TColors& colors);
bool backgroundColour(uint8_t code, uint32_t& rgb);

// Removes colour switches and reference markers in place.
void stripMarkup(char* line);

}  // namespace ryx
