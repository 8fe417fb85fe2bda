// Heap blocks as the allocation functions of every family hand them out.
#pragma once
#include <cstdint>

#include "core/tracer/winapi/api_call.h"

namespace ryx::winapi {

// A block of `size` bytes, zero-filled when asked; 0 when the heap is full.
uint32_t allocateBlock(TApiCall& c, uint32_t size, bool zero);
// The block moved to one of `size` bytes, its contents kept; a null block
// is a new one. 0, and the old block kept, when the heap is full.
uint32_t reallocateBlock(TApiCall& c, uint32_t block, uint32_t size, bool zero);

}  // namespace ryx::winapi
