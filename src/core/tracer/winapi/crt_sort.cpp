// The C runtime's qsort over guest memory with the guest's comparison: a
// binary insertion sort (stable, n log n comparisons) whose every
// comparison is a call into the guest returning to the emulated
// continuation below, which reads its answer and goes on. The caller's
// frame stays in place meanwhile, so the continuation sees qsort's own
// arguments again once it drops the comparison's two.
#include "core/tracer/winapi/api_table.h"

#include <iterator>
#include <vector>

namespace ryx::winapi {
namespace {

constexpr uint32_t kMaxBytes = 64u << 20;
constexpr const char* kContinuation = "qsort:compared";

// Calls the comparison on element `next` and the middle of [low, high).
void compareNext(TApiCall& c, const TSortState& s) {
  const uint32_t middle = (s.low + s.high) / 2;
  c.guestJump = s.compare;
  c.guestFrame = {s.base + s.size * middle, s.base + s.size * s.next,
                  c.target().resolveImport(c.target().findOrAddModule("msvcrt.dll"), kContinuation)};
}

// Element `next` moves to `low`, the ones between one place up.
bool insert(TApiCall& c, const TSortState& s) {
  std::vector<uint8_t> run(size_t(s.size) * (s.next - s.low + 1));
  const uint32_t from = s.base + s.size * s.low;
  if (!c.read(from, run.data(), uint32_t(run.size()))) return false;
  std::vector<uint8_t> moved(run.end() - s.size, run.end());
  moved.insert(moved.end(), run.begin(), run.end() - s.size);
  return c.write(from, moved.data(), uint32_t(moved.size()));
}

void sort(TApiCall& c) {
  TSortState s;
  s.base = c.arg(0), s.count = c.arg(1), s.size = c.arg(2), s.compare = c.arg(3);
  if (s.count < 2 || s.size == 0) return;
  if (uint64_t(s.count) * s.size > kMaxBytes || !s.compare) return;  // not carried out
  c.process.sorts.push_back(s);
  compareNext(c, s);
}

void compared(TApiCall& c) {
  // Drop the comparison's arguments: qsort's frame is on top again.
  c.regs().setReg(4, c.regs().reg(4) + 8);
  if (c.process.sorts.empty()) return;
  TSortState& s = c.process.sorts.back();
  const uint32_t middle = (s.low + s.high) / 2;
  if (int32_t(c.eax) < 0) s.high = middle;
  else s.low = middle + 1;
  if (s.low == s.high) {
    if (!insert(c, s)) s.next = s.count;
    s.low = 0;
    s.high = ++s.next;
  }
  if (s.next < s.count) return compareNext(c, s);
  c.process.sorts.pop_back();
}

const TApiFunction kFunctions[] = {
    {"qsort", sort, "pddp"},
    {kContinuation, compared, ""},
};

}  // namespace

const TApiGroup kCrtSort = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi
