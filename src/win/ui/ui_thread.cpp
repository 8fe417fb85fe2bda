/*
 * Hands work to one bound thread through a hidden message-only window. RunOnUiThread appends a
 * function to a mutex-guarded queue and posts a message to that window, and the window's
 * procedure, running on the thread that created it, drains the queue. Before BindUiThread, and
 * after UnbindUiThread, no window exists, so work runs directly on the caller's thread.
 */
#include "win/ui/ui_thread.h"

#include <windows.h>

#include <deque>
#include <mutex>

namespace ryx::win {
namespace {

constexpr UINT kRunQueued = WM_APP + 1;
const wchar_t kClassName[] = L"RyxUiThreadQueue";

DWORD uiThreadId = 0;
HWND queueWindow = nullptr;
std::mutex queueMutex;
std::deque<std::function<void()>> queue;

}  // namespace

// The lock is released before each call, so queued work may queue more without deadlock. The loop
// ends only once the queue is empty, so one posted message may run several items and later
// messages then find nothing.
void RunQueuedWork() {
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard<std::mutex> lock(queueMutex);
      if (queue.empty()) return;
      fn = std::move(queue.front());
      queue.pop_front();
    }
    fn();
  }
}

namespace {

LRESULT CALLBACK QueueProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kRunQueued) {
    RunQueuedWork();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

void BindUiThread() {
  uiThreadId = GetCurrentThreadId();
  WNDCLASSW wc = {};
  wc.lpfnWndProc = QueueProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClassName;
  RegisterClassW(&wc);
  // HWND_MESSAGE makes a window that is never shown and serves only to receive the posted messages
  // on this thread.
  queueWindow = CreateWindowW(kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

void UnbindUiThread() {
  // Work still queued runs before the window goes, so nothing posted earlier is dropped.
  RunQueuedWork();
  if (queueWindow) DestroyWindow(queueWindow);
  queueWindow = nullptr;
  uiThreadId = 0;
}

bool OnUiThread() { return GetCurrentThreadId() == uiThreadId; }

void RunOnUiThread(std::function<void()> fn) {
  if (OnUiThread() || !queueWindow) {
    fn();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(queueMutex);
    queue.push_back(std::move(fn));
  }
  // One post per item; a message that arrives after an earlier drain returns at once.
  PostMessageW(queueWindow, kRunQueued, 0, 0);
}

}  // namespace ryx::win
