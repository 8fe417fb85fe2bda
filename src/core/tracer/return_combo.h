// What a click on the history gadget of the control bar does: the gadget is
// a text field showing the newest entry with a drop-down button at its right
// end (x 183...199, y 1...19 of its 200 x 22 pixels).
#pragma once
#include <cstdint>

namespace ryx {

enum class ReturnComboClick {
  None,        // an empty history, or the button with one entry
  GoBack,      // the text: back to the newest entry
  ToggleList,  // the button: open the list of entries, or close it
};

inline bool onReturnComboButton(int32_t x, int32_t y) { return x >= 183 && x <= 199 && y >= 1 && y <= 19; }

inline ReturnComboClick returnComboClick(uint32_t count, int32_t x, int32_t y) {
  if (count == 0) return ReturnComboClick::None;
  if (!onReturnComboButton(x, y)) return ReturnComboClick::GoBack;
  return count == 1 ? ReturnComboClick::None : ReturnComboClick::ToggleList;
}

}  // namespace ryx
