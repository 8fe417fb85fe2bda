// The document's byte changes, undo and redo, and saves: what derives from
// the bytes follows every step, and the changed mark follows the history.
#include "core/document/document.h"

#include <gtest/gtest.h>

#include "../pe_builder.h"
#include "../temp_dir.h"

namespace ryx {
namespace {

using test::TempDir;

// Loads a built image with FileAlignment 0x200 and SizeOfImage 0x3000, written to a temporary
// file. Each byte-change notification is recorded as an (offset, count) pair so the tests can
// check the exact sequence.
struct LoadedDocument {
  LoadedDocument() {
    test::PeBuilder b = test::standardImage();
    b.u32(0x80 + 0x3C, 0x200);
    b.u32(0x80 + 0x50, 0x3000);  // SizeOfImage
    bytes.assign(b.bytes.begin(), b.bytes.end());
    path = dir.write("prog.exe", bytes);
    EXPECT_EQ(doc.load(path), LoadError::None);
    doc.onBytesChanged([this](uint32_t offset, uint32_t count) { events.push_back({offset, count}); });
  }
  // Reads the current byte while holding the block lock, not from the original bytes.
  uint8_t byteAt(uint32_t offset) {
    TBlockLock lock(doc.block());
    return lock.bytes()[offset];
  }

  TempDir dir;
  std::string bytes, path;
  TDocument doc;
  std::vector<std::pair<uint32_t, uint32_t>> events;
};

// Two bytes written in one change come back one byte per Undo. The first Undo restores only 0x81,
// leaving "PX", which is still not PE. The second restores 'P', and the changed mark clears once
// the history is back at the loaded state. Redo reapplies only the first byte, giving the four
// events listed.
TEST(DocumentEditing, ChangesUndoAndRedoRebuildTheImageModel) {
  LoadedDocument d;
  ASSERT_EQ(d.doc.image().isPE, 1u);
  const uint8_t notPe[2] = {'X', 'X'};
  ASSERT_TRUE(d.doc.ChangeMemory(0x80, notPe, 2));
  EXPECT_EQ(d.doc.image().isPE, 0u);
  EXPECT_TRUE(d.doc.FileChanged);
  TUndoStep s = d.doc.Undo();
  EXPECT_TRUE(s.done);
  EXPECT_EQ(s.fileOffset, 0x81u);
  EXPECT_EQ(d.doc.image().isPE, 0u);  // "PX" still
  d.doc.Undo();
  EXPECT_EQ(d.doc.image().isPE, 1u);
  EXPECT_FALSE(d.doc.FileChanged);
  EXPECT_FALSE(d.doc.Undo().done);
  d.doc.Redo();
  EXPECT_EQ(d.byteAt(0x80), 'X');
  EXPECT_TRUE(d.doc.FileChanged);
  EXPECT_EQ(d.events, (std::vector<std::pair<uint32_t, uint32_t>>{{0x80, 2}, {0x81, 1}, {0x80, 1}, {0x80, 1}}));
}

// A write past the end (two bytes at the last offset), a null source and a zero count are each
// refused before any history step or notification.
TEST(DocumentEditing, RefusedChangesTouchNothing) {
  LoadedDocument d;
  const uint8_t two[2] = {1, 2};
  EXPECT_FALSE(d.doc.ChangeMemory(d.doc.fileSize() - 1, two, 2));
  EXPECT_FALSE(d.doc.ChangeMemory(0, nullptr, 1));
  EXPECT_FALSE(d.doc.ChangeMemory(0, two, 0));
  EXPECT_FALSE(d.doc.FileChanged);
  EXPECT_FALSE(d.doc.history().canUndo());
  EXPECT_TRUE(d.events.empty());
}

// Saving writes prog.bak with the original bytes and clears the changed mark. With the history
// kept, Undo moves away from the saved bytes, so the document is marked changed again. With the
// history dropped, Undo has nothing to do and the mark stays clear.
TEST(DocumentEditing, SavingClearsTheChangedMarkAndKeepsOrDropsTheHistory) {
  for (bool keepUndo : {true, false}) {
    LoadedDocument d;
    const uint8_t nop = 0x90;
    ASSERT_TRUE(d.doc.ChangeMemory(0x400, &nop, 1));
    TSaveOutcome o = d.doc.save(d.path, true, keepUndo);
    ASSERT_TRUE(o.ok) << o.message.text;
    EXPECT_FALSE(d.doc.FileChanged);
    EXPECT_EQ(TempDir::read(d.dir.file("prog.bak")), d.bytes);
    EXPECT_EQ(uint8_t(TempDir::read(d.path)[0x400]), 0x90);
    EXPECT_EQ(d.doc.history().canUndo(), keepUndo);
    d.doc.Undo();
    EXPECT_EQ(d.doc.FileChanged, keepUndo);
  }
}

// The enlarged layout rounds raw data up to the virtual size. Zeroing FileAlignment makes
// saveEnlarged refuse with a message and leave the document marked changed; a document with
// nothing loaded is refused with its own message.
TEST(DocumentEditing, EnlargedSaveWritesTheNewLayoutOrTheRefusal) {
  LoadedDocument d;
  TSaveOutcome o = d.doc.saveEnlarged(d.dir.file("big.exe"), true, true);
  ASSERT_TRUE(o.ok) << o.message.text;
  // .data's virtual size 0x300 exceeds its 0x200 raw bytes: one more block.
  EXPECT_EQ(TempDir::read(d.dir.file("big.exe")).size(), d.bytes.size() + 0x200);
  const uint8_t zero[4] = {};
  d.doc.ChangeMemory(0x80 + 0x3C, zero, 4);
  o = d.doc.saveEnlarged(d.dir.file("big2.exe"), true, true);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.message.text, "文件对齐不可以是零!");
  EXPECT_TRUE(d.doc.FileChanged);
  TDocument empty;
  EXPECT_EQ(empty.save(d.dir.file("x"), true, true).message.text, "应该保存什么???");
}

// A directory named prog.bak that is not empty makes the backup fail. The save then stops with a
// question, leaves the file untouched and keeps the changed mark; saving again without a backup
// succeeds.
TEST(DocumentEditing, AFailedBackupAsksBeforeSavingWithoutOne) {
  LoadedDocument d;
  std::filesystem::create_directories(d.dir.file("prog.bak"));
  d.dir.write("prog.bak/keep", "x");
  const uint8_t nop = 0x90;
  d.doc.ChangeMemory(0x400, &nop, 1);
  TSaveOutcome o = d.doc.save(d.path, true, true);
  EXPECT_FALSE(o.ok);
  EXPECT_TRUE(o.backupFailed);
  EXPECT_EQ(o.message.icon, MsgIcon::Question);
  EXPECT_TRUE(d.doc.FileChanged);
  EXPECT_EQ(TempDir::read(d.path), d.bytes);
  EXPECT_TRUE(d.doc.save(d.path, false, true).ok);
}

// Reloading drops the undo history and the changed mark, even though the loaded path is the same.
TEST(DocumentEditing, LoadingDiscardsTheHistory) {
  LoadedDocument d;
  const uint8_t nop = 0x90;
  d.doc.ChangeMemory(0x400, &nop, 1);
  ASSERT_EQ(d.doc.load(d.path), LoadError::None);
  EXPECT_FALSE(d.doc.history().canUndo());
  EXPECT_FALSE(d.doc.FileChanged);
}

// Removing a relocation turns its entry into a filler through the history:
// the mark goes, Undo brings it back; bytes without an entry change nothing.
TEST(DocumentEditing, RemovingARelocationIsUndoable) {
  // A 12-byte relocation block at file 0x600 for page RVA 0x1000 has two entries: 0x3010, which is
  // type 3 at offset 0x010, and 0x0020, which is type 0. Directory 5 points the image at it.
  test::PeBuilder b = test::standardImage();
  b.u32(0x600, 0x1000), b.u32(0x604, 12), b.u32(0x608, 0x3010 | 0x0020u << 16);
  b.directory(5, 0x2000, 12);
  TempDir dir;
  TDocument doc;
  ASSERT_EQ(doc.load(dir.write("reloc.exe", std::string(b.bytes.begin(), b.bytes.end()))), LoadError::None);
  ASSERT_NE(doc.relocationMarks(), nullptr);
  // The type-3 entry covers RVA 0x1010 to 0x1013, which is file 0x410 to 0x413; 0x412 falls inside
  // it.
  EXPECT_EQ(doc.relocationEntryOffset(0x412), 0x608u);  // .text: file 0x400 is RVA 0x1000
  EXPECT_EQ(doc.relocationEntryOffset(0x420), kNone);   // a type-0 entry covers nothing
  EXPECT_FALSE(doc.removeRelocation(0x420));
  EXPECT_FALSE(doc.FileChanged);

  // Any byte of the covered span works; 0x413 is its last. The entry word becomes 0x0010: its
  // offset is kept and its type is cleared to 0.
  ASSERT_TRUE(doc.removeRelocation(0x413));
  EXPECT_EQ(doc.relocationMarks()->isRelocated(0x1010), 0);
  EXPECT_EQ(doc.relocationEntryOffset(0x412), kNone);
  {
    TBlockLock lock(doc.block());
    EXPECT_EQ(lock.bytes()[0x609], 0x00);
    EXPECT_EQ(lock.bytes()[0x608], 0x10);
  }
  EXPECT_TRUE(doc.FileChanged);
  // Undo restores the entry word, and the rebuilt marks show RVA 0x1010 as relocated again.
  EXPECT_TRUE(doc.Undo().done);
  ASSERT_NE(doc.relocationMarks(), nullptr);
  EXPECT_EQ(doc.relocationMarks()->isRelocated(0x1010), 1);
}

}  // namespace
}  // namespace ryx
