// Interpreter speed: steps per second over a loop of decoded instructions as
// the tracer keeps them (absolute memory operands, stack forms, one string
// iteration, arithmetic and multiply/divide), against a file block and a stack.
//   cpu_interpreter_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/cpu/guest_instruction.h"
#include "core/cpu/interpreter.h"

namespace {

constexpr uint32_t FileBase = 0x00400000;
constexpr uint32_t StackBase = 0x00800000;
constexpr uint32_t FileSize = 0x10000;
constexpr uint32_t StackSize = 0x4000;

using Decoded = ryx::cpu::TGuestInstruction;

Decoded decoded(const std::vector<uint8_t>& b) {
  Decoded s{};
  ryx::cpu::readGuestInstruction(b.data(), uint32_t(b.size()), 0, false, false, s);
  return s;
}

// A step of the loop: little-endian bytes of a guest address follow the opcode.
const std::vector<Decoded>& loopBody() {
  static const std::vector<Decoded> body = {
      decoded({0xBE, 0x00, 0x10, 0x40, 0x00}),                    // mov esi, 401000h
      decoded({0xBF, 0x00, 0x20, 0x40, 0x00}),                    // mov edi, 402000h
      decoded({0xB9, 0x07, 0x00, 0x00, 0x00}),                    // mov ecx, 7
      decoded({0x8B, 0x05, 0x04, 0x10, 0x40, 0x00}),              // mov eax, [401004h]
      decoded({0x01, 0xC8}),                                      // add eax, ecx
      decoded({0x83, 0x05, 0x08, 0x10, 0x40, 0x00, 0x07}),        // add dword [401008h], 7
      decoded({0x50}),                                            // push eax
      decoded({0xC1, 0xE0, 0x03}),                                // shl eax, 3
      decoded({0x58}),                                            // pop eax
      decoded({0x0F, 0xB6, 0x05, 0x0C, 0x10, 0x40, 0x00}),        // movzx eax, byte [40100Ch]
      decoded({0xA4}),                                            // movsb
      decoded({0xAB}),                                            // stosd
      decoded({0x39, 0xC8}),                                      // cmp eax, ecx
      decoded({0x0F, 0x94, 0xC2}),                                // sete dl
      decoded({0xF7, 0xE1}),                                      // mul ecx
      decoded({0x31, 0xD2}),                                      // xor edx, edx
      decoded({0xF7, 0xF1}),                                      // div ecx
      decoded({0x8D, 0x44, 0x88, 0x10}),                          // lea eax, [eax+ecx*4+10h]
      decoded({0x40}),                                            // inc eax
      decoded({0x89, 0x05, 0x10, 0x10, 0x40, 0x00}),              // mov [401010h], eax
  };
  return body;
}

void BM_InterpreterSteps(benchmark::State& state) {
  std::vector<uint8_t> file(FileSize), stack(StackSize);
  ryx::cpu::TGuestMemory memory;
  memory.map(FileBase, FileSize, file.data());
  memory.map(StackBase, StackSize, stack.data());
  ryx::cpu::TCpuState cpu{{0, 0, 0, 0, StackBase + StackSize, 0, 0, 0}, 0x202};
  const std::vector<Decoded>& body = loopBody();
  int64_t steps = 0;
  for (auto _ : state) {
    for (const Decoded& s : body) {
      ryx::cpu::TRunResult result =
          ryx::cpu::executeInstruction(s.insn, ryx::cpu::memoryOperandAddress(s.insn, cpu), cpu, memory);
      if (result.status != ryx::cpu::TRunStatus::Ok) state.SkipWithError("a step was refused");
    }
    steps += int64_t(body.size());
  }
  state.counters["steps/s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterpreterSteps);

}  // namespace

BENCHMARK_MAIN();
