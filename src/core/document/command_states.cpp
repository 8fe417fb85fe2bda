/*
 * Builds, once, the table of enable and check rules that the window consults for each command.
 * Every rule reads only the document's view state, image, history and change flags, or the
 * settings copied into TCommandContext, so evaluating it has no side effects.
 */
#include "core/document/command_states.h"

#include "core/document/command_ids.h"
#include "core/document/document.h"
#include "core/document/view_modes.h"

namespace ryx {
namespace {

// These are shorthands shared by several lambdas below, and they also serve as plain function
// pointers for the rule fields.
const TViewState& view(const TCommandContext& c) { return c.document.view; }
bool loaded(const TCommandContext& c) { return c.document.loaded(); }
// The Nth TLS-callback command is usable when there are at least N callbacks. For example, with 3
// callbacks the commands 145, 146 and 147 are enabled, while 148 and CM_TLSMORE (149) are not.
template <uint32_t kCallbacks>
bool hasTlsCallbacks(const TCommandContext& c) { return c.document.image().tlsCallbackCount >= kCallbacks; }

}  // namespace

const std::vector<TCommandRule>& commandRules() {
  // The table is built on the first call and kept in a function-local static, so the returned
  // reference stays valid. In hex mode neither CM_MODE32 nor CM_MODE16 shows a check mark.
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
      {CM_MODERNINSTRUCTIONS, nullptr, [](const TCommandContext& c) { return c.modernInstructions; }},
      {CM_SAVE, [](const TCommandContext& c) { return c.document.FileChanged; }, nullptr},
      {CM_SAVEPROJECT, [](const TCommandContext& c) { return c.document.ProjectChanged; }, nullptr},
      // The menu bar shows Undo and Redo only while usable (undo_menus.h).
      {CM_UNDO, [](const TCommandContext& c) { return c.document.history().canUndo(); }, nullptr},
      {CM_REDO, [](const TCommandContext& c) { return c.document.history().canRedo(); }, nullptr},
      {CM_GOTO, loaded, nullptr},
      {CM_SEARCH, loaded, nullptr},
      {CM_GOTOEP, [](const TCommandContext& c) { return loaded(c) && c.document.image().isMZ; }, nullptr},
      {CM_TLSCALLBACK1, hasTlsCallbacks<1>, nullptr},
      {CM_TLSCALLBACK1 + 1, hasTlsCallbacks<2>, nullptr},
      {CM_TLSCALLBACK1 + 2, hasTlsCallbacks<3>, nullptr},
      {CM_TLSCALLBACK4, hasTlsCallbacks<4>, nullptr},
      {CM_TLSMORE, hasTlsCallbacks<5>, nullptr},
  };
  return rules;
}

}  // namespace ryx
