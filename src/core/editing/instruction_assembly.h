// Retyping a listing line's instruction: the address the assembler library
// assembles it at, and what its answer leads to. The library writes into a
// 64-byte buffer and answers the length; nothing reaches the file unless the
// length fits that buffer and the file, and is not 0.
#pragma once
#include <cstdint>

#include "core/image/image_info.h"
#include "core/ui/message.h"

namespace ryx {

constexpr uint32_t kAssembledCapacity = 64;
// The typed text handed over: at most this many characters and a zero.
constexpr uint32_t kAssemblyTextLimit = 78;
// The library's file, loaded from the program's own folder only.
constexpr const char* kAssemblerLibraryName = "opcode.dll";
constexpr const char* kAssemblerEntry = "opcode";
constexpr const char* kAssemblerEntry16 = "opcode16";

// The instruction's address: the line's memory address when the file is a PE
// image shown with memory addresses (the file offset when it has none),
// else the file offset.
uint32_t assemblyAddress(const TImageInfo& image, uint32_t offset, bool virtualOffsets);

enum class AssemblyOutcome : uint8_t { Write, Unknown, TooLong, Overflow };

struct TAssemblyCheck {
  AssemblyOutcome outcome = AssemblyOutcome::Write;
  TMessage message;  // for every outcome but Write
};

// What `length` bytes assembled for the line at `offset` of a file of
// `fileSize` bytes lead to.
TAssemblyCheck checkAssembled(uint32_t offset, uint32_t length, uint32_t fileSize);

// The library could not be loaded, or lacks its entry.
TMessage assemblerMissingMessage();

}  // namespace ryx
