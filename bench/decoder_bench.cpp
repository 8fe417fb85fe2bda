// Decoder speed on the code of a large real DLL, side by side with Zydis and
// Capstone on the same bytes: a linear sweep per iteration, instructions per
// second, and at the end the ratio of ours to each other engine. Ours decodes
// with the modern tables, the setting's default.
//   decoder_bench [benchmark flags]; RYX_BENCH_DLL=path picks another file,
//   e.g. the fixture of -march=haswell code, fixtures/vector_haswell.dll.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "core/disasm/decoder.h"
#include "core/document/file_loader.h"
#include "core/image/image_info.h"
#include "ratio_reporter.h"

#ifdef RYX_HAVE_ZYDIS
#include <Zydis/Zydis.h>
#endif
#ifdef RYX_HAVE_CAPSTONE
#include <capstone/capstone.h>
#endif

namespace {

constexpr const char* kDefaultDll = "/usr/lib/i386-linux-gnu/wine/i386-windows/mshtml.dll";
constexpr uint32_t kCodeSection = 0x20000000;  // IMAGE_SCN_MEM_EXECUTE

// The largest executable section of the DLL, loaded once.
struct Code {
  // Owns the loaded file block; base, begin and end all point into it, so it must outlive every
  // sweep.
  ryx::TLoadedFile file;
  const uint8_t* base = nullptr;
  // begin and end bound the raw bytes of the chosen section, while base is the file's start, which
  // is passed to the decoders as the origin for addresses.
  const uint8_t* begin = nullptr;
  const uint8_t* end = nullptr;
  // Non-empty when loading or the section search failed; base then stays null and every benchmark
  // skips.
  std::string error;
};

const Code& code() {
  // A function-local static built by a lambda, so the read and parse happen on the first call only
  // and stay out of every timed loop.
  static Code c = [] {
    Code c;
    const char* path = std::getenv("RYX_BENCH_DLL") ? std::getenv("RYX_BENCH_DLL") : kDefaultDll;
    c.file = ryx::readFileIntoBlock(path);
    if (c.file.error != ryx::LoadError::None) {
      c.error = std::string("cannot load ") + path;
      return c;
    }
    ryx::TImageInfo image;
    image.parse(c.file.block.get(), c.file.size, path);
    const ryx::TSection* best = nullptr;
    // Keeps the largest executable section whose raw range lies inside the file; the sum is taken
    // in 64 bits so it cannot wrap, and on equal sizes the earlier section stays.
    for (const ryx::TSection& s : image.sections)
      if ((s.characteristics & kCodeSection) && uint64_t(s.rawPointer) + s.rawSize <= c.file.size &&
          (!best || s.rawSize > best->rawSize))
        best = &s;
    if (!best) {
      c.error = std::string("no code section in ") + path;
      return c;
    }
    // Never unlocked, so begin and end stay valid until exit.
    c.base = c.file.block->lock();  // held for the process's lifetime
    c.begin = c.base + best->rawPointer;
    c.end = c.begin + best->rawSize;
    return c;
  }();
  return c;
}

// Runs `sweep` (returns instructions decoded) once per iteration.
template <typename Sweep>
void run(benchmark::State& state, Sweep sweep) {
  const Code& c = code();
  if (!c.error.empty()) {
    state.SkipWithError(c.error.c_str());
    return;
  }
  int64_t instructions = 0;
  for (auto _ : state) instructions += sweep(c);
  // Both totals cover all iterations: 3 iterations over a 0x100000-byte section give 3 MiB
  // processed.
  state.SetItemsProcessed(instructions);
  state.SetBytesProcessed(int64_t(state.iterations()) * (c.end - c.begin));
}

void ryxLength(benchmark::State& state) {
  run(state, [](const Code& c) {
    int64_t n = 0;
    // The loop has no step of its own, so it ends only because decodeInstruction moves p forward.
    for (const uint8_t* p = c.begin; p < c.end; ++n)
      ryx::decodeInstruction(p, ryx::DISASM_LENGTH, c.base, 0, nullptr, 0, false, ryx::TInstructionSet::Modern);
    return n;
  });
}

void ryxPlain(benchmark::State& state) {
  run(state, [](const Code& c) {
    int64_t n = 0;
    char text[400];
    for (const uint8_t* p = c.begin; p < c.end; ++n) {
      // DoNotOptimize below keeps the text writes from being dropped by the compiler.
      text[0] = 0;
      ryx::decodeInstruction(p, ryx::DISASM_PLAIN, c.base, 0, text, sizeof text, false, ryx::TInstructionSet::Modern);
      benchmark::DoNotOptimize(text);
    }
    return n;
  });
}

BENCHMARK(ryxLength)->Name("length/ryx")->Unit(benchmark::kMillisecond);
BENCHMARK(ryxPlain)->Name("text/ryx")->Unit(benchmark::kMillisecond);

#ifdef RYX_HAVE_ZYDIS
void zydisDecode(benchmark::State& state) {
  ZydisDecoder decoder;
  ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
  run(state, [&](const Code& c) {
    int64_t n = 0;
    ZydisDecodedInstruction insn;
    for (const uint8_t* p = c.begin; p < c.end; ++n) {
      bool ok = ZYAN_SUCCESS(ZydisDecoderDecodeInstruction(&decoder, nullptr, p, size_t(c.end - p), &insn));
      // An undecodable byte is skipped and still counted as one instruction, as the Capstone sweep
      // does.
      p += ok ? insn.length : 1;
    }
    return n;
  });
}

void zydisDecodeFormat(benchmark::State& state) {
  ZydisDecoder decoder;
  ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
  ZydisFormatter formatter;
  ZydisFormatterInit(&formatter, ZYDIS_FORMATTER_STYLE_INTEL);
  run(state, [&](const Code& c) {
    int64_t n = 0;
    ZydisDecodedInstruction insn;
    ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
    char text[400];
    for (const uint8_t* p = c.begin; p < c.end; ++n) {
      // The full decode also fills operands, which the formatter needs.
      if (!ZYAN_SUCCESS(ZydisDecoderDecodeFull(&decoder, p, size_t(c.end - p), &insn, operands))) {
        ++p;
        continue;
      }
      // With no runtime address, relative targets are formatted without an absolute address.
      ZydisFormatterFormatInstruction(&formatter, &insn, operands, insn.operand_count_visible, text, sizeof text,
                                      ZYDIS_RUNTIME_ADDRESS_NONE, nullptr);
      benchmark::DoNotOptimize(text);
      p += insn.length;
    }
    return n;
  });
}

BENCHMARK(zydisDecode)->Name("length/zydis-decode")->Unit(benchmark::kMillisecond);
BENCHMARK(zydisDecodeFormat)->Name("text/zydis-decode+format")->Unit(benchmark::kMillisecond);
#endif

#ifdef RYX_HAVE_CAPSTONE
// Capstone always formats: the same run stands in both comparisons.
void capstone(benchmark::State& state) {
  csh handle;
  if (cs_open(CS_ARCH_X86, CS_MODE_32, &handle) != CS_ERR_OK) {
    state.SkipWithError("cs_open failed");
    return;
  }
  // One instruction buffer is reused by every cs_disasm_iter call and freed after all iterations.
  cs_insn* insn = cs_malloc(handle);
  run(state, [&](const Code& c) {
    int64_t n = 0;
    const uint8_t* p = c.begin;
    size_t left = size_t(c.end - c.begin);
    uint64_t address = 0;
    for (; left; ++n) {
      // On failure p, left and address are stepped by one byte together so they stay in step.
      if (!cs_disasm_iter(handle, &p, &left, &address, insn)) {
        ++p;
        --left;
        ++address;
      }
    }
    return n;
  });
  cs_free(insn, 1);
  cs_close(&handle);
}

// The both/ prefix makes the reporter compare this run against both the length and text groups.
BENCHMARK(capstone)->Name("both/capstone")->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The group names must match the length/ and text/ prefixes given to the benchmarks.
  RatioReporter reporter({"length", "text"}, "instructions");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
