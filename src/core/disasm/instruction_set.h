// Which tables decode: the classic ones, or the classic ones with the later
// instruction sets added (the Modern_instructions setting, "ryx --classic").
#pragma once
#include <cstdint>

namespace ryx {

enum class TInstructionSet : uint8_t { Classic, Modern };

}  // namespace ryx
