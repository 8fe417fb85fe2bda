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

// Where an annotation goes, piece by piece: text, a colour for what follows
// (ColourCode), a number the listing may turn into a reference (MarkerKind).
class IAnnotationSink {
 public:
  virtual void text(const char* s, uint32_t length) = 0;
  virtual void colour(uint8_t code) = 0;
  virtual void reference(uint8_t kind, uint32_t value, int digits) = 0;

 protected:
  ~IAnnotationSink() = default;
};

class TSymbolSource {
 public:
  virtual ~TSymbolSource() = default;

  // Hands the annotation for `value` to out, nothing when there is none. It
  // is at most size - 1 characters long as marked-up text (markup_codes.h: a
  // colour or a reference marker counts two). `memory`: the value is the
  // address of a memory operand. `addressDelta`: the decoder's correction
  // between image offsets and displayed addresses.
  virtual void symbolise(uint32_t value, IAnnotationSink& out, uint32_t size, bool memory, SymbolHint hint,
                         int32_t addressDelta) const = 0;

  // The same for branch targets (`branch`) and memory offsets (A0...A3):
  // recognises import thunks before the plain lookup.
  virtual void symboliseTarget(uint32_t value, IAnnotationSink& out, uint32_t size, bool memory, bool branch,
                               int32_t addressDelta) const = 0;
};

// Annotates nothing: the source used until the image's names, imports and
// strings are available to the decoder.
class TNoSymbols final : public TSymbolSource {
 public:
  void symbolise(uint32_t, IAnnotationSink&, uint32_t, bool, SymbolHint, int32_t) const override {}
  void symboliseTarget(uint32_t, IAnnotationSink&, uint32_t, bool, bool, int32_t) const override {}
};

}  // namespace ryx
