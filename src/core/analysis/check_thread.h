// The check thread: runs the reference scan beside the user-interface
// thread. Stopping is cooperative: every loop of the scan polls the stop
// flag, so a stop ends the thread within milliseconds.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

#include "core/analysis/check_scan.h"

namespace ryx {

class TCheckThread {
 public:
  // How long StopCheckThread waits before it tells the user that the thread
  // does not answer (it then keeps waiting: a thread is never killed).
  static constexpr uint32_t kStopLimitMs = 1500;

  TCheckThread(TRefTables& tables, TScanCallbacks callbacks)
      : tables_(tables), callbacks_(std::move(callbacks)) {}
  ~TCheckThread() { StopCheckThread(); }
  TCheckThread(const TCheckThread&) = delete;
  TCheckThread& operator=(const TCheckThread&) = delete;

  // Stops a running scan, clears the status text, marks every table busy and
  // scans the image's bytes in a new thread. The image and its bytes must
  // stay unchanged until the scan ends: stop it before either changes.
  void StartCheckThread(const TImageInfo& image, const uint8_t* bytes, const TScanOptions& options);
  // Asks the scan to stop and waits for the thread to end.
  void StopCheckThread();
  bool running() const { return running_.load(); }

 private:
  TRefTables& tables_;
  TScanCallbacks callbacks_;
  std::thread thread_;
  std::atomic<bool> CheckStopRequested{false};
  std::atomic<bool> running_{false};
};

}  // namespace ryx
