// A project saved after a load, a scan, names, a trace and breakpoints loads
// into a fresh document as the same state and saves again to the same bytes.
#include <gtest/gtest.h>

#include <filesystem>

#include "../temp_dir.h"
#include "core/document/document.h"
#include "core/project/project_apply.h"
#include "core/ui/prompt.h"

namespace ryx {
namespace {

std::string fixture(const char* name) { return std::string(RYX_BINARY_DIR) + "/fixtures/" + name; }

// Load, view and trace reset as the window does after opening a file.
void open(TDocument& d, const std::string& path, const TSettings& settings) {
  ASSERT_EQ(d.load(path), LoadError::None);
  d.placeViewAfterLoad(settings);
}

// Compares names, the saved register bytes, the breakpoint count, all four reference tables, the
// trace history lines and five view fields. The top offset is not compared here.
void expectSameState(TDocument& a, TDocument& b) {
  EXPECT_EQ(a.names().snapshot(), b.names().snapshot());
  std::vector<uint8_t> ra, rb;
  a.trace().regs().save(ra);
  b.trace().regs().save(rb);
  EXPECT_EQ(ra, rb);
  EXPECT_EQ(a.trace().regs().breakPoints().size(), b.trace().regs().breakPoints().size());
  EXPECT_EQ(a.refTables().JCRefs()->records(), b.refTables().JCRefs()->records());
  EXPECT_EQ(*a.refTables().ImpRefs(), *b.refTables().ImpRefs());
  EXPECT_EQ(*a.refTables().StrRefs(), *b.refTables().StrRefs());
  EXPECT_EQ(*a.refTables().MenuRefs(), *b.refTables().MenuRefs());
  EXPECT_EQ(a.trace().history().listLines(), b.trace().history().listLines());
  EXPECT_EQ(a.view.Bits, b.view.Bits);
  EXPECT_EQ(a.view.HexMode, b.view.HexMode);
  EXPECT_EQ(a.view.VirtualOffsets, b.view.VirtualOffsets);
  EXPECT_EQ(a.view.AutoStrings, b.view.AutoStrings);
  EXPECT_EQ(a.view.TracePosition, b.view.TracePosition);
}

TEST(ProjectRoundTrip, AnalysedFileLoadsBackAndResavesToTheSameBytes) {
  struct Case {
    std::string path;
    int steps;
  };
  // The fixture is traced 12 steps. Wine's winemine is saved without tracing, so its trace state
  // stays as loaded.
  const Case cases[] = {{fixture("trace_checksum.exe"), 12},
                        {"/usr/lib/i386-linux-gnu/wine/i386-windows/winemine.exe", 0}};
  TSettings settings;
  settings.Start_tracer_at_TLS_callback = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    if (!std::filesystem::exists(k.path)) {
      // A missing file fails this case instead of skipping it.
      ADD_FAILURE_AT(__FILE__, __LINE__) << "missing";
      continue;
    }
    test::TempDir dir;
    TDocument first;
    open(first, k.path, settings);
    first.nameExports();
    first.runScan(TScanOptions{}, TScanCallbacks{});
    first.names().add(0x401000, "start", TCommentContainer::kReplace);
    first.names().add(0x401005, "sums the bytes; a comment", TCommentContainer::kReplace);
    // Each address is toggled once, so both end up set before saving.
    first.trace().regs().toggleBreakPoint(0x40C);
    first.trace().regs().toggleBreakPoint(0x404);
    TPromptQuestions questions;
    // Every step goes through the same questions object. Each step is passed true as its first
    // argument.
    for (int i = 0; i < k.steps; ++i) first.traceStep(true, questions);
    first.trace().history().addReturn(kReturnGoto, 0x410);
    first.view.HexMode = 1;
    first.view.AutoStrings = 1;

    // These bytes are the reference: the resave at the end must reproduce them exactly.
    const std::vector<uint8_t> bytes = writeProject(projectOf(first, k.path));
    const std::string saved = dir.file("saved.ryx");
    ASSERT_EQ(saveProjectFile(saved, bytes, k.path), TProjectSaveFault::None);

    TDocument second;
    // The second document is opened with the same settings before the project is read, so the
    // project alone must bring back the analysis and view.
    open(second, k.path, settings);
    TProjectRead read = readProjectFile(saved);
    ASSERT_FALSE(read.error);
    const TExecutableChoice choice = chooseProjectExecutable(
        read.contents, k.path, [](const std::string&) { return true; });
    EXPECT_EQ(choice.step, TExecutableStep::Keep);
    // The view commands from the header are replayed on the second view first. Only then is the
    // analysis applied.
    for (uint32_t command : projectViewCommands(read.contents.header, second.view))
      runViewCommand(second.view, command, second.image());
    applyProjectAnalysis(second, read.contents);
    expectSameState(first, second);

    // The header's top offset is copied into the view before resaving, since the resaved bytes
    // must equal the first save's.
    second.view.TopOffset = read.contents.header.topOffset;
    EXPECT_EQ(writeProject(projectOf(second, k.path)), bytes);
  }
}

}  // namespace
}  // namespace ryx
