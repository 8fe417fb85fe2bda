// The API log's rows and console text, made by emulated calls as a guest
// makes them: the feed must tell a window what is new and when a new trace
// began, and the console's line breaks must suit a text box.
#include <gtest/gtest.h>

#include <cstring>

#include "flat_target.h"
#include "core/tracer/api_log_view.h"
#include "core/tracer/winapi/import_dispatch.h"

namespace ryx {
namespace {

using test::TFlatTarget;

constexpr uint32_t kText = TFlatTarget::kBase + 0x2100;
constexpr uint32_t kSite = TFlatTarget::kBase + 0x1234;

class ApiLogView : public ::testing::Test {
 protected:
  void SetUp() override {
    regs.emulateApi = true;
    regs.initEntryPoint(target);
  }
  void setText(const char* text) { std::memcpy(target.bytes.data() + (kText - TFlatTarget::kBase), text, std::strlen(text) + 1); }
  // Calls module!name with the arguments from kSite, as a guest's call does.
  void call(const char* module, const char* name, std::vector<uint32_t> args) {
    const uint32_t esp = regs.reg(4) - 4 * uint32_t(args.size() + 1);
    regs.setReg(4, esp);
    regs.writeStack(esp - regs.stackBase, kSite + 6);
    for (size_t i = 0; i < args.size(); ++i) regs.writeStack(esp + 4 + 4 * uint32_t(i) - regs.stackBase, args[i]);
    ASSERT_EQ(winapi::runImport(regs, target, target.bytes.data(), module, name, kSite), kTraceOk) << name;
  }
  const std::vector<TApiCallRecord>& log() const { return regs.process()->log; }

  TFlatTarget target;
  TFixedRegs regs;
};

TEST_F(ApiLogView, RowsShowTheCallSiteTheCallAndItsResult) {
  setText("f(x) = y");
  call("kernel32.dll", "lstrlenA", {kText});
  call("kernel32.dll", "GetVersion", {});
  ASSERT_EQ(log().size(), 2u);
  EXPECT_EQ(apiLogLine(log()[0]), "00401234  kernel32.dll!lstrlenA(\"f(x) = y\") = 00000008");
  EXPECT_EQ(apiLogLine(log()[1]), "00401234  kernel32.dll!GetVersion() = 1DB10106");
}

TEST_F(ApiLogView, FeedReportsNewRowsConsoleAndANewTrace) {
  TApiLogFeed feed;
  TApiLogChange change = feed.update(nullptr);
  EXPECT_EQ(change.rowCount, 0u) << "no emulated trace: an empty log";
  EXPECT_FALSE(change.consoleChanged);

  setText("hello");
  call("kernel32.dll", "lstrlenA", {kText});
  change = feed.update(regs.process());
  EXPECT_TRUE(change.restart);
  EXPECT_EQ(change.firstNewRow, 0u);
  EXPECT_EQ(change.rowCount, 1u);

  // The history stays: only the calls since the last refresh are new.
  call("msvcrt.dll", "puts", {kText});
  call("kernel32.dll", "GetVersion", {});
  change = feed.update(regs.process());
  EXPECT_FALSE(change.restart);
  EXPECT_EQ(change.firstNewRow, 1u);
  EXPECT_EQ(change.rowCount, 3u);
  EXPECT_TRUE(change.consoleChanged);
  EXPECT_EQ(regs.process()->console, "hello\n");

  change = feed.update(regs.process());
  EXPECT_FALSE(change.restart);
  EXPECT_EQ(change.firstNewRow, 3u);
  EXPECT_FALSE(change.consoleChanged) << "nothing happened since";

  // A reset starts another process: the window starts over.
  regs.initEntryPoint(target);
  change = feed.update(regs.process());
  EXPECT_TRUE(change.restart);
  EXPECT_EQ(change.rowCount, 0u);
  EXPECT_FALSE(change.consoleChanged);

  // The setting off: no process, an empty log.
  regs.emulateApi = false;
  regs.initEntryPoint(target);
  change = feed.update(regs.process());
  EXPECT_TRUE(change.restart);
  EXPECT_EQ(change.rowCount, 0u);
}

TEST(ConsoleBoxText, EveryLineBreakBecomesCarriageReturnLineFeed) {
  struct Case {
    std::string console, box;
  };
  for (const Case& c : {Case{"", ""}, Case{"a\nb\n", "a\r\nb\r\n"}, Case{"a\r\nb", "a\r\nb"},
                        Case{"a\rb\r", "a\r\nb\r\n"}, Case{"\n\r\n\r", "\r\n\r\n\r\n"},
                        Case{std::string("a\0b", 3), "a b"}}) {
    SCOPED_TRACE(c.box);
    EXPECT_EQ(consoleBoxText(c.console), c.box);
  }
}

}  // namespace
}  // namespace ryx
