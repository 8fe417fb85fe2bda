// How the emulated Windows is reached: a call or jump through an import
// slot (or any memory that holds an import's value), or to a value read
// from one earlier or handed out by GetProcAddress. A target in the file is
// an ordinary call or jump.
#include <string>

#include "core/tracer/instruction_step.h"
#include "core/tracer/winapi/emulated_process.h"
#include "core/tracer/winapi/import_dispatch.h"

namespace ryx {

int TStepEngine::TInstructionStep::memoryTransfer(bool isCall) {
  if (truncated()) return kTraceIllegalAddress;
  const uint32_t length = g_->length();
  uint32_t value = 0;
  if (!readGuest(guestAddress(), g_->fs, value)) return kTraceIllegalAddress;
  if (mapsIntoFile(value)) return isCall ? call(value, length) : jumpTo(value, length, true);
  return reachImport(value, length, isCall);
}

int TStepEngine::TInstructionStep::reachImport(uint32_t value, uint32_t length, bool isCall) {
  std::string module, function;
  if (!t_.importNameOf(value, module, function)) {
    r_.recordFault(value, false, imageBase_);
    return kTraceIllegalAddress;
  }
  const uint32_t esp = r_.reg(4);
  if (isCall) {
    if (!r_.inStack(esp - 4, 4)) return kTraceIllegalStack;
    r_.push(r_.eip + length);
  }
  const int result = winapi::runImport(r_, t_, file_, module, function, r_.eip);
  if (result == kTraceUnsupported || result == kTraceProgramEnded || result == kTraceIllegalStack) {
    r_.setReg(4, esp);
    return result;
  }
  if (r_.traceVis) r_.traceVis->incExecuted(offset_, length);
  return result;
}

int TStepEngine::TInstructionStep::returnToImport(uint32_t value, uint32_t length) {
  const uint32_t esp = r_.reg(4);
  r_.setReg(4, esp + 4);
  const int result = reachImport(value, length, false);
  if (result != kTraceOk && result != kTraceWaitsForUser) r_.setReg(4, esp);
  return result;
}

int TStepEngine::TInstructionStep::entryReturned() {
  r_.process()->exitCode = r_.reg(0);
  r_.process()->status = "程序已结束, 退出代码 " + std::to_string(r_.reg(0));
  return kTraceProgramEnded;
}

}  // namespace ryx
