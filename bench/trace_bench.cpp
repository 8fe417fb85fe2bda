// Engine steps per second on a loop: loads, ALU and rotate forms on the file
// and the stack window, PUSH/POP through the stack conversion and an emulated
// jump, run by the interpreter over the sandboxed address space. Nothing may
// be allocated per step; the goal is at least 10 million steps per second.
// The same loop as the window's continuous trace steps it through the
// document: the file locked per step, every byte's execution and access
// recorded, the history and the trace position kept; the window repaints at
// display rate, so this is what its goal of 100,000 steps per second rests on.
// Unicorn runs both loops beside ours, with what a tracer that records every
// step needs: a code hook, and for the document's loop code and memory hooks
// that mark the bytes; the end of the report gives the ratios.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "../tests/core/pe_builder.h"
#include "../tests/core/temp_dir.h"
#include "../tests/core/tracer/flat_target.h"
#include "core/document/document.h"
#include "ratio_reporter.h"

#ifdef RYX_HAVE_UNICORN
#include <unicorn/unicorn.h>
#endif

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

const std::vector<uint8_t> kEngineLoop = {
    0x8B, 0x06,        // mov eax,[esi]
    0x01, 0xD8,        // add eax,ebx
    0xC1, 0xC0, 0x05,  // rol eax,5
    0x31, 0x07,        // xor [edi],eax
    0x50,              // push eax
    0x5A,              // pop edx
    0x43,              // inc ebx
    0xEB, 0xF2,        // jmp back to the start
};

const std::vector<uint8_t> kDocumentLoop = {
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

void BM_TraceLoop(benchmark::State& state) {
  TFlatTarget target;
  ryx::TFixedRegs regs;
  regs.initEntryPoint(target);
  target.setCode(regs, kEngineLoop);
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
BENCHMARK(BM_TraceLoop)->Name("engine/ryx");

void BM_DocumentTraceLoop(benchmark::State& state) {
  ryx::test::PeBuilder image = ryx::test::standardImage();
  std::copy(kDocumentLoop.begin(), kDocumentLoop.end(), image.bytes.begin() + 0x410);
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
BENCHMARK(BM_DocumentTraceLoop)->Name("document/ryx");

#ifdef RYX_HAVE_UNICORN
// The loops' address space in Unicorn: the image at its base, the stack at
// the tracer's stack base; registers as the tracer's entry point sets them.
constexpr uint64_t kImage = TFlatTarget::kBase;
constexpr uint64_t kImageSize = TFlatTarget::kSize;
constexpr uint64_t kStack = TFlatTarget::kStackBase;
constexpr uint64_t kStackSize = 0x4000;
constexpr uint64_t kSteps = 10000;

// What a recording tracer keeps: per image byte, executions and accesses.
struct Marks {
  std::vector<uint8_t> executed = std::vector<uint8_t>(kImageSize);
  std::vector<uint8_t> accessed = std::vector<uint8_t>(kImageSize);
};

void onCode(uc_engine*, uint64_t, uint32_t, void* steps) { ++*static_cast<int64_t*>(steps); }

void onMarkedCode(uc_engine*, uint64_t address, uint32_t size, void* marks) {
  std::vector<uint8_t>& executed = static_cast<Marks*>(marks)->executed;
  for (uint64_t a = address - kImage; a < address - kImage + size && a < kImageSize; ++a) ++executed[a];
}

void onMemory(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t, void* marks) {
  std::vector<uint8_t>& accessed = static_cast<Marks*>(marks)->accessed;
  for (uint64_t a = address - kImage; a < address - kImage + uint64_t(size) && a < kImageSize; ++a)
    accessed[a] |= type == UC_MEM_WRITE ? 2 : 1;
}

// Runs `code` at the image's code address with the hooks `hook` adds, in
// runs of kSteps instructions.
template <class Hook>
void unicornLoop(benchmark::State& state, const std::vector<uint8_t>& code, Hook hook) {
  uc_engine* uc = nullptr;
  if (uc_open(UC_ARCH_X86, UC_MODE_32, &uc) != UC_ERR_OK) {
    state.SkipWithError("Unicorn cannot open an x86 engine");
    return;
  }
  uc_mem_map(uc, kImage, kImageSize, UC_PROT_ALL);
  uc_mem_map(uc, kStack, kStackSize, UC_PROT_READ | UC_PROT_WRITE);
  const uint64_t start = kImage + TFlatTarget::kCode;
  uc_mem_write(uc, start, code.data(), code.size());
  const uint32_t registers[][2] = {{UC_X86_REG_ESI, uint32_t(kImage + TFlatTarget::kData)},
                                   {UC_X86_REG_EDI, uint32_t(kStack + 0x100)},
                                   {UC_X86_REG_ESP, uint32_t(kStack + kStackSize - 60)},
                                   {UC_X86_REG_EBX, 0x7FFDF000},
                                   {UC_X86_REG_EFLAGS, 0x246}};
  for (const auto& r : registers) uc_reg_write(uc, int(r[0]), &r[1]);
  int64_t steps = 0;
  Marks marks;
  hook(uc, steps, marks);
  uint32_t eip = uint32_t(start);
  for (auto _ : state) {
    if (uc_emu_start(uc, eip, 0, 0, kSteps) != UC_ERR_OK) {
      state.SkipWithError("Unicorn stopped");
      break;
    }
    uc_reg_read(uc, UC_X86_REG_EIP, &eip);
  }
  state.SetItemsProcessed(int64_t(state.iterations() * kSteps));
  uc_close(uc);
}

void BM_UnicornCodeHook(benchmark::State& state) {
  unicornLoop(state, kEngineLoop, [](uc_engine* uc, int64_t& steps, Marks&) {
    uc_hook h;
    uc_hook_add(uc, &h, UC_HOOK_CODE, reinterpret_cast<void*>(onCode), &steps, 1, 0);
  });
}
BENCHMARK(BM_UnicornCodeHook)->Name("engine/unicorn-code-hook");

void BM_UnicornMarkingHooks(benchmark::State& state) {
  unicornLoop(state, kDocumentLoop, [](uc_engine* uc, int64_t&, Marks& marks) {
    uc_hook code, memory;
    uc_hook_add(uc, &code, UC_HOOK_CODE, reinterpret_cast<void*>(onMarkedCode), &marks, 1, 0);
    uc_hook_add(uc, &memory, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(onMemory), &marks, 1,
                0);
  });
}
BENCHMARK(BM_UnicornMarkingHooks)->Name("document/unicorn-code-memory-hooks");
#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter({"engine", "document"}, "steps");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
