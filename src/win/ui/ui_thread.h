// Work handed to the user-interface thread by worker threads: gadget
// insertion and button states touch windows that only that thread owns.
#pragma once
#include <functional>

namespace ryx::win {

// Makes the calling thread the user-interface thread (once per application).
void BindUiThread();
void UnbindUiThread();
bool OnUiThread();
// Runs fn at once on the user-interface thread, else queues it there
// (never waits, so a worker cannot deadlock with a busy window).
void RunOnUiThread(std::function<void()> fn);
// Runs what workers queued so far, now (on the user-interface thread).
void RunQueuedWork();

}  // namespace ryx::win
