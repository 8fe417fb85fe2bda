// The short notation the opcode map files write their rows in, so that a row
// reads like a line of an opcode table: Row("add", M, b, E, G).
#pragma once
#include "core/disasm/opcode_entry.h"

namespace ryx::disasm::notation {

using namespace operand;
using Row = OpcodeEntry;

constexpr ModRMUse M = kModRM;          // a ModRM byte follows
constexpr ModRMUse R = kModRMRegister;  // a ModRM byte whose r/m is always a register
constexpr ModRMUse N = kNoModRM;        // no ModRM byte

// Size classes: byte, word or dword by operand size, none, far, as the opcode row.
constexpr SizeClass b = kByte, v = kVar, x = kNoSize, f = kFar, i = kInherit;

}  // namespace ryx::disasm::notation
