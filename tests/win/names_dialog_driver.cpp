/*
 * Answers modal dialogs for tests from a thread timer. The timer fires inside whatever message
 * loop is running, including a modal dialog's own loop. A file-level pointer lets the static timer
 * callback reach the live driver. Each tick looks for a visible, enabled standard dialog of this
 * thread with the next step's caption and runs that step on it. Past the tick limit, any enabled
 * dialog is ended with -1. RunWhilePumping keeps this thread handling messages while a worker
 * thread may send it requests that open such dialogs.
 */
#include "names_dialog_driver.h"

#include <atomic>
#include <thread>

namespace ryx::test {
namespace {

// Only one driver is reachable at a time; a second one constructed replaces the first until either
// is destroyed.
DialogDriver* current = nullptr;
constexpr UINT kTickMs = 10;
// 1000 ticks of 10 ms is about ten seconds.
constexpr int kGiveUpTicks = 1000;

struct Search {
  const std::wstring* caption;
  HWND found = nullptr;
};

BOOL CALLBACK FindEnabledDialog(HWND hwnd, LPARAM lp) {
  auto* s = reinterpret_cast<Search*>(lp);
  wchar_t className[16] = L"";
  GetClassNameW(hwnd, className, 16);
  // "#32770" is the system dialog class. Skipping disabled windows passes over an owner that a
  // nested modal dialog has disabled, so the innermost dialog is found.
  if (std::wstring(className) != L"#32770" || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return TRUE;
  wchar_t caption[128] = L"";
  GetWindowTextW(hwnd, caption, 128);
  // A null caption matches any dialog; the give-up path uses that.
  if (!s->caption || *s->caption == caption) {
    s->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND EnabledDialog(const std::wstring* caption) {
  Search s{caption};
  EnumThreadWindows(GetCurrentThreadId(), FindEnabledDialog, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

}  // namespace

DialogDriver::DialogDriver(std::vector<DialogStep> steps) : steps_(std::move(steps)) {
  current = this;
  // A timer with no window is delivered through the thread's message queue, so any loop on this
  // thread, a modal one too, calls Tick.
  timer_ = SetTimer(nullptr, 0, kTickMs, Tick);
}

DialogDriver::~DialogDriver() {
  KillTimer(nullptr, timer_);
  current = nullptr;
}

void CALLBACK DialogDriver::Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (current) current->Step();
}

void DialogDriver::Step() {
  // After the limit, each tick ends one enabled dialog with -1, so stuck modal loops return and
  // the test can fail rather than hang.
  if (++ticks_ > kGiveUpTicks) {
    if (HWND stuck = EnabledDialog(nullptr)) EndDialog(stuck, -1);
    return;
  }
  if (finished()) return;
  // The step may open a nested dialog whose loop ticks again: take it first.
  DialogStep& step = steps_[next_];
  HWND dialog = EnabledDialog(&step.caption);
  if (!dialog) return;
  ++next_;
  step.act(dialog);
}

void SetField(HWND dialog, int id, const std::wstring& text) { SetDlgItemTextW(dialog, id, text.c_str()); }

std::wstring FieldText(HWND dialog, int id) {
  wchar_t text[1024] = L"";
  GetDlgItemTextW(dialog, id, text, 1024);
  return text;
}

void ClickButton(HWND dialog, int id) { SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0); }

void RunWhilePumping(const std::function<void()>& work, const std::function<void()>& pump) {
  std::atomic<bool> done{false};
  // The lambda captures done and work by reference; the join below keeps them alive until the
  // worker ends.
  std::thread worker([&] {
    work();
    done = true;
  });
  while (!done) {
    // QS_SENDMESSAGE wakes the wait when the worker sends this thread a message, so its
    // SendMessage calls are answered while work runs.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kTickMs, QS_ALLINPUT | QS_SENDMESSAGE);
    pump();
  }
  worker.join();
}

}  // namespace ryx::test
