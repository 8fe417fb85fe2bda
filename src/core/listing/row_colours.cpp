/*
 * Turns a row's background kind into a colour: the trace row takes the settings' highlight colour,
 * the breakpoint cases use fixed colours, and None keeps the window's own background.
 */
#include "core/listing/row_colours.h"

namespace ryx {
namespace {

constexpr uint32_t kBreakpointColour = 0xD5D5FF;         // RGB(255, 213, 213)
constexpr uint32_t kTraceOnBreakpointColour = 0xD5FFFF;  // RGB(255, 255, 213)

}  // namespace

bool rowBackgroundColour(RowBackground background, const TColors& colors, uint32_t& rgb) {
  switch (background) {
    case RowBackground::None: return false;
    case RowBackground::Trace: rgb = colors.Hilight; return true;
    case RowBackground::Breakpoint: rgb = kBreakpointColour; return true;
    case RowBackground::TraceOnBreakpoint: rgb = kTraceOnBreakpointColour; return true;
  }
  // Reached only for a value outside the enum's named cases.
  return false;
}

}  // namespace ryx
