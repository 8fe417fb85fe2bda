// ole32's task allocator: CoGetMalloc hands out one IMalloc object in guest
// memory whose methods are emulated functions of ole32, over the same heap
// as every other allocation; CoTaskMem* use it too.
#include "core/tracer/winapi/api_table.h"

#include <iterator>

#include "core/tracer/winapi/memory_blocks.h"

namespace ryx::winapi {
namespace {

constexpr uint32_t kENoInterface = 0x80004002, kEOutOfMemory = 0x8007000E;

// The methods in the order of IMalloc's table.
constexpr const char* kMethods[] = {"IMalloc_QueryInterface", "IMalloc_AddRef", "IMalloc_Release",
                                    "IMalloc_Alloc", "IMalloc_Realloc", "IMalloc_Free",
                                    "IMalloc_GetSize", "IMalloc_DidAlloc", "IMalloc_HeapMinimize"};

// The object (its table pointer) and the table behind it, made once.
uint32_t allocator(TApiCall& c) {
  if (c.process.malloc) return c.process.malloc;
  const uint32_t object = c.process.heap.allocate(4 + 4 * uint32_t(std::size(kMethods)));
  if (!object) return 0;
  const uint32_t ole32 = c.target().findOrAddModule("ole32.dll");
  c.put32(object, object + 4);
  for (uint32_t i = 0; i < std::size(kMethods); ++i) c.put32(object + 4 + 4 * i, c.target().resolveImport(ole32, kMethods[i]));
  return c.process.malloc = object;
}

void one(TApiCall& c) { c.returns(1); }

const TApiFunction kFunctions[] = {
    {"CoGetMalloc", [](TApiCall& c) {
       const uint32_t object = allocator(c);
       c.returns(object && c.put32(c.arg(1), object) ? 0 : kEOutOfMemory);
     }, "dp"},
    {"CoTaskMemAlloc", [](TApiCall& c) { c.returns(allocateBlock(c, c.arg(0), false)); }, "d"},
    {"CoTaskMemRealloc", [](TApiCall& c) { c.returns(reallocateBlock(c, c.arg(0), c.arg(1), false)); }, "pd"},
    {"CoTaskMemFree", [](TApiCall& c) { c.process.heap.release(c.arg(0)); }, "p"},
    {"IMalloc_QueryInterface", [](TApiCall& c) {
       c.put32(c.arg(2), 0);
       c.returns(kENoInterface);
     }, "ppp"},
    {"IMalloc_AddRef", one, "p"},
    {"IMalloc_Release", one, "p"},
    {"IMalloc_Alloc", [](TApiCall& c) { c.returns(allocateBlock(c, c.arg(1), false)); }, "pd"},
    {"IMalloc_Realloc", [](TApiCall& c) { c.returns(reallocateBlock(c, c.arg(1), c.arg(2), false)); }, "ppd"},
    {"IMalloc_Free", [](TApiCall& c) { c.process.heap.release(c.arg(1)); }, "pp"},
    {"IMalloc_GetSize", [](TApiCall& c) { c.returns(c.arg(1) ? c.process.heap.sizeOf(c.arg(1)) : 0xFFFFFFFF); }, "pp"},
    {"IMalloc_DidAlloc", [](TApiCall& c) { c.returns(c.process.heap.sizeOf(c.arg(1)) ? 1 : 0); }, "pp"},
    {"IMalloc_HeapMinimize", [](TApiCall&) {}, "p"},
};

}  // namespace

const TApiGroup kOle32Malloc = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi
