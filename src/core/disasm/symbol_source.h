// What the decoder asks in symbol mode: the annotation that follows an
// operand number (an import, a chain of jumps or pointers, a string, the
// user's name). The decoder only decides which numbers to ask about; the
// answers come from an implementation that knows the loaded image.
#pragma once
#include <cstdint>

namespace ryx {

enum class SymbolHint : uint8_t {
  Value = 0,           // a plain value or memory operand
  BranchTarget = 1,    // an image offset reached by a jump or call
  IndirectBranch = 2   // the memory operand of an indirect call or jump through a register
};

class TSymbolSource {
 public:
  virtual ~TSymbolSource() = default;

  // Writes the annotation for `value` into out (size bytes including the
  // terminating zero); an empty string when there is none. `memory`: the value
  // is the address of a memory operand. `addressDelta`: the decoder's
  // correction between image offsets and displayed addresses.
  virtual void symbolise(uint32_t value, char* out, uint32_t size, bool memory, SymbolHint hint,
                         int32_t addressDelta) const = 0;

  // The same for branch targets (`branch`) and memory offsets (A0...A3):
  // recognises import thunks before the plain lookup.
  virtual void symboliseTarget(uint32_t value, char* out, uint32_t size, bool memory, bool branch,
                               int32_t addressDelta) const = 0;
};

// Annotates nothing: the source used until the image's names, imports and
// strings are available to the decoder.
class TNoSymbols final : public TSymbolSource {
 public:
  void symbolise(uint32_t, char* out, uint32_t size, bool, SymbolHint, int32_t) const override {
    if (size) out[0] = 0;
  }
  void symboliseTarget(uint32_t, char* out, uint32_t size, bool, bool, int32_t) const override {
    if (size) out[0] = 0;
  }
};

}  // namespace ryx
