// The console report, then per group ours ("<group>/ryx") against every other
// engine of the group ("<group>/<engine>", or "both/<engine>" for all groups).
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // groups are benchmark name prefixes; unit is printed after the millions in each group's ryx
  // line.
  RatioReporter(std::vector<std::string> groups, const char* unit) : groups_(std::move(groups)), unit_(unit) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      auto rate = r.counters.find("items_per_second");
      // Only runs without error that have an items_per_second counter are kept, keyed by full
      // name; a later run of the same name overwrites the earlier one.
      if (!r.error_occurred && rate != r.counters.end()) rates_[r.benchmark_name()] = rate->second.value;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const std::string& group : groups_) {
      auto ours = rates_.find(group + "/ryx");
      if (ours == rates_.end()) continue;
      std::printf("%s: ryx %.1f M %s/s\n", group.c_str(), ours->second / 1e6, unit_);
      for (const auto& [name, rate] : rates_) {
        // rfind with position 0 tests for a prefix, so both/ engines appear under every group.
        bool sameGroup = name.rfind(group + "/", 0) == 0 || name.rfind("both/", 0) == 0;
        if (!sameGroup || name == ours->first) continue;
        // Both values are rates, so above 1 means ryx is faster: 200 M/s against 100 M/s prints
        // 2.00x.
        std::printf("  %-34s %8.1f M/s   ryx is %.2fx\n", name.c_str(), rate / 1e6, ours->second / rate);
      }
    }
  }

 private:
  std::vector<std::string> groups_;
  const char* unit_;
  std::map<std::string, double> rates_;
};
