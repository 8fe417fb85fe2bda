// The document's trace: the register context, the trace target over the
// document's image and imports, the history of the tracer's jumps and the
// record of traced bytes. A load starts it again; the listing reads its
// known registers, fixed segments, breakpoints and byte states through
// ITracerState.
#pragma once
#include <cstdint>
#include <memory>

#include "core/listing/line_sources.h"
#include "core/tracer/fixed_regs.h"
#include "core/tracer/guest_bytes.h"
#include "core/tracer/image_trace_target.h"
#include "core/tracer/return_manager.h"
#include "core/tracer/trace_vis.h"

namespace ryx {

class TDocumentTrace : public ITracerState {
 public:
  TDocumentTrace(const TImageInfo& image, TImportRegistry& imports) : target_(image, imports, &history_) {}

  // Starts at the first TLS callback or at the entry point, as a load does,
  // with an empty history and a fresh record of traced bytes. emulateApi:
  // the trace runs in the emulated Windows (the setting Emulate_API).
  void reset(bool startAtTlsCallback, bool sixteenBit, bool emulateApi);
  // The trace reset command: the same start and a fresh record; the history
  // stays.
  void restart(bool startAtTlsCallback, bool emulateApi);
  // The file went: nothing is recorded until the next reset.
  void dropRecord() {
    recording_ = false;
    regs_.traceVis = nullptr;
    vis_.reset();
  }
  // Start points of the trace menu; the record of traced bytes stays.
  void startAtEntryPoint() { regs_.initEntryPoint(target_); }
  void startAtTlsCallback(uint32_t index) { regs_.initTlsCallback(index, target_); }
  // One instruction at EIP over the locked file bytes, with the default
  // operand and address size of 16-bit or 32-bit code.
  int step(uint8_t* fileBytes, bool sixteenBit, bool ignoreBreakPoints, IQuestions& questions) {
    vis();
    target_.setSixteenBit(sixteenBit);
    return regs_.executeCommand(target_, fileBytes, ignoreBreakPoints, questions);
  }
  // A refused step's exception offered to the guest's handler.
  bool offerException(int result, bool continuous, const uint8_t* fileBytes, IQuestions& questions) {
    vis();
    return regs_.offerException(result, continuous, target_, fileBytes, questions);
  }
  // The file offset of the instruction at EIP; kNone outside the file.
  uint32_t position() const;
  // Whether the guest wrote to the file's bytes since the last call.
  bool takeFileWrites();

  TFixedRegs& regs() { return regs_; }
  const TFixedRegs& regs() const { return regs_; }
  TReturnManager& history() { return history_; }
  // What the guest sees at its memory addresses, over the locked file bytes.
  TGuestBytes guestBytes(const uint8_t* fileBytes) const { return TGuestBytes(regs_, target_, fileBytes); }
  // The record of traced bytes, as large as the file: made by the first step
  // or the first look at it, since most loads never trace. Null before the
  // first reset.
  TTraceVis* vis();
  // The record if it was made; null before.
  TTraceVis* recorded() { return vis_.get(); }

  const TKnownRegs* knownRegisters() const override { return &regs_.known(); }
  bool hasTraceStates() const override { return recording_; }
  uint8_t simpleByteState(uint32_t offset) const override { return vis_ ? vis_->getSimpleByteState(offset) : 0; }
  uint32_t fixedSegment(char letter) const override { return regs_.getFixedSegment(letter); }
  bool isBreakPoint(uint32_t offset) const override { return regs_.isBreakPoint(offset); }

 private:
  TReturnManager history_;
  TImageTraceTarget target_;
  TFixedRegs regs_;
  std::unique_ptr<TTraceVis> vis_;
  bool recording_ = false;  // from a reset until the file goes
};

}  // namespace ryx
