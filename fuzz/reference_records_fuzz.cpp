// Reads import and identifier reference records back to back from project
// file bytes, as a project loader would; every accepted record must write
// back to the very bytes it was read from.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/project/reference_records.h"

namespace {

template <class Read, class Write>
void readAll(const uint8_t* data, uint32_t size, Read read, Write write) {
  uint32_t at = 0;
  while (at < size) {
    auto r = read(data + at, size - at);
    if (!r) return;
    std::vector<uint8_t> again;
    write(r->record, again);
    if (again.size() != r->size || std::memcmp(again.data(), data + at, r->size) != 0) std::abort();
    at += r->size;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t n = uint32_t(size);
  readAll(data, n, ryx::readImpRef, ryx::writeImpRef);
  readAll(data, n, ryx::readIdRef, ryx::writeIdRef);
  return 0;
}
