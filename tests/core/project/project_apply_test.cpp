// A read project going back into a document: names sorted, EFLAGS masked,
// tables published whole, the view commands that restore the header's view,
// and which executable a stored path leads to.
#include "core/project/project_apply.h"

#include <gtest/gtest.h>

#include <set>

#include "core/cpu/interpreter.h"
#include "core/document/command_ids.h"

namespace ryx {
namespace {

// Five names arrive with 0x100 given twice. The expected list is sorted by address and keeps
// "again", the later of the two. The document's own "old" name at 0x999 is gone, so loading
// replaces the names rather than merging with them.
TEST(ProjectApply, NamesEnterSortedAndTheLaterOfTwoWins) {
  TProjectContents c;
  c.names = {{0x300, "c"}, {0x100, "a"}, {0x200, "b"}, {0x100, "again"}, {0x400, "d"}};
  // Two sections started means the path and name sections were read, which is enough for the names
  // to be applied.
  c.sectionsStarted = 2;
  TDocument d;
  d.names().add(0x999, "old", TCommentContainer::kReplace);
  applyProjectAnalysis(d, c);
  const std::vector<std::pair<uint32_t, std::string>> expected = {
      {0x100, "again"}, {0x200, "b"}, {0x300, "c"}, {0x400, "d"}};
  EXPECT_EQ(d.names().snapshot(), expected);
  // find returns the index in the sorted list: 0x100 sits at 0, so 0x200 is at 1.
  EXPECT_EQ(d.names().find(0x200), 1u);
}

TEST(ProjectApply, LoadedEflagsAreMaskedLikeEveryOtherSource) {
  TFixedRegs source;
  source.setEflags(0xFFFFFFFF);
  source.known().fixed8 = 1;
  TProjectContents c;
  source.save(c.traceState);
  c.sectionsStarted = 3;
  TDocument d;
  const uint32_t before = d.trace().regs().eflags();
  applyProjectAnalysis(d, c);
  // Bits outside GuestFlagsMask keep the document's value, bits inside it come from the loaded
  // all-ones EFLAGS, and bit 1 is set on top, as for registers from any other source.
  EXPECT_EQ(d.trace().regs().eflags(), (before & ~cpu::GuestFlagsMask) | cpu::GuestFlagsMask | 2);
  // Setting fixed8 makes the record fix registers; zeroing the record's first byte alone is enough
  // to make the same record stop doing so.
  EXPECT_TRUE(projectFixesRegisters(c));
  c.traceState[0] = 0;
  EXPECT_FALSE(projectFixesRegisters(c));
}

// With sectionsStarted at 2 the trace state section was never entered. The breakpoint at 0x40 and
// the published jump table therefore survive, while the names are still applied.
TEST(ProjectApply, SectionsNotReachedLeaveTheDocumentAlone) {
  TDocument d;
  auto jumps = std::make_shared<TJCRefContainer>();
  jumps->add({1, 2, 1});
  d.refTables().publish(std::shared_ptr<const TJCRefContainer>(jumps));
  d.trace().regs().toggleBreakPoint(0x40);
  TProjectContents c;
  c.names = {{0x100, "a"}};
  c.sectionsStarted = 2;  // the trace state's tag was wrong
  applyProjectAnalysis(d, c);
  EXPECT_EQ(d.names().count(), 1u);
  EXPECT_TRUE(d.trace().regs().isBreakPoint(0x40));
  EXPECT_EQ(d.refTables().JCRefs()->count(), 1u);

  // Once the jump table section has started, even a partly read table replaces the document's
  // whole, so the record {1, 2, 1} disappears.
  c.sectionsStarted = 4;  // stopped inside the jump table: what it read replaces it
  c.jcRefs.add({5, 6, 1});
  applyProjectAnalysis(d, c);
  // The table must be published, not left marked busy, before its records are compared.
  ASSERT_FALSE(d.refTables().busy(TRefTable::JCRefs));
  EXPECT_EQ(d.refTables().JCRefs()->records(), c.jcRefs.records());
}

// A hex header asks CM_HEXMODE unless the view is already hex, whatever the bits. A code header
// asks CM_MODE16 or CM_MODE32 when the bits differ or when the view is leaving hex. Offsets and
// automatic strings each add their own command when they differ, and "everything" shows the order:
// strings, offsets, mode.
TEST(ProjectApply, ViewCommandsBringTheViewToTheHeader) {
  struct Case {
    const char* what;
    TProjectHeader header;
    TViewState view;
    std::vector<uint32_t> commands;
  };
  auto header = [](uint8_t bits, uint8_t hex, uint8_t virt, uint8_t strings) {
    TProjectHeader h;
    h.bits = bits;
    h.hexMode = hex;
    h.virtualOffsets = virt;
    h.autoStrings = strings;
    return h;
  };
  auto view = [](uint32_t bits, uint32_t hex, uint32_t virt, uint32_t strings) {
    TViewState v;
    v.Bits = bits;
    v.HexMode = hex;
    v.VirtualOffsets = virt;
    v.AutoStrings = strings;
    return v;
  };
  const Case cases[] = {
      {"same code view", header(32, 0, 1, 0), view(32, 0, 1, 0), {}},
      {"16-bit wanted", header(16, 0, 0, 0), view(32, 0, 0, 0), {CM_MODE16}},
      {"code from hex", header(32, 0, 0, 0), view(32, 1, 0, 0), {CM_MODE32}},
      {"hex wanted", header(32, 1, 0, 0), view(16, 0, 0, 0), {CM_HEXMODE}},
      {"hex already", header(16, 1, 0, 0), view(32, 1, 0, 0), {}},
      {"everything", header(16, 0, 0, 1), view(32, 1, 1, 0), {CM_AUTOSTRINGS, CM_RAWOFFSETS, CM_MODE16}},
      {"memory addresses", header(32, 0, 1, 0), view(32, 0, 0, 0), {CM_VIRTUALOFFSETS}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(projectViewCommands(k.header, k.view), k.commands);
  }
}

// A stored path that matches the loaded one ignoring case, or an empty one, keeps the loaded file.
// Otherwise an openable stored path is loaded; failing that, the bare file name is tried, and then
// the user must choose. A network or device path asks under Ask and loads under Allow. Under Skip
// it falls back to the bare name, as if the full path could not be opened.
TEST(ProjectApply, StoredPathChoosesTheExecutable) {
  const std::set<std::string> existing = {"C:\\apps\\tool.exe", "here.exe", "\\\\server\\share\\net.exe", "net.exe"};
  // Only exact spellings in the set open, so "C:\\APPS\\Tool.EXE" could not be opened; the first
  // case reaches Keep from the comparison with the loaded path alone.
  auto canOpen = [&existing](const std::string& p) { return existing.count(p) != 0; };
  struct Case {
    const char* stored;
    const char* loaded;
    TUnsafePath unsafe;
    TExecutableStep step;
    const char* path;
  };
  const Case cases[] = {
      {"C:\\APPS\\Tool.EXE", "c:\\apps\\tool.exe", TUnsafePath::Ask, TExecutableStep::Keep, ""},
      {"", "c:\\apps\\tool.exe", TUnsafePath::Ask, TExecutableStep::Keep, ""},
      {"C:\\apps\\tool.exe", "other.exe", TUnsafePath::Ask, TExecutableStep::Load, "C:\\apps\\tool.exe"},
      {"D:\\gone\\here.exe", "", TUnsafePath::Ask, TExecutableStep::Load, "here.exe"},
      {"D:\\gone\\nothing.exe", "", TUnsafePath::Ask, TExecutableStep::Choose, ""},
      {"\\\\server\\share\\net.exe", "", TUnsafePath::Ask, TExecutableStep::AskUnsafe, "\\\\server\\share\\net.exe"},
      {"\\\\server\\share\\net.exe", "", TUnsafePath::Allow, TExecutableStep::Load, "\\\\server\\share\\net.exe"},
      {"\\\\server\\share\\net.exe", "", TUnsafePath::Skip, TExecutableStep::Load, "net.exe"},
      {"\\\\.\\PhysicalDrive0", "", TUnsafePath::Ask, TExecutableStep::AskUnsafe, "\\\\.\\PhysicalDrive0"},
      {"C:\\x\\con.exe", "", TUnsafePath::Skip, TExecutableStep::Choose, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.stored);
    TProjectContents c;
    c.fileName = k.stored;
    const TExecutableChoice choice = chooseProjectExecutable(c, k.loaded, canOpen, k.unsafe);
    EXPECT_EQ(choice.step, k.step);
    EXPECT_EQ(choice.path, k.path);
  }
}

TEST(ProjectApply, NetworkAndDevicePaths) {
  for (const char* p : {"\\\\server\\share\\a.exe", "//server/share/a.exe", "\\\\?\\C:\\a.exe", "\\\\.\\COM1",
                        "C:\\dir\\NUL", "aux.txt", "C:\\LPT1.exe", "con", "CONOUT$"})
    EXPECT_TRUE(isNetworkOrDevicePath(p)) << p;
  // Near misses stay ordinary: COM10 and console.exe only begin like a device name, com.exe has no
  // digit, and a single leading backslash is a rooted local path.
  for (const char* p : {"C:\\dir\\a.exe", "/home/u/a.exe", "console.exe", "COM10", "com.exe", "\\dir\\a.exe"})
    EXPECT_FALSE(isNetworkOrDevicePath(p)) << p;
}

}  // namespace
}  // namespace ryx
