/*
 * Runs one map or def import on a thread of its own. start moves the target, conflict handler and
 * callbacks into the thread's lambda, which runs importNameFile against the shared stop flag and
 * clears running_ when it returns. stop raises that flag and polls running_ every 20 ms, calling
 * whileWaiting each time. It reports once when kStopLimitMs has passed, then joins.
 */
#include "core/names/name_file_thread.h"

#include <chrono>


namespace ryx {

bool TNameFileThread::start(const std::string& path, TNameTarget target, TCommentContainer& store,
                            TConflictHandler ask, TNameFileCallbacks callbacks) {
  if (running_) return false;
  // A finished import still leaves a joinable std::thread, and assigning a new thread over a
  // joinable one calls std::terminate, so it is joined first.
  if (thread_.joinable()) thread_.join();  // ended already
  stop_ = false;
  running_ = true;
  // Kept apart because the callbacks are moved into the thread, yet stop() still needs Report to
  // tell of a thread that does not answer.
  report_ = callbacks.Report;
  thread_ = std::thread([this, path, target = std::move(target), &store, ask = std::move(ask),
                         callbacks = std::move(callbacks)]() mutable {
    importNameFile(kind_, path, target, store, std::move(ask), callbacks, stop_);
    running_ = false;
  });
  return true;
}

void TNameFileThread::stop(const std::function<void()>& whileWaiting) {
  if (!thread_.joinable()) return;
  stop_ = true;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopLimitMs);
  bool told = false;
  while (running_) {
    if (whileWaiting) whileWaiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!told && running_ && std::chrono::steady_clock::now() >= limit) {
      told = true;
      if (report_)
        report_(kind_ == TNameFileKind::Map
                    ? TMessage{"退出线程手动的", "地图文件线程不能 回答!", MsgIcon::Exclamation}
                    : TMessage{"手动的退出线程", "Def 文件线程不能回应!", MsgIcon::Exclamation});
    }
  }
  thread_.join();
}

}  // namespace ryx
