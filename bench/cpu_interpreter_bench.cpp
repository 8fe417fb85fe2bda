// Interpreter speed: steps per second over a loop of instructions as the tracer
// writes them into its slot (absolute memory operands, stack forms, one string
// iteration, arithmetic and multiply/divide), against a file block and a stack.
//   cpu_interpreter_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/cpu/interpreter.h"

namespace {

constexpr uint32_t FileBase = 0x00400000;
constexpr uint32_t StackBase = 0x00800000;
constexpr uint32_t FileSize = 0x10000;
constexpr uint32_t StackSize = 0x4000;

struct Slot {
  uint8_t bytes[16];
  uint32_t length;
};

Slot slot(std::vector<uint8_t> b) {
  Slot s{};
  for (size_t i = 0; i < b.size(); ++i) s.bytes[i] = b[i];
  s.length = uint32_t(b.size());
  return s;
}

// A step of the loop: little-endian bytes of a guest address follow the opcode.
const std::vector<Slot>& loopBody() {
  static const std::vector<Slot> body = {
      slot({0xBE, 0x00, 0x10, 0x40, 0x00}),                    // mov esi, 401000h
      slot({0xBF, 0x00, 0x20, 0x40, 0x00}),                    // mov edi, 402000h
      slot({0xB9, 0x07, 0x00, 0x00, 0x00}),                    // mov ecx, 7
      slot({0x8B, 0x05, 0x04, 0x10, 0x40, 0x00}),              // mov eax, [401004h]
      slot({0x01, 0xC8}),                                      // add eax, ecx
      slot({0x83, 0x05, 0x08, 0x10, 0x40, 0x00, 0x07}),        // add dword [401008h], 7
      slot({0x50}),                                            // push eax
      slot({0xC1, 0xE0, 0x03}),                                // shl eax, 3
      slot({0x58}),                                            // pop eax
      slot({0x0F, 0xB6, 0x05, 0x0C, 0x10, 0x40, 0x00}),        // movzx eax, byte [40100Ch]
      slot({0xA4}),                                            // movsb
      slot({0xAB}),                                            // stosd
      slot({0x39, 0xC8}),                                      // cmp eax, ecx
      slot({0x0F, 0x94, 0xC2}),                                // sete dl
      slot({0xF7, 0xE1}),                                      // mul ecx
      slot({0x31, 0xD2}),                                      // xor edx, edx
      slot({0xF7, 0xF1}),                                      // div ecx
      slot({0x8D, 0x44, 0x88, 0x10}),                          // lea eax, [eax+ecx*4+10h]
      slot({0x40}),                                            // inc eax
      slot({0x89, 0x05, 0x10, 0x10, 0x40, 0x00}),              // mov [401010h], eax
  };
  return body;
}

void BM_InterpreterSteps(benchmark::State& state) {
  std::vector<uint8_t> file(FileSize), stack(StackSize);
  ryx::cpu::TGuestMemory memory;
  memory.map(FileBase, FileSize, file.data());
  memory.map(StackBase, StackSize, stack.data());
  ryx::cpu::TCpuState cpu{{0, 0, 0, 0, StackBase + StackSize, 0, 0, 0}, 0x202};
  const std::vector<Slot>& body = loopBody();
  int64_t steps = 0;
  for (auto _ : state) {
    for (const Slot& s : body) {
      ryx::cpu::TRunResult result = ryx::cpu::runInstruction(s.bytes, s.length, cpu, memory, false);
      if (result.status != ryx::cpu::TRunStatus::Ok) state.SkipWithError("a step was refused");
    }
    steps += int64_t(body.size());
  }
  state.counters["steps/s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterpreterSteps);

}  // namespace

BENCHMARK_MAIN();
