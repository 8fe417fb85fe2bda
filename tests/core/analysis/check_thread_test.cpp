// The check thread: tables appear phase by phase and are never seen half
// built; a new start or a stop ends a running scan without the "does not
// answer" message; the file block is unlocked afterwards.
#include <gtest/gtest.h>

#include <mutex>

#include "core/analysis/check_thread.h"
#include "scan_image_builder.h"

namespace ryx {
namespace {

// A PE image whose .text is `codeSize` bytes of calls to the next instruction.
test::PeBuilder callsImage(uint32_t codeSize) {
  test::PeBuilder b = test::scanImage();
  b.resize(0xA00 + codeSize);
  b.section(0, ".text", 0x1000, 0x200, 0x400, 0x200, 0x60000020);
  b.section(2, ".big", 0x3000, codeSize, 0xA00, codeSize, 0x60000020);
  b.u16(0x80 + 6, 3);
  for (uint32_t at = 0xA00; at + 5 <= 0xA00 + codeSize; at += 5) test::code(b, at, "E8 00 00 00 00");
  return b;
}

struct Recorded {
  std::mutex m;
  std::vector<TRefTable> ready;
  std::vector<std::string> status;
  std::vector<TMessage> reports;
  int gaugesShown = 0, gaugesHidden = 0;
  TScanCallbacks callbacks() {
    TScanCallbacks c;
    c.SetStatus = [this](const std::string& s) { std::lock_guard<std::mutex> g(m); status.push_back(s); };
    c.ShowScanGauges = [this](bool show) { std::lock_guard<std::mutex> g(m); (show ? gaugesShown : gaugesHidden)++; };
    c.TableReady = [this](TRefTable t) { std::lock_guard<std::mutex> g(m); ready.push_back(t); };
    c.Report = [this](const TMessage& message) { std::lock_guard<std::mutex> g(m); reports.push_back(message); };
    return c;
  }
};

void waitForEnd(const TCheckThread& thread) {
  while (thread.running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(CheckThreadTest, PublishesThePhasesInOrder) {
  test::PeBuilder b = test::scanImage();
  test::code(b, test::kText, "FF 15 C0 20 40 00 E8 00 00 00 00");
  test::LoadedImage image(b);
  TRefTables tables;
  Recorded r;
  TCheckThread thread(tables, r.callbacks());
  thread.StartCheckThread(image.info, image.block->bytes(), {});
  waitForEnd(thread);
  thread.StopCheckThread();
  EXPECT_EQ(r.ready, (std::vector<TRefTable>{TRefTable::ImpRefs, TRefTable::JCRefs, TRefTable::StrRefs,
                                             TRefTable::MenuRefs}));
  ASSERT_EQ(r.status.size(), 2u);
  EXPECT_EQ(r.status[0], "");  // cleared at the start
  EXPECT_EQ(r.status[1], "发现 1 导入表, 1 导入参考, 1 跳转和调用参考, 0 字符串参考, 0 菜单项参考!");
  EXPECT_EQ(r.gaugesShown, 1);
  EXPECT_EQ(r.gaugesHidden, 1);
  for (TRefTable t : {TRefTable::JCRefs, TRefTable::ImpRefs, TRefTable::StrRefs, TRefTable::MenuRefs})
    EXPECT_FALSE(tables.busy(t));
  EXPECT_EQ(image.block->lockCount(), 0u);
  EXPECT_TRUE(r.reports.empty());
}

// Readers only ever see a table that is busy (null) or finished: a finished
// jump/call table is sorted and complete, whenever it is looked at.
TEST(CheckThreadTest, ReadersSeeOnlyFinishedTables) {
  test::PeBuilder b = callsImage(1 << 20);
  test::LoadedImage image(b);
  TRefTables tables;
  TCheckThread thread(tables, {});
  thread.StartCheckThread(image.info, image.block->bytes(), {});
  size_t seenBusy = 0, seenDone = 0;
  while (thread.running() || seenDone == 0) {
    auto jc = tables.JCRefs();
    if (!jc) {
      ++seenBusy;
      continue;
    }
    ++seenDone;
    ASSERT_EQ(jc->count(), (1u << 20) / 5);
    ASSERT_TRUE(std::is_sorted(jc->records().begin(), jc->records().end(), [](const TJCRef& a, const TJCRef& c) {
      return a.target < c.target;
    }));
  }
  EXPECT_GT(seenBusy, 0u);
}

// Rescans and loads of another file while a scan runs: the old scan stops
// cooperatively (never the "does not answer" message), its block is
// unlocked, and the tables are those of the last start.
TEST(CheckThreadTest, RestartAndStopWhileScanning) {
  test::PeBuilder big = callsImage(4 << 20);
  test::PeBuilder small = test::scanImage();
  test::code(small, test::kText, "EB FE");
  auto bigImage = std::make_unique<test::LoadedImage>(big);
  test::LoadedImage smallImage(small);
  TRefTables tables;
  Recorded r;
  TCheckThread thread(tables, r.callbacks());
  for (int round = 0; round < 5; ++round) {
    thread.StartCheckThread(bigImage->info, bigImage->block->bytes(), {round % 2 == 1});
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * round));
  }
  thread.StartCheckThread(smallImage.info, smallImage.block->bytes(), {});
  EXPECT_EQ(bigImage->block->lockCount(), 0u);
  bigImage.reset();  // "another file": the old block is gone while nothing reads it
  waitForEnd(thread);
  ASSERT_FALSE(tables.busy(TRefTable::JCRefs));
  EXPECT_EQ(tables.JCRefs()->count(), 1u);

  thread.StartCheckThread(smallImage.info, smallImage.block->bytes(), {});
  thread.StopCheckThread();
  thread.StopCheckThread();  // stopping twice is harmless
  EXPECT_EQ(smallImage.block->lockCount(), 0u);
  EXPECT_FALSE(thread.running());
  EXPECT_TRUE(r.reports.empty());
}

TEST(CheckThreadTest, StoppedScanLeavesEmptyTablesNotBusy) {
  test::PeBuilder big = callsImage(4 << 20);
  test::LoadedImage image(big);
  TRefTables tables;
  Recorded r;
  {
    TCheckThread thread(tables, r.callbacks());
    thread.StartCheckThread(image.info, image.block->bytes(), {true});
  }  // the destructor stops the scan
  for (TRefTable t : {TRefTable::JCRefs, TRefTable::ImpRefs, TRefTable::StrRefs, TRefTable::MenuRefs})
    EXPECT_FALSE(tables.busy(t));
  EXPECT_EQ(image.block->lockCount(), 0u);
  EXPECT_EQ(r.gaugesHidden, r.gaugesShown);
}

TEST(CheckThreadTest, UnlockableBlockReportsAndEnds) {
  TRefTables tables;
  Recorded r;
  TCheckThread thread(tables, r.callbacks());
  const TImageInfo nothingLoaded;
  thread.StartCheckThread(nothingLoaded, nullptr, {});
  thread.StopCheckThread();
  ASSERT_EQ(r.reports.size(), 1u);
  EXPECT_EQ(r.reports[0].text, "错误: 无法至锁定内存!!!");
  EXPECT_EQ(r.reports[0].caption, "CheckThread()");
  EXPECT_EQ(r.reports[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(r.reports[0].buttons, MsgButtons::Ok);
  EXPECT_FALSE(tables.busy(TRefTable::JCRefs));
}

}  // namespace
}  // namespace ryx
