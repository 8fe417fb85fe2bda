// The emulated heap: blocks are 8-aligned and distinct, a freed block is
// handed out again, the region's end is a hard cap, and freeing what is not
// a live block is refused.
#include <gtest/gtest.h>

#include "core/tracer/winapi/guest_heap.h"

namespace ryx::winapi {
namespace {

TEST(GuestHeap, BlocksStayInsideTheRegion) {
  TGuestHeap heap(0x10000, 0x100);
  const uint32_t a = heap.allocate(5), b = heap.allocate(0);
  EXPECT_EQ(a, 0x10000u);
  EXPECT_EQ(b, 0x10008u) << "8-aligned, and an empty request still gets its own block";
  EXPECT_EQ(heap.sizeOf(a), 8u);
  EXPECT_EQ(heap.allocate(0x100), 0u) << "beyond the cap";
  EXPECT_EQ(heap.allocate(0xFFFFFFFF), 0u);
  EXPECT_TRUE(heap.release(a));
  EXPECT_FALSE(heap.release(a)) << "a block is freed once";
  EXPECT_FALSE(heap.release(0x10004));
  EXPECT_EQ(heap.sizeOf(a), 0u);
  EXPECT_EQ(heap.allocate(3), a) << "a freed block is used again";
  EXPECT_EQ(heap.allocate(0xF0), 0x10010u);
  EXPECT_EQ(heap.allocate(1), 0u);
}

}  // namespace
}  // namespace ryx::winapi
