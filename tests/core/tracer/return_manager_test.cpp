/*
 * Tests TReturnManager, the bounded history of places to go back to, and the click mapping of its
 * combo gadget. TView stands in for the view the manager asks: it gives a top offset, hex mode,
 * addresses as offset + 0x400000 and whether virtual offsets show, and it counts history-changed
 * repaints. Entries are added with a kind and a file offset, trimmed by index or by offset, listed
 * as texts, and saved to or loaded from a record.
 */
#include "core/tracer/return_manager.h"

#include <gtest/gtest.h>

#include "../prompt_recorder.h"
#include "core/tracer/return_combo.h"

namespace ryx {
namespace {

class TView : public IReturnView {
 public:
  uint32_t topOffset() const override { return top; }
  bool hexMode() const override { return hex; }
  uint32_t displayAddress(uint32_t offset) const override { return offset + 0x400000; }
  bool virtualOffsets() const override { return virtualShown; }
  void historyChanged() override { ++repaints; }
  uint32_t top = 0x1234;
  bool hex = false;
  bool virtualShown = true;
  int repaints = 0;
};

TEST(ReturnManager, RingKeepsTheNewest64) {
  TView view;
  TReturnManager history(&view);
  // 65 additions overflow the 64-entry ring once: offset 0 is dropped, head moves to 1 and
  // entry(0) is the oldest kept. Each addition repaints.
  for (uint32_t i = 0; i < 65; ++i) history.addReturn(kReturnGoto, i);
  EXPECT_EQ(history.count(), 64u);
  EXPECT_EQ(history.head(), 1u);
  EXPECT_EQ(history.entry(0).fileOffset, 1u);
  EXPECT_EQ(history.entry(63).fileOffset, 64u);
  EXPECT_EQ(view.repaints, 65);
}

TEST(ReturnManager, GoingBackDropsNewerEntriesAndTheNextAdditionIsNewest) {
  TView view;
  TReturnManager history(&view);
  for (uint32_t i = 0; i < 70; ++i) history.addReturn(kReturnSearch, i);
  // Indexes count back from the newest. Of the kept offsets 6 to 69, index 9 is 60, and it leaves
  // together with the nine newer entries: 64 - 10 = 54.
  const TResult<ReturnEntry> back = history.removeReturnsDownto(9);
  EXPECT_EQ(back.value.fileOffset, 60u);
  EXPECT_FALSE(back.error);
  EXPECT_EQ(history.count(), 54u);
  history.addReturn(kReturnJump, 0x999);
  // listLines puts the newest entry first.
  EXPECT_EQ(history.listLines().front(), "跳转:\t:00400999");
}

TEST(ReturnManager, BadIndexEmptiesWithAMessage) {
  TReturnManager history;
  history.addReturn(kReturnCall, 5);
  // Index 3 with one entry is out of range: the history is emptied, and the error carries its
  // text, caption and an exclamation icon.
  const TResult<ReturnEntry> back = history.removeReturnsDownto(3);
  EXPECT_EQ(history.count(), 0u);
  ASSERT_TRUE(back.error);
  EXPECT_EQ(back.error->text, "索引超出界线!");
  EXPECT_EQ(back.error->caption, "TReturnManager::removeReturnsDownto()");
  EXPECT_EQ(back.error->icon, MsgIcon::Exclamation);
}

TEST(ReturnManager, FindReturnDropsTheMatchAndNewer) {
  TReturnManager history;
  history.addReturn(kReturnGoto, 10);
  history.addReturn(kReturnCall, 20);
  history.addReturn(kReturnJump, 30);
  // findReturn removes the matching entry and every newer one, so 20 and 30 go and a second search
  // finds nothing.
  EXPECT_TRUE(history.findReturn(20));
  EXPECT_EQ(history.count(), 1u);
  EXPECT_FALSE(history.findReturn(20));
}

TEST(ReturnManager, EntryTexts) {
  TView view;
  TReturnManager history(&view);
  EXPECT_EQ(history.getLastRetString(50).value, "没有可用的返回");
  history.addReturn(kReturnRet, 0xFFFFFFFF);  // the view's top line
  // The view's top offset 0x1234 is shown as address 0x401234.
  EXPECT_EQ(history.getLastRetString(50).value, "RET:\t:00401234");
  view.virtualShown = false;
  history.addReturn(42, 0x10);
  // An unknown kind gets a generic label, and with virtual offsets off the address is laid out
  // differently.
  EXPECT_EQ(history.getLastRetString(50).value, "未知:   \t 00400010");
  view.hex = true;
  history.addReturn(kReturnString, 0);
  // Each entry keeps the hex mode the view had when it was added.
  EXPECT_EQ(history.entry(2).hexMode, 1u);

  EXPECT_FALSE(history.getLastRetString(25).error);
  // 25 characters are enough for the newest entry's text and 24 are not; the short case gives an
  // empty text with an error.
  const TResult<std::string> small = history.getLastRetString(24);
  EXPECT_EQ(small.value, "");
  ASSERT_TRUE(small.error);
  EXPECT_EQ(small.error->text, "字符串太小??");
}

TEST(ReturnManager, RecordRoundTripsAWrappedHistory) {
  TReturnManager history;
  for (uint32_t i = 0; i < 70; ++i) history.addReturn(int32_t(i % 10), i);
  // The history has wrapped and is trimmed before saving, so the round trip covers a head away
  // from slot 0 and fewer than 64 entries.
  history.removeReturnsDownto(4);
  std::vector<uint8_t> record;
  history.save(record);
  TReturnManager loaded;
  ASSERT_EQ(loaded.load(record.data(), record.size()), record.size());
  ASSERT_EQ(loaded.count(), history.count());
  for (uint32_t i = 0; i < history.count(); ++i) {
    EXPECT_EQ(loaded.entry(i).fileOffset, history.entry(i).fileOffset);
    EXPECT_EQ(loaded.entry(i).kind, history.entry(i).kind);
  }
}

TEST(ReturnManager, LoadClampsCountAndHeadAndFailsShort) {
  // A record is a count byte, a head byte and 64 entries of 12 bytes. Count 80 is cut to 64 and
  // the out-of-range head 70 becomes 0; a record one byte short fails.
  std::vector<uint8_t> record = {80, 70};
  record.resize(2 + 12 * 64);
  TReturnManager history;
  EXPECT_EQ(history.load(record.data(), record.size()), record.size());
  EXPECT_EQ(history.count(), 64u);
  EXPECT_EQ(history.head(), 0u);
  record.pop_back();
  EXPECT_FALSE(history.load(record.data(), record.size()));
}

TEST(ReturnManager, GadgetClicksGoBackOrOpenTheListAsTheEntriesAllow) {
  struct Case {
    uint32_t count;
    int32_t x, y;
    ReturnComboClick click;
  };
  // With no entries no click acts, and with one entry the whole gadget goes back except the arrow
  // area. With two or more, points with x from 183 to 199 and y from 1 to 19 toggle the list and
  // all others go back; x 182, x 200, y 0 and y 20 lie outside that area.
  const Case cases[] = {
      {0, 10, 10, ReturnComboClick::None},        {0, 190, 10, ReturnComboClick::None},
      {1, 10, 10, ReturnComboClick::GoBack},      {1, 190, 10, ReturnComboClick::None},
      {2, 190, 10, ReturnComboClick::ToggleList}, {2, 183, 1, ReturnComboClick::ToggleList},
      {2, 199, 19, ReturnComboClick::ToggleList}, {2, 182, 10, ReturnComboClick::GoBack},
      {2, 190, 0, ReturnComboClick::GoBack},      {2, 190, 20, ReturnComboClick::GoBack},
      {64, 200, 10, ReturnComboClick::GoBack},
  };
  for (const Case& c : cases)
    EXPECT_EQ(returnComboClick(c.count, c.x, c.y), c.click) << c.count << " " << c.x << "," << c.y;
}

}  // namespace
}  // namespace ryx
