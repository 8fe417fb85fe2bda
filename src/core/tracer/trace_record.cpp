// The trace-state record of a project file, little-endian:
//   masks (3), EAX...EDI (32), fixedSeg (1), ES CS SS DS FS GS (12),
//   EFLAGS (4), trapPending low byte (1), eip (4), L (4) and L stack bytes,
//   stackBase, sehHead, tlsIndex, K (4 each), K x {file offset, 0},
//   faultAddress, faultWrite (from version 235).
// Records before version 230 hold the masks, one unused byte and the registers.
#include <algorithm>
#include <cstring>

#include "core/tracer/fixed_regs.h"
#include "core/util/byte_reader.h"
#include "core/util/byte_writer.h"

namespace ryx {
namespace {


// Reads forward through a record; every read fails once one has.
class TRecordReader {
 public:
  TRecordReader(const uint8_t* data, size_t size) : in_(data, size) {}
  bool bytes(void* out, uint64_t n) {
    if (!ok_ || !in_.has(pos_, n)) return ok_ = false;
    std::memcpy(out, in_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  uint32_t u32() {
    uint32_t v = 0;
    if (ok_ && in_.u32(pos_, v)) pos_ += 4; else ok_ = false;
    return v;
  }
  bool skip(uint64_t n) {
    if (!ok_ || !in_.has(pos_, n)) return ok_ = false;
    pos_ += n;
    return true;
  }
  bool ok() const { return ok_; }
  uint64_t pos() const { return pos_; }

 private:
  ByteReader in_;
  uint64_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

void TFixedRegs::save(std::vector<uint8_t>& out) const {
  const uint8_t* head = reinterpret_cast<const uint8_t*>(&head_);
  out.insert(out.end(), head, head + sizeof head_);
  out.push_back(uint8_t(trapPending));
  appendU32(out, eip);
  appendU32(out, kStackSize);
  out.insert(out.end(), stackBuffer(), stackBuffer() + kStackSize);
  appendU32(out, stackBase);
  appendU32(out, sehHead);
  appendU32(out, tlsIndex);
  appendU32(out, uint32_t(breakPoints_.size()));
  for (const TBreakPoint& b : breakPoints_) {
    appendU32(out, b.fileOffset);
    appendU32(out, 0);
  }
  appendU32(out, faultAddress);
  appendU32(out, faultWrite);
}

std::optional<size_t> TFixedRegs::load(const uint8_t* data, size_t size, uint32_t version) {
  TRecordReader in(data, size);
  TKnownRegs& known = head_.known;
  in.bytes(&known.fixed8, 1);
  in.bytes(&known.fixed16, 1);
  in.bytes(&known.fixed32, 1);
  if (version < 230) {
    in.skip(1);
    in.bytes(known.values, sizeof known.values);
    return in.ok() ? std::optional<size_t>(in.pos()) : std::nullopt;
  }
  in.bytes(known.values, sizeof known.values);
  in.bytes(&head_.fixedSeg, 1);
  in.bytes(head_.segments, sizeof head_.segments);
  uint32_t flags = in.u32();
  uint8_t trap = 0;
  in.bytes(&trap, 1);
  uint32_t newEip = in.u32();
  uint32_t length = in.u32();
  if (!in.ok()) return std::nullopt;
  loadEflags(flags);
  trapPending = (trapPending & ~0xFFu) | trap;
  eip = newEip;
  in.bytes(stackBuffer(), std::min(length, kStackSize));
  if (length > kStackSize) in.skip(length - kStackSize);
  stackBase = in.u32();
  sehHead = in.u32();
  tlsIndex = in.u32();
  uint32_t count = in.u32();
  if (!in.ok()) return std::nullopt;
  breakPoints_.clear();
  for (uint32_t i = 0; i < count && in.ok(); ++i) {
    uint32_t offset = in.u32();
    in.u32();
    if (in.ok() && !isBreakPoint(offset)) toggleBreakPoint(offset);
  }
  faultAddress = 0;
  faultWrite = 0;
  if (version >= 235) {
    faultAddress = in.u32();
    faultWrite = in.u32();
  }
  return in.ok() ? std::optional<size_t>(in.pos()) : std::nullopt;
}

}  // namespace ryx
