// The trace commands: one step (F8) and the continuous trace (F5, stopped by
// Esc, a breakpoint or any refused step), with the result in the status bar
// and the traced line scrolled into view. A refused step offers the guest's
// own exception handler.
#include <utility>

#include "core/document/command_ids.h"
#include "core/ui/prompt.h"
#include "win/document/td_win.h"
#include "win/shell/app.h"

namespace ryx::win {
namespace {

// The continuous trace repaints at most this often.
constexpr DWORD kTraceFrameMs = 16;
// A scroll to the traced line leaves this many lines above it.
constexpr int32_t kTraceContextLines = 1;
constexpr char kNoTracePointText[] = "没有指定的踪影点!";
constexpr char kTraceRunningText[] = "按<ESC> 至取消追踪...";

}  // namespace

void TDWin::SetupTraceCommands() {
  document_.trace().history().setView(this);
  OnCommand(CM_TRACESTEP, &TDWin::CmTraceCommand);
  OnCommand(CM_TRACERUN, &TDWin::CmTraceContinous);
  OnCommand(CM_SHOWNEXTINSTRUCTION, &TDWin::CmShowNextInstruction);
  OnCommand(CM_CLEARBREAKPOINTS, &TDWin::CmClearBreakPoints);
  OnCommand(CM_TRACERESET, &TDWin::CmTraceReset);
  OnCommand(CM_TRACEENTRY, &TDWin::CmSetTraceEntryPoint);
  for (uint32_t n = 1; n <= 4; ++n) OnCommandFn(CM_TLSCALLBACK1 + n - 1, [this, n] { CmTraceTlsCallback(n); });
  OnCommand(CM_TLSMORE, &TDWin::CmTraceTlsMore);
  OnCommand(CM_TRACEVIS, &TDWin::CmVisualTrace);
  OnCommand(CM_EMULATEAPI, &TDWin::CmEmulateApi);
  OnCommand(CM_APILOG, &TDWin::CmApiLog);
  OnCommand(CM_SETREGISTERS, &TDWin::CmFixedRegisters);
  OnCommand(CM_SHOWFIXEDREGISTERS, &TDWin::CmShowFixedRegisters);
}

void TDWin::ShowTracePosition() {
  const int32_t position = View().TracePosition;
  if (position >= 0 && listing_.Screen().traceLineNeedsScroll(uint32_t(position), View().TopOffset))
    MoveView(uint32_t(position), kTraceContextLines, false);
  RefreshFixRegDlg();
  RefreshApiLog();
  if (TDumpWin* dump = DumpWin()) dump->TraceMoved();
  Repaint();
  if (TraceVis) TraceVis->Refresh();
}

void TDWin::ShowTraceResult(int result) {
  if (result == kTraceBreakPoint) MessageBeep(MB_OK);
  document_.traceStopped();
  app_.SetStatus(document_.trace().regs().statusText(result).c_str());
  ShowTracePosition();
}

void TDWin::CmShowNextInstruction() {
  if (!document_.loaded()) return;
  document_.followTrace();
  ShowTracePosition();
}

void TDWin::CmClearBreakPoints() {
  document_.trace().regs().clearBreakPoints();
  Repaint();
}

void TDWin::CmTraceReset() {
  if (!document_.loaded()) return;
  // The next position update finds no listed line and scrolls.
  listing_.ForgetRows();
  CloseTraceVis();
  document_.traceReset(app_.Settings());
  ShowTracePosition();
}

// The emulated memory and calls belong to a trace from its start: the
// switch starts the trace again.
void TDWin::CmEmulateApi() {
  TSettings& settings = app_.Settings();
  settings.Emulate_API = !settings.Emulate_API;
  TProfileFile(app_.IniPath()).writeString("General", "Emulate_API", settings.Emulate_API ? "1" : "0");
  ShowCommandStates();
  CmTraceReset();
}

void TDWin::CmSetTraceEntryPoint() {
  if (!document_.loaded()) return;
  document_.trace().startAtEntryPoint();
  CmShowNextInstruction();
}

void TDWin::CmTraceTlsCallback(uint32_t n) {
  if (!document_.loaded()) return;
  document_.trace().startAtTlsCallback(n - 1);
  CmShowNextInstruction();
}

void TDWin::CmTraceTlsMore() {
  showMessage({"至手动去下一个 TLS 回调\n你可执行RET 使用说明...", "尚未实施!"}, hwnd_);
}

void TDWin::CmVisualTrace() {
  if (!document_.trace().vis()) return;
  if (TraceVis && TraceVis->GetHandle()) {
    TraceVis->Toggle();
    return;
  }
  TraceVis = std::make_unique<TTraceVisWin>(hwnd_, document_.trace());
  if (TraceVis->Create()) TraceVis->Toggle();
}

void TDWin::CmApiLog() {
  if (!apiLogWin_) {
    TApiLogSource source;
    source.process = [this]() -> const TEmulatedProcess* {
      return document_.loaded() ? document_.trace().regs().process() : nullptr;
    };
    source.showCallSite = [this](uint32_t address) { GotoTyped(address, kGotoMemoryAddress); };
    apiLogWin_ = std::make_unique<TApiLogWin>(hwnd_, std::move(source));
    if (!apiLogWin_->Create()) {
      apiLogWin_.reset();
      return;
    }
  }
  apiLogWin_->Show();
}

// Hidden too: the window must see every new process to know when to start over.
void TDWin::RefreshApiLog() {
  if (apiLogWin_) apiLogWin_->Refresh();
}

bool TDWin::HasTracePoint() {
  if (document_.loaded() && View().TracePosition >= 0) return true;
  showMessage({kNoTracePointText, ""}, hwnd_);
  return false;
}

void TDWin::CmTraceCommand() {
  if (TraceRunning_ || !HasTracePoint()) return;
  TPromptQuestions questions;
  const int result = document_.traceStep(true, questions);
  document_.traceException(result, false, questions);
  ShowTraceResult(result);
}

bool TDWin::StopRunningTrace() {
  if (!TraceRunning_) return false;
  StopTrace = 1;
  return true;
}

void TDWin::CmTraceContinous() {
  if (TraceRunning_ || !HasTracePoint()) return;
  app_.SetStatus(kTraceRunningText);
  TraceRunning_ = 1;
  StopTrace = 0;
  TPromptQuestions questions;
  int result = document_.traceStep(true, questions);
  DWORD frame = GetTickCount();
  while (result == kTraceOk && !StopTrace) {
    result = document_.traceStep(false, questions);
    if (GetTickCount() - frame >= kTraceFrameMs) {
      ShowTracePosition();
      UpdateWindow(hwnd_);
      if (!app_.PumpWaitingMessages()) break;
      frame = GetTickCount();
    }
  }
  TraceRunning_ = 0;
  // A dispatched exception stops the run at the handler's first instruction.
  document_.traceException(result, true, questions);
  ShowTraceResult(result);
}

}  // namespace ryx::win
