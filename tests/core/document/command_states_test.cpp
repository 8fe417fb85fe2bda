// The command table: the exclusive view modes always show exactly one mode
// and one address kind; what needs a file, or a changed one, is greyed
// without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "../pe_builder.h"
#include "../temp_dir.h"
#include "core/document/command_ids.h"
#include "core/document/command_states.h"
#include "core/document/document.h"

namespace ryx {
namespace {

// Finds a command's rule by linear search over commandRules. The first test guarantees each
// command has only one.
const TCommandRule& ruleOf(uint32_t command) {
  const std::vector<TCommandRule>& rules = commandRules();
  auto it = std::find_if(rules.begin(), rules.end(), [command](const TCommandRule& r) { return r.command == command; });
  EXPECT_NE(it, rules.end()) << command;
  return *it;
}

// Calls the rule's checked predicate directly, so it is only used for commands whose rule has one.
bool on(uint32_t command, const TCommandContext& c) { return ruleOf(command).checked(c); }
// A rule without an enabled predicate counts as always usable; only a present predicate can grey a
// command.
bool usable(uint32_t command, const TCommandContext& c) {
  const TCommandRule& rule = ruleOf(command);
  return !rule.enabled || rule.enabled(c);
}

// Each command id must appear once, and each rule must decide at least one of greying or checking;
// otherwise it would have no effect.
TEST(CommandStates, EveryCommandHasOneRule) {
  std::set<uint32_t> seen;
  for (const TCommandRule& rule : commandRules()) {
    EXPECT_TRUE(seen.insert(rule.command).second) << rule.command;
    EXPECT_TRUE(rule.enabled || rule.checked) << rule.command;
  }
}

// Walks all eight combinations of hex mode, bitness and offset kind. Hex mode wins over Bits: with
// hex on and Bits 32, only CM_HEXMODE is checked.
TEST(CommandStates, OneModeAndOneAddressKindAreOnInEveryView) {
  TDocument d;
  for (uint32_t hex : {0u, 1u})
    for (uint32_t bits : {16u, 32u})
      for (uint32_t virtualOffsets : {0u, 1u}) {
        d.view.HexMode = hex;
        d.view.Bits = bits;
        d.view.VirtualOffsets = virtualOffsets;
        // The second field is the relocation-marks setting here, as the next test's use of
        // CM_RELOCMARKS shows.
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
  // Relocation marks switched on, but no file loaded.
  const TCommandContext marks{d, true};
  EXPECT_FALSE(usable(CM_VIRTUALOFFSETS, marks));
  EXPECT_FALSE(usable(CM_RELOCMARKS, marks));
  // The checked state reflects the setting even while the command is greyed, so the menu still
  // shows the current choice.
  EXPECT_TRUE(on(CM_RELOCMARKS, marks)) << "the setting shows even while greyed";
  EXPECT_FALSE(on(CM_RELOCMARKS, TCommandContext{d, false}));
  // The third context field drives CM_EMULATEAPI's check, independent of the second.
  EXPECT_TRUE(on(CM_EMULATEAPI, TCommandContext{d, false, true}));
  EXPECT_FALSE(on(CM_EMULATEAPI, TCommandContext{d, true, false}));
  EXPECT_FALSE(usable(CM_SAVE, marks));
  // Save becomes usable only once the document is marked changed, even without a loaded file.
  d.FileChanged = true;
  EXPECT_TRUE(usable(CM_SAVE, marks));
  EXPECT_TRUE(usable(CM_MODE16, marks));
  EXPECT_TRUE(usable(CM_AUTOSTRINGS, marks));
  for (uint32_t command : {CM_GOTO, CM_SEARCH, CM_GOTOEP, CM_SAVEPROJECT, CM_UNDO, CM_REDO, CM_TLSCALLBACK1, CM_TLSMORE})
    EXPECT_FALSE(usable(command, marks)) << command;
}

// One recorded change makes Undo usable and Redo not; undoing it swaps the two.
TEST(CommandStates, UndoAndRedoFollowTheHistory) {
  test::PeBuilder b = test::standardImage();
  test::TempDir dir;
  TDocument d;
  ASSERT_EQ(d.load(dir.write("prog.exe", std::string(b.bytes.begin(), b.bytes.end()))), LoadError::None);
  const TCommandContext c{d, false};
  const uint8_t nop = 0x90;
  ASSERT_TRUE(d.ChangeMemory(0x400, &nop, 1));
  EXPECT_TRUE(usable(CM_UNDO, c));
  EXPECT_FALSE(usable(CM_REDO, c));
  d.Undo();
  EXPECT_FALSE(usable(CM_UNDO, c));
  EXPECT_TRUE(usable(CM_REDO, c));
}

// The trace menu's callback entries 1 to 4 need that many callbacks, "more"
// five; goto and search need only a file.
TEST(CommandStates, TlsEntriesFollowTheCallbackCount) {
  // For each count from 0 to 6, a TLS directory is placed at RVA 0x2000, its AddressOfCallBacks is
  // pointed at 0x402020, and count entries are written from file 0x620. The loaded callback count
  // must come back equal to the count written.
  for (uint32_t count = 0; count <= 6; ++count) {
    test::PeBuilder b = test::standardImage();
    b.directory(9, 0x2000, 24);
    b.u32(0x600 + 0x0C, 0x402020);  // AddressOfCallBacks
    for (uint32_t i = 0; i < count; ++i) b.u32(0x620 + 4 * i, 0x401020);
    test::TempDir dir;
    TDocument d;
    ASSERT_EQ(d.load(dir.write("tls.exe", std::string(b.bytes.begin(), b.bytes.end()))), LoadError::None);
    ASSERT_EQ(d.image().tlsCallbackCount, count);
    const TCommandContext c{d, false};
    // Entry n needs at least n callbacks. With 2, for example, entries 1 and 2 are usable and 3
    // and 4 are greyed.
    for (uint32_t n = 1; n <= 4; ++n) EXPECT_EQ(usable(CM_TLSCALLBACK1 + n - 1, c), count >= n) << count << " " << n;
    EXPECT_EQ(usable(CM_TLSMORE, c), count >= 5) << count;
    EXPECT_TRUE(usable(CM_GOTO, c));
    EXPECT_TRUE(usable(CM_SEARCH, c));
    EXPECT_TRUE(usable(CM_GOTOEP, c));
  }
}

}  // namespace
}  // namespace ryx
