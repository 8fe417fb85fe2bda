/*
 * Formats printf-style output for the guest: formatGuest copies plain characters and, for each
 * conversion, rebuilds a host spec from its flags, width and precision, takes the value from guest
 * memory through TArguments and prints it alone with snprintf. Arguments are consumed strictly in
 * format order, one dword each or two for 64-bit integers and doubles.
 */
#include "core/tracer/winapi/guest_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ryx::winapi {
namespace {

// The longest text one call produces.
constexpr size_t kMaxOutput = 1u << 20;
constexpr uint32_t kMaxArgumentText = 0x10000;

class TArguments {
 public:
  TArguments(TApiCall& c, uint32_t at) : c_(c), at_(at) {}
  uint32_t next32() {
    const uint32_t v = c_.u32(at_);
    at_ += 4;
    return v;
  }
  // Low dword first, as 64-bit values lie in x86 memory.
  uint64_t next64() {
    const uint64_t low = next32();
    return low | uint64_t(next32()) << 32;
  }

 private:
  TApiCall& c_;
  uint32_t at_;
};

// A result over 511 characters is cut to 511; an encoding error gives an empty text.
template <class T>
std::string printed(const std::string& spec, T value) {
  char buf[512];
  const int n = std::snprintf(buf, sizeof buf, spec.c_str(), value);
  return n < 0 ? std::string() : std::string(buf, std::min<size_t>(size_t(n), sizeof buf - 1));
}

}  // namespace

std::string formatGuest(TApiCall& c, const std::string& format, uint32_t args, bool wideFunction) {
  TArguments a(c, args);
  std::string out;
  for (size_t i = 0; i < format.size() && out.size() < kMaxOutput; ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    std::string spec = "%";
    size_t j = i + 1;
    while (j < format.size() && std::strchr("-+ #0", format[j])) spec += format[j++];
    // A '*' takes the next argument, clamped to 0 to 256; digit runs keep their first three
    // digits, so %12345d becomes %123d.
    auto count = [&](std::string& into) {
      if (j < format.size() && format[j] == '*') {
        // Negative widths and precisions are ignored rather than passed on.
        const int32_t v = int32_t(a.next32());
        into += std::to_string(v < 0 ? 0 : std::min(v, 256));
        ++j;
        return;
      }
      size_t digits = 0;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
        if (digits++ < 3) into += format[j];
        ++j;
      }
    };
    count(spec);
    int precision = -1;
    if (j < format.size() && format[j] == '.') {
      spec += format[j++];
      std::string p;
      count(p);
      spec += p;
      // A '.' with no digits means precision 0.
      precision = p.empty() ? 0 : std::stoi(p);
    }
    bool wide64 = false, isShort = false, isChar = false, wideText = false;
    for (;;) {
      if (format.compare(j, 3, "I64") == 0) wide64 = true, j += 3;
      else if (format.compare(j, 3, "I32") == 0) j += 3;
      else if (format.compare(j, 2, "ll") == 0) wide64 = true, j += 2;
      else if (format.compare(j, 2, "hh") == 0) isChar = true, j += 2;
      else if (j < format.size() && format[j] == 'h') isShort = true, ++j;
      else if (j < format.size() && (format[j] == 'l' || format[j] == 'w')) wideText = true, ++j;
      else if (j < format.size() && std::strchr("zjtL", format[j])) ++j;
      else break;
    }
    if (j >= format.size()) break;
    const char conv = format[j];
    i = j;
    switch (conv) {
      case '%': out += '%'; break;
      case 'd': case 'i': {
        // h and hh narrow a value read as a full dword, e.g. %hd of 0x12345 prints 9029.
        int64_t v = wide64 ? int64_t(a.next64()) : int64_t(int32_t(a.next32()));
        if (isShort) v = int16_t(v);
        if (isChar) v = int8_t(v);
        out += printed(spec + "lld", (long long)v);
        break;
      }
      case 'u': case 'x': case 'X': case 'o': {
        uint64_t v = wide64 ? a.next64() : a.next32();
        if (isShort) v = uint16_t(v);
        if (isChar) v = uint8_t(v);
        out += printed(spec + "ll" + conv, (unsigned long long)v);
        break;
      }
      // Flags and width are dropped: always eight upper-case hex digits.
      case 'p': out += printed("%08X", a.next32()); break;
      case 'c': case 'C': out += printed(spec + "c", int(uint8_t(a.next32()))); break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': {
        const uint64_t bits = a.next64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        out += printed(spec + conv, v);
        break;
      }
      case 's': case 'S': {
        const uint32_t at = a.next32();
        std::string text;
        const uint32_t max = precision >= 0 ? uint32_t(precision) : kMaxArgumentText;
        // l or w forces UTF-16; otherwise h forces ANSI, %s takes the function's own width and %S
        // the other, so printf reads %S as UTF-16 and wprintf reads %s as UTF-16.
        const bool wide = wideText || (!isShort && (conv == 'S') != wideFunction);
        if (!at) text = "(null)";
        else if (wide) c.wideText(at, text, max);
        else c.text(at, text, max);
        out += printed(spec + "s", text.c_str());
        break;
      }
      // %n stores nothing but still consumes its pointer, keeping later arguments in step.
      case 'n': a.next32(); break;
      // An unknown conversion is copied as written and consumes no argument.
      default: out += spec + conv; break;
    }
  }
  // The last piece added in the loop can pass the cap.
  if (out.size() > kMaxOutput) out.resize(kMaxOutput);
  return out;
}

}  // namespace ryx::winapi
