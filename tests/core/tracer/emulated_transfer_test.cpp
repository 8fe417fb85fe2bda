// The step engine in the emulated Windows: every way a program reaches an
// import gets to the emulated function, which removes its arguments by its
// calling convention and returns to its caller; a function not emulated, or
// a target that is neither code nor an import, changes nothing. The image's
// virtual extent, the thread and process blocks and the stack's reserve are
// guest memory, and stay out of reach with the setting off.
#include <gtest/gtest.h>

#include <cstring>

#include "core/tracer/winapi/emulated_process.h"
#include "flat_target.h"

namespace ryx {
namespace {

using test::TFlatTarget;

constexpr uint32_t kBase = TFlatTarget::kBase;
constexpr uint32_t kCodeAddress = kBase + TFlatTarget::kCode;
constexpr uint32_t kTop = TFlatTarget::kStackBase + 16384;
constexpr uint32_t kSlot = kBase + 0x2F80;   // import slot the code goes through
constexpr uint32_t kText = kBase + 0x2100;   // "abc"
constexpr uint32_t kReturn = kCodeAddress + 0x40;

// Values the import model knows, as a slot holds them.
constexpr uint32_t kLstrlenA = 0x7000, kStrlen = 0x7010, kNotEmulated = 0x7020, kExitProcess = 0x7030;

std::vector<uint8_t> le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
std::vector<uint8_t> cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class EmulatedTransfer : public ::testing::Test {
 protected:
  void start(bool emulate) {
    regs.emulateApi = emulate;
    regs.initEntryPoint(target);
  }
  void SetUp() override {
    target.importValues[kLstrlenA] = {"KERNEL32.dll", "lstrlenA"};
    target.importValues[kStrlen] = {"msvcrt.dll", "strlen"};
    target.importValues[kNotEmulated] = {"KERNEL32.dll", "FooBar"};
    target.importValues[kExitProcess] = {"KERNEL32.dll", "ExitProcess"};
    std::memcpy(target.bytes.data() + (kText - kBase), "abc", 4);
    start(true);
  }
  // The stack: an optional return address, then one argument.
  void stack(bool withReturn, uint32_t argument) {
    regs.setReg(4, withReturn ? kTop - 8 : kTop - 4);
    if (withReturn) regs.writeStack(16376, kReturn);
    regs.writeStack(16380, argument);
  }

  TFlatTarget target;
  TFixedRegs regs;
};

struct TransferCase {
  const char* name;
  std::vector<uint8_t> code;
  uint32_t slotValue;  // what the slot (or EAX) holds
  bool withReturn;     // a thunk's caller has pushed its return address
  int result;
  uint32_t eax;
  uint32_t esp;
  uint32_t eip;
};

TEST_F(EmulatedTransfer, EveryWayToAnImportReachesIt) {
  const std::vector<uint8_t> callSlot = cat({0xFF, 0x15}, le32(kSlot)), jumpSlot = cat({0xFF, 0x25}, le32(kSlot));
  const TransferCase cases[] = {
      {"call [slot], stdcall", callSlot, kLstrlenA, false, kTraceOk, 3, kTop, kCodeAddress + 6},
      {"call [slot], cdecl", callSlot, kStrlen, false, kTraceOk, 3, kTop - 4, kCodeAddress + 6},
      {"jmp [slot] thunk", jumpSlot, kLstrlenA, true, kTraceOk, 3, kTop, kReturn},
      {"call eax", {0xFF, 0xD0}, kLstrlenA, false, kTraceOk, 3, kTop, kCodeAddress + 2},
      {"jmp eax thunk", {0xFF, 0xE0}, kStrlen, true, kTraceOk, 3, kTop - 4, kReturn},
      {"call [slot] into the file", callSlot, kReturn, false, kTraceOk, kText, kTop - 8, kReturn},
      {"jmp [slot] into the file", jumpSlot, kReturn, false, kTraceOk, kText, kTop - 4, kReturn},
      {"not emulated", callSlot, kNotEmulated, false, kTraceUnsupported, kText, kTop - 4, kCodeAddress},
      {"neither code nor import", callSlot, 0x9999, false, kTraceIllegalAddress, kText, kTop - 4, kCodeAddress},
      {"ExitProcess", callSlot, kExitProcess, false, kTraceProgramEnded, kText, kTop - 4, kCodeAddress},
  };
  for (const TransferCase& c : cases) {
    SCOPED_TRACE(c.name);
    target.setCode(regs, c.code);
    target.setDword(kSlot - kBase, c.slotValue);
    stack(c.withReturn, kText);
    regs.setReg(0, c.code[1] >= 0xD0 ? c.slotValue : kText);  // call eax, jmp eax
    EXPECT_EQ(target.step(regs), c.result);
    EXPECT_EQ(regs.reg(0), c.eax);
    EXPECT_EQ(regs.reg(4), c.esp);
    EXPECT_EQ(regs.eip, c.eip);
  }
}

TEST_F(EmulatedTransfer, TheStatusNamesTheCallAndTheLogKeepsIt) {
  target.setCode(regs, cat({0xFF, 0x15}, le32(kSlot)));
  target.setDword(kSlot - kBase, kNotEmulated);
  stack(false, kText);
  EXPECT_EQ(target.step(regs), kTraceUnsupported);
  EXPECT_EQ(regs.statusText(kTraceUnsupported), "未模拟的 API 函数: KERNEL32.dll!FooBar");
  EXPECT_TRUE(regs.process()->log.empty());

  target.setDword(kSlot - kBase, kExitProcess);
  stack(false, 7);
  EXPECT_EQ(target.step(regs), kTraceProgramEnded);
  EXPECT_EQ(regs.statusText(kTraceProgramEnded), "程序已结束, 退出代码 7");

  target.setDword(kSlot - kBase, kLstrlenA);
  stack(false, kText);
  regs.process()->log.clear();
  EXPECT_EQ(target.step(regs), kTraceOk);
  ASSERT_EQ(regs.process()->log.size(), 1u);
  EXPECT_EQ(regs.process()->log[0].site, kCodeAddress);
  EXPECT_EQ(regs.process()->log[0].text, "KERNEL32.dll!lstrlenA(\"abc\") = 00000003");
  EXPECT_EQ(regs.statusText(kTraceOk), "") << "a new step forgets the last call's status";
}

TEST_F(EmulatedTransfer, TheEntryPointsReturnEndsTheProgram) {
  target.setCode(regs, {0xC3});
  regs.setReg(0, 5);
  EXPECT_EQ(target.step(regs), kTraceProgramEnded);
  EXPECT_EQ(regs.statusText(kTraceProgramEnded), "程序已结束, 退出代码 5");
  start(false);
  target.setCode(regs, {0xC3});
  EXPECT_EQ(target.step(regs), kTraceIllegalAddress) << "the plain trace ends at an address outside the file";

  // A DLL's entry point is DllMain(imageBase, DLL_PROCESS_ATTACH, 0).
  target.dll = true;
  start(true);
  const uint32_t esp = regs.reg(4);
  EXPECT_EQ(regs.readStack(esp + 4 - regs.stackBase), kBase);
  EXPECT_EQ(regs.readStack(esp + 8 - regs.stackBase), 1u);
  EXPECT_EQ(regs.readStack(esp + 12 - regs.stackBase), 0u);
  target.setCode(regs, {0xB8, 1, 0, 0, 0, 0xC2, 0x0C, 0x00});  // mov eax,1; ret 0Ch
  EXPECT_EQ(target.step(regs), kTraceOk);
  EXPECT_EQ(target.step(regs), kTraceProgramEnded);
  EXPECT_EQ(regs.statusText(kTraceProgramEnded), "程序已结束, 退出代码 1");
}

struct MemoryCase {
  const char* name;
  std::vector<uint8_t> code;
  int emulated;  // result in the emulated Windows
  int spec;      // result with the setting off
  uint32_t eax;  // EAX after an emulated run
};

TEST_F(EmulatedTransfer, TheWholeImageAndTheThreadBlocksAreMemory) {
  target.fileBytes = 0x2800;  // the image goes on without raw data
  const uint32_t beyond = kBase + 0x2900;
  const MemoryCase cases[] = {
      {"write beyond the raw data", cat(cat({0xC7, 0x05}, le32(beyond)), le32(5)), kTraceOk, kTraceIllegalAddress, 0},
      {"read it back", cat({0xA1}, le32(beyond)), kTraceOk, kTraceIllegalAddress, 5},
      {"fs:[18h] is the thread block", {0x64, 0xA1, 0x18, 0, 0, 0}, kTraceOk, kTraceIllegalAddress,
       TTraceMemory::kTebAddress},
      {"fs:[30h] is the process block", {0x64, 0xA1, 0x30, 0, 0, 0}, kTraceOk, kTraceIllegalAddress,
       TTraceMemory::kPebAddress},
      {"its image base", {0x8B, 0x40, 0x08}, kTraceOk, kTraceIllegalAddress, kBase},
  };
  for (bool emulate : {true, false}) {
    start(emulate);
    regs.setReg(0, TTraceMemory::kPebAddress);
    for (const MemoryCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (emulate ? " (emulated)" : " (off)"));
      target.setCode(regs, c.code);
      EXPECT_EQ(target.step(regs), emulate ? c.emulated : c.spec);
      if (emulate && c.eax) {
        EXPECT_EQ(regs.reg(0), c.eax);
      }
    }
  }
}

TEST_F(EmulatedTransfer, TheStackGoesOnBelowItsWindow) {
  for (bool emulate : {true, false}) {
    start(emulate);
    target.setCode(regs, {0x50});  // push eax
    regs.setReg(4, TFlatTarget::kStackBase);
    regs.setReg(0, 0x11223344);
    EXPECT_EQ(target.step(regs), emulate ? kTraceOk : kTraceIllegalStack);
    if (emulate) {
      EXPECT_EQ(regs.readStack(uint32_t(-4)), 0x11223344u);
    }
  }
}

}  // namespace
}  // namespace ryx
