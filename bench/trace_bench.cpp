// Engine steps per second on a loop: loads, ALU and rotate forms on the file
// and the stack window, PUSH/POP through the stack conversion and an emulated
// jump, run by the interpreter over the sandboxed address space. Nothing may
// be allocated per step; the goal is at least 10 million steps per second.
// The same loop as the window's continuous trace steps it through the
// document: the file locked per step, every byte's execution and access
// recorded, the history and the trace position kept; the window repaints at
// display rate, so this is what its goal of 100,000 steps per second rests on.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "../tests/core/pe_builder.h"
#include "../tests/core/temp_dir.h"
#include "../tests/core/tracer/flat_target.h"
#include "core/document/document.h"

namespace {
std::atomic<uint64_t> allocations{0};
}  // namespace

// Every allocation of the process counts, so the report shows what the steps asked for.
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using ryx::test::TFlatTarget;

void BM_TraceLoop(benchmark::State& state) {
  TFlatTarget target;
  ryx::TFixedRegs regs;
  regs.initEntryPoint(target);
  target.setCode(regs, {
                           0x8B, 0x06,        // mov eax,[esi]
                           0x01, 0xD8,        // add eax,ebx
                           0xC1, 0xC0, 0x05,  // rol eax,5
                           0x31, 0x07,        // xor [edi],eax
                           0x50,              // push eax
                           0x5A,              // pop edx
                           0x43,              // inc ebx
                           0xEB, 0xF2,        // jmp back to the start
                       });
  regs.setReg(6, TFlatTarget::kBase + TFlatTarget::kData);
  regs.setReg(7, regs.stackBase + 0x100);
  int64_t steps = 0;
  const uint64_t allocationsBefore = allocations.load();
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      if (target.step(regs) != ryx::kTraceOk) {
        state.SkipWithError("a step failed");
        return;
      }
    }
    steps += 1000;
  }
  state.SetItemsProcessed(steps);
  state.counters["allocations_per_step"] = double(allocations.load() - allocationsBefore) / double(steps);
}
BENCHMARK(BM_TraceLoop);

void BM_DocumentTraceLoop(benchmark::State& state) {
  ryx::test::PeBuilder image = ryx::test::standardImage();
  const uint8_t loop[] = {
      0xBE, 0x00, 0x20, 0x40, 0x00,  // mov esi,402000h
      0x8B, 0x06,                    // mov eax,[esi]
      0x01, 0xD8,                    // add eax,ebx
      0xC1, 0xC0, 0x05,              // rol eax,5
      0x31, 0x46, 0x04,              // xor [esi+4],eax
      0x50,                          // push eax
      0x5A,                          // pop edx
      0x43,                          // inc ebx
      0xEB, 0xF1,                    // jmp back to the load
  };
  std::copy(std::begin(loop), std::end(loop), image.bytes.begin() + 0x410);
  ryx::test::TempDir dir;
  ryx::TDocument document;
  if (document.load(dir.write("loop.exe", std::string(image.bytes.begin(), image.bytes.end()))) !=
      ryx::LoadError::None) {
    state.SkipWithError("the image did not load");
    return;
  }
  ryx::TSettings settings;
  settings.Start_tracer_at_TLS_callback = 0;
  document.placeViewAfterLoad(settings);
  // The loop never writes code, so no question is asked.
  struct NoQuestions : ryx::IQuestions {
    ryx::MsgAnswer ask(const ryx::TMessage&) override { return ryx::MsgAnswer::No; }
  } questions;
  int64_t steps = 0;
  const uint64_t allocationsBefore = allocations.load();
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      if (document.traceStep(false, questions) != ryx::kTraceOk) {
        state.SkipWithError("a step failed");
        return;
      }
    }
    steps += 1000;
  }
  state.SetItemsProcessed(steps);
  state.counters["allocations_per_step"] = double(allocations.load() - allocationsBefore) / double(steps);
}
BENCHMARK(BM_DocumentTraceLoop);

}  // namespace

BENCHMARK_MAIN();
