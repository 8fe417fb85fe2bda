/*
 * Drives updateUndoMenus through a series of undo and redo states against a recording menu bar. It
 * checks that the undo and redo entries appear only while each can be used, sit between CM_SEARCH
 * and CM_ABOUT with undo before redo, and that the bar is redrawn only when its items change.
 */
#include "core/editing/undo_menus.h"

#include <gtest/gtest.h>

#include "core/document/command_ids.h"

namespace ryx {
namespace {

// A bar of top-level commands only, as the two entries need.
class CommandBar : public IMenuBar {
 public:
  // Linear search of the top-level items; -1 when the command is absent.
  int positionOf(uint32_t command) const override {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == command) return int(i);
    return -1;
  }
  int popupHolding(uint32_t) const override { return -1; }
  void insertItem(int position, const TMenuEntry& e) override {
    // A negative position appends; otherwise the command goes in before the item at that position.
    items.insert(position < 0 ? items.end() : items.begin() + position, e.command);
    // Texts are recorded in insertion order and never removed, so texts[0] and texts[1] belong to
    // the first undo and redo entries inserted.
    texts.push_back(e.text);
  }
  void deleteItem(uint32_t command) override { items.erase(items.begin() + positionOf(command)); }
  void insertPopup(int, const std::string&, const std::vector<TMenuEntry>&) override {}
  void deletePopup(int) override {}
  void insertPopupItem(int, int, const TMenuEntry&) override {}
  void appendPopupItem(int, const TMenuEntry&) override {}
  void deletePopupItem(int, uint32_t) override {}
  void enableSubmenu(int, int, bool) override {}
  void setSubmenuItem(int, int, int, const TMenuEntry&, bool) override {}
  void redraw() override { ++redraws; }

  std::vector<uint32_t> items{CM_GOTO, CM_SEARCH, CM_ABOUT};
  std::vector<std::string> texts;
  int redraws = 0;
};

TEST(UndoMenus, EntriesComeAndGoWithWhatCanBeUsed) {
  const struct {
    const char* step;
    bool canUndo, canRedo;
    std::vector<uint32_t> items;
    int redraws;
  } steps[] = {
      {"first change", true, false, {CM_GOTO, CM_SEARCH, CM_UNDO, CM_ABOUT}, 1},
      {"undone", false, true, {CM_GOTO, CM_SEARCH, CM_REDO, CM_ABOUT}, 2},
      {"redone", true, false, {CM_GOTO, CM_SEARCH, CM_UNDO, CM_ABOUT}, 3},
      {"second change, one undone", true, true, {CM_GOTO, CM_SEARCH, CM_UNDO, CM_REDO, CM_ABOUT}, 4},
      {"nothing new", true, true, {CM_GOTO, CM_SEARCH, CM_UNDO, CM_REDO, CM_ABOUT}, 4},
      {"all undone", false, true, {CM_GOTO, CM_SEARCH, CM_REDO, CM_ABOUT}, 5},
      {"redone once", true, true, {CM_GOTO, CM_SEARCH, CM_UNDO, CM_REDO, CM_ABOUT}, 6},
      {"loaded anew", false, false, {CM_GOTO, CM_SEARCH, CM_ABOUT}, 7},
  };
  CommandBar bar;
  // The one bar carries over from step to step, so each expectation is the state left by all the
  // steps before it; the nothing-new step keeps redraws at 4.
  for (const auto& s : steps) {
    updateUndoMenus(bar, s.canUndo, s.canRedo);
    EXPECT_EQ(bar.items, s.items) << s.step;
    EXPECT_EQ(bar.redraws, s.redraws) << s.step;
  }
  EXPECT_EQ(bar.texts[0], "恢复");
  EXPECT_EQ(bar.texts[1], "再做");
}

}  // namespace
}  // namespace ryx
