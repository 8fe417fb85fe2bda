// The command table: the exclusive view modes always show exactly one mode
// and one address kind; what needs a file, or a changed one, is greyed
// without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/document/command_ids.h"
#include "core/document/command_states.h"
#include "core/document/document.h"

namespace ryx {
namespace {

const TCommandRule& ruleOf(uint32_t command) {
  const std::vector<TCommandRule>& rules = commandRules();
  auto it = std::find_if(rules.begin(), rules.end(), [command](const TCommandRule& r) { return r.command == command; });
  EXPECT_NE(it, rules.end()) << command;
  return *it;
}

bool on(uint32_t command, const TCommandContext& c) { return ruleOf(command).checked(c); }
bool usable(uint32_t command, const TCommandContext& c) {
  const TCommandRule& rule = ruleOf(command);
  return !rule.enabled || rule.enabled(c);
}

TEST(CommandStates, EveryCommandHasOneRule) {
  std::set<uint32_t> seen;
  for (const TCommandRule& rule : commandRules()) {
    EXPECT_TRUE(seen.insert(rule.command).second) << rule.command;
    EXPECT_TRUE(rule.enabled || rule.checked) << rule.command;
  }
}

TEST(CommandStates, OneModeAndOneAddressKindAreOnInEveryView) {
  TDocument d;
  for (uint32_t hex : {0u, 1u})
    for (uint32_t bits : {16u, 32u})
      for (uint32_t virtualOffsets : {0u, 1u}) {
        d.view.HexMode = hex;
        d.view.Bits = bits;
        d.view.VirtualOffsets = virtualOffsets;
        const TCommandContext c{d, false};
        const std::string what = std::to_string(hex) + " " + std::to_string(bits) + " " + std::to_string(virtualOffsets);
        EXPECT_EQ(on(CM_MODE16, c) + on(CM_MODE32, c) + on(CM_HEXMODE, c), 1) << what;
        EXPECT_EQ(on(CM_HEXMODE, c), hex != 0) << what;
        EXPECT_EQ(on(CM_MODE32, c), !hex && bits == 32) << what;
        EXPECT_NE(on(CM_RAWOFFSETS, c), on(CM_VIRTUALOFFSETS, c)) << what;
        EXPECT_EQ(on(CM_VIRTUALOFFSETS, c), virtualOffsets != 0) << what;
      }
}

TEST(CommandStates, WithoutAFileWhatNeedsOneIsGreyed) {
  TDocument d;
  const TCommandContext marks{d, true};
  EXPECT_FALSE(usable(CM_VIRTUALOFFSETS, marks));
  EXPECT_FALSE(usable(CM_RELOCMARKS, marks));
  EXPECT_TRUE(on(CM_RELOCMARKS, marks)) << "the setting shows even while greyed";
  EXPECT_FALSE(on(CM_RELOCMARKS, TCommandContext{d, false}));
  EXPECT_TRUE(on(CM_EMULATEAPI, TCommandContext{d, false, true}));
  EXPECT_FALSE(on(CM_EMULATEAPI, TCommandContext{d, true, false}));
  EXPECT_FALSE(usable(CM_SAVE, marks));
  d.FileChanged = true;
  EXPECT_TRUE(usable(CM_SAVE, marks));
  EXPECT_TRUE(usable(CM_MODE16, marks));
  EXPECT_TRUE(usable(CM_AUTOSTRINGS, marks));
}

}  // namespace
}  // namespace ryx
