// The states a trace starts in: a freshly started thread at the entry point
// or in a TLS callback, with the stack frame the loader would have built.
#include "core/tracer/fixed_regs.h"

#include <algorithm>

#include "core/tracer/winapi/emulated_process.h"

namespace ryx {

void TFixedRegs::initCommon(const ITraceTarget& target) {
  head_ = TRegisterHead{};
  floatState_ = cpu::TFloatState{};
  trapPending = 0;
  const uint32_t reserve = emulateApi ? TTraceMemory::kStackReserve : 0;
  if (reserve != stackReserve_) stack_.reset(new uint8_t[reserve + kStackSize]);
  stackReserve_ = reserve;
  std::fill(stack_.get(), stack_.get() + reserve, uint8_t(0));
  for (uint32_t i = 0; i < kStackSize; ++i) stack_[reserve + i] = uint8_t(i);
  stackBase = target.imageBase() + target.imageEnd() + 0x400000;
  // The heap starts above the stack's top, clear of the image below it.
  if (emulateApi)
    traceMemory_.build(target.imageBase(), target.imageEnd(), stackBase + kStackSize + 0x10000, stackLow(),
                       stackBase + kStackSize);
  process_.reset(emulateApi ? new TEmulatedProcess(traceMemory_.heapBase(), TTraceMemory::kHeapSize) : nullptr);
  engine_.forgetSandbox();
  sehHead = 0xFFFFFFFF;
  faultAddress = 0;
  faultWrite = 0;
  faultGuest = 0;
  setReg(4, stackBase + kStackSize);
}

void TFixedRegs::initEntryPoint(const ITraceTarget& target) {
  tlsIndex = target.tlsCallbackCount();
  initCommon(target);
  setEflags(0x246);
  eip = target.entryAddress();
  setSegment(CS, target.dosCS());
  const uint32_t top = stackBase + kStackSize;
  setReg(0, 0);
  setReg(3, 0x7FFDF000);
  setReg(1, 0x10101);
  setReg(2, 0xFFFFFFFF);
  setReg(6, top - 0xE40);
  setReg(7, top + 0x5078);
  setReg(5, top - 0x10);
  for (uint32_t v : {0u, eip, 0u, 0u, 0u, 0x77E72B18u, 0x77EC1F44u, 0xFFFFFFFFu, 1u}) push(v);
  push(reg(4) - 0x14);
  for (uint32_t v : {1u, reg(3), reg(6), reg(7), kEntryReturn}) push(v);
  // The emulated Windows calls a DLL's entry point as
  // DllMain(imageBase, DLL_PROCESS_ATTACH, 0), above the loader's frame.
  if (emulateApi && target.isDll())
    for (uint32_t v : {0u, 1u, target.imageBase(), kEntryReturn}) push(v);
}

void TFixedRegs::initTlsCallback(uint32_t index, const ITraceTarget& target) {
  tlsIndex = index;
  initCommon(target);
  setEflags(0x46);
  const bool inRange = index < target.tlsCallbackCount();
  eip = target.offsetToAddress(inRange ? target.tlsCallbackOffset(index) : 0xFFFFFFFF);
  setReg(0, eip);
  setReg(1, 0x18);
  setReg(7, target.imageBase());
  push(0x12345678);
  setReg(5, reg(4));
  push(target.offsetToAddress(inRange ? target.tlsCallbackSlot(index) : 0xFFFFFFFF));
  push(reg(7));
  push(0);
  setReg(6, reg(4));
  push(0);
  push(1);
  push(reg(7));
  push(kTlsSentinel);
}

void TFixedRegs::initTrace(const ITraceTarget& target, bool startAtTlsCallback) {
  if (startAtTlsCallback && target.tlsCallbackCount() > 0)
    initTlsCallback(0, target);
  else
    initEntryPoint(target);
}

}  // namespace ryx
