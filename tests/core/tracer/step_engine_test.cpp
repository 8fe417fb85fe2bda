// The single-step engine over a flat image: memory operands and what they
// record, stack and string conversions, emulated transfers and their
// history entries, refusals and their result codes.
#include <gtest/gtest.h>

#include <cstring>

#include "../prompt_recorder.h"
#include "flat_target.h"

namespace ryx {
namespace {

using test::TAccess;
using test::TFlatTarget;
using test::TRecorder;

constexpr uint32_t kBase = TFlatTarget::kBase;
constexpr uint32_t kCodeAddress = kBase + TFlatTarget::kCode;
constexpr uint32_t kStackBase = TFlatTarget::kStackBase;
// One past the stack window, 16384 bytes above kStackBase, so readStack(16380) is the dword just
// under it.
constexpr uint32_t kTop = kStackBase + 16384;

// Little-endian bytes of a dword, used to build displacements and immediates.
std::vector<uint8_t> le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
std::vector<uint8_t> cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// SetUp places the context at the entry point and hooks the recorder in as traceVis, so each test
// logs the engine's memory accesses and executed ranges.
class StepEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    regs.initEntryPoint(target);
    regs.traceVis = &recorder;
  }
  void code(std::vector<uint8_t> bytes) { target.setCode(regs, std::move(bytes)); }
  int step() { return target.step(regs); }

  TFlatTarget target;
  TFixedRegs regs;
  TRecorder recorder;
};

// --- Memory operands ------------------------------------------------------------

struct OperandCase {
  const char* name;
  std::vector<uint8_t> code;
  uint32_t reg;  // register set to `value` before the step
  uint32_t value;
  // Checks the step's effect on the context or on the image.
  bool (*effect)(const TFixedRegs&, const TFlatTarget&);
  // Expected log of image accesses as file offset, write flag and width; cases that touch only the
  // stack window, FS or nothing expect an empty log.
  std::vector<TAccess> accesses;
};

// Every case restores the context and fills 0x2000 to 0x203F with bytes equal to their low offset,
// so a dword reads as four counting bytes, such as 0x07060504 at 0x2004.
TEST_F(StepEngine, MemoryOperandsReachTheirGuestBytes) {
  // mov [eax*4+disp32],bx with EAX = 2 writes two bytes at 0x400000 + 0x2000 + 8, file offset
  // 0x2008, and keeps 0x0B0A above them. bts with ECX = 0x5C (92) reaches bit 92 - 64 = 28 of the
  // dword at 0x2008. The 16-bit lea adds BX 0xFFF8 and 0x10 and wraps to 0x0008.
  const OperandCase cases[] = {
      {"mov eax,[ebx+4]", {0x8B, 0x43, 0x04}, 3, kBase + 0x2000,
       [](const TFixedRegs& r, const TFlatTarget&) { return r.reg(0) == 0x07060504u; }, {{0x2004, false, 4}}},
      {"add dword [esi],7 on the stack", {0x83, 0x06, 0x07}, 6, kStackBase + 0x100,
       [](const TFixedRegs& r, const TFlatTarget&) { return r.readStack(0x100) == 0x03020100u + 7; }, {}},
      {"mov [eax*4+disp32],bx", {0x66, 0x89, 0x1C, 0x85, 0x00, 0x20, 0x40, 0x00}, 0, 2,
       [](const TFixedRegs&, const TFlatTarget& t) { return t.dword(0x2008) == 0x0B0A0000u + 0x4455; },
       {{0x2008, true, 2}}},
      {"mov byte [ecx-1],0x5A", {0xC6, 0x41, 0xFF, 0x5A}, 1, kBase + 0x2001,
       [](const TFixedRegs&, const TFlatTarget& t) { return t.dword(0x2000) == 0x0302015Au; }, {{0x2000, true, 1}}},
      {"mov al,[abs]", cat({0xA0}, le32(kBase + 0x2003)), 0, 0,
       [](const TFixedRegs& r, const TFlatTarget&) { return r.reg(0) == 3u; }, {{0x2003, false, 1}}},
      {"mov eax,fs:[0]", {0x64, 0xA1, 0, 0, 0, 0}, 0, 0,
       [](const TFixedRegs& r, const TFlatTarget&) { return r.reg(0) == r.sehHead; }, {}},
      {"movzx eax,word [edx]", {0x0F, 0xB7, 0x02}, 2, kBase + 0x2010,
       [](const TFixedRegs& r, const TFlatTarget&) { return r.reg(0) == 0x1110u; }, {{0x2010, false, 2}}},
      {"sete [edi], rep prefix left out", {0xF3, 0x0F, 0x94, 0x07}, 7, kBase + 0x2020,
       [](const TFixedRegs&, const TFlatTarget& t) { return t.dword(0x2020) == 0x23222101u; }, {{0x2020, true, 1}}},
      {"lock cmpxchg [esi],ebx finds eax", {0xF0, 0x0F, 0xB1, 0x1E}, 6, kBase + 0x2000,
       [](const TFixedRegs&, const TFlatTarget& t) { return t.dword(0x2000) == 0x12344455u; },
       {{0x2000, true, 4}}},
      {"bts [edi],ecx reaches the dword the bit offset selects", {0x0F, 0xAB, 0x0F}, 7, kBase + 0x2000,
       [](const TFixedRegs&, const TFlatTarget& t) { return t.dword(0x2008) == 0x0B0A0908u + 0x10000000; },
       {{0x2008, true, 4}}},
      {"cmpxchg8b [esi] loads edx:eax when they differ", {0x0F, 0xC7, 0x0E}, 6, kBase + 0x2008,
       [](const TFixedRegs& r, const TFlatTarget&) { return r.reg(0) == 0x0B0A0908u && r.reg(2) == 0x0F0E0D0Cu; },
       {{0x2008, true, 8}}},
      {"cmovne eax,[edx] reads when the condition fails", {0x0F, 0x45, 0x02}, 2, kBase + 0x2004,
       [](const TFixedRegs& r, const TFlatTarget&) { return r.reg(0) == 0x03020100u; }, {{0x2004, false, 4}}},
      {"lea with a 16-bit address", {0x67, 0x8D, 0x47, 0x10}, 3, 0x1234FFF8,
       [](const TFixedRegs& r, const TFlatTarget&) { return r.reg(0) == 0x0008u; }, {}},
  };
  for (const OperandCase& c : cases) {
    SCOPED_TRACE(c.name);
    regs.initEntryPoint(target);
    for (uint32_t i = 0; i < 0x40; ++i) target.bytes[0x2000 + i] = uint8_t(i);
    // EAX below equals the first data dword, so cmpxchg [esi],ebx with ESI at 0x2000 finds a match
    // and stores EBX, 0x12344455.
    regs.setReg(3, 0x12344455);
    regs.setReg(0, 0x03020100);  // the first dword, and ZF set by the setup below
    regs.setReg(1, 0x5C);        // bit 28 of the third dword
    regs.setEflags(regs.eflags() | 0x40);
    // The case's own register is set last and overrides the setup. For cmpxchg8b, ESI points at
    // 0x2008, whose 0x0B0A0908 differs from EAX, so EDX:EAX is loaded and the access still logs as
    // an 8-byte write.
    regs.setReg(c.reg, c.value);
    recorder.accesses.clear();
    code(c.code);
    ASSERT_EQ(step(), kTraceOk);
    EXPECT_TRUE(c.effect(regs, target));
    EXPECT_EQ(recorder.accesses, c.accesses);
    // A successful step leaves EIP just past the instruction.
    EXPECT_EQ(regs.eip, kCodeAddress + c.code.size());
  }
}

TEST_F(StepEngine, RelocatedReadAndWriteReachTheFile) {
  target.setDword(0x2004, 0xDEADBEEF);
  regs.setReg(3, kBase + 0x2000);
  code({0x8B, 0x43, 0x04,                                // mov eax,[ebx+4]
        0x89, 0x43, 0x08});                              // mov [ebx+8],eax
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(0), 0xDEADBEEFu);
  EXPECT_EQ(regs.eip, kCodeAddress + 3);
  // The read does not count as a file change; the write lands in the image and calls fileChanged
  // once.
  EXPECT_EQ(target.changes, 0);
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(target.dword(0x2008), 0xDEADBEEFu);
  EXPECT_EQ(target.changes, 1);
  ASSERT_EQ(recorder.executed.size(), 2u);
  // executed holds the second instruction as file offset 0x1003 and length 3.
  EXPECT_EQ(recorder.executed[1], (std::pair<uint32_t, uint32_t>(0x1003, 3)));
}

// A write to kBase + 0x5000, past the 0x3000-byte image, is refused with faultAddress 0x5000 and
// faultWrite 1, and EIP and EAX keep their values.
TEST_F(StepEngine, IllegalOperandsFailTheStepAndRecordTheFault) {
  const uint32_t eax = regs.reg(0);
  regs.setReg(3, kBase + 0x5000);
  code({0x89, 0x03});  // mov [ebx],eax
  EXPECT_EQ(step(), kTraceIllegalAddress);
  EXPECT_EQ(regs.faultAddress, 0x5000u);
  EXPECT_EQ(regs.faultWrite, 1u);
  EXPECT_EQ(regs.eip, kCodeAddress);
  EXPECT_EQ(regs.reg(0), eax);

  // A dword that starts in the file's last three bytes does not fit.
  regs.setReg(3, kBase + TFlatTarget::kSize - 2);
  code({0x8B, 0x03});
  EXPECT_EQ(step(), kTraceIllegalAddress);
  // 16-bit addressing: [bx+2] is a small address below the image.
  regs.setReg(3, 0x12340010);
  code({0x67, 0x8B, 0x47, 0x02});
  EXPECT_EQ(step(), kTraceIllegalAddress);
  // BX 0x0010 + 2 = 0x12, and the access is a read, so faultWrite goes back to 0.
  EXPECT_EQ(regs.faultAddress, 0x12u);
  EXPECT_EQ(regs.faultWrite, 0u);
  // Other FS cells do not exist.
  code({0x64, 0xA1, 0x18, 0, 0, 0});
  EXPECT_EQ(step(), kTraceIllegalAddress);
}

// fs:[0] is read from and written to sehHead, and fs:[4] reads kTop, the stack window's end.
TEST_F(StepEngine, FsZeroIsTheExceptionChainHead) {
  regs.sehHead = 0x00401234;
  code({0x64, 0xA1, 0, 0, 0, 0,                // mov eax,fs:[0]
        0x64, 0x89, 0x25, 0, 0, 0, 0,          // mov fs:[0],esp
        0x64, 0x8B, 0x0D, 4, 0, 0, 0});        // mov ecx,fs:[4]
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(0), 0x00401234u);
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.sehHead, regs.reg(4));
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(1), kTop);
}

// --- Stack conversions ------------------------------------------------------------

TEST_F(StepEngine, PushAndPopRunOnTheStackWindow) {
  // push esp stores ESP as it was before the push, kTop - 4, and pop esp loads the popped dword
  // into ESP instead of adding 4 to it.
  regs.setReg(4, kTop);
  code({0x68, 0x78, 0x56, 0x34, 0x12,  // push 12345678h
        0x54,                          // push esp
        0x5B,                          // pop ebx
        0x5C});                        // pop esp
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(4), kTop - 4);
  EXPECT_EQ(regs.readStack(16380), 0x12345678u);
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.readStack(16376), kTop - 4);  // the guest's ESP, not a sandbox address
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(3), kTop - 4);
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(4), 0x12345678u);
}

// With ESP 2 bytes above kStackBase there is no room for a dword, so the push is refused without
// moving ESP or EIP; a pop from above kTop is refused the same way.
TEST_F(StepEngine, PushOutsideTheWindowIsRefused) {
  regs.setReg(4, kStackBase + 2);
  code({0x50});
  EXPECT_EQ(step(), kTraceIllegalStack);
  EXPECT_EQ(regs.reg(4), kStackBase + 2);
  EXPECT_EQ(regs.eip, kCodeAddress);
  regs.setReg(4, kTop + 4);  // pop from above the window
  code({0x58});
  EXPECT_EQ(step(), kTraceIllegalStack);
}

// With ESP inside the image the stack lives in the file. The push writes file offset 0x20FC and
// counts as a change, and both accesses are logged, unlike accesses to the window.
TEST_F(StepEngine, AStackInTheFileIsWrittenAndRecorded) {
  regs.setReg(4, kBase + 0x2100);
  regs.setReg(0, 0xA5A5A5A5);
  code({0x50, 0x5A});  // push eax; pop edx
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(target.dword(0x20FC), 0xA5A5A5A5u);
  EXPECT_EQ(target.changes, 1);
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(2), 0xA5A5A5A5u);
  EXPECT_EQ(regs.reg(4), kBase + 0x2100);
  EXPECT_EQ(recorder.accesses, (std::vector<TAccess>{{0x20FC, true, 4}, {0x20FC, false, 4}}));
}

// The dword popped from kTop - 8 goes to [esp] with ESP already raised to kTop - 4.
TEST_F(StepEngine, PopToMemoryAddressesWithTheIncrementedEsp) {
  regs.setReg(4, kTop - 8);
  regs.writeStack(16376, 0x11111111);
  code({0x8F, 0x44, 0x24, 0x00});  // pop dword [esp]
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(4), kTop - 4);
  EXPECT_EQ(regs.readStack(16380), 0x11111111u);
}

TEST_F(StepEngine, EmulatedFrames) {
  regs.setReg(4, kTop);
  for (uint32_t r : {0u, 1u, 2u, 3u, 5u, 6u, 7u}) regs.setReg(r, 0x100 + r);
  code({0x60,                    // pushad
        0x61,                    // popad
        0xC8, 0x10, 0x00, 0x00,  // enter 10h,0
        0xC9});                  // leave
  // pushad stores EAX, ECX, EDX, EBX, the old ESP, EBP, ESI and EDI downward in 32 bytes, so the
  // old ESP is the fifth dword from the top (16384 - 20) and EDI the lowest (0x107).
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(4), kTop - 32);
  EXPECT_EQ(regs.readStack(16384 - 20), kTop);  // the ESP before the instruction
  EXPECT_EQ(regs.readStack(16384 - 32), 0x107u);
  for (uint32_t r : {0u, 1u, 2u, 3u, 5u, 6u, 7u}) regs.setReg(r, 0);
  // popad restores the seven registers, skips the stored ESP, and leaves ESP at kTop.
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(4), kTop);
  for (uint32_t r : {0u, 1u, 2u, 3u, 5u, 6u, 7u}) EXPECT_EQ(regs.reg(r), 0x100 + r);
  // enter 10h,0 pushes EBP, sets EBP to kTop - 4 and reserves 0x10 more bytes; leave undoes both
  // and restores EBP to 0x105.
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(5), kTop - 4);
  EXPECT_EQ(regs.reg(4), kTop - 4 - 0x10);
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(4), kTop);
  EXPECT_EQ(regs.reg(5), 0x105u);

  // pushad needs 32 bytes, but only 8 are left above kStackBase, so the step is refused and ESP is
  // unchanged.
  regs.setReg(4, kStackBase + 8);
  code({0x60});
  EXPECT_EQ(step(), kTraceIllegalStack);
  EXPECT_EQ(regs.reg(4), kStackBase + 8);
}

// EFLAGS gets CF but not TF, and the step still ends in kTraceException with EIP past popfd. The
// pending trap then stops the next step in place until initEntryPoint clears it.
TEST_F(StepEngine, PopfdWithTheTrapFlagLeavesAPendingTrap) {
  regs.setReg(4, kTop - 4);
  regs.writeStack(16380, 0x100 | 0x1 | 0x200);
  code({0x9D, 0x90});
  EXPECT_EQ(step(), kTraceException);
  EXPECT_EQ(regs.readStack(16380), 0x201u);  // cleared in memory before the pop
  EXPECT_EQ(regs.eflags() & 0x100, 0u);
  EXPECT_EQ(regs.eflags() & 1, 1u);
  EXPECT_EQ(regs.eip, kCodeAddress + 1);
  EXPECT_EQ(step(), kTraceException);
  EXPECT_EQ(regs.eip, kCodeAddress + 1);
  regs.initEntryPoint(target);
  EXPECT_EQ(regs.trapPending, 0u);
}

// --- String instructions -------------------------------------------------------

TEST_F(StepEngine, RepMovsbRepeatsOnTheSameInstruction) {
  // Each step moves one byte and leaves EIP on the rep movsb while ECX is not 0; the third step
  // brings ECX to 0 and moves EIP past. ESI walks the file and EDI walks the window from offset
  // 0x40 to 0x43.
  std::memcpy(target.bytes.data() + 0x2000, "abc", 3);
  regs.setReg(6, kBase + 0x2000);
  regs.setReg(7, kStackBase + 0x40);
  regs.setReg(1, 3);
  code({0xF3, 0xA4, 0x90});
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(step(), kTraceOk);
    EXPECT_EQ(regs.eip, kCodeAddress);
  }
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.eip, kCodeAddress + 2);
  EXPECT_EQ(regs.reg(1), 0u);
  EXPECT_EQ(regs.reg(6), kBase + 0x2003);
  EXPECT_EQ(regs.reg(7), kStackBase + 0x43);
  EXPECT_EQ(0, std::memcmp(regs.stackBuffer() + 0x40, "abc", 3));

  regs.eip = kCodeAddress;  // ECX = 0: only EIP moves
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.eip, kCodeAddress + 2);
  EXPECT_EQ(regs.reg(6), kBase + 0x2003);
}

// Each step compares one byte. 'x' differs and EIP stays; 'y' matches and the repeat ends after
// two bytes, with ECX = 10 - 2 = 8 and EDI one past the match.
TEST_F(StepEngine, RepneScasbStopsAtTheMatch) {
  std::memcpy(target.bytes.data() + 0x2000, "xyz", 3);
  regs.setReg(7, kBase + 0x2000);
  regs.setReg(0, 'y');
  regs.setReg(1, 10);
  code({0xF2, 0xAE});
  EXPECT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.eip, kCodeAddress);
  EXPECT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.eip, kCodeAddress + 2);
  EXPECT_EQ(regs.reg(1), 8u);
  EXPECT_EQ(regs.reg(7), kBase + 0x2002);
}

// Sources and destinations may lie in the file or in the stack window. Addresses 0x10 and
// 0x7000000 are in neither and fail, and an FS override on a string instruction is unsupported.
TEST_F(StepEngine, StringForms) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
    uint32_t esi, edi;
    int result;
  };
  const Case cases[] = {
      {"stosd into the file", {0xAB}, 0, kBase + 0x2000, kTraceOk},
      {"lodsw from the stack", {0x66, 0xAD}, kStackBase, 0, kTraceOk},
      {"cmpsb", {0xA6}, kBase + 0x2000, kStackBase, kTraceOk},
      {"movsd from nowhere", {0xA5}, 0x10, kStackBase, kTraceIllegalAddress},
      {"stosb to nowhere", {0xAA}, 0, 0x7000000, kTraceIllegalAddress},
      {"fs lodsd", {0x64, 0xAD}, kStackBase, 0, kTraceUnsupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    regs.initEntryPoint(target);
    regs.setReg(6, c.esi);
    regs.setReg(7, c.edi);
    code(c.code);
    EXPECT_EQ(step(), c.result);
  }
}

// F3 90 is pause, not a repeated nop: it runs once and ECX stays 5.
TEST_F(StepEngine, PauseRunsOnceAndKeepsEcx) {
  regs.setReg(1, 5);
  code({0xF3, 0x90});
  EXPECT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(1), 5u);
  EXPECT_EQ(regs.eip, kCodeAddress + 2);
}

// The decoder's later instruction sets are listed, not run: each is refused
// and changes nothing.
TEST_F(StepEngine, LaterInstructionSetsAreRefused) {
  const std::vector<std::vector<uint8_t>> codes = {
      {0x0F, 0x1F, 0x00},                    // multi-byte nop
      {0x66, 0x0F, 0x6F, 0xC1},              // movdqa
      {0x0F, 0x28, 0xC1},                    // movaps
      {0xF3, 0x0F, 0xB8, 0xC1},              // popcnt
      {0x0F, 0x38, 0xF0, 0x01},              // movbe
      {0x0F, 0xC7, 0xF0},                    // rdrand
      {0x0F, 0xAE, 0xE8},                    // lfence
      {0xC5, 0xF8, 0x77},                    // vzeroupper
      {0xC4, 0xE2, 0x60, 0xF2, 0xC1},        // andn
      {0x62, 0xF1, 0x7C, 0x48, 0x58, 0xC1},  // an EVEX vaddps
  };
  for (const std::vector<uint8_t>& c : codes) {
    SCOPED_TRACE(testing::PrintToString(c));
    regs.initEntryPoint(target);
    code(c);
    const uint32_t eax = regs.reg(0);
    // A refused instruction leaves EIP and EAX untouched.
    EXPECT_EQ(step(), kTraceUnsupported);
    EXPECT_EQ(regs.eip, kCodeAddress);
    EXPECT_EQ(regs.reg(0), eax);
  }
}

// --- Control transfers -----------------------------------------------------------

TEST_F(StepEngine, ConditionalJumpsAndTheirHistory) {
  regs.setEflags(0x202);  // ZF clear
  code({0x74, 0x10});     // jz +10h
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.eip, kCodeAddress + 2);
  EXPECT_EQ(target.returns.count(), 0u);
  regs.setEflags(0x242);
  regs.eip = kCodeAddress;
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.eip, kCodeAddress + 0x12);
  // A taken jz adds a kReturnJump entry at the jump's own file offset, kCode; the fall-through
  // above added none.
  ASSERT_EQ(target.returns.count(), 1u);
  EXPECT_EQ(target.returns.entry(0).kind, kReturnJump);
  EXPECT_EQ(target.returns.entry(0).fileOffset, TFlatTarget::kCode);
}

TEST_F(StepEngine, TransferTable) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
    uint32_t ecx, eflags;
    uint32_t eip;  // expected EIP after the step, relative to the code
    uint32_t ecxAfter;
    int result;
  };
  // EIP counts from the next instruction: jmp near gives 0x100 + 5 = 0x105 and jnz near gives 0x10
  // + 6 = 0x16. loop decrements ECX before testing it, so ECX 2 jumps and ECX 1 falls through with
  // 0. loope with ZF clear falls through but still decrements 5 to 4. EFLAGS 0x282 sets SF with OF
  // clear, so jl jumps. With a 66 prefix, jcxz tests CX, which is 0 in 0x10000, and lands at 3 +
  // 0x10.
  const Case cases[] = {
      {"jmp short back", {0xEB, 0xFE}, 1, 0x202, 0, 1, kTraceOk},
      {"jmp near", {0xE9, 0x00, 0x01, 0x00, 0x00}, 1, 0x202, 0x105, 1, kTraceOk},
      {"jnz near taken", {0x0F, 0x85, 0x10, 0x00, 0x00, 0x00}, 1, 0x202, 0x16, 1, kTraceOk},
      {"jo not taken", {0x70, 0x10}, 1, 0x202, 2, 1, kTraceOk},
      {"jl taken (SF != OF)", {0x7C, 0x10}, 1, 0x282, 0x12, 1, kTraceOk},
      {"loop taken", {0xE2, 0x10}, 2, 0x202, 0x12, 1, kTraceOk},
      {"loop ends", {0xE2, 0x10}, 1, 0x202, 2, 0, kTraceOk},
      {"loope with ZF clear", {0xE1, 0x10}, 5, 0x202, 2, 4, kTraceOk},
      {"loopne with ZF clear", {0xE0, 0x10}, 5, 0x202, 0x12, 4, kTraceOk},
      {"jecxz", {0xE3, 0x10}, 0, 0x202, 0x12, 0, kTraceOk},
      {"jcxz with a 16-bit operand", {0x66, 0xE3, 0x10}, 0x10000, 0x202, 0x13, 0x10000, kTraceOk},
      {"jump outside the file", {0xE9, 0x00, 0x00, 0x00, 0x10}, 1, 0x202, 0, 1, kTraceIllegalAddress},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    regs.initEntryPoint(target);
    regs.setReg(1, c.ecx);
    regs.setEflags(c.eflags);
    code(c.code);
    EXPECT_EQ(step(), c.result);
    EXPECT_EQ(regs.eip - kCodeAddress, c.eip);
    EXPECT_EQ(regs.reg(1), c.ecxAfter);
  }
}

// call +0Bh pushes kCodeAddress + 5 and adds a history entry at that return's file offset. The ret
// to the same address pops it and removes the entry, leaving only the initial goto.
TEST_F(StepEngine, CallAndMatchingReturnLeaveTheHistory) {
  target.returns.addReturn(kReturnGoto, 0x40);
  regs.setReg(4, kTop);
  code({0xE8, 0x0B, 0x00, 0x00, 0x00});  // call +0Bh -> code + 0x10
  target.bytes[0x1010] = 0xC3;
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.eip, kCodeAddress + 0x10);
  EXPECT_EQ(regs.readStack(16380), kCodeAddress + 5);
  EXPECT_EQ(target.returns.count(), 2u);
  EXPECT_EQ(target.returns.entry(1).fileOffset, TFlatTarget::kCode + 5);
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.eip, kCodeAddress + 5);
  EXPECT_EQ(regs.reg(4), kTop);
  EXPECT_EQ(target.returns.count(), 1u);

  // A return elsewhere adds a RET entry with the RET's position.
  regs.setReg(4, kTop - 4);
  regs.writeStack(16380, kBase + 0x1800);
  regs.eip = kCodeAddress + 0x10;
  // The ret at kCode + 0x10 goes to kBase + 0x1800, which matches no entry.
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(target.returns.count(), 2u);
  EXPECT_EQ(target.returns.entry(1).kind, kReturnRet);
  EXPECT_EQ(target.returns.entry(1).fileOffset, TFlatTarget::kCode + 0x10);
}

// call eax pushes a return address and jmp ebx moves without the stack. ret 8 pops the return
// address and 8 more bytes, so ESP ends at kTop + 8, above the window.
TEST_F(StepEngine, RegisterTransfersAndReturnImmediate) {
  regs.setReg(4, kTop);
  regs.setReg(0, kBase + 0x1100);
  code({0xFF, 0xD0});  // call eax
  target.bytes[0x1100] = 0xFF;
  target.bytes[0x1101] = 0xE3;  // jmp ebx
  target.bytes[0x1200] = 0xC2;  // ret 8
  target.bytes[0x1201] = 0x08;
  regs.setReg(3, kBase + 0x1200);
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.eip, kBase + 0x1100);
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.eip, kBase + 0x1200);
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.eip, kCodeAddress + 2);
  EXPECT_EQ(regs.reg(4), kTop + 8);

  regs.setReg(4, kStackBase + 2);  // no room for the return address
  regs.eip = kCodeAddress;
  EXPECT_EQ(step(), kTraceIllegalStack);
  regs.setReg(4, kTop - 4);
  regs.writeStack(16380, 0x12345678);
  regs.eip = kBase + 0x1200;
  EXPECT_EQ(step(), kTraceIllegalAddress);  // returns to an address outside the file
  // A refused ret keeps ESP at kTop - 4.
  EXPECT_EQ(regs.reg(4), kTop - 4);
}

// --- Imported calls, time stamps, refusals ---------------------------------------

TEST_F(StepEngine, ImportedCalls) {
  // A call through a slot naming GetModuleHandleA or GetProcAddress is carried out by the engine.
  // Arguments are read from the stack and popped, the name goes to findOrAddModule or
  // resolveImport, the answer lands in EAX, and EIP moves past the 6-byte call with no history
  // entry.
  const uint32_t iat = kBase + 0x2F80;
  target.imports[iat] = {"KERNEL32.dll", "GetModuleHandleA"};
  target.imports[iat + 4] = {"kernel32.dll", "GetProcAddress"};
  target.imports[iat + 8] = {"KERNEL32.dll", "ExitProcess"};
  target.imports[iat + 12] = {"USER32.dll", "MessageBoxA"};
  // The module name is at 0x2100, and the function name starts 11 bytes on at 0x210B; both end in
  // a NUL.
  std::memcpy(target.bytes.data() + 0x2100, "user32.dll\0MessageBeep", 23);
  auto callThrough = [&](uint32_t slot) { code(cat({0xFF, 0x15}, le32(slot))); };

  regs.setReg(4, kTop - 4);
  regs.writeStack(16380, kBase + 0x2100);
  callThrough(iat);
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(0), 0xD0121000u);
  EXPECT_EQ(regs.reg(4), kTop);
  EXPECT_EQ(regs.eip, kCodeAddress + 6);
  EXPECT_EQ(target.modulesAsked.back(), "user32.dll");
  EXPECT_EQ(target.returns.count(), 0u);

  regs.setReg(4, kTop - 8);
  // GetProcAddress takes the module base from the first stack dword and the name pointer from the
  // second, and both are popped.
  regs.writeStack(16376, 0xD0121000);
  regs.writeStack(16380, kBase + 0x210B);
  callThrough(iat + 4);
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(0), 0xD0131000u);
  EXPECT_EQ(regs.reg(4), kTop);
  EXPECT_EQ(target.modulesAsked.back(), "MessageBeep");

  regs.setReg(4, kTop - 4);
  regs.writeStack(16380, 0);  // GetModuleHandleA(NULL): address 0 is not in the file
  callThrough(iat);
  EXPECT_EQ(step(), kTraceIllegalAddress);
  // Other imports, and a slot that names no import, are unsupported. With ESP 2 bytes above
  // kStackBase the argument cannot be taken from the window.
  callThrough(iat + 8);
  EXPECT_EQ(step(), kTraceUnsupported);
  callThrough(iat + 12);
  EXPECT_EQ(step(), kTraceUnsupported);
  callThrough(kBase + 0x2000);
  EXPECT_EQ(step(), kTraceUnsupported);
  regs.setReg(4, kStackBase + 2);
  callThrough(iat);
  EXPECT_EQ(step(), kTraceIllegalStack);
}

// rdtsc gives a counter that grows by 0x1000 per step: EAX is 0x1000 after the first and 0x2000
// after the second, with EDX 0.
TEST_F(StepEngine, TimeStampCounterCountsInSteps) {
  code({0x0F, 0x31, 0x0F, 0x31});
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(0), 0x1000u);
  EXPECT_EQ(regs.reg(2), 0u);
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(0), 0x2000u);
}

// Each refusal leaves EIP and ESP as they were. cli, sti and lea with a register operand are
// illegal, and the rest are unsupported. Sixteen prefixes already fill a 16-byte instruction. Ten
// operand-size prefixes before a 3-byte mov make 13 bytes, which fit as read but not after the
// engine rewrites the instruction.
TEST_F(StepEngine, RefusedInstructions) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
    int result;
  };
  const Case cases[] = {
      {"cli", {0xFA}, kTraceIllegalInstruction},
      {"sti", {0xFB}, kTraceIllegalInstruction},
      {"lea eax,ecx", {0x8D, 0xC1}, kTraceIllegalInstruction},
      {"int 3", {0xCC}, kTraceUnsupported},
      {"fld dword [eax]", {0xD9, 0x00}, kTraceUnsupported},
      {"fadd st,st(1)", {0xD8, 0xC1}, kTraceUnsupported},
      {"mov ax,ds", {0x8C, 0xD8}, kTraceUnsupported},
      {"cs prefix", {0x2E, 0x8B, 0x00}, kTraceUnsupported},
      {"lock on a register destination", {0xF0, 0x01, 0xC0}, kTraceUnsupported},
      {"lock on a read", {0xF0, 0x8B, 0x00}, kTraceUnsupported},
      {"lock before call [eax]", {0xF0, 0xFF, 0x10}, kTraceUnsupported},
      {"lock before jmp", {0xF0, 0xEB, 0x00}, kTraceUnsupported},
      {"jmp [eax]", {0xFF, 0x20}, kTraceUnsupported},
      {"tzcnt, not bsf", {0xF3, 0x0F, 0xBC, 0xC1}, kTraceUnsupported},
      {"lzcnt, not bsr", {0xF3, 0x0F, 0xBD, 0xC1}, kTraceUnsupported},
      {"bt group with reg field 0", {0x0F, 0xBA, 0xC0, 0x01}, kTraceUnsupported},
      {"cs override after an fs prefix", {0x64, 0x2E, 0x8B, 0x00}, kTraceUnsupported},
      {"prefixes filling the slot", cat(std::vector<uint8_t>(16, 0xF3), {0x90}), kTraceTooLong},
      {"too long once rewritten", {0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x8B, 0x40, 0x04},
       kTraceTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    regs.initEntryPoint(target);
    // EAX points into the image data, so memory forms such as fld dword [eax] have a valid address
    // and are refused for their kind alone.
    regs.setReg(0, kBase + 0x2000);
    code(c.code);
    const uint32_t esp = regs.reg(4);
    EXPECT_EQ(step(), c.result);
    EXPECT_EQ(regs.eip, kCodeAddress);
    EXPECT_EQ(regs.reg(4), esp);
  }
}

// Instructions are read once and kept; changed bytes are read again,
// whoever changed them.
TEST_F(StepEngine, RewrittenInstructionsAreReadAgain) {
  // inc eax takes EAX from 5 to 6. mov byte [code],48h turns the first byte into dec eax, and jmp
  // lands back on it, so the fourth step runs dec eax. After an outside edit to inc ecx, EAX stays
  // 5 and ECX rises by 1.
  regs.setReg(0, 5);
  code(cat(cat({0x40,                 // inc eax
                0xC6, 0x05},          // mov byte [code],48h (dec eax)
               le32(kCodeAddress)),
           {0x48,
            0xEB, 0xF6}));            // jmp code
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(0), 6u);
  ASSERT_EQ(step(), kTraceOk);
  ASSERT_EQ(step(), kTraceOk);
  ASSERT_EQ(step(), kTraceOk) << "the guest's own write";
  EXPECT_EQ(regs.reg(0), 5u);
  regs.eip = kCodeAddress;
  target.bytes[TFlatTarget::kCode] = 0x41;  // an edit from outside: inc ecx
  const uint32_t ecx = regs.reg(1);
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(0), 5u);
  EXPECT_EQ(regs.reg(1), ecx + 1);
}

// The refused div leaves EAX and EIP unchanged and has its own result code and message.
TEST_F(StepEngine, DivisionByZeroIsRefused) {
  regs.setReg(0, 10);
  regs.setReg(1, 0);
  code({0xF7, 0xF1});  // div ecx
  EXPECT_EQ(step(), kTraceDivideError);
  EXPECT_EQ(regs.reg(0), 10u);
  EXPECT_EQ(regs.eip, kCodeAddress);
  EXPECT_STREQ(traceResultMessage(kTraceDivideError), "除法错误!");
}

// 0x1000 + 0x20 * 2 + 8 = 0x1048. The second lea has 16-bit address and operand sizes: BX 0x1000 +
// SI 0x20 + 4 = 0x1024 is written to CX only, so ECX keeps 0xFFFF above it.
TEST_F(StepEngine, LeaComputesFromTheGuestRegisters) {
  regs.setReg(3, 0x1000);
  regs.setReg(6, 0x20);
  code({0x8D, 0x44, 0x73, 0x08,  // lea eax,[ebx+esi*2+8]
        0x67, 0x66, 0x8D, 0x48, 0x04});  // lea cx,[bx+si+4]
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(0), 0x1048u);
  regs.setReg(1, 0xFFFFFFFF);
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(1), 0xFFFF1024u);
}

// --- Preamble and checks -------------------------------------------------------------

TEST_F(StepEngine, PreambleResults) {
  // kBase + 0x9000 lies beyond the 0x3000-byte image.
  regs.eip = kBase + 0x9000;
  EXPECT_EQ(step(), kTraceEipOutside);

  code({0x90, 0x90});
  // A breakpoint at kCode stops a step that honours breakpoints. A step that ignores them runs the
  // nop, and the next step, now at kCode + 1, is not stopped.
  regs.toggleBreakPoint(TFlatTarget::kCode);
  EXPECT_EQ(target.step(regs, false), kTraceBreakPoint);
  EXPECT_EQ(target.step(regs, true), kTraceOk);
  EXPECT_EQ(target.step(regs, false), kTraceOk);

  // An instruction whose bytes run past the end of the file.
  target.fileBytes = TFlatTarget::kCode + 4;
  code({0x05, 0x01, 0x02, 0x03, 0x04});  // add eax,imm32
  // The 5-byte add at kCode ends one byte past fileBytes, and the 5-byte jmp is refused the same
  // way.
  EXPECT_EQ(step(), kTraceOverlapsEnd);
  code({0xE9, 0x01, 0x02, 0x03, 0x04});
  EXPECT_EQ(step(), kTraceOverlapsEnd);
}

// The recorder reports kCode + 1 as written. The first step, at the untouched byte, runs without a
// prompt. At kCode + 1 the answer No refuses with kTraceModifiedCode, while Cancel runs the
// instruction and sets smcIgnore.
TEST_F(StepEngine, ModifiedCodeIsRunOnlyWhenTheUserAgrees) {
  test::PromptRecorder prompts;
  recorder.written = {TFlatTarget::kCode + 1};
  code({0x40, 0x40, 0x40});  // the first byte is untouched, the second was written
  ASSERT_EQ(target.step(regs, false), kTraceOk);
  EXPECT_TRUE(prompts.messages.empty());
  prompts.answers = {MsgAnswer::No};
  EXPECT_EQ(target.step(regs, false), kTraceModifiedCode);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].caption, "可以自我修改后的代码执行!");
  prompts.answers = {MsgAnswer::Cancel};
  EXPECT_EQ(target.step(regs, false), kTraceOk);
  EXPECT_EQ(regs.smcIgnore, 1u);
  EXPECT_EQ(target.step(regs, true), kTraceOk);  // a single step never asks
  EXPECT_EQ(prompts.messages.size(), 2u);
}

// On a 16-bit target, 05 takes a 16-bit immediate and changes AX only, and a 66 prefix switches it
// to 32 bits. mov ax,[bx] uses BX's low 16 bits, 0x0002, a small address outside the file.
TEST_F(StepEngine, SixteenBitModeSizesOperandsAndAddresses) {
  target.sixteen = true;
  regs.setReg(0, 0x11112222);
  regs.setReg(3, 0x33330002);
  code({0x05, 0x01, 0x00,  // add ax,1
        0x66, 0x05, 0x01, 0x00, 0x00, 0x00});  // add eax,1
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(0), 0x11112223u);
  EXPECT_EQ(regs.eip, kCodeAddress + 3);
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.reg(0), 0x11112224u);
  code({0x8B, 0x07});  // mov ax,[bx]: a small address
  EXPECT_EQ(step(), kTraceIllegalAddress);
  EXPECT_EQ(regs.faultAddress, 2u);
}

// Codes without a message, 0 and 15 here, give an empty string.
TEST(TraceResults, Messages) {
  EXPECT_STREQ(traceResultMessage(0), "");
  EXPECT_STREQ(traceResultMessage(1), "EIP 不在文件内!");
  EXPECT_STREQ(traceResultMessage(8), "命令太长! (>=16 字节)");
  EXPECT_STREQ(traceResultMessage(11), "中断点到达!");
  EXPECT_STREQ(traceResultMessage(13), "程序已结束");
  EXPECT_STREQ(traceResultMessage(14), "等待用户输入");
  EXPECT_STREQ(traceResultMessage(15), "");
}

}  // namespace
}  // namespace ryx
