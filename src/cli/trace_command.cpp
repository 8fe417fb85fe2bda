// ryx trace FILE [--steps N] [--entry | --tls N] [--break OFF]... [--yes] [--no-api]:
// starts a trace as a load does (or at the entry point, or at TLS callback N
// counted from 1) and runs up to N steps as the continuous trace does. Per
// step: EIP before it, the result code, the registers after it; at the end
// the last result's message. The steps go through the document, as the
// window's trace commands take them. A refused step with a handler on the guest's
// exception chain asks whether to run it; Yes (--yes) prints the exception
// code and the handler and goes on there.
#include <cstdio>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/loaded_document.h"
#include "core/settings/settings.h"
#include "core/tracer/fixed_regs.h"
#include "core/ui/message.h"
#include "core/tracer/winapi/emulated_process.h"

namespace ryx::cli {
namespace {

const char kUsage[] =
    "usage: ryx trace FILE [--steps N] [--entry | --tls N] [--break OFF]... [--yes] [--no-api | --calls-only]\n";

// Answers every question the window would ask, without showing it.
class TFixedAnswers : public IQuestions {
 public:
  explicit TFixedAnswers(bool yes) : yes_(yes) {}
  MsgAnswer ask(const TMessage& question) override {
    if (question.buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    if (question.buttons == MsgButtons::OkCancel) return yes_ ? MsgAnswer::Ok : MsgAnswer::Cancel;
    return yes_ ? MsgAnswer::Yes : MsgAnswer::No;
  }

 private:
  bool yes_;
};

}  // namespace

int traceCommand(const Args& args) {
  TArguments a;
  if (const char* error = a.split(args, {"--entry", "--yes", "--no-api", "--calls-only"}, {"--steps", "--tls"}, {"--break"}))
    return usageError("trace", error, kUsage);
  uint32_t steps = 100, tls = 0;
  std::vector<uint32_t> breaks;
  const char* error = a.number("--steps", steps);
  if (!error) error = a.number("--tls", tls);
  if (!error) error = a.numbers("--break", breaks);
  if (!error && a.has("--entry") && a.has("--tls")) error = "--entry and --tls exclude each other";
  if (!error && steps == 0) error = "--steps must be at least 1";
  if (!error && a.has("--no-api") && a.has("--calls-only")) error = "--calls-only needs the emulated Windows";
  if (!error && a.has("--tls") && tls == 0) error = "--tls counts from 1";
  if (error) return usageError("trace", error, kUsage);

  std::unique_ptr<TDocument> document = loadDocument(a.file(), "trace");
  if (!document) return 1;
  const TImageInfo& image = document->image();
  // The load's start: the first TLS callback or the entry point, as the
  // settings say; --no-api leaves the emulated Windows out.
  TSettings settings;
  if (a.has("--no-api")) settings.Emulate_API = 0;
  document->placeViewAfterLoad(settings);
  TDocumentTrace& trace = document->trace();
  if (a.has("--tls")) {
    if (tls > image.tlsCallbackCount) return commandError("trace", "the file has no TLS callback " + std::to_string(tls));
    trace.startAtTlsCallback(tls - 1);
  } else if (a.has("--entry")) {
    trace.startAtEntryPoint();
  }
  const TFixedRegs& regs = trace.regs();
  if (image.rvaToOffset(regs.eip - image.imageBase, true) == kNone) return commandError("trace", "no trace point");
  for (uint32_t offset : breaks)
    if (!regs.isBreakPoint(offset)) trace.regs().toggleBreakPoint(offset);

  // Steps as the continuous trace takes them: the first one leaves a
  // breakpoint it starts on.
  TFixedAnswers answers(a.has("--yes"));
  const bool callsOnly = a.has("--calls-only");
  int result = kTraceOk;
  for (uint32_t i = 0; i < steps; ++i) {
    const uint32_t eip = regs.eip;
    result = document->traceStep(i == 0, answers);
    if (TEmulatedProcess* process = trace.regs().process()) {
      for (const TApiCallRecord& call : process->log) std::printf("call %08X  %s\n", call.site, call.text.c_str());
      process->log.clear();
    }
    if (!callsOnly)
      std::printf("%08X  %d  eax=%08X ecx=%08X edx=%08X ebx=%08X esp=%08X ebp=%08X esi=%08X edi=%08X efl=%08X\n",
                  eip, result, regs.reg(0), regs.reg(1), regs.reg(2), regs.reg(3), regs.reg(4), regs.reg(5),
                  regs.reg(6), regs.reg(7), regs.eflags());
    if (result == kTraceOk) continue;
    const uint32_t code = regs.exceptionCode;
    if (!document->traceException(result, true, answers)) break;
    std::printf("exception %08X  handler=%08X\n", code, regs.eip);
  }
  std::printf("%s\n", regs.statusText(result).c_str());
  return 0;
}

}  // namespace ryx::cli
