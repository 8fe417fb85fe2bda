// Crafted hostile files of growing size through every ryx command that reads
// them: wall time and the command's peak memory (maxrss of the child) per
// file size. Each row doubles the file; time and memory should at most
// double with it. A command that dies (a signal, or exit status above 1)
// fails the run.
//   hostile_bench [benchmark flags]   (e.g. --benchmark_filter=resources)
// RYX=path runs another build of ryx (an older one, to compare).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../tests/core/hostile_images.h"

namespace {

using ryx::test::PeBuilder;

struct Run {
  double seconds = 0;
  double peakMB = 0;
  bool died = false;
};

// Runs `ryx args... file` with its output thrown away.
Run runRyx(const std::vector<std::string>& args, const std::string& file) {
  const char* other = std::getenv("RYX");
  std::vector<std::string> argv{other ? other : RYX_CLI};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(file);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peakMB = double(usage.ru_maxrss) / 1024;
  r.died = !WIFEXITED(status) || WEXITSTATUS(status) > 1;
  return r;
}

void measure(benchmark::State& state, const std::vector<std::string>& args, const PeBuilder& image) {
  const std::string file = "/tmp/ryx-hostile-bench-" + std::to_string(getpid()) + ".exe";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(image.bytes.data()),
                                              std::streamsize(image.bytes.size()));
  Run last;
  for (auto _ : state) {
    last = runRyx(args, file);
    state.SetIterationTime(last.seconds);
    if (last.died) state.SkipWithError("the command died");
  }
  unlink(file.c_str());
  state.counters["fileKB"] = double(image.bytes.size()) / 1024;
  state.counters["peakMB"] = last.peakMB;
}

// Each fixture at a growing parameter, through the commands that read what it
// abuses.
struct Fixture {
  const char* name;
  std::function<PeBuilder(uint32_t)> build;
  std::vector<uint32_t> sizes;
};

const Fixture kFixtures[] = {
    {"resources", [](uint32_t n) { return ryx::test::resourceLoopImage(n, 6); }, {1000, 2000, 4000, 8000}},
    {"menus", [](uint32_t n) { return ryx::test::resourceLoopImage(n, 4, n); }, {1000, 2000, 4000, 8000}},
    {"imports", [](uint32_t n) { return ryx::test::sharedImportTableImage(n, n); }, {500, 1000, 2000, 4000}},
    // 255 sections (the low byte) however many headers.
    {"sections", [](uint32_t n) { return ryx::test::coveringSectionsImage(uint16_t(n)); },
     {0x1FFF, 0x3FFF, 0x7FFF, 0xFFFF}},
    {"text", [](uint32_t n) { return ryx::test::longTextImage(n, 4000); }, {1 << 18, 1 << 19, 1 << 20, 1 << 21}},
};

const std::vector<std::vector<std::string>> kCommands = {
    {"info"}, {"imports"}, {"refs"}, {"list", "--lines", "2000"}};

const bool registered = [] {
  for (const Fixture& f : kFixtures)
    for (const std::vector<std::string>& command : kCommands)
      for (uint32_t size : f.sizes) {
        std::string name = std::string(f.name) + "/" + command[0] + "/" + std::to_string(size);
        benchmark::RegisterBenchmark(name.c_str(), [&f, &command, size](benchmark::State& state) {
          measure(state, command, f.build(size));
        })->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
      }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
