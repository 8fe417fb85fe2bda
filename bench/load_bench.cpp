// Load speed: reading a whole file into a file block (what opening a file
// costs before any parsing), side by side with a plain read of the same file
// through one small reused buffer, as `cat FILE >/dev/null` does. Both read
// from the page cache. The goal is a load within twice the plain read:
// printed at the end per file as "ryx is N.NNx the plain read".
//   load_bench [benchmark flags]; RYX_BENCH_DLL=path picks the middle file.
// The large file (about 104 MB) is the middle file repeated, made in the
// temporary directory for the run and removed after it.
#include <benchmark/benchmark.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/image/file_loader.h"

namespace {

constexpr const char* kDefaultDll = "/usr/lib/i386-linux-gnu/wine/i386-windows/mshtml.dll";
constexpr const char* kSmallExe = "/usr/lib/i386-linux-gnu/wine/i386-windows/notepad.exe";
constexpr uint64_t kLargeSize = 104ull << 20;

std::string middleFile() { return std::getenv("RYX_BENCH_DLL") ? std::getenv("RYX_BENCH_DLL") : kDefaultDll; }

// The middle file repeated up to kLargeSize bytes; empty when it cannot be made.
class LargeFile {
 public:
  LargeFile() {
    std::ifstream in(middleFile(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return;
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    path_ = (dir / ("ryx_load_bench_" + std::to_string(std::rand()) + ".bin")).string();
    std::ofstream out(path_, std::ios::binary);
    for (uint64_t written = 0; written < kLargeSize; written += bytes.size())
      out.write(bytes.data(), std::streamsize(std::min<uint64_t>(bytes.size(), kLargeSize - written)));
    if (!out) path_.clear();
  }
  ~LargeFile() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const std::string& largeFile() {
  static LargeFile file;
  return file.path();
}

std::string fileOf(int which) { return which == 0 ? kSmallExe : which == 1 ? middleFile() : largeFile(); }

void setCounters(benchmark::State& state, uint64_t size) {
  state.SetBytesProcessed(int64_t(state.iterations() * size));
  state.counters["fileMB"] = double(size) / 1048576.0;
}

// Arg: 0 small program, 1 large DLL, 2 about 104 MB.
void loadIntoBlock(benchmark::State& state) {
  const std::string path = fileOf(int(state.range(0)));
  uint64_t size = 0;
  for (auto _ : state) {
    ryx::TLoadedFile file = ryx::readFileIntoBlock(path);
    if (file.error != ryx::LoadError::None) return state.SkipWithError(("cannot load " + path).c_str());
    size = file.size;
    benchmark::DoNotOptimize(file.block.get());
  }
  setCounters(state, size);
}

void plainRead(benchmark::State& state) {
  const std::string path = fileOf(int(state.range(0)));
  static char buffer[128 * 1024];
  uint64_t size = 0;
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return state.SkipWithError(("cannot open " + path).c_str());
    std::setvbuf(f, nullptr, _IONBF, 0);
    size = 0;
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) size += n;
    std::fclose(f);
    benchmark::DoNotOptimize(buffer);
  }
  setCounters(state, size);
}

BENCHMARK(loadIntoBlock)->Name("load/ryx")->ArgName("file")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(plainRead)->Name("load/plain-read")->ArgName("file")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The console report, then per file the load's time over the plain read's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions the median stands for the file, else the one run.
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") medians_[r.run_name.str()] = r.GetAdjustedRealTime();
      else if (r.run_type == Run::RT_Iteration) times_[r.run_name.str()] = r.GetAdjustedRealTime();
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, time] : medians_) times_[name] = time;
    for (const char* file : {"file:0", "file:1", "file:2"}) {
      auto ours = times_.find(std::string("load/ryx/") + file);
      auto plain = times_.find(std::string("load/plain-read/") + file);
      if (ours == times_.end() || plain == times_.end() || plain->second <= 0) continue;
      std::printf("%s: ryx %.3f ms, plain read %.3f ms: ryx is %.2fx the plain read\n", file, ours->second,
                  plain->second, ours->second / plain->second);
    }
  }

 private:
  std::map<std::string, double> times_, medians_;
};

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // A fixed threshold keeps every large block a new mapping, as in a program
  // that loads once: otherwise the allocator keeps a freed block's pages for
  // the next iteration and the system's clearing of new pages goes unmeasured.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
