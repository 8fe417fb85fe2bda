// printf formatting over guest memory: the conversions, flags, widths,
// precisions and length modifiers real programs use give what the C library
// gives; texts come from guest memory and a bad pointer reads nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "../flat_target.h"
#include "core/tracer/winapi/guest_format.h"

namespace ryx::winapi {
namespace {

using test::TFlatTarget;

constexpr uint32_t kArgs = TFlatTarget::kBase + 0x2200;
constexpr uint32_t kText = TFlatTarget::kBase + 0x2100;

struct FormatCase {
  const char* format;
  std::vector<uint32_t> args;
  const char* expected;
  bool wide = false;  // the wprintf family: %s is UTF-16, %S ANSI
};

TEST(GuestFormat, ConversionsAsTheCLibraryGivesThem) {
  double pi = 3.14159;
  uint32_t piWords[2];
  std::memcpy(piWords, &pi, sizeof pi);
  const FormatCase cases[] = {
      {"%d|%i|%u", {uint32_t(-5), 7, uint32_t(-1)}, "-5|7|4294967295"},
      {"%5d|%-5d|%05d|%+d", {42, 42, 42, 42}, "   42|42   |00042|+42"},
      {"%x|%X|%#x|%08X|%o", {255, 255, 255, 0xBEEF, 8}, "ff|FF|0xff|0000BEEF|10"},
      {"%hd|%hhu", {0x12345, 0x1FF}, "9029|255"},
      {"%lld|%I64x", {0xFFFFFFFF, 0xFFFFFFFF, 0, 1}, "-1|100000000"},
      {"%c%c|%3c", {'o', 'k', 'z'}, "ok|  z"},
      {"%s|%.2s|%5s|%-4s|", {kText, kText, kText, kText}, "abc|ab|  abc|abc |"},
      {"%*d|%.*s", {4, 7, 1, kText}, "   7|a"},
      {"%.2f|%e|%g", {piWords[0], piWords[1], piWords[0], piWords[1], piWords[0], piWords[1]},
       "3.14|3.141590e+00|3.14159"},
      {"%s", {0}, "(null)"},
      {"%s|", {0x12345678}, "|"},
      {"100%%", {}, "100%"},
      {"%p", {0x401000}, "00401000"},
      {"%ws", {kText + 8}, "hi"},
      {"%s|%S|%hs", {kText + 8, kText, kText}, "hi|abc|abc", true},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.format);
    TFlatTarget target;
    TFixedRegs regs;
    regs.emulateApi = true;
    regs.initEntryPoint(target);
    std::memcpy(target.bytes.data() + (kText - TFlatTarget::kBase), "abc\0\0\0\0\0h\0i\0\0", 14);
    for (size_t i = 0; i < c.args.size(); ++i) target.setDword(kArgs - TFlatTarget::kBase + 4 * uint32_t(i), c.args[i]);
    TApiCall call(regs, target, target.bytes.data(), *regs.process());
    EXPECT_EQ(formatGuest(call, c.format, kArgs, c.wide), c.expected);
  }
}

}  // namespace
}  // namespace ryx::winapi
