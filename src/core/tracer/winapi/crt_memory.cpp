// The C runtime's allocation and memory functions over guest memory.
#include "core/tracer/winapi/api_table.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/tracer/winapi/memory_blocks.h"

namespace ryx::winapi {
namespace {

// Memory functions take counts from the guest: a count beyond this is not
// carried out (the call returns as if nothing was there to do).
constexpr uint32_t kMaxCount = 64u << 20;

// ok is false when count exceeds kMaxCount, in which case only kMaxCount bytes are sized and
// nothing is read. ok is also false when any byte lies outside guest memory.
std::vector<uint8_t> bytesAt(TApiCall& c, uint32_t at, uint32_t count, bool& ok) {
  std::vector<uint8_t> bytes(std::min(count, kMaxCount));
  ok = count <= kMaxCount && c.read(at, bytes.data(), uint32_t(bytes.size()));
  return bytes;
}

// Reads the whole source before writing any byte, so overlapping ranges come out as memmove
// requires; that is why memmove shares this function. The destination is returned even when
// nothing was copied.
void copy(TApiCall& c) {
  bool ok = false;
  const std::vector<uint8_t> bytes = bytesAt(c, c.arg(1), c.arg(2), ok);
  if (ok) c.write(c.arg(0), bytes.data(), uint32_t(bytes.size()));
  c.returns(c.arg(0));
}

void fill(TApiCall& c) {
  const uint32_t count = c.arg(2);
  // Fills with the low byte of arg 1, so memset(p, 0x141, 3) writes 0x41 three times. Above
  // kMaxCount nothing is written.
  if (count <= kMaxCount) c.write(c.arg(0), std::vector<uint8_t>(count, uint8_t(c.arg(1))).data(), count);
  c.returns(c.arg(0));
}

void compare(TApiCall& c) {
  bool okA = false, okB = false;
  const std::vector<uint8_t> a = bytesAt(c, c.arg(0), c.arg(2), okA), b = bytesAt(c, c.arg(1), c.arg(2), okB);
  const auto diff = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  // Compares as unsigned bytes and returns -1, 0 or 1. For example, {1,5} against {1,7} stops at 5
  // < 7 and gives 0xFFFFFFFF.
  c.returns(diff.first == a.end() ? 0 : *diff.first < *diff.second ? 0xFFFFFFFF : 1);
}

void find(TApiCall& c) {
  const uint32_t count = std::min(c.arg(2), kMaxCount);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t b = 0;
    // An unreadable byte ends the search as not found, which returns null.
    if (!c.read(c.arg(0) + i, &b, 1)) break;
    if (b == uint8_t(c.arg(1))) return c.returns(c.arg(0) + i);
  }
  c.returns(0);
}

void callocate(TApiCall& c) {
  // The product is taken in 64 bits, so 0x10000 * 0x10000 = 0x100000000 is caught and gives null
  // instead of wrapping to 0.
  const uint64_t size = uint64_t(c.arg(0)) * c.arg(1);
  c.returns(size > 0xFFFFFFFFu ? 0 : allocateBlock(c, uint32_t(size), true));
}

// free and the delete forms set no result, so EAX stays at TApiCall's 0.
const TApiFunction kFunctions[] = {
    {"malloc", [](TApiCall& c) { c.returns(allocateBlock(c, c.arg(0), false)); }, "d"},
    {"calloc", callocate, "dd"},
    {"realloc", [](TApiCall& c) { c.returns(reallocateBlock(c, c.arg(0), c.arg(1), false)); }, "pd"},
    {"free", [](TApiCall& c) { c.process.heap.release(c.arg(0)); }, "p"},
    // C++'s operator new, new[], delete and delete[] as the runtime exports them.
    {"??2@YAPAXI@Z", [](TApiCall& c) { c.returns(allocateBlock(c, c.arg(0), false)); }, "d"},
    {"??_U@YAPAXI@Z", [](TApiCall& c) { c.returns(allocateBlock(c, c.arg(0), false)); }, "d"},
    {"??3@YAXPAX@Z", [](TApiCall& c) { c.process.heap.release(c.arg(0)); }, "p"},
    {"??_V@YAXPAX@Z", [](TApiCall& c) { c.process.heap.release(c.arg(0)); }, "p"},
    {"_msize", [](TApiCall& c) { c.returns(c.process.heap.sizeOf(c.arg(0))); }, "p"},
    {"memcpy", copy, "ppd"},
    {"memmove", copy, "ppd"},
    {"memcpy_s", [](TApiCall& c) {
       constexpr uint32_t kEinval = 22, kErange = 34;
       const uint32_t to = c.arg(0), room = c.arg(1), from = c.arg(2), count = c.arg(3);
       // A zero count succeeds before the pointers are checked, so null pointers pass in that
       // case.
       if (count == 0) return c.returns(0);
       if (!to || !from) return c.returns(kEinval);
       // A count too large for the room clears the whole room and returns ERANGE. For example,
       // room 8 with count 10 writes 8 zero bytes.
       if (count > room || count > kMaxCount) {
         if (room <= kMaxCount) c.write(to, std::vector<uint8_t>(room).data(), room);
         return c.returns(kErange);
       }
       bool ok = false;
       const std::vector<uint8_t> bytes = bytesAt(c, from, count, ok);
       c.returns(ok && c.write(to, bytes.data(), count) ? 0 : kEinval);
     }, "pdpd"},
    {"memset", fill, "pdd"},
    {"memcmp", compare, "ppd"},
    {"memchr", find, "pdd"},
};

}  // namespace

const TApiGroup kCrtMemory = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi
