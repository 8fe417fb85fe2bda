// Map and def imports into the names store: the addresses they name, the
// lines they skip, their refusals, conflicts, stop requests and the loader
// thread's cooperative stop.
#include "core/names/name_file_import.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "../pe_builder.h"
#include "../prompt_recorder.h"
#include "../temp_dir.h"
#include "core/document/document.h"
#include "core/names/name_file_thread.h"

namespace ryx {
namespace {

using Names = std::vector<std::pair<uint32_t, std::string>>;

// A PE image at 0x400000 with sections at 0x1000 and 0x2000 behind a
// 32-byte DOS header, exporting ordinals 5 (RVA 0x1000) and 7 (RVA 0x1010).
TNameTarget peTarget() {
  // bytesLocked and exportTables Read are the conditions a def import checks before it runs.
  // RefusalsChangeNothing clears each one in turn to get the matching refusal.
  TNameTarget t;
  t.isPE = true;
  t.imageBase = 0x400000;
  t.dosHeaderSize = 0x20;
  t.sectionRvas = {0x1000, 0x2000};
  t.bytesLocked = true;
  t.exportTables = TExportTables::Read;
  t.exports = {{5, 0x1000}, {7, 0x1010}};
  return t;
}

// Writes the text to a temporary names.map or names.def. run() then calls importNameFile with
// callbacks that record every status text, repaint and report, so a test can inspect the store and
// the messages afterwards.
struct Import {
  explicit Import(TNameFileKind kind, const std::string& text, TNameTarget target = peTarget())
      : kind(kind), target(std::move(target)) {
    path = dir.write(kind == TNameFileKind::Map ? "names.map" : "names.def", text);
  }
  TNameFileResult run(TConflictHandler ask = nullptr) {
    TNameFileCallbacks callbacks;
    callbacks.SetStatus = [this](const std::string& s) { statuses.push_back(s); };
    callbacks.Repaint = [this] { ++repaints; };
    callbacks.Report = [this](const TMessage& m) { reports.push_back(m); };
    // The fixture's stop flag is handed to importNameFile, so a test that raises it before run()
    // sees the import end without storing anything.
    return importNameFile(kind, path, target, store, std::move(ask), callbacks, stop);
  }

  test::TempDir dir;
  test::PromptRecorder prompt;
  TNameFileKind kind;
  TNameTarget target;
  std::string path;
  TCommentContainer store;
  std::atomic<bool> stop{false};
  std::vector<std::string> statuses;
  int repaints = 0;
  std::vector<TMessage> reports;
};

// Holds the "Publics by Value" line that map parsing must see before it reads entries; a map
// without it is refused.
const char* kMapHeader =
    " Timestamp is 5f000000\n"
    "\n"
    "  Address         Publics by Value              Rva+Base     Lib:Object\n"
    "\n";

TEST(NameFileImportTest, MapEntriesNameTheirAddresses) {
  Import m(TNameFileKind::Map, std::string(kMapHeader) +
                                   " 0001:00001000       _main                      00402000 f   main.obj\r\n"
                                   " 0002:00000010  Idle  _unused\n"
                                   " 0001:0010   start\n"
                                   " 0000:00000020  _absolute\n"
                                   " 0003:00000020  _nosection\n"
                                   " 0001:000020  _sixdigits\n"
                                   " 0001:00000100  operator new  00401100 f\n"
                                   " 0001:00000200  _long_" + std::string(400, 'x') + "\n"
                                   "\n"
                                   " 0001:00000300  _after_the_list\n"
                                   " entry point at        0001:00000000\n");
  // Segment n maps to the nth section RVA plus the image base, so 0001:00001000 becomes 0x400000 +
  // 0x1000 + 0x1000 = 0x402000, and 0002:00000010 becomes 0x402010. Segments 0 and 3 and the
  // six-digit offset are counted but get no name. The blank line after the entries ends the list
  // before _after_the_list.
  TNameFileResult r = m.run();
  EXPECT_FALSE(r.refused);
  EXPECT_EQ(r.symbols, 8u);  // every entry line counts, named or not
  // The snapshot is ordered by address, which is why the 16-bit "start" comes first.
  Names names = m.store.snapshot();
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(names[0], (std::pair<uint32_t, std::string>{0x40, "start"}));  // 16-bit: 0x20 + 0x10 + 0x10
  EXPECT_EQ(names[1], (std::pair<uint32_t, std::string>{0x401100, "operator new"}));
  EXPECT_EQ(names[2].first, 0x401200u);
  EXPECT_EQ(names[2].second, "_long_" + std::string(248, 'x'));  // the store keeps 254 characters
  EXPECT_EQ(names[3], (std::pair<uint32_t, std::string>{0x402000, "_main"}));
  EXPECT_EQ(names[4], (std::pair<uint32_t, std::string>{0x402010, "_unused"}));
  EXPECT_TRUE(m.reports.empty());
  ASSERT_GE(m.statuses.size(), 3u);
  // The status texts are checked verbatim: progress starts at 0% and the symbol count closes the
  // run. There is one repaint for the whole import, not one per name.
  EXPECT_EQ(m.statuses[0], "Initialising 地图文件parser...");
  EXPECT_EQ(m.statuses[1], "Parsing 地图文件... (0%)");
  EXPECT_EQ(m.statuses[2], "Parsing 地图文件... (1%)");
  EXPECT_EQ(m.statuses.back(), "8符号被载入!");
  EXPECT_EQ(m.repaints, 1);
}

// Def entries are looked up by ordinal in the target's exports, so @5 names RVA 0x1000 and @7
// names RVA 0x1010, each plus the image base 0x400000. Comment lines before EXPORTS and inside it
// are skipped.
TEST(NameFileImportTest, DefEntriesNameTheExportsOfTheirOrdinals) {
  Import d(TNameFileKind::Def,
           "LIBRARY mylib.dll\n"
           "; MyFunc @5 in a comment\n"
           "EXPORTS\n"
           "    MyFunc   @5\n"
           "    Other @ 7 NONAME\n"
           "    Unknown @6\n"
           "    NoOrdinal\n"
           "    Glued @7NONAME\n"
           "\n"
           "    ; Later @5\n");
  TNameFileResult r = d.run();
  EXPECT_FALSE(r.refused);
  EXPECT_EQ(r.symbols, 2u);  // lines with an unknown ordinal are not counted
  EXPECT_EQ(d.store.snapshot(), (Names{{0x401000, "MyFunc"}, {0x401010, "Other"}}));
  // Exports are collected before the def parser starts, so that status text comes first.
  EXPECT_EQ(d.statuses.front(), "Collecting 拥有输出...");
  EXPECT_EQ(d.statuses[1], "Initialising def 文件parser...");
  EXPECT_EQ(d.statuses[2], "Parsing def 文件... (0%)");
  EXPECT_EQ(d.statuses.back(), "2符号被载入!");
}

// Each refusal reports exactly one message with its caption, stores nothing and never repaints.
// The cases cover a map without a publics header, a def without EXPORTS, a target that is not PE,
// no export directory, an export table cut by the file end, and bytes that are not locked.
TEST(NameFileImportTest, RefusalsChangeNothing) {
  TNameTarget mz = peTarget();
  mz.isPE = false;
  TNameTarget none = peTarget(), cut = peTarget(), unlocked = peTarget();
  none.exportTables = TExportTables::NoDirectory;
  cut.exportTables = TExportTables::Cut;
  unlocked.bytesLocked = false;
  struct {
    const char* what;
    TNameFileKind kind;
    std::string text;
    TNameTarget target;
    const char* message;
    const char* caption;
  } cases[] = {
      {"map without publics", TNameFileKind::Map, " 0001:00001000  _main\n", peTarget(), "Didn't 查找任何地址区段!",
       "MapFileThread()"},
      {"def without exports", TNameFileKind::Def, "LIBRARY x\n  MyFunc @5\n", peTarget(), "Didn't 查找输出区段!",
       "DefFileThread()"},
      {"def for a file without PE header", TNameFileKind::Def, "EXPORTS\n MyFunc @5\n", mz,
       "这个仅许工作与可携带的可执行的!", "主要文件没有可携带的可执行的!"},
      {"def for a file without export directory", TNameFileKind::Def, "EXPORTS\n MyFunc @5\n", none,
       "这个programm 不能 输出任何函数!", "无法至收集出口的函数!"},
      {"def for an export table cut by the file end", TNameFileKind::Def, "EXPORTS\n MyFunc @5\n", cut,
       "该输出表格去超出该结束的文件!\n如果该文件仍然工作和输出某事件, 请联系我们, 如此我们调整RYX 至显示这些输出!",
       "无法至收集出口的函数!"},
      {"def without the bytes", TNameFileKind::Def, "EXPORTS\n MyFunc @5\n", unlocked, "无法至锁定内存!",
       "内存错误!"},
  };
  for (auto& c : cases) {
    Import i(c.kind, c.text, c.target);
    EXPECT_TRUE(i.run().refused) << c.what;
    EXPECT_EQ(i.store.count(), 0u) << c.what;
    ASSERT_EQ(i.reports.size(), 1u) << c.what;
    EXPECT_EQ(i.reports[0].text, c.message) << c.what;
    EXPECT_EQ(i.reports[0].caption, c.caption) << c.what;
    EXPECT_EQ(i.repaints, 0) << c.what;
  }
  // A removed file cannot be opened, and the caption of the report names the kind of thread.
  for (TNameFileKind kind : {TNameFileKind::Map, TNameFileKind::Def}) {
    Import i(kind, "");
    std::filesystem::remove(i.path);
    EXPECT_TRUE(i.run().refused);
    ASSERT_EQ(i.reports.size(), 1u);
    EXPECT_EQ(i.reports[0].text, i.path);  // the path is the text
    EXPECT_EQ(i.reports[0].caption, kind == TNameFileKind::Map ? "MapFileThread(): 不能打开地图文件:"
                                                                       : "DefFileThread(): 不能打开def 文件:");
  }
}

// Both existing names were added with kAsk, so every import that conflicts with them goes to the
// handler. The first answer, Replace, stores "first"; the second, Cancel, keeps "old2" and stops
// before "third".
TEST(NameFileImportTest, ConflictsAreAskedAndCancelEndsTheList) {
  Import m(TNameFileKind::Map, std::string(kMapHeader) +
                                   " 0001:00000000  first\n"
                                   " 0001:00000010  second\n"
                                   " 0001:00000020  third\n");
  m.store.add(0x401000, "old1", TCommentContainer::kAsk);
  m.store.add(0x401010, "old2", TCommentContainer::kAsk);
  std::vector<uint32_t> asked;
  TNameFileResult r = m.run([&](TNameConflict& c) {
    asked.push_back(c.address);
    return int(asked.size() == 1 ? kConflictReplace : kConflictCancel);
  });
  EXPECT_EQ(asked, (std::vector<uint32_t>{0x401000, 0x401010}));
  EXPECT_EQ(m.store.snapshot(), (Names{{0x401000, "first"}, {0x401010, "old2"}}));
  EXPECT_EQ(r.symbols, 2u);
  EXPECT_EQ(m.statuses.back(), "2符号被载入!");  // the closing steps still run
  EXPECT_EQ(m.repaints, 1);
}

// With the flag raised before run(), nothing is stored and no message is reported.
TEST(NameFileImportTest, ARaisedStopFlagImportsNothing) {
  Import m(TNameFileKind::Map, std::string(kMapHeader) + " 0001:00000000  first\n");
  m.stop = true;
  m.run();
  EXPECT_EQ(m.store.count(), 0u);
  EXPECT_TRUE(m.reports.empty());
}

// The export snapshot of a real image: ordinal base plus address-table
// index, zero entries left out.
TEST(NameFileImportTest, TargetOfAnImageWithExports) {
  test::PeBuilder b = test::standardImage();
  // The export directory sits at RVA 0x2000 (file offset 0x600). Offset 16 holds the ordinal base,
  // offset 20 the function count, and offset 28 the address-table RVA 0x2040, which lies at file
  // offset 0x640.
  b.u32(0x600 + 16, 1), b.u32(0x600 + 20, 3), b.u32(0x600 + 28, 0x2040);  // base 1, 3 functions
  // Index 0 gives ordinal 1 (RVA 0x1000) and index 2 gives ordinal 3 (RVA 0x1010). Index 1 is
  // zero, so it is dropped.
  b.u32(0x640, 0x1000), b.u32(0x644, 0), b.u32(0x648, 0x1010);
  // Data-directory slot 0 is the export directory, declared here with a size of 40 bytes.
  b.directory(0, 0x2000, 40);
  test::TempDir dir;
  TDocument doc;
  ASSERT_EQ(doc.load(dir.write("lib.dll", std::string(b.bytes.begin(), b.bytes.end()))), LoadError::None);
  TNameTarget t = nameTargetOf(doc.image(), doc.fileBytes());
  EXPECT_TRUE(t.isPE);
  EXPECT_EQ(t.exportTables, TExportTables::Read);
  EXPECT_EQ(t.exports, (std::vector<TExportOrdinal>{{1, 0x1000}, {3, 0x1010}}));
  EXPECT_EQ(t.sectionRvas, (std::vector<uint32_t>{0x1000, 0x2000}));

  b.u32(0x600 + 20, 0x100);  // the address table now runs past the file
  ASSERT_EQ(doc.load(dir.write("cut.dll", std::string(b.bytes.begin(), b.bytes.end()))), LoadError::None);
  // The image still loads, and only the export snapshot is marked Cut, which a def import then
  // refuses.
  EXPECT_EQ(nameTargetOf(doc.image(), doc.fileBytes()).exportTables, TExportTables::Cut);
}

// A worker that waits for the user-interface thread's answer while that
// thread stops it: the stop delivers the question (as the window's message
// pump does) and the worker ends; a second import waits for the first.
TEST(NameFileImportTest, StopAnswersAWaitingWorkerAndJoins) {
  Import m(TNameFileKind::Map, std::string(kMapHeader) + " 0001:00000000  first\n 0001:00000010  second\n");
  m.store.add(0x401000, "old", TCommentContainer::kAsk);
  std::mutex lock;
  std::condition_variable changed;
  bool asking = false, answered = false;
  TNameFileThread thread(TNameFileKind::Map);
  // The handler blocks until answered is set, then returns Cancel if the thread is stopping, so
  // its answer depends on stop() having begun.
  ASSERT_TRUE(thread.start(m.path, peTarget(), m.store, [&](TNameConflict&) {
    std::unique_lock<std::mutex> hold(lock);
    asking = true;
    changed.notify_all();
    changed.wait(hold, [&] { return answered; });
    return int(thread.stopping() ? kConflictCancel : kConflictSkip);
  }, TNameFileCallbacks()));
  {
    // Waits until the worker is inside the handler, so the stop below meets a worker that is
    // waiting.
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return asking; });
  }
  EXPECT_TRUE(thread.running());
  // start returns false while the first worker is still running.
  EXPECT_FALSE(thread.start(m.path, peTarget(), m.store, nullptr, TNameFileCallbacks()));
  // The function passed to stop stands in for the message pump: it sets answered so the handler
  // can return. stop returns only after the worker has ended, as running() then shows.
  thread.stop([&] {
    std::lock_guard<std::mutex> hold(lock);
    answered = true;
    changed.notify_all();
  });
  EXPECT_FALSE(thread.running());
  EXPECT_EQ(m.store.snapshot(), (Names{{0x401000, "old"}}));  // cancelled before "second"
  EXPECT_TRUE(m.reports.empty());
}

}  // namespace
}  // namespace ryx
