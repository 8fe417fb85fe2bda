// What a running scan reports and how it is asked to stop. The window's
// status bar plugs into the callbacks (each may be empty); they are called on
// the scanning thread.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "core/analysis/ref_tables.h"
#include "core/ui/message.h"

namespace ryx {

struct TScanCallbacks {
  std::function<void(const std::string& text)> SetStatus;
  std::function<void(bool show)> ShowScanGauges;
  // The scan gauge: per mille done, and the number it shows as its label.
  std::function<void(uint32_t permille, uint32_t label)> SetScanProgress;
  // The section gauge: per mille of the current search.
  std::function<void(uint32_t permille)> SetSectionProgress;
  // A table is finished and published: repaint, refresh the dialog showing it.
  std::function<void(TRefTable table)> TableReady;
  // A message box for the user: the scan cannot lock the image, or a stop
  // finds the thread not answering (the stop waits for it meanwhile).
  std::function<void(const TMessage& message)> Report;
};

class TScanControl {
 public:
  TScanControl(const TScanCallbacks& callbacks, const std::atomic<bool>& stop)
      : callbacks_(callbacks), stop_(stop) {}

  bool stopped() const { return stop_.load(std::memory_order_relaxed); }

  void status(const std::string& text) const { if (callbacks_.SetStatus) callbacks_.SetStatus(text); }
  void report(const TMessage& message) const { if (callbacks_.Report) callbacks_.Report(message); }
  void gauges(bool show) const { if (callbacks_.ShowScanGauges) callbacks_.ShowScanGauges(show); }
  void scanProgress(uint32_t permille, uint32_t label) const {
    if (callbacks_.SetScanProgress) callbacks_.SetScanProgress(permille, label);
  }
  void sectionProgress(uint32_t permille) const {
    if (callbacks_.SetSectionProgress) callbacks_.SetSectionProgress(permille);
  }
  void tableReady(TRefTable t) const { if (callbacks_.TableReady) callbacks_.TableReady(t); }

 private:
  const TScanCallbacks& callbacks_;
  const std::atomic<bool>& stop_;
};

// The scan gives up its time slice every so many decoded instructions and
// search hits, so that the window stays responsive beside it. A preemptive
// scheduler needs that only now and then: a yield less than a millisecond
// after the last one is skipped (each costs about as much as decoding a few
// dozen instructions).
constexpr uint32_t kYieldEveryInstructions = 150;
constexpr uint32_t kYieldEveryHits = 50;
inline void yieldTimeSlice() {
  thread_local std::chrono::steady_clock::time_point last;
  const auto now = std::chrono::steady_clock::now();
  if (now - last < std::chrono::milliseconds(1)) return;
  last = now;
  std::this_thread::yield();
}

// Per mille of done out of total, 0 for an empty total.
inline uint32_t permille(uint64_t done, uint64_t total) { return total ? uint32_t(done * 1000 / total) : 0; }

}  // namespace ryx
