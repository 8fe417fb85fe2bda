/*
 * Starts the trace, makes the record of traced bytes lazily, and maps EIP to a file offset. reset
 * clears the jump history and the target's write mark, then restarts. restart sets up the
 * registers again and drops the record, which vis() rebuilds on demand only while recording.
 */
#include "core/document/document_trace.h"

namespace ryx {

void TDocumentTrace::reset(bool startAtTlsCallback, bool sixteenBit, bool emulateApi) {
  history_.clear();
  target_.setSixteenBit(sixteenBit);
  target_.clearChanged();
  restart(startAtTlsCallback, emulateApi);
}

void TDocumentTrace::restart(bool startAtTlsCallback, bool emulateApi) {
  regs_.emulateApi = emulateApi;
  regs_.initTrace(target_, startAtTlsCallback);
  regs_.traceVis = nullptr;
  vis_.reset();
  recording_ = true;
}

TTraceVis* TDocumentTrace::vis() {
  // After dropRecord, recording_ is false, so no record is made and null comes back.
  if (recording_ && !vis_) {
    vis_ = std::make_unique<TTraceVis>(target_.fileSize());
    regs_.traceVis = vis_.get();
  }
  return vis_.get();
}

uint32_t TDocumentTrace::position() const {
  // EIP minus the image base gives the RVA, which is then mapped to a file offset.
  const uint32_t offset = target_.rvaToOffset(regs_.eip - target_.imageBase());
  // Any offset at or beyond the file size counts as outside the file and gives kNone.
  return offset < target_.fileSize() ? offset : kNone;
}

bool TDocumentTrace::takeFileWrites() {
  const bool wrote = target_.changed();
  target_.clearChanged();
  return wrote;
}

}  // namespace ryx
