// The register dialog's owner-drawn push buttons: an on/off state shown as
// a raised frame when off and a sunken one when on. The dialog keeps the
// states; a click (BN_CLICKED, a double click too) flips one.
#pragma once
#include <windows.h>

namespace ryx::win {

void DrawFRButton(const DRAWITEMSTRUCT& item, bool on);

}  // namespace ryx::win
