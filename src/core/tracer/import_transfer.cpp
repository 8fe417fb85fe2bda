// How the emulated Windows is reached: a call or jump through an import
// slot (or any memory that holds an import's value), or to a value read
// from one earlier or handed out by GetProcAddress. A target in the file is
// an ordinary call or jump.
#include <string>

#include "core/tracer/step_engine.h"
#include "core/winapi/emulated_process.h"
#include "core/winapi/import_dispatch.h"

namespace ryx {

int TStepEngine::memoryTransfer(bool isCall) {
  uint32_t pos = op_ + 1;
  bool ok = true;
  const uint32_t slot = effectiveAddress(pos, ok);
  if (!ok) return kTraceIllegalAddress;
  const uint32_t length = prefixCount_ + (pos - op_);
  uint32_t host = 0;
  if (!translate(slot, fs_, false, 4, host)) return kTraceIllegalAddress;
  const uint32_t value = TFixedRegs::get32(r_.memory_.at(host, 4));
  if (mapsIntoFile(value)) return isCall ? call(value, length) : jumpTo(value, length, true);
  return reachImport(value, length, isCall);
}

int TStepEngine::reachImport(uint32_t value, uint32_t length, bool isCall) {
  std::string module, function;
  if (!t_.importNameOf(value, module, function)) {
    recordFault(value, false);
    return kTraceIllegalAddress;
  }
  const uint32_t esp = r_.reg(4);
  if (isCall) {
    if (!inStackWindow(esp - 4, 4)) return kTraceIllegalStack;
    r_.push(r_.eip + length);
  }
  const int result = winapi::runImport(r_, t_, file_, module, function, r_.eip);
  if (result == kTraceUnsupported || result == kTraceProgramEnded) {
    r_.setReg(4, esp);
    return result;
  }
  if (r_.traceVis) r_.traceVis->incExecuted(offset_, length);
  return result;
}

int TStepEngine::returnToImport(uint32_t value, uint32_t length) {
  const uint32_t esp = r_.reg(4);
  r_.setReg(4, esp + 4);
  const int result = reachImport(value, length, false);
  if (result != kTraceOk && result != kTraceWaitsForUser) r_.setReg(4, esp);
  return result;
}

int TStepEngine::entryReturned() {
  r_.process()->exitCode = r_.reg(0);
  r_.process()->status = "程序已结束, 退出代码 " + std::to_string(r_.reg(0));
  return kTraceProgramEnded;
}

}  // namespace ryx
