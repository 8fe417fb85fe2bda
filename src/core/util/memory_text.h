// The program's message for memory that could not be allocated: a load whose
// block does not fit, or a scan that runs out of memory.
#pragma once

namespace ryx {

constexpr const char kOutOfMemoryText[] = "不能定位内存!";

}  // namespace ryx
