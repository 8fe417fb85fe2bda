/*
 * Tests TFixedRegs, the traced thread's context. The tests cover register access through the
 * known-register view, the stack window's push, pop and offset reads and writes, and segment
 * answers gated by fixedSeg. They also cover the sorted breakpoint list and saving and loading the
 * record across record versions. load takes the bytes, their count and a version number, and
 * returns the number of bytes it consumed, or zero when the record is too short.
 */
#include "core/tracer/fixed_regs.h"

#include <gtest/gtest.h>

#include <cstring>

#include "flat_target.h"

namespace ryx {
namespace {

using test::TFlatTarget;

TEST(FixedRegs, KnownRegisterBlockIsTheContextsHead) {
  TFixedRegs regs;
  regs.setReg(3, 0x11223344);
  regs.known().fixed32 = 1 << 3;
  // known(2, 3) is true once bit 3 of fixed32 is set, and value(0, 7) gives BH, the second byte of
  // EBX's 0x11223344.
  EXPECT_TRUE(regs.known().known(2, 3));
  EXPECT_EQ(regs.known().value(2, 3), 0x11223344u);
  EXPECT_EQ(regs.known().value(0, 7), 0x33u);  // BH
  const uint8_t* head = reinterpret_cast<const uint8_t*>(&regs.head());
  // The head's byte 15 holds EBX's low byte, so the register dwords start three bytes into the
  // head.
  EXPECT_EQ(head[3 + 12], 0x44);
}

TEST(FixedRegs, StackPrimitivesStayInsideTheWindow) {
  TFlatTarget target;
  TFixedRegs regs;
  regs.initEntryPoint(target);
  // With ESP at stackBase the pushed dword lands just below the window and is not kept: ESP still
  // moves by 4 each way, but pop reads 0.
  regs.setReg(4, regs.stackBase);
  regs.push(0xAABBCCDD);
  EXPECT_EQ(regs.reg(4), regs.stackBase - 4);
  EXPECT_EQ(regs.pop(), 0u);
  EXPECT_EQ(regs.reg(4), regs.stackBase);

  regs.writeStack(0x3FFC, 0x12345678);  // last dword of the window
  EXPECT_EQ(regs.readStack(0x3FFC), 0x12345678u);
  // A dword starting at 0x3FFD would end past the window, so the write is dropped and the read
  // gives 0; an offset of 0xFFFFFFFF does not wrap around either.
  regs.writeStack(0x3FFD, 1);
  EXPECT_EQ(regs.readStack(0x3FFD), 0u);
  EXPECT_EQ(regs.readStack(0xFFFFFFFF), 0u);
}

TEST(FixedRegs, FixedSegmentsAnswerOnlyWhenFixed) {
  TFixedRegs regs;
  regs.setSegment(TFixedRegs::SS, 0x23);
  regs.setSegment(TFixedRegs::CS, 0x1B);
  // SS is bit 3 of fixedSeg. A segment named by its letter answers its value only while its bit is
  // set and 0 otherwise, and an unknown letter also gives 0.
  EXPECT_EQ(regs.getFixedSegment('s'), 0u);
  regs.setFixedSeg(1 << 3);
  EXPECT_EQ(regs.getFixedSegment('s'), 0x23u);
  EXPECT_EQ(regs.getFixedSegment('c'), 0u);
  regs.setFixedSeg(0x3F);
  EXPECT_EQ(regs.getFixedSegment('c'), 0x1Bu);
  EXPECT_EQ(regs.getFixedSegment('x'), 0u);
}

TEST(FixedRegs, BreakPointsStaySorted) {
  TFixedRegs regs;
  // Toggling inserts in order of file offset; toggling the same offset twice removes it and adds
  // it back.
  for (uint32_t offset : {300u, 100u, 200u}) regs.toggleBreakPoint(offset);
  ASSERT_EQ(regs.breakPoints().size(), 3u);
  EXPECT_EQ(regs.breakPoints()[0].fileOffset, 100u);
  EXPECT_EQ(regs.breakPoints()[2].fileOffset, 300u);
  regs.toggleBreakPoint(200);
  regs.toggleBreakPoint(200);
  EXPECT_EQ(regs.breakPoints().size(), 3u);
  EXPECT_TRUE(regs.isBreakPoint(200));
  EXPECT_FALSE(regs.isBreakPoint(150));
  regs.clearBreakPoints();
  EXPECT_FALSE(regs.isBreakPoint(100));
}

TEST(FixedRegs, RecordRoundTrips) {
  TFlatTarget target;
  TFixedRegs regs;
  regs.initEntryPoint(target);
  regs.setReg(0, 0xCAFEBABE);
  regs.known().fixed8 = 5;
  regs.setFixedSeg(9);
  regs.setSegment(TFixedRegs::GS, 0x2B);
  regs.trapPending = 1;
  regs.sehHead = 0x12345;
  regs.faultAddress = 0x1004;
  regs.faultWrite = 1;
  regs.toggleBreakPoint(0x1010);
  regs.toggleBreakPoint(0x1000);
  std::vector<uint8_t> record;
  regs.save(record);
  // The record is 85 fixed bytes, then the 16384-byte stack image, then 16 more bytes with the two
  // breakpoints present; byte 52 is trapPending.
  ASSERT_EQ(record.size(), 85u + 16384 + 16);
  EXPECT_EQ(record[52], 1);  // trapPending

  TFixedRegs loaded;
  loaded.initEntryPoint(target);  // start-up gives the flags outside the status bits
  ASSERT_EQ(loaded.load(record.data(), record.size(), 235), record.size());
  EXPECT_EQ(0, std::memcmp(&loaded.head(), &regs.head(), sizeof(TRegisterHead)));
  EXPECT_EQ(loaded.eip, regs.eip);
  EXPECT_EQ(loaded.trapPending, 1u);
  EXPECT_EQ(loaded.sehHead, 0x12345u);
  EXPECT_EQ(loaded.faultAddress, 0x1004u);
  EXPECT_EQ(loaded.faultWrite, 1u);
  EXPECT_EQ(loaded.breakPoints().size(), 2u);
  EXPECT_EQ(0, std::memcmp(loaded.stackBuffer(), regs.stackBuffer(), TFixedRegs::kStackSize));

  // Version 234 has no fault fields: they become 0.
  record.resize(record.size() - 8);
  ASSERT_EQ(loaded.load(record.data(), record.size(), 234), record.size());
  EXPECT_EQ(loaded.faultAddress, 0u);
  // A version-234 record that is one byte short makes load fail.
  record.resize(record.size() - 1);
  EXPECT_FALSE(loaded.load(record.data(), record.size(), 234));
}

// A version-229 record is 36 bytes: byte 0 reaches fixed8 and bytes 4 to 7 reach EAX. Fields it
// lacks, such as eip and the breakpoints, keep their values.
TEST(FixedRegs, OldRecordsHoldOnlyMasksAndRegisters) {
  TFixedRegs regs;
  regs.eip = 0x401000;
  regs.toggleBreakPoint(7);
  std::vector<uint8_t> record(36, 0);
  record[0] = 1;
  record[4] = 0x78;
  ASSERT_EQ(regs.load(record.data(), record.size(), 229), 36u);
  EXPECT_EQ(regs.known().fixed8, 1);
  EXPECT_EQ(regs.reg(0), 0x78u);
  EXPECT_EQ(regs.eip, 0x401000u);
  EXPECT_TRUE(regs.isBreakPoint(7));
}

// In version 235, eflags sits at byte 48, the stack image length at 57 and the image from 61. The
// loader keeps 16384 bytes of a longer image, skips the rest by the stored length, and still finds
// sehHead four bytes after it.
TEST(FixedRegs, LongStackImageIsSkippedAndFlagsMasked) {
  TFixedRegs source;
  std::vector<uint8_t> record;
  source.save(record);
  // Stretch L to 16388 and insert four bytes after the stack image.
  const uint32_t length = 16388;
  std::memcpy(record.data() + 57, &length, 4);
  record.insert(record.begin() + 61 + 16384, {1, 2, 3, 4});
  const uint32_t flags = 0xFFFFFFFF;
  std::memcpy(record.data() + 48, &flags, 4);
  uint32_t seh = 0xABCD;
  std::memcpy(record.data() + 61 + length + 4, &seh, 4);
  TFixedRegs loaded;
  ASSERT_EQ(loaded.load(record.data(), record.size(), 235), record.size());
  EXPECT_EQ(loaded.sehHead, 0xABCDu);
  EXPECT_EQ(loaded.eflags(), 0x0CD7u);  // status flags, DF and bit 1 only
}

}  // namespace
}  // namespace ryx
