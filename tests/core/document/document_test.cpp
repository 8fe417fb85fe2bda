// The document: a load derives the header model and the rest, a failed load
// leaves nothing behind, and every patch goes through ChangeMemory, which
// rebuilds what derives from the bytes and raises one event.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "../pe_builder.h"
#include "../temp_dir.h"
#include "core/document/document.h"

namespace ryx {
namespace {

// Returns the path of the builder's bytes written as image.exe, the name the load test expects
// back as the image's file name.
std::string writeImage(const test::TempDir& dir, const test::PeBuilder& b) {
  return dir.write("image.exe", std::string(b.bytes.begin(), b.bytes.end()));
}

// A loaded document, the temporary directory it was loaded from, and a log of bytes-changed events
// as (offset, count) pairs.
struct Loaded {
  test::TempDir dir;
  TDocument document;
  std::vector<std::pair<uint32_t, uint32_t>> events;

  explicit Loaded(const test::PeBuilder& b) {
    EXPECT_EQ(document.load(writeImage(dir, b)), LoadError::None);
    // Subscribing after the load means events records only what later calls raise.
    document.onBytesChanged([this](uint32_t offset, uint32_t count) { events.emplace_back(offset, count); });
  }
  // Reads one of the document's bytes while holding the block lock; the offset must lie inside the
  // file.
  uint8_t byteAt(uint32_t offset) {
    TBlockLock lock(document.block());
    return lock.bytes()[offset];
  }
};

TEST(DocumentTest, LoadDerivesTheModelAndAFailedLoadLeavesNothing) {
  Loaded l(test::standardImage());
  TDocument& d = l.document;
  ASSERT_TRUE(d.loaded());
  EXPECT_EQ(d.fileSize(), 0x800u);
  EXPECT_EQ(d.view.FileSize, 0x800u);
  EXPECT_TRUE(d.image().isPE);
  EXPECT_EQ(d.image().fileName, "image.exe");
  // A name is added so the failed load below can show that it clears the names too.
  d.names().add(0x401000, "start", 0);

  // Loading a missing file fails with Open and resets the size, header model, names and view to
  // empty.
  EXPECT_EQ(d.load(l.dir.file("missing.exe")), LoadError::Open);
  EXPECT_FALSE(d.loaded());
  EXPECT_EQ(d.fileSize(), 0u);
  EXPECT_FALSE(d.image().isPE);
  EXPECT_EQ(d.names().count(), 0u);
  EXPECT_EQ(d.view.FileSize, 0u);
}

TEST(DocumentTest, ChangeMemoryRebuildsTheHeaderModelAndRaisesOneEvent) {
  Loaded l(test::standardImage());
  TDocument& d = l.document;
  // The ImageBase field sits 0x34 bytes past the PE header at 0x80; the bytes are little-endian,
  // so 00 00 00 10 reads 0x10000000.
  const uint32_t imageBaseField = 0x80 + 0x34;
  const uint8_t newBase[] = {0x00, 0x00, 0x00, 0x10};
  ASSERT_TRUE(d.ChangeMemory(imageBaseField, newBase, sizeof newBase));
  EXPECT_EQ(d.image().imageBase, 0x10000000u);
  // File offset 0x400 lies 0x1000 past the base, so rebasing moves it from 0x401000 to 0x10001000.
  EXPECT_EQ(d.image().offsetToAddress(0x400), 0x10001000u);
  EXPECT_EQ(l.byteAt(imageBaseField + 3), 0x10);
  EXPECT_TRUE(d.FileChanged);
  EXPECT_EQ(l.events, (std::vector<std::pair<uint32_t, uint32_t>>{{imageBaseField, 4}}));
}

// The scan read the old bytes: a change stops it, and it starts again over
// the new ones. The byte written is the one already there, so the tables
// end as a scan of the file makes them.
TEST(DocumentTest, AByteChangeDuringTheScanStartsItAgain) {
  // Both documents load the same file: the tables of whole, scanned with runScan, are what d must
  // reach once its restarted scan ends.
  const std::string file = "/usr/lib/i386-linux-gnu/wine/i386-windows/shell32.dll";
  TDocument whole;
  ASSERT_EQ(whole.load(file), LoadError::None);
  whole.runScan(TScanOptions(), TScanCallbacks());
  TDocument d;
  ASSERT_EQ(d.load(file), LoadError::None);
  d.startScan(TScanOptions());
  ASSERT_TRUE(d.scanRunning());
  uint8_t byte = 0;
  {
    TBlockLock lock(d.block());
    byte = lock.bytes()[0x400];
  }
  // Writing the byte already at 0x400 keeps the content the same but is still a change, and that
  // restarts the scan.
  ASSERT_TRUE(d.ChangeMemory(0x400, &byte, 1));
  EXPECT_TRUE(d.scanRunning()) << "started again";
  while (d.scanRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(scanSummary(d.refTables()), scanSummary(whole.refTables()));
  EXPECT_EQ(d.refTables().JCRefs()->count(), whole.refTables().JCRefs()->count());
}

TEST(DocumentTest, ChangeMemoryRefusesRangesOutsideTheFile) {
  Loaded l(test::standardImage());
  const uint8_t bytes[4] = {1, 2, 3, 4};
  struct Case { uint32_t offset, count; };
  // Each is refused: 0x800 starts at the end, 0x7FF+2 runs one past it, a count of 0 writes
  // nothing, and 0xFFFFFFFF+2 and 0x7FE+0xFFFFFFFF wrap to 1 and 0x7FD in 32 bits.
  const Case refused[] = {{0x800, 1}, {0x7FF, 2}, {0x10, 0}, {0xFFFFFFFF, 2}, {0x7FE, 0xFFFFFFFF}};
  for (const Case& c : refused) EXPECT_FALSE(l.document.ChangeMemory(c.offset, bytes, c.count)) << c.offset;
  // A null source is refused as well; nothing here may raise an event, set FileChanged or touch
  // the last byte.
  EXPECT_FALSE(l.document.ChangeMemory(0, nullptr, 1));
  EXPECT_TRUE(l.events.empty());
  EXPECT_FALSE(l.document.FileChanged);
  EXPECT_EQ(l.byteAt(0x7FF), 0);

  EXPECT_TRUE(l.document.ChangeMemory(0x7FF, bytes, 1));  // the last byte
  EXPECT_EQ(l.byteAt(0x7FF), 1);
}

TEST(DocumentTest, TheTracersImportsSurviveAPatch) {
  test::PeBuilder b = test::standardImage();
  // Directory 1 is the import directory: one descriptor at file offset 0x600, with thunks at RVA
  // 0x2040 and the module name at 0x2080.
  b.directory(1, 0x2000, 40);
  b.u32(0x600, 0x2040).u32(0x600 + 12, 0x2080).u32(0x600 + 16, 0x2040);  // one descriptor
  b.u32(0x640, 0x80000001);                                                 // ordinal 1
  b.text(0x680, "USER32.dll");
  Loaded l(b);
  TImportRegistry& imports = l.document.imports();
  ASSERT_EQ(imports.modules().size(), 1u);
  // MessageBoxA is not among the file's imports, yet resolveImport gives it a nonzero pseudo
  // address in the module.
  const uint32_t pseudo = imports.resolveImport(imports.modules()[0].base, "MessageBoxA");
  ASSERT_NE(pseudo, 0u);
  const uint8_t zero = 0;
  // The patch rebuilds what derives from the bytes; the registry must keep both entries, ordinal 1
  // and MessageBoxA, and the same pseudo address.
  ASSERT_TRUE(l.document.ChangeMemory(0x10, &zero, 1));
  ASSERT_EQ(imports.functions().size(), 2u);
  EXPECT_EQ(imports.resolveImport(imports.modules()[0].base, "MessageBoxA"), pseudo);
}

}  // namespace
}  // namespace ryx

namespace ryx {
namespace {

TEST(DocumentTest, ADoubleClickedLineBecomesTheTraceLineAndTheSameLineClearsIt) {
  Loaded l(test::standardImage());
  TDocument& d = l.document;
  // Offset 0x420 is 0x20 past 0x400, which maps to 0x401000, so eip becomes 0x401020.
  d.toggleTraceLine(0x420);
  EXPECT_EQ(d.view.TracePosition, 0x420);
  EXPECT_EQ(d.trace().regs().eip, 0x401020u);
  d.toggleTraceLine(0x410);
  EXPECT_EQ(d.view.TracePosition, 0x410);
  EXPECT_EQ(d.trace().regs().eip, 0x401010u);
  // Toggling the line already set clears TracePosition to -1 but leaves the registers unchanged.
  d.toggleTraceLine(0x410);
  EXPECT_EQ(d.view.TracePosition, -1);
  EXPECT_EQ(d.trace().regs().eip, 0x401010u);
  // Past the file nothing changes.
  d.toggleTraceLine(0x800);
  EXPECT_EQ(d.view.TracePosition, -1);
}

}  // namespace
}  // namespace ryx
