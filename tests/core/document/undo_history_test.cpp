/*
 * Tests TUndoHistory, which keeps one record per changed byte of an image, walks the records back
 * and forth on undo and redo, and tracks the saved state that decides fileChanged. Edited pairs a
 * byte image with a history and drives both through change, undo, redo and saved. Sessions of such
 * steps check the menu items and the mark after each step. Further tests pin the record limit,
 * refused calls, which hex digit the cursor lands on after an undo, and the top offset that brings
 * an undone byte into view.
 */
#include "core/document/undo_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ryx {
namespace {

// An image of `size` bytes with byte i = i & 0xFF, and its history.
struct Edited {
  explicit Edited(uint32_t size = 0x1000) : image(size) {
    for (uint32_t i = 0; i < size; ++i) image[i] = uint8_t(i);
  }
  // Passes the whole image with its size, so the history checks each range against the image's
  // end.
  ChangeResult change(uint32_t offset, std::vector<uint8_t> bytes) {
    return history.change(image.data(), uint32_t(image.size()), offset, bytes.data(), int32_t(bytes.size()));
  }
  TUndoStep undo() { return history.undo(image.data(), uint32_t(image.size())); }
  TUndoStep redo() { return history.redo(image.data(), uint32_t(image.size())); }
  // The menu items shown: "U" for Undo, "R" for Redo.
  std::string menu() const { return std::string(history.canUndo() ? "U" : "") + (history.canRedo() ? "R" : ""); }

  std::vector<uint8_t> image;
  TUndoHistory history;
};

// One step of a session and what the user sees after it.
struct Step {
  char op;  // c: change offset 0x10 to `value`, u: undo, r: redo, k: save keeping undo, d: save discarding it
  uint8_t value;
  const char* menu;
  bool fileChanged;
  uint8_t byteAfter;  // the byte at 0x10
};

struct Session {
  const char* name;
  std::vector<Step> steps;
};

TEST(UndoHistory, SessionsShowTheMenuItemsAndChangedMarkOfEachStep) {
  // A new change clears the redo side. saved(true) keeps the records and makes the current step
  // the unchanged one, so undoing back to the load shows a change. saved(false) drops the records,
  // leaving undo and redo inert until the next change.
  const Session sessions[] = {
      {"undo and redo one change",
       {{'c', 0xAA, "U", true, 0xAA}, {'u', 0, "R", false, 0x10}, {'r', 0, "U", true, 0xAA},
        {'u', 0, "R", false, 0x10}, {'u', 0, "R", false, 0x10}}},
      {"a new change discards what could be redone",
       {{'c', 0xA1, "U", true, 0xA1}, {'c', 0xA2, "U", true, 0xA2}, {'u', 0, "UR", true, 0xA1},
        {'c', 0xB0, "U", true, 0xB0}, {'r', 0, "U", true, 0xB0}, {'u', 0, "UR", true, 0xA1},
        {'u', 0, "R", false, 0x10}}},
      {"keeping undo across a save",
       {{'c', 0xAA, "U", true, 0xAA}, {'k', 0, "U", false, 0xAA}, {'u', 0, "R", true, 0x10},
        {'r', 0, "U", false, 0xAA}}},
      {"undoing to the load after a kept save marks the file changed",
       {{'c', 0xAA, "U", true, 0xAA}, {'c', 0xBB, "U", true, 0xBB}, {'k', 0, "U", false, 0xBB},
        {'u', 0, "UR", true, 0xAA}, {'u', 0, "R", true, 0x10}, {'r', 0, "UR", true, 0xAA},
        {'r', 0, "U", false, 0xBB}}},
      {"a save discarding undo",
       {{'c', 0xAA, "U", true, 0xAA}, {'d', 0, "", false, 0xAA}, {'u', 0, "", false, 0xAA},
        {'c', 0xBB, "U", true, 0xBB}, {'u', 0, "R", false, 0xAA}}},
  };
  for (const Session& s : sessions) {
    Edited e;
    for (size_t i = 0; i < s.steps.size(); ++i) {
      const Step& st = s.steps[i];
      switch (st.op) {
        case 'c': EXPECT_EQ(e.change(0x10, {st.value}), ChangeResult::Done); break;
        case 'u': e.undo(); break;
        case 'r': e.redo(); break;
        case 'k': e.history.saved(true); break;
        case 'd': e.history.saved(false); break;
      }
      // Added after the step runs, so it labels the three checks below but not the EXPECT inside
      // the 'c' case.
      SCOPED_TRACE(std::string(s.name) + ", step " + std::to_string(i));
      EXPECT_EQ(e.menu(), st.menu);
      EXPECT_EQ(e.history.fileChanged(), st.fileChanged);
      EXPECT_EQ(e.image[0x10], st.byteAfter);
    }
  }
}

// A five-byte change makes five records. Undo takes the newest first, 0x24 down to 0x20, each
// restoring the loaded value uint8_t(offset), and a sixth undo finds nothing.
TEST(UndoHistory, MultiByteChangeTakesOneUndoPerByteNewestFirst) {
  Edited e;
  e.change(0x20, {0xB8, 0x01, 0x00, 0x00, 0x00});
  const uint32_t expected[] = {0x24, 0x23, 0x22, 0x21, 0x20};
  for (uint32_t offset : expected) {
    TUndoStep s = e.undo();
    ASSERT_TRUE(s.done);
    EXPECT_EQ(s.fileOffset, offset);
    EXPECT_EQ(s.after, uint8_t(offset));
  }
  EXPECT_FALSE(e.undo().done);
  EXPECT_FALSE(e.history.fileChanged());
}

// Each single-byte change holds one record, and the history keeps 499: 500 changes give undoPos
// 499, so only offsets 1..499 can be undone.
TEST(UndoHistory, FiveHundredChangesKeep499Records) {
  Edited e;
  for (uint32_t i = 0; i < 500; ++i) e.change(i, {0xEE});
  EXPECT_EQ(e.history.undoPos(), 499);
  for (int i = 0; i < 499; ++i) ASSERT_TRUE(e.undo().done);
  EXPECT_FALSE(e.undo().done);
  EXPECT_EQ(e.image[0], 0xEE);  // the first change's record was dropped
  for (uint32_t i = 1; i < 500; ++i) ASSERT_EQ(e.image[i], uint8_t(i)) << i;
  EXPECT_TRUE(e.history.fileChanged());  // the loaded state is out of reach
}

// A change longer than 500 bytes keeps records for its last 500 only, so bytes 100..599 are
// undoable and 0..99 stay 0xCC. The older 0x900 record goes too, and with it the saved state, so
// neither undo nor redo reaches an unchanged file.
TEST(UndoHistory, A600ByteChangeRecordsItsLast500Bytes) {
  Edited e;
  e.change(0x900, {0x11});
  e.history.saved(true);
  e.change(0, std::vector<uint8_t>(600, 0xCC));
  EXPECT_EQ(e.history.undoPos(), 500);
  EXPECT_FALSE(e.history.canRedo());
  for (int i = 0; i < 500; ++i) {
    ASSERT_TRUE(e.undo().done);
    ASSERT_TRUE(e.history.fileChanged()) << "after undo " << i;  // the saved state cannot come back
  }
  EXPECT_FALSE(e.undo().done);
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(e.image[i], 0xCC) << i;
  for (uint32_t i = 100; i < 600; ++i) ASSERT_EQ(e.image[i], uint8_t(i)) << i;
  EXPECT_EQ(e.image[0x900], 0x11);  // the earlier history was dropped
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(e.redo().done);
  EXPECT_TRUE(e.history.fileChanged());
}

// 499 single changes plus one more leave 499 records before the save. Every byte of the 500-byte
// change is recorded, so 500 undos return exactly to the saved image and the mark clears.
TEST(UndoHistory, AChangeAfterA500ByteOneCanReturnToTheSavedState) {
  Edited e;
  for (uint32_t i = 0; i < 499; ++i) e.change(0x800 + i, {0x77});
  e.change(0x800, {0x78});
  e.history.saved(true);
  e.change(0, std::vector<uint8_t>(500, 0xCC));  // every byte recorded
  for (int i = 0; i < 500; ++i) e.undo();
  EXPECT_FALSE(e.history.fileChanged());
  EXPECT_EQ(e.image[0], 0x00);
  EXPECT_EQ(e.image[499], uint8_t(499));
}

// 10 + 495 = 505 records against a limit of 499, so 6 must go, and all 495 bytes of the new change
// stay undoable.
TEST(UndoHistory, AChangeLongerThanTheRoomLeftKeepsAllItsBytesUndoable) {
  Edited e;
  for (uint32_t i = 0; i < 10; ++i) e.change(0x800 + i, {0x55});
  e.change(0, std::vector<uint8_t>(495, 0xCC));
  EXPECT_EQ(e.history.undoPos(), 499);
  for (int i = 0; i < 499; ++i) ASSERT_TRUE(e.undo().done);
  for (uint32_t i = 0; i < 495; ++i) ASSERT_EQ(e.image[i], uint8_t(i)) << i;
  // Room was made by dropping the six oldest single-byte changes only.
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(e.image[0x800 + i], 0x55) << i;
  for (uint32_t i = 6; i < 10; ++i) EXPECT_EQ(e.image[0x800 + i], uint8_t(i)) << i;
}

TEST(UndoHistory, InvalidCallsAreRefusedAndChangeNothing) {
  struct Case {
    const char* name;
    uint32_t offset;
    int32_t count;
    bool noData;
  };
  // Each case must be refused before any byte is written or the redo side is cleared: no data, a
  // count of 0 or below, a range past the 0x1000-byte image, and offset 0xFFFFFFFF with count 2,
  // whose end wraps round in 32 bits.
  const Case cases[] = {
      {"no data", 0, 1, true},
      {"count 0", 0, 0, false},
      {"negative count", 0, -1, false},
      {"range past the end", 0xFFF, 2, false},
      {"offset past the end", 0x1000, 1, false},
      {"offset wrapping round", 0xFFFFFFFF, 2, false},
  };
  for (const Case& c : cases) {
    Edited e;
    e.change(0x10, {0xAA});
    e.undo();
    std::vector<uint8_t> before = e.image;
    uint8_t data[2] = {1, 2};
    EXPECT_EQ(e.history.change(e.image.data(), 0x1000, c.offset, c.noData ? nullptr : data, c.count),
              ChangeResult::Refused)
        << c.name;
    EXPECT_EQ(e.image, before) << c.name;
    EXPECT_EQ(e.menu(), "R") << c.name;  // the redo side survives
    EXPECT_FALSE(e.history.fileChanged()) << c.name;
  }
  // The boundary: one byte at 0xFFF, the image's last, is accepted.
  Edited last;
  EXPECT_EQ(last.change(0xFFF, {0x42}), ChangeResult::Done);
}

// The setup change and saved(false) give the byte at 0x30 a base of 0x00 with no older records,
// and the two typed digits make two records. Undoing 0x41 back to 0x40 changed only the low digit,
// so in state 1 the cursor goes to the low nibble.
TEST(UndoHistory, UndoingTheSecondDigitPutsTheCursorOnTheLowNibble) {
  Edited e;
  e.change(0x30, {0x00});
  e.history.saved(false);
  e.change(0x30, {0x40});  // first digit typed
  e.change(0x30, {0x41});  // second digit
  TUndoStep s = e.undo();
  EXPECT_EQ(e.image[0x30], 0x40);
  EXPECT_TRUE(cursorLowNibbleAfter(s, 1));
  EXPECT_FALSE(cursorLowNibbleAfter(s, 2));  // on the character column there are no digits
  s = e.undo();
  EXPECT_EQ(e.image[0x30], 0x00);
  EXPECT_FALSE(cursorLowNibbleAfter(s, 1));  // the high digit changed
}

// In these cases the low nibble is chosen only when the two byte values differ in the low digit
// alone and the cursor state is 0 or 1. A step that was not done never chooses it.
TEST(UndoHistory, CursorLowNibbleFollowsWhichDigitTheStepChanged) {
  struct Case {
    uint8_t before, after;
    uint32_t cursorState;
    bool lowNibble;
  };
  const Case cases[] = {
      {0x41, 0x40, 1, true}, {0x41, 0x31, 1, false}, {0x41, 0x00, 1, false},
      {0x41, 0x41, 1, false}, {0x41, 0x40, 2, false}, {0x41, 0x40, 0, true},
  };
  for (const Case& c : cases) {
    TUndoStep s{true, 0, c.before, c.after};
    EXPECT_EQ(cursorLowNibbleAfter(s, c.cursorState), c.lowNibble)
        << std::hex << int(c.before) << " -> " << int(c.after) << " state " << c.cursorState;
  }
  EXPECT_FALSE(cursorLowNibbleAfter(TUndoStep{}, 1));
}

// markChanged records a change that no undo reverses, so undoing the 0x11 change still leaves the
// file changed until the next save. Once saved, an ordinary change and its undo bring the mark
// back to unchanged.
TEST(UndoHistory, ChangesOutsideTheHistoryKeepTheFileMarkedChanged) {
  Edited e;
  e.change(0x10, {0xAA});
  e.history.saved(true);
  e.change(0x11, {0xBB});
  e.history.markChanged();  // a guest write of the tracer
  e.undo();
  EXPECT_TRUE(e.history.fileChanged());
  e.history.saved(true);
  EXPECT_FALSE(e.history.fileChanged());
  e.change(0x12, {0xCC});
  e.undo();
  EXPECT_FALSE(e.history.fileChanged());
}

// reset empties both the undo and redo sides and clears the mark.
TEST(UndoHistory, LoadingDiscardsTheHistory) {
  Edited e;
  e.change(0x10, {0xAA});
  e.change(0x11, {0xBB});
  e.undo();
  e.history.reset();
  EXPECT_EQ(e.menu(), "");
  EXPECT_FALSE(e.history.fileChanged());
  EXPECT_FALSE(e.undo().done);
  EXPECT_FALSE(e.redo().done);
}

TEST(UndoHistory, TopOffsetAfterUndoBringsTheByteIntoView) {
  struct Case {
    const char* name;
    uint32_t offset, top;
    bool hexMode;
    uint32_t lastLine, slots, expected;
  };
  // A byte above the view goes one row above it, keeping the top's low digit: 0x80 − 0x10 + 5 =
  // 0x75, and near the start this is clamped at 0. Below the last code line the top becomes offset
  // − 0x10, here 0x240. Below the hex rows the byte's row is placed third from the bottom: with 10
  // slots, 0x1A0 − 7 × 0x10 = 0x130, or 0x133 with the top's phase 3. With only 2 rows the byte
  // lands on the top row.
  const Case cases[] = {
      {"above the view: one row above, keeping the phase", 0x80, 0x105, false, 0x300, 20, 0x75},
      {"above the view near the start", 0x05, 0x20, true, 0, 20, 0},
      {"below the last disassembly line", 0x250, 0x100, false, 0x200, 20, 0x240},
      {"on the last disassembly line", 0x200, 0x100, false, 0x200, 20, 0x100},
      {"inside the disassembly", 0x150, 0x100, false, 0x200, 20, 0x100},
      {"last hex row", 0x190, 0x100, true, 0, 10, 0x100},
      {"below the hex rows: third row from the bottom", 0x1A3, 0x100, true, 0, 10, 0x130},
      {"below the hex rows, top off the row grid", 0x1A3, 0x103, true, 0, 10, 0x133},
      {"below a two-row hex view: on the top row", 0x40, 0x00, true, 0, 2, 0x40},
  };
  for (const Case& c : cases)
    EXPECT_EQ(topOffsetAfterUndo(c.offset, c.top, c.hexMode, c.lastLine, c.slots), c.expected) << c.name;
}

}  // namespace
}  // namespace ryx
