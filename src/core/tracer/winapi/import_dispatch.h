// A guest call or jump reached an imported function: the emulated function
// runs over the guest's registers and memory, removes its arguments as its
// calling convention says and returns to the address on top of the stack.
#pragma once
#include <cstdint>
#include <string>

#include "core/tracer/fixed_regs.h"

namespace ryx::winapi {

// The return address is on top of the guest stack. A result code: 0 when
// the function returned, kTraceProgramEnded, kTraceWaitsForUser (the call
// has returned its answer), or kTraceUnsupported for a function not
// emulated (then nothing changed). The process's status names the call;
// its log gets one record (site: the calling instruction).
int runImport(TFixedRegs& regs, ITraceTarget& target, uint8_t* file, const std::string& module,
              const std::string& name, uint32_t site);

}  // namespace ryx::winapi
