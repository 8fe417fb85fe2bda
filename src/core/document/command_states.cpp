#include "core/document/command_states.h"

#include "core/document/command_ids.h"
#include "core/document/document.h"
#include "core/document/view_modes.h"

namespace ryx {
namespace {

const TViewState& view(const TCommandContext& c) { return c.document.view; }

}  // namespace

const std::vector<TCommandRule>& commandRules() {
  static const std::vector<TCommandRule> rules = {
      {CM_MODE32, nullptr, [](const TCommandContext& c) { return !view(c).HexMode && view(c).Bits == 32; }},
      {CM_MODE16, nullptr, [](const TCommandContext& c) { return !view(c).HexMode && view(c).Bits == 16; }},
      {CM_HEXMODE, nullptr, [](const TCommandContext& c) { return view(c).HexMode != 0; }},
      {CM_RAWOFFSETS, nullptr, [](const TCommandContext& c) { return !view(c).VirtualOffsets; }},
      {CM_VIRTUALOFFSETS, [](const TCommandContext& c) { return canShowMemoryAddresses(c.document.image()); },
       [](const TCommandContext& c) { return view(c).VirtualOffsets != 0; }},
      {CM_AUTOSTRINGS, nullptr, [](const TCommandContext& c) { return view(c).AutoStrings != 0; }},
      {CM_RELOCMARKS, [](const TCommandContext& c) { return c.document.image().relocations != nullptr; },
       [](const TCommandContext& c) { return c.markRelocations; }},
      {CM_EMULATEAPI, nullptr, [](const TCommandContext& c) { return c.emulateApi; }},
      {CM_SAVE, [](const TCommandContext& c) { return c.document.FileChanged; }, nullptr},
  };
  return rules;
}

}  // namespace ryx
