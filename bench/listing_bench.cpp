// Listing speed: painting one screen of 40 rows (as every repaint does) at the
// start, middle and end of the largest Wine DLL and of a small program, and
// stepping line by line from the first to the last line of the large DLL.
// A screen's cost must not depend on the file's size or on where it is shown.
//   listing_bench [benchmark flags]; RYX_BENCH_DLL / RYX_BENCH_SMALL pick files.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/image/file_loader.h"
#include "core/image/image_info.h"
#include "core/listing/line_stepping.h"
#include "core/listing/listing_screen.h"

namespace {

constexpr const char* kLargeDll = "/usr/lib/i386-linux-gnu/wine/i386-windows/mshtml.dll";
constexpr const char* kSmallExe = "/usr/lib/i386-linux-gnu/wine/i386-windows/notepad.exe";
constexpr uint32_t kScreenRows = 40;

// A file loaded and parsed once, as after the program's load.
struct Loaded {
  ryx::TLoadedFile file;
  ryx::TImageInfo image;
  ryx::TLineSources src;
  ryx::TListingView view;
  ryx::TLineFormat fmt;
  uint32_t top = 0;
  bool ok = false;
};

const Loaded& loaded(bool large) {
  static std::unique_ptr<Loaded> files[2];
  std::unique_ptr<Loaded>& l = files[large];
  if (l) return *l;
  l = std::make_unique<Loaded>();
  const char* env = std::getenv(large ? "RYX_BENCH_DLL" : "RYX_BENCH_SMALL");
  const char* path = env ? env : large ? kLargeDll : kSmallExe;
  l->file = ryx::readFileIntoBlock(path);
  if (l->file.error != ryx::LoadError::None) return *l;
  l->image.parse(l->file.block->bytes(), l->file.size, path);
  l->src.image = l->file.block->lock();  // held for the process's lifetime
  l->src.fileSize = l->file.size;
  l->src.info = &l->image;
  l->view = ryx::viewAfterLoad(l->image, ryx::TListingView());
  l->fmt = ryx::lineFormatOf(l->view, l->image, ryx::TSettings());
  l->top = ryx::topOffsetAfterLoad(l->image, ryx::TSettings());
  l->ok = true;
  return *l;
}

// Args: large file (0/1), where (0 start after load, 1 middle, 2 last screen), auto strings.
void BM_PaintScreen(benchmark::State& state) {
  const Loaded& l = loaded(state.range(0) != 0);
  if (!l.ok) return state.SkipWithError("cannot load the file");
  ryx::TListingView view = l.view;
  view.autoStrings = state.range(2) != 0;
  const ryx::TLineFormat fmt = ryx::lineFormatOf(view, l.image, ryx::TSettings());
  const uint32_t where[] = {l.top, l.src.fileSize / 2, ryx::previousLine(l.src, fmt, l.src.fileSize, kScreenRows)};
  const uint32_t top = where[state.range(1)];
  ryx::TListingScreen screen;
  screen.resize(kScreenRows + 1);
  for (auto _ : state) {
    screen.paint(l.src, view, fmt, ryx::TListingExtras(), ryx::TListingWindow(), top);
    benchmark::DoNotOptimize(screen.LineOffsets.data());
  }
  state.counters["rows"] = screen.RowCount;
  state.counters["fileMB"] = l.src.fileSize / 1048576.0;
}
BENCHMARK(BM_PaintScreen)
    ->ArgNames({"large", "where", "strings"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The whole file line by line, as scrolling from the top to the bottom does.
void BM_StepFirstToLastLine(benchmark::State& state) {
  const Loaded& l = loaded(true);
  if (!l.ok) return state.SkipWithError("cannot load the file");
  ryx::TLineFormat fmt = l.fmt;
  fmt.autoStrings = state.range(0) != 0;
  uint64_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    for (uint32_t offset = 0; offset < l.src.fileSize; ++lines) offset = ryx::nextLine(l.src, fmt, offset, 1);
  }
  state.counters["lines"] = double(lines);
  state.counters["lines/s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StepFirstToLastLine)->ArgNames({"strings"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// One line back at a time, as the line-up key does: bounded by its 48-byte window.
void BM_StepBack(benchmark::State& state) {
  const Loaded& l = loaded(true);
  if (!l.ok) return state.SkipWithError("cannot load the file");
  uint32_t offset = l.src.fileSize / 2;
  for (auto _ : state) {
    offset = ryx::previousLine(l.src, l.fmt, offset, 1);
    if (offset == 0) offset = l.src.fileSize / 2;
  }
}
BENCHMARK(BM_StepBack)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
