// What a running scan reports and how it is asked to stop. The window's
// status bar plugs into the callbacks (each may be empty); they are called on
// the scanning thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "core/analysis/ref_tables.h"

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
};

class TScanControl {
 public:
  TScanControl(const TScanCallbacks& callbacks, const std::atomic<bool>& stop)
      : callbacks_(callbacks), stop_(stop) {}

  bool stopped() const { return stop_.load(std::memory_order_relaxed); }

  void status(const std::string& text) const { if (callbacks_.SetStatus) callbacks_.SetStatus(text); }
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

// Per mille of done out of total, 0 for an empty total.
inline uint32_t permille(uint64_t done, uint64_t total) { return total ? uint32_t(done * 1000 / total) : 0; }

}  // namespace ryx
