/*
 * Writes and reads the import, string and menu reference records of project files; each reader
 * first has itemCount check the announced count against the bytes it was given, then reads fields
 * that all lie inside them.
 */
#include "core/project/reference_records.h"

#include "core/util/byte_reader.h"

namespace ryx {
namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The count that follows a record's fixed part of `head` bytes, when the
// bytes left can hold that many items of `itemSize` bytes. A record without
// items may end the data.
std::optional<uint32_t> itemCount(const ByteReader& in, uint32_t head, uint32_t itemSize) {
  const uint64_t remaining = in.size();
  uint32_t count = 0;
  if (remaining < uint64_t(head) + 4 || !in.u32(head, count)) return std::nullopt;
  // Both sides are in 64 bits, so itemSize * count cannot wrap: an import record (head 12) in 28
  // bytes with count 3 needs 12 item bytes and 28 - 16 leaves exactly 12, so it passes, while
  // count 4 fails.
  if (count > remaining || remaining - head - 4 < uint64_t(itemSize) * count) return std::nullopt;
  return count;
}

}  // namespace

void writeImpRef(const TImpRef& record, std::vector<uint8_t>& out) {
  put32(out, record.iatAddress);
  put32(out, record.moduleNameOffset);
  put32(out, record.nameOffset);
  put32(out, uint32_t(record.refs.size()));
  for (TMInt offset : record.refs) put32(out, offset);
}

void writeIdRef(const TIdRef& record, std::vector<uint8_t>& out) {
  put32(out, record.id);
  put32(out, record.textOffset);
  put32(out, uint32_t(record.refs.size()));
  for (const TMIntType& use : record.refs) {
    put32(out, use.offset);
    out.push_back(use.kind);
  }
}

std::optional<TReadRecord<TImpRef>> readImpRef(const uint8_t* data, uint32_t size) {
  const ByteReader in(data, size);
  const std::optional<uint32_t> count = itemCount(in, 12, 4);
  if (!count) return std::nullopt;
  TReadRecord<TImpRef> r;
  r.record.iatAddress = in.u32or0(0);
  r.record.moduleNameOffset = in.u32or0(4);
  r.record.nameOffset = in.u32or0(8);
  r.record.refs.resize(*count);
  // Item i lies at 16 + 4i, behind the three fields and the count; the offset is 64-bit so it
  // cannot wrap.
  for (uint32_t i = 0; i < *count; ++i) r.record.refs[i] = in.u32or0(16 + 4 * uint64_t(i));
  r.size = 16 + 4 * *count;
  return r;
}

std::optional<TReadRecord<TIdRef>> readIdRef(const uint8_t* data, uint32_t size) {
  const ByteReader in(data, size);
  const std::optional<uint32_t> count = itemCount(in, 8, 5);
  if (!count) return std::nullopt;
  TReadRecord<TIdRef> r;
  r.record.id = in.u32or0(0);
  r.record.textOffset = in.u32or0(4);
  r.record.refs.resize(*count);
  for (uint32_t i = 0; i < *count; ++i) {
    const uint64_t at = 12 + 5 * uint64_t(i);
    r.record.refs[i].offset = in.u32or0(at);
    uint8_t kind = 0;
    in.u8(at + 4, kind);
    r.record.refs[i].kind = kind;
  }
  // Each use takes 5 bytes behind the 12-byte head, so a record with two uses reports 22.
  r.size = 12 + 5 * *count;
  return r;
}

}  // namespace ryx
