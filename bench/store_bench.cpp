// The sorted stores filled in every order: a map file's names through the
// map import, and a project's names and string records through the project
// reader and the names store. The goal: a million records in any order in
// under a second, and descending or shuffled input within a small factor of
// ascending input (no order may be quadratic).
//   store_bench [benchmark flags]   (e.g. --benchmark_filter=map/shuffled)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "core/project/name_file_import.h"
#include "core/project/project_apply.h"
#include "core/project/project_file.h"
#include "core/tracer/fixed_regs.h"
#include "core/tracer/return_manager.h"

namespace {

using namespace ryx;

enum Order { kAscending, kDescending, kShuffled };
const char* const kOrderNames[] = {"ascending", "descending", "shuffled"};

std::vector<uint32_t> keys(uint32_t n, Order order) {
  std::vector<uint32_t> k(n);
  for (uint32_t i = 0; i < n; ++i) k[i] = i * 4;
  if (order == kDescending) std::reverse(k.begin(), k.end());
  if (order == kShuffled) std::shuffle(k.begin(), k.end(), std::mt19937(1));
  return k;
}

void mapImport(benchmark::State& state, Order order) {
  const uint32_t n = uint32_t(state.range(0));
  std::string text = "  Address  Publics by Value\n\n";
  char line[64];
  for (uint32_t k : keys(n, order)) {
    std::snprintf(line, sizeof line, " 0001:%08X       _name%u\n", k, k);
    text += line;
  }
  TNameTarget target;
  target.isPE = true;
  target.imageBase = 0x400000;
  target.sectionRvas = {0x1000};
  const std::atomic<bool> stop{false};
  for (auto _ : state) {
    TCommentContainer store;
    importNameText(TNameFileKind::Map, reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()), target,
                   store, [](TNameConflict&) { return int(kConflictReplace); }, {}, stop);
    if (store.count() != n) state.SkipWithError("names lost");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

void projectLoad(benchmark::State& state, Order order) {
  const uint32_t n = uint32_t(state.range(0));
  TProjectContents c;
  c.fileName = "C:\\bench.exe";
  TFixedRegs().save(c.traceState);
  TReturnManager().save(c.history);
  for (uint32_t k : keys(n, order)) {
    c.names.emplace_back(k, "name" + std::to_string(k));
    c.strRefs.push_back({k, k, {{k, kPlainUse}}});
  }
  c.sectionsStarted = kProjectSectionCount;
  const std::vector<uint8_t> bytes = writeProject(c);
  for (auto _ : state) {
    TProjectRead read = readProject(bytes.data(), bytes.size());
    TCommentContainer store;
    applyProjectNames(store, read.contents);
    if (read.error || store.count() != n || read.contents.strRefs.size() != n) state.SkipWithError("records lost");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 2 * n);
}

const bool registered = [] {
  for (Order order : {kAscending, kDescending, kShuffled}) {
    const std::string o = kOrderNames[order];
    benchmark::RegisterBenchmark(("map/" + o).c_str(), [order](benchmark::State& s) { mapImport(s, order); })
        ->Arg(1 << 17)->Arg(1000000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("project/" + o).c_str(), [order](benchmark::State& s) { projectLoad(s, order); })
        ->Arg(1 << 17)->Arg(1000000)->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
