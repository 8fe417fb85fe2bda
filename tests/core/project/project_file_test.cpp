// Project files at the byte level: what is written reads back to the same
// contents and bytes, older records load, and damaged or hostile files end in
// the loader's messages without any read past the data.
#include "core/project/project_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "../temp_dir.h"
#include "core/tracer/fixed_regs.h"
#include "core/tracer/return_manager.h"

namespace ryx {
namespace {

// Reads four bytes at at as a little-endian word, the byte order of the project file; bytes 4C FB
// 64 7B give 0x7B64FB4C. No bounds are checked, so at + 3 must lie inside b.
uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// Inverse of u32At. It overwrites four existing bytes in place, so the vector must already reach
// at + 3.
void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
// The section offset table starts at byte 20 with one u32 per section. Section 0's offset is at 20
// and section 7's at 48, and the table ends at 52, where section 0 begins.
uint32_t sectionAt(const std::vector<uint8_t>& b, uint32_t section) { return u32At(b, 20 + 4 * section); }

// Builds a trace state with every kind of field set: the fixed32 mask, registers 0x11111111
// through 0x88888888, EIP, a stack base, two breakpoints given in descending order and a fault
// address, all serialized by TFixedRegs itself.
std::vector<uint8_t> traceStateWith(uint32_t eflags) {
  TFixedRegs regs;
  regs.known().fixed32 = 0x05;
  for (uint32_t r = 0; r < 8; ++r) regs.setReg(r, 0x11111111 * (r + 1));
  regs.setEflags(eflags);
  regs.eip = 0x401234;
  regs.stackBase = 0x12F000;
  regs.toggleBreakPoint(0x500);
  regs.toggleBreakPoint(0x420);
  regs.faultAddress = 0x77;
  std::vector<uint8_t> out;
  regs.save(out);
  return out;
}

// Fills each of the eight sections. sectionsStarted is set to the full count, as a complete read
// reports it.
TProjectContents sampleContents() {
  TProjectContents c;
  c.header.topOffset = 0x400;
  c.header.hexMode = 1;
  c.header.virtualOffsets = 1;
  c.fileName = "C:\\Programs\\sample.exe";
  // One name carries a semicolon and spaces, which must come back unchanged.
  c.names = {{0x401000, "start"}, {0x401010, "loop; counts down"}, {0x402000, "table"}};
  c.traceState = traceStateWith(0x246);
  c.jcRefs.add({0x410, 0x400, 1});
  c.jcRefs.add({0x410, 0x420, 2});
  c.jcRefs.add({0x500, 0x404, 1});
  // The second import has no uses, so a zero count is written and read back.
  c.impRefs = {{0x402000, 0x610, 0x620, {0x404, 0x440}}, {0x402004, 0x610, 0x80000011, {}}};
  c.strRefs = {{1, 0x700, {{0x408, kPlainUse}}}, {7, 0x720, {{0x40C, kArithmeticUse}, {0x418, kLogicalUse}}}};
  c.menuRefs = {{0xFFFFFF9C, 0x780, {{0x430, kPlainUse}}}};
  TReturnManager history;
  history.addReturn(kReturnCall, 0x410);
  history.addReturn(kReturnGoto, 0x500);
  // The return history is kept as the bytes that TReturnManager::save produces.
  history.save(c.history);
  c.sectionsStarted = kProjectSectionCount;
  return c;
}

// Compares every header field and section, but not sectionsStarted or fileNameTooLong, which only
// describe a read.
void expectSameContents(const TProjectContents& a, const TProjectContents& b) {
  EXPECT_EQ(a.header.version, b.header.version);
  EXPECT_EQ(a.header.topOffset, b.header.topOffset);
  EXPECT_EQ(a.header.bits, b.header.bits);
  EXPECT_EQ(a.header.hexMode, b.header.hexMode);
  EXPECT_EQ(a.header.virtualOffsets, b.header.virtualOffsets);
  EXPECT_EQ(a.header.autoStrings, b.header.autoStrings);
  EXPECT_EQ(a.fileName, b.fileName);
  EXPECT_EQ(a.names, b.names);
  EXPECT_EQ(a.traceState, b.traceState);
  EXPECT_EQ(a.jcRefs.records(), b.jcRefs.records());
  EXPECT_EQ(a.impRefs, b.impRefs);
  EXPECT_EQ(a.strRefs, b.strRefs);
  EXPECT_EQ(a.menuRefs, b.menuRefs);
  EXPECT_EQ(a.history, b.history);
}

TProjectRead readBytes(const std::vector<uint8_t>& b) { return readProject(b.data(), b.size()); }

// As the expectations read the header: u16 version 235 at 0 and u32 top offset at 2. Bytes 6 to 9
// hold bits (32 by default), hex mode, virtual offsets and automatic strings, one byte each. The
// u16 section count 8 sits at 18, and the offset table starts at 20.
TEST(ProjectFile, WrittenFileHasTheLayoutAndReadsBackToTheSameBytes) {
  const TProjectContents c = sampleContents();
  const std::vector<uint8_t> bytes = writeProject(c);
  // The 52 header bytes plus at least section 0's tag byte.
  ASSERT_GE(bytes.size(), 53u);
  EXPECT_EQ(bytes[0] | bytes[1] << 8, 235);
  EXPECT_EQ(u32At(bytes, 2), 0x400u);
  EXPECT_EQ(bytes[6], 32);
  EXPECT_EQ(bytes[7], 1);
  EXPECT_EQ(bytes[8], 1);
  EXPECT_EQ(bytes[9], 0);
  EXPECT_EQ(bytes[18] | bytes[19] << 8, 8);
  EXPECT_EQ(sectionAt(bytes, 0), 52u);
  // Each section opens with a tag byte equal to its index, which the reader checks.
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(bytes[sectionAt(bytes, i)], i) << "tag of section " << i;
  // FILENAME: u16 length with the NUL, then the path and its NUL.
  EXPECT_EQ(bytes[53] | bytes[54] << 8, int(c.fileName.size() + 1));
  // For the 22-character sample path, section 1 starts at 52 + 1 + 2 + 22 + 1 = 78.
  EXPECT_EQ(sectionAt(bytes, 1), 52 + 1 + 2 + c.fileName.size() + 1);
  // The jump table's records take 10 bytes each.
  EXPECT_EQ(sectionAt(bytes, 4) - sectionAt(bytes, 3), 1u + 4 + 3 * 10);

  const TProjectRead r = readBytes(bytes);
  ASSERT_FALSE(r.error);
  EXPECT_FALSE(r.newerVersion());
  EXPECT_EQ(r.contents.sectionsStarted, 8u);
  expectSameContents(r.contents, c);
  // Writing what was read gives the same bytes, so a round trip of already sorted contents loses
  // and reorders nothing.
  EXPECT_EQ(writeProject(r.contents), bytes);
}

// With no names or references, every count field is still written, as zero.
TEST(ProjectFile, EmptyProjectSavesCountsOfZeroAndReadsBackEmpty) {
  TProjectContents c;
  c.fileName = "a.exe";
  TFixedRegs regs;
  regs.save(c.traceState);
  TReturnManager().save(c.history);
  const std::vector<uint8_t> bytes = writeProject(c);
  // The u32 right after section 1's tag is the name count.
  EXPECT_EQ(u32At(bytes, sectionAt(bytes, 1) + 1), 0u);
  const TProjectRead r = readBytes(bytes);
  ASSERT_FALSE(r.error);
  EXPECT_TRUE(r.contents.names.empty());
  EXPECT_EQ(r.contents.jcRefs.count(), 0u);
  EXPECT_EQ(writeProject(r.contents), bytes);
}

TEST(ProjectFile, SavesToDiskAndReportsWhatCannotBeCreated) {
  test::TempDir dir;
  const std::vector<uint8_t> bytes = writeProject(sampleContents());
  const std::string path = dir.file("sample.ryx");
  // The third argument is the project's executable path, a file the save must not overwrite.
  ASSERT_EQ(saveProjectFile(path, bytes, "a.exe"), TProjectSaveFault::None);
  const TProjectRead r = readProjectFile(path);
  ASSERT_FALSE(r.error);
  expectSameContents(r.contents, sampleContents());

  const std::string folder = dir.file("missing") + "/sample.ryx";
  // A folder that does not exist makes the file impossible to create.
  EXPECT_EQ(saveProjectFile(folder, bytes, "a.exe"), TProjectSaveFault::Create);
  const TMessage create = projectSaveMessage(TProjectSaveFault::Create, folder);
  EXPECT_EQ(create.text, folder);
  // The message puts the path in the text and the reason in the caption.
  EXPECT_EQ(create.caption, "文件错误: 不能创建文件:");
  EXPECT_EQ(projectSaveMessage(TProjectSaveFault::Write, folder).text, "文件错误当写入项目文件!");

  // Never onto the executable the project names, nor onto a folder.
  const std::string exe = dir.write("a.exe", "MZ");
  // Pointing the save at the executable itself is refused as Create and leaves its two bytes
  // untouched.
  EXPECT_EQ(saveProjectFile(exe, bytes, exe), TProjectSaveFault::Create);
  EXPECT_EQ(test::TempDir::read(exe), "MZ");
  // dir.file("") is the folder itself, which is also refused.
  EXPECT_EQ(saveProjectFile(dir.file(""), bytes, exe), TProjectSaveFault::Create);

  // Only regular files are read: a folder is a file that cannot be opened.
  for (const std::string& path : {dir.file("none.ryx"), dir.file("")}) {
    // A missing file and a folder both end as an Open fault.
    const TProjectRead r = readProjectFile(path);
    ASSERT_TRUE(r.error) << path;
    EXPECT_EQ(r.error->fault, TProjectFault::Open) << path;
  }
  const TProjectRead missing = readProjectFile(dir.file("none.ryx"));
  ASSERT_TRUE(missing.error);
  // Like the create message, the open message carries the path as its text.
  const TMessage open = projectErrorMessage(*missing.error, dir.file("none.ryx"));
  EXPECT_EQ(open.text, dir.file("none.ryx"));
  EXPECT_EQ(open.caption, "文件错误: 不能打开文件:");
}

// Older files: before version 230 the trace state is the masks, one unused
// byte and the registers; before 235 it ends without the fault fields.
TEST(ProjectFile, OlderTraceStatesLoadByTheHeadersVersion) {
  struct Case {
    uint16_t version;
    size_t recordSize;
  };
  const size_t full = traceStateWith(0x246).size();
  // Record sizes by version: 229 gives 36 bytes (three mask bytes, the unused byte and eight u32
  // registers). Versions 230 to 234 lack the last 8 bytes, the fault fields, and 235 is the full
  // record.
  for (const Case& k : {Case{229, 36}, Case{230, full - 8}, Case{234, full - 8}, Case{235, full}}) {
    SCOPED_TRACE(k.version);
    TProjectContents c = sampleContents();
    c.header.version = k.version;
    if (k.version < 230) {
      // Builds the pre-230 record from the new one: its first three bytes, a zero for the unused
      // byte, then the 32 register bytes at offsets 3 to 34.
      std::vector<uint8_t> old(c.traceState.begin(), c.traceState.begin() + 3);
      old.push_back(0);
      old.insert(old.end(), c.traceState.begin() + 3, c.traceState.begin() + 35);
      c.traceState = old;
    } else {
      // From 230 on, the older record is simply the new one cut short.
      c.traceState.resize(k.recordSize);
    }
    const TProjectRead r = readBytes(writeProject(c));
    ASSERT_FALSE(r.error);
    // The reader takes exactly the record size that the header's version implies.
    EXPECT_EQ(r.contents.traceState.size(), k.recordSize);
    EXPECT_EQ(r.contents.history, c.history) << "the sections behind it are found";

    TFixedRegs regs;
    // TFixedRegs::load needs the same version to place the fields.
    ASSERT_TRUE(regs.load(r.contents.traceState.data(), r.contents.traceState.size(), k.version));
    EXPECT_EQ(regs.known().fixed32, 0x05);
    EXPECT_EQ(regs.reg(7), 0x88888888u);
    // EIP only exists from 230 on.
    if (k.version >= 230) {
      EXPECT_EQ(regs.eip, 0x401234u);
    }
    // Fault fields are absent before 235, so the fault address loads as 0.
    EXPECT_EQ(regs.faultAddress, k.version >= 235 ? 0x77u : 0u);
  }
}

TEST(ProjectFile, NewerVersionWarnsAndStillLoads) {
  TProjectContents c = sampleContents();
  // One above the 235 that this code writes.
  c.header.version = 236;
  const TProjectRead r = readBytes(writeProject(c));
  ASSERT_FALSE(r.error);
  EXPECT_TRUE(r.newerVersion());
  EXPECT_EQ(r.contents.names.size(), 3u);
  EXPECT_EQ(newerProjectMessage().text, "这个项目用RYX的一个新版本创造了，并且也许是不相容的");
  EXPECT_EQ(newerProjectMessage().caption, "警告!");
}

// Tag 9 at section 3 stops the read there. Sections 0 to 2 stay, so sectionsStarted is 3: the
// section that failed its check is not counted.
TEST(ProjectFile, WrongTagStopsAtItsSectionAndKeepsWhatCameBefore) {
  std::vector<uint8_t> bytes = writeProject(sampleContents());
  const uint32_t at = sectionAt(bytes, 3);
  bytes[at] = 9;
  const TProjectRead r = readBytes(bytes);
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->fault, TProjectFault::WrongTag);
  EXPECT_EQ(r.contents.sectionsStarted, 3u);
  EXPECT_EQ(r.contents.names.size(), 3u);
  EXPECT_FALSE(r.contents.traceState.empty());
  const TMessage m = projectErrorMessage(*r.error, "p.ryx");
  char text[64];
  // The wrong-tag text gives the tag found, the section index and the section's offset in hex.
  std::snprintf(text, sizeof text, "d=9 sec=3 so[sec]=%X", at);
  EXPECT_EQ(m.text, text);
  EXPECT_EQ(m.caption, "错区段发现(JUMPANDCALLREFS)!");
}

// Every cut of a good file fails with the short-read message of the section
// it cuts, and keeps only what lies before the cut.
TEST(ProjectFile, EveryTruncationIsAShortReadOfItsSection) {
  const std::vector<uint8_t> bytes = writeProject(sampleContents());
  uint32_t so[8];
  for (uint32_t i = 0; i < 8; ++i) so[i] = sectionAt(bytes, i);
  for (size_t size = 0; size < bytes.size(); ++size) {
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + size);
    const TProjectRead r = readBytes(cut);
    ASSERT_TRUE(r.error) << size;
    ASSERT_EQ(r.error->fault, TProjectFault::ShortRead) << size;
    // Sizes below 52 cut the header and report section -1. Otherwise the blamed section is the
    // last one starting at or before the cut, including one that starts exactly at it, since its
    // tag is then missing.
    int32_t expected = -1;
    for (uint32_t i = 0; i < 8; ++i)
      if (size >= so[i]) expected = int32_t(i);
    EXPECT_EQ(r.error->section, expected) << size;
  }
}

TEST(ProjectFile, ShortReadMessageNamesSectionAndRecordsLeft) {
  TProjectContents c = sampleContents();
  std::vector<uint8_t> bytes = writeProject(c);
  // Cut inside the second of three name records: one record follows it.
  const uint32_t second = sectionAt(bytes, 1) + 1 + 4 + 6 + 6;
  // Three bytes into the second record, only part of its address is present.
  bytes.resize(second + 3);
  const TProjectRead r = readBytes(bytes);
  ASSERT_TRUE(r.error);
  // Only the complete first record is kept.
  EXPECT_EQ(r.contents.names.size(), 1u);
  const TMessage m = projectErrorMessage(*r.error, "p.ryx");
  // The pair gives the section and the records left: section 1, with one record still to come
  // after the broken one.
  EXPECT_EQ(m.text, "不能读取项目文件(1,1)!");
  EXPECT_EQ(m.caption, "文件错误");
}

// Files nobody here wrote: their counts, lengths and offsets decide nothing
// about what is read or set aside.
TEST(ProjectFile, HostileCountsLengthsAndOffsetsAreRefused) {
  const std::vector<uint8_t> good = writeProject(sampleContents());
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
    int32_t section;
  };
  // Each damage is placed where the file's own offsets put the field. As a worked case, a jump
  // count of 0x40000000 times 10 bytes is 0x280000000, which wraps to 0x80000000 in 32 bits. An
  // import use count of 0x3FFFFFFF times 4 is 0xFFFFFFFC, far past the data.
  const Case cases[] = {
      {"huge name count", [](std::vector<uint8_t>& b) { putU32(b, sectionAt(b, 1) + 1, 0xFFFFFFFF); }, 1},
      {"name longer than the file",
       [](std::vector<uint8_t>& b) {
         // The first record's u16 length comes after the tag, count and address. It is set to
         // 0xFFFF while the file is cut to 100 bytes past it.
         const uint32_t at = sectionAt(b, 1) + 1 + 4 + 4;
         b[at] = 0xFF;
         b[at + 1] = 0xFF;
         b.resize(at + 100);
       },
       1},
      {"huge jump count", [](std::vector<uint8_t>& b) { putU32(b, sectionAt(b, 3) + 1, 0x40000000); }, 3},
      {"huge import use count",
       [](std::vector<uint8_t>& b) { putU32(b, sectionAt(b, 4) + 1 + 4 + 12, 0x3FFFFFFF); }, 4},
      // The next section starting before this one leaves a negative room.
      {"import limit before the records", [](std::vector<uint8_t>& b) { putU32(b, 20 + 4 * 5, 60); }, 4},
      {"menu limit past the file", [](std::vector<uint8_t>& b) { putU32(b, 20 + 4 * 7, 0xFFFFFFF0); }, 7},
      {"section offset past the file", [](std::vector<uint8_t>& b) { putU32(b, 20 + 4 * 2, 0x7FFFFFFF); }, 2},
      {"stack length past the file",
       [](std::vector<uint8_t>& b) { putU32(b, sectionAt(b, 2) + 1 + 57, 0xFFFFFF00); }, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<uint8_t> bytes = good;
    k.damage(bytes);
    const TProjectRead r = readBytes(bytes);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->section, k.section);
    // Only the section is pinned; the fault may be a short read or another refusal.
    EXPECT_NE(r.error->fault, TProjectFault::None);
  }
}

// The name section is rebuilt by hand from records that the writer never produces.
TEST(ProjectFile, OddNameRecordsAndLongPathsAreHandled) {
  TProjectContents c = sampleContents();
  std::vector<uint8_t> bytes = writeProject(c);
  // A name without its NUL, one of length 0, one with a NUL inside and one
  // at an address already named, in no order: the file's order is kept here.
  std::vector<uint8_t> names;
  // A raw name record: u32 address, u16 length, then the bytes as given, with no NUL added.
  auto record = [&names](uint32_t address, const std::string& raw) {
    for (int i = 0; i < 4; ++i) names.push_back(uint8_t(address >> (8 * i)));
    names.push_back(uint8_t(raw.size()));
    names.push_back(uint8_t(raw.size() >> 8));
    names.insert(names.end(), raw.begin(), raw.end());
  };
  // Tag 1 and a count of 4.
  names = {1, 4, 0, 0, 0};
  record(0x300, "start");
  record(0x200, "");
  record(0x100, std::string("a\0b", 3));
  record(0x300, "again");
  const uint32_t begin = sectionAt(bytes, 1), end = sectionAt(bytes, 2);
  std::vector<uint8_t> edited(bytes.begin(), bytes.begin() + begin);
  edited.insert(edited.end(), names.begin(), names.end());
  // The section's change in size. Sections 2 to 7 move by this amount, and their offsets are
  // rewritten to match.
  const int32_t shift = int32_t(names.size()) - int32_t(end - begin);
  edited.insert(edited.end(), bytes.begin() + end, bytes.end());
  for (uint32_t i = 2; i < 8; ++i) putU32(edited, 20 + 4 * i, sectionAt(bytes, i) + shift);

  const TProjectRead r = readBytes(edited);
  ASSERT_FALSE(r.error);
  // "start" without a NUL reads whole, the empty name is dropped, "a\0b" stops at the NUL, and the
  // second 0x300 is kept in file order. Sorting and the later-wins rule only happen when the names
  // are applied.
  const std::vector<std::pair<uint32_t, std::string>> expected = {{0x300, "start"}, {0x100, "a"}, {0x300, "again"}};
  EXPECT_EQ(r.contents.names, expected);

  // A 300-character path is set aside: fileNameTooLong is set and the path emptied, but the
  // sections after it still read.
  c.fileName = std::string(300, 'x');
  const TProjectRead longPath = readBytes(writeProject(c));
  ASSERT_FALSE(longPath.error);
  EXPECT_TRUE(longPath.contents.fileNameTooLong);
  EXPECT_TRUE(longPath.contents.fileName.empty());
  EXPECT_EQ(longPath.contents.names, sampleContents().names) << "the path is skipped, not the sections";
  EXPECT_EQ(longFileNameMessage().text, "文件名称太长, 将是忽略!");
}

// Records written out of order come back sorted: jumps by their first field and then their second,
// and string and import uses by address.
TEST(ProjectFile, RecordsOutOfOrderAreSorted) {
  TProjectContents c = sampleContents();
  TJCRefContainer jumps;
  jumps.add({0x500, 0x404, 1});
  jumps.add({0x410, 0x420, 2});
  jumps.add({0x410, 0x400, 1});
  c.jcRefs = jumps;
  c.strRefs = {{7, 0x720, {{0x418, kLogicalUse}, {0x40C, kArithmeticUse}}}, {1, 0x700, {{0x408, kPlainUse}}}};
  c.impRefs = {{0x402000, 0x610, 0x620, {0x440, 0x404}}};
  const TProjectRead r = readBytes(writeProject(c));
  ASSERT_FALSE(r.error);
  const TProjectContents sorted = sampleContents();
  EXPECT_EQ(r.contents.jcRefs.records(), sorted.jcRefs.records());
  EXPECT_NE(r.contents.jcRefs.findFirst(0x410), TJCRefContainer::kNotFound);
  EXPECT_EQ(r.contents.strRefs, sorted.strRefs);
  EXPECT_EQ(r.contents.impRefs[0].refs, (std::vector<TMInt>{0x404, 0x440}));
}

// String and menu records come back sorted by id whatever order the file
// has; records that share an id keep the order they had in the file.
TEST(ProjectFile, IdRecordsSortByIdAndKeepTheFileOrderOfEqualIds) {
  struct Case {
    const char* order;
    std::vector<uint32_t> ids;  // record i has text offset i
    std::vector<std::pair<uint32_t, uint32_t>> read;  // id, text offset
  };
  // In the shuffled case id 1 sits at file positions 2 and 5, id 2 at 0, 3 and 6, and id 9 at 1
  // and 4. The expected result is exactly that order, which a stable sort by id gives.
  const Case cases[] = {
      {"ascending", {1, 2, 2, 3, 3, 3}, {{1, 0}, {2, 1}, {2, 2}, {3, 3}, {3, 4}, {3, 5}}},
      {"descending", {3, 3, 2, 2, 1, 1}, {{1, 4}, {1, 5}, {2, 2}, {2, 3}, {3, 0}, {3, 1}}},
      {"shuffled", {2, 9, 1, 2, 9, 1, 2}, {{1, 2}, {1, 5}, {2, 0}, {2, 3}, {2, 6}, {9, 1}, {9, 4}}},
  };
  for (const Case& k : cases) {
    TProjectContents c = sampleContents();
    c.strRefs.clear();
    // Text offset i records each record's position in the file.
    for (uint32_t i = 0; i < k.ids.size(); ++i) c.strRefs.push_back({k.ids[i], i, {{0x400 + i, kPlainUse}}});
    // The menu table gets the same records, so both tables are shown to follow the rule.
    c.menuRefs = c.strRefs;
    const TProjectRead r = readBytes(writeProject(c));
    ASSERT_FALSE(r.error) << k.order;
    for (const TIdRefs* table : {&r.contents.strRefs, &r.contents.menuRefs}) {
      std::vector<std::pair<uint32_t, uint32_t>> read;
      for (const TIdRef& ref : *table) read.emplace_back(ref.id, ref.textOffset);
      EXPECT_EQ(read, k.read) << k.order;
    }
  }
}

// 250 extra names push the name section past 100 records, so its percentages must run from 0 to
// 100 without overshooting.
TEST(ProjectFile, ProgressReportsEachSectionFromZeroToAHundred) {
  std::vector<std::string> shown;
  TProjectContents c = sampleContents();
  for (uint32_t i = 0; i < 250; ++i) c.names.emplace_back(0x403000 + i, "n");
  readProject(writeProject(c).data(), writeProject(c).size(), [&shown](const std::string& s) { shown.push_back(s); });
  ASSERT_GE(shown.size(), 3u);
  // The first message comes before any record is read.
  EXPECT_EQ(shown[0], "分配符号内存...");
  EXPECT_EQ(shown[1], "载入符号... (0%)");
  EXPECT_NE(std::find(shown.begin(), shown.end(), "载入符号... (100%)"), shown.end());
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "载入符号... (101%)"), shown.end());
  for (const char* first : {"载入代码参考... (0%)", "载入导入参考... (0%)", "载入字串参考... (0%)", "载入菜单参考... (0%)"})
    EXPECT_NE(std::find(shown.begin(), shown.end(), first), shown.end()) << first;
  // With three jump records, the third one reports 3%.
  EXPECT_NE(std::find(shown.begin(), shown.end(), "载入代码参考... (3%)"), shown.end())
      << "fewer than 100 records count one per cent each";
}

}  // namespace
}  // namespace ryx
