// The map-file or the def-file loader thread: one import at a time beside
// the user-interface thread. Stopping is cooperative: the import polls the
// stop flag between lines and while it waits for the names store's lock; a
// thread is never killed.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "core/names/name_file_import.h"

namespace ryx {

class TNameFileThread {
 public:
  // How long stop() waits before it tells the user that the thread does not
  // answer (it then keeps waiting); that message goes to the import's Report.
  static constexpr uint32_t kStopLimitMs = 1500;

  explicit TNameFileThread(TNameFileKind kind) : kind_(kind) {}
  ~TNameFileThread() { stop(); }
  TNameFileThread(const TNameFileThread&) = delete;
  TNameFileThread& operator=(const TNameFileThread&) = delete;

  // Starts importing path into store; false, and nothing starts, while an
  // import of this kind still runs.
  bool start(const std::string& path, TNameTarget target, TCommentContainer& store, TConflictHandler ask,
             TNameFileCallbacks callbacks);
  // Raises the stop flag and waits for the thread's end. `whileWaiting` runs
  // every 20 ms meanwhile: the window delivers the messages a worker sends
  // it there, so a worker that asks about a conflict is answered.
  void stop(const std::function<void()>& whileWaiting = {});
  bool running() const { return running_.load(); }
  bool stopping() const { return stop_.load(); }

 private:
  TNameFileKind kind_;
  std::function<void(const TMessage&)> report_;  // the running import's
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
};

}  // namespace ryx
