/*
 * Runs one imported function for the trace: runImport finds its emulation by module and name, logs
 * the call with its arguments and EAX, then sets the guest registers and stack to continue. An
 * unknown function or an ended program stops with a status text; otherwise the guest either jumps
 * to a pushed frame or returns to its caller past the removed argument bytes, after any queued
 * guest functions.
 */
#include "core/tracer/winapi/import_dispatch.h"

#include <cstdio>

#include "core/tracer/winapi/api_table.h"

namespace ryx::winapi {
namespace {

// A text as one log line shows it: control characters escaped.
std::string escaped(const std::string& text) {
  // Tab, CR and LF get C escapes; other control bytes, quotes and backslashes become \x with two
  // hex digits, e.g. \x1B.
  std::string out;
  for (char ch : text) {
    const auto u = static_cast<unsigned char>(ch);
    if (ch == '\n') out += "\\n";
    else if (ch == '\r') out += "\\r";
    else if (ch == '\t') out += "\\t";
    else if (u < 0x20 || ch == '"' || ch == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}

// Arguments as the log shows them: numbers in hex, texts quoted and cut.
std::string describeArgs(TApiCall& call, const char* kinds) {
  // Texts show at most 60 characters; a null or unreadable text argument shows as hex instead.
  constexpr uint32_t kShownText = 60;
  std::string out;
  for (uint32_t i = 0; kinds[i]; ++i) {
    if (i) out += ", ";
    const uint32_t value = call.arg(i);
    std::string text;
    const bool isText = kinds[i] == 's' || kinds[i] == 'w';
    if (isText && value && (kinds[i] == 's' ? call.text(value, text, kShownText) : call.wideText(value, text, kShownText))) {
      out += '"' + escaped(text) + '"';
      continue;
    }
    char number[16];
    std::snprintf(number, sizeof number, "%X", value);
    out += number;
  }
  return out;
}

}  // namespace

int runImport(TFixedRegs& regs, ITraceTarget& target, uint8_t* file, const std::string& module,
              const std::string& name, uint32_t site) {
  TEmulatedProcess& process = *regs.process();
  const std::string qualified = module + "!" + name;
  const TApiFamily* family = familyOf(module);
  const TApiFunction* function = family ? findFunction(*family, name) : nullptr;
  if (!function) {
    process.status = "未模拟的 API 函数: " + qualified;
    return kTraceUnsupported;
  }
  TApiCall call(regs, target, file, process);
  // Arguments are described before the function runs, so the log shows them as they were on entry.
  const std::string args = describeArgs(call, function->args);
  // EAX and EDX start with their current values, so a function setting neither leaves them
  // unchanged.
  call.eax = regs.reg(0);
  call.edx = regs.reg(2);
  function->run(call);
  char result[16];
  std::snprintf(result, sizeof result, "%08X", call.eax);
  process.log.push_back({site, qualified + "(" + args + ") = " + result});
  if (call.end == TApiEnd::Ended) {
    process.status = "程序已结束, 退出代码 " + std::to_string(process.exitCode);
    return kTraceProgramEnded;
  }
  const uint32_t esp = regs.reg(4);
  // Frame words are pushed in order below ESP; a failed push stops the trace.
  if (call.guestJump) {
    uint32_t top = esp;
    for (uint32_t word : call.guestFrame)
      if (!call.put32(top -= 4, word)) return kTraceIllegalStack;
    regs.setReg(4, top);
    regs.eip = call.guestJump;
    return kTraceOk;
  }
  const uint32_t returnAddress = call.u32(esp);
  const uint32_t removed = bytesRemoved(*family, *function);
  uint32_t top = esp + 4 + removed;
  regs.eip = returnAddress;
  // Each guest function returns into the next, the last to the caller.
  for (auto f = call.guestCalls.rbegin(); f != call.guestCalls.rend(); ++f) {
    // With calls A and B, B's slot holds the caller's address and A's holds B, so A runs first.
    top -= 4;
    call.put32(top, regs.eip);
    regs.eip = *f;
  }
  regs.setReg(4, top);
  regs.setReg(0, call.eax);
  regs.setReg(2, call.edx);
  if (call.end == TApiEnd::Waits) {
    process.status = "等待用户输入: " + qualified;
    return kTraceWaitsForUser;
  }
  return kTraceOk;
}

}  // namespace ryx::winapi
