/*
 * Runs runCheckScan on its own std::thread. StartCheckThread stops any earlier scan and sets
 * running_ before the thread starts, and the thread clears running_ when the scan returns.
 * StopCheckThread sets the stop flag, polls running_ every 20 ms up to kStopLimitMs, reports once,
 * then joins.
 */
#include "core/analysis/check_thread.h"

#include <chrono>

namespace ryx {

void TCheckThread::StartCheckThread(const TImageInfo& image, const uint8_t* bytes, const TScanOptions& options) {
  StopCheckThread();
  if (callbacks_.SetStatus) callbacks_.SetStatus(std::string());
  tables_.markAllBusy();
  // Cleared before the new thread starts, so the flag left set by the StopCheckThread call above
  // does not end the new scan at once.
  CheckStopRequested = false;
  running_ = true;
  // image is captured by reference and bytes as a pointer, while options is copied into the
  // lambda.
  thread_ = std::thread([this, &image, bytes, options] {
    runCheckScan(image, bytes, options, tables_, callbacks_, CheckStopRequested);
    running_ = false;
  });
}

void TCheckThread::StopCheckThread() {
  if (!thread_.joinable()) return;
  CheckStopRequested = true;
  auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopLimitMs);
  while (running_ && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (running_ && callbacks_.Report)
    callbacks_.Report({"手动的退出线程", "检查线程不能 回答!", MsgIcon::Exclamation});
  // The join still waits after the report, however long the scan takes.
  thread_.join();
}

}  // namespace ryx
