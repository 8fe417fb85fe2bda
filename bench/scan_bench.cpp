// Reference scan speed: the whole scan of a PE file (imports, jumps and
// calls, string and menu identifiers) next to one plain-text decode sweep of
// its code sections, for three of the largest Wine DLLs. The goal is a scan
// of at most twice the sweep: counter x_sweep. peakMB is the heap the scan
// holds at its highest, beyond what was allocated before it started.
//   scan_bench [benchmark flags]
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <functional>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "core/analysis/check_scan.h"
#include "core/analysis/code_phase.h"
#include "core/disasm/decoder.h"
#include "core/document/file_loader.h"
#include "core/image/image_info.h"

namespace {

// Heap in use and its high-water mark, counted by the replaced operator new.
std::atomic<int64_t> heapInUse{0};
std::atomic<int64_t> heapPeak{0};

void noteAllocation(void* p) {
  if (!p) return;
  int64_t now = heapInUse += int64_t(malloc_usable_size(p));
  int64_t peak = heapPeak.load();
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {}
}

}  // namespace

void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  noteAllocation(p);
  return p;
}
// The replaced operator new allocates with malloc, so free is its match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  if (p) heapInUse -= int64_t(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

const char* const kFiles[] = {"shell32.dll", "mshtml.dll", "wined3d.dll"};
constexpr const char* kWineDir = "/usr/lib/i386-linux-gnu/wine/i386-windows/";

struct Loaded {
  ryx::TLoadedFile file;
  ryx::TImageInfo image;
  bool ok = false;
};

const Loaded& loaded(int index) {
  static std::map<int, std::unique_ptr<Loaded>> files;
  std::unique_ptr<Loaded>& l = files[index];
  if (l) return *l;
  l = std::make_unique<Loaded>();
  std::string path = std::string(kWineDir) + kFiles[index];
  l->file = ryx::readFileIntoBlock(path);
  if (l->file.error != ryx::LoadError::None) return *l;
  l->image.parse(l->file.block.get(), l->file.size, kFiles[index]);
  l->ok = true;
  return *l;
}

// One plain-text decode of every instruction of the code sections.
size_t decodeSweep(const Loaded& l) {
  const uint8_t* base = l.file.block->lock();
  size_t instructions = 0;
  char text[90];  // a listing-sized plain text
  for (const ryx::TSection& s : l.image.sections) {
    if (!(s.characteristics & 0x20000020u)) continue;
    uint64_t end = std::min<uint64_t>(uint64_t(s.rawPointer) + s.rawSize, l.file.size);
    for (const uint8_t* p = base + s.rawPointer; p < base + end; ++instructions) {
      text[0] = 0;
      ryx::decodeInstruction(p, ryx::DISASM_PLAIN, base, 0, text, sizeof text, false, ryx::TInstructionSet::Classic);
    }
  }
  l.file.block->unlock();
  return instructions;
}

// Processor time of this thread: the ratio should not depend on what else
// the machine runs, nor on the scan's yields to other threads.
double cpuSecondsOf(const std::function<void()>& run) {
  auto now = [] {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
  };
  double start = now();
  run();
  return now() - start;
}

void scan(const Loaded& l, bool extreme) {
  ryx::TRefTables tables;
  std::atomic<bool> stop{false};
  ryx::runCheckScan(l.image, ryx::TScanOptions{extreme}, tables, {}, stop);
  benchmark::DoNotOptimize(tables.JCRefs()->count());
}

void BM_DecodeSweep(benchmark::State& state) {
  const Loaded& l = loaded(int(state.range(0)));
  if (!l.ok) return state.SkipWithError("cannot load the file");
  size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(n = decodeSweep(l));
  state.SetLabel(kFiles[state.range(0)]);
  state.counters["instructions"] = double(n);
}
BENCHMARK(BM_DecodeSweep)->ArgName("file")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Args: file, extreme mode.
void BM_WholeScan(benchmark::State& state) {
  const Loaded& l = loaded(int(state.range(0)));
  if (!l.ok) return state.SkipWithError("cannot load the file");
  const bool extreme = state.range(1) != 0;
  double best = 1e9, sweep = 1e9;
  for (auto _ : state) best = std::min(best, cpuSecondsOf([&] { scan(l, extreme); }));
  for (int i = 0; i < 3; ++i) sweep = std::min(sweep, cpuSecondsOf([&] { decodeSweep(l); }));
  int64_t before = heapInUse.load();
  heapPeak = before;
  scan(l, extreme);
  state.SetLabel(kFiles[state.range(0)]);
  state.counters["x_sweep"] = best / sweep;
  state.counters["peakMB"] = double(heapPeak.load() - before) / 1048576.0;
}
BENCHMARK(BM_WholeScan)
    ->ArgNames({"file", "extreme"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
