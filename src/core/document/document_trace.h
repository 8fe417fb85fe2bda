// The document's trace: the register context, the trace target over the
// document's image and imports, and the history of the tracer's jumps. A
// load starts it again; the listing reads its known registers, fixed
// segments and breakpoints through ITracerState.
#pragma once
#include <cstdint>

#include "core/listing/line_sources.h"
#include "core/tracer/fixed_regs.h"
#include "core/tracer/image_trace_target.h"
#include "core/tracer/return_manager.h"

namespace ryx {

class TDocumentTrace : public ITracerState {
 public:
  TDocumentTrace(const TImageInfo& image, TImportRegistry& imports) : target_(image, imports, &history_) {}

  // Starts at the first TLS callback or at the entry point, as a load does.
  void reset(bool startAtTlsCallback, bool sixteenBit);
  // One instruction at EIP over the locked file bytes.
  int step(uint8_t* fileBytes, bool ignoreBreakPoints, IQuestions& questions) {
    return regs_.executeCommand(target_, fileBytes, ignoreBreakPoints, questions);
  }
  // The file offset of the instruction at EIP; kNone outside the file.
  uint32_t position() const;
  // Whether the guest wrote to the file's bytes since the last call.
  bool takeFileWrites();

  TFixedRegs& regs() { return regs_; }
  const TFixedRegs& regs() const { return regs_; }
  TReturnManager& history() { return history_; }

  const TKnownRegs* knownRegisters() const override { return &regs_.known(); }
  bool hasTraceStates() const override { return false; }
  uint8_t simpleByteState(uint32_t) const override { return 0; }
  uint32_t fixedSegment(char letter) const override { return regs_.getFixedSegment(letter); }
  bool isBreakPoint(uint32_t offset) const override { return regs_.isBreakPoint(offset); }

 private:
  TReturnManager history_;
  TImageTraceTarget target_;
  TFixedRegs regs_;
};

}  // namespace ryx
