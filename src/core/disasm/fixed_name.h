// A short constant name in a slot of fixed size: the characters, zero
// padding (at least the terminating zero), and the length in the slot's last
// byte. A writer with room to spare copies the whole slot in one move and
// keeps `length` characters, instead of copying one character at a time up
// to the terminating zero.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace ryx::disasm {

template <size_t N>
struct TFixedName {
  static_assert(N >= 2 && N <= 256, "a slot holds the characters and one length byte");
  char text[N - 1];
  uint8_t length;
};

// A name too long for the slot and its zero does not compile in a constant table.
template <size_t N>
constexpr TFixedName<N> fixedName(const char* s) {
  TFixedName<N> name{};
  while (s[name.length]) {
    name.text[name.length] = s[name.length];
    ++name.length;
  }
  name.text[name.length] = 0;
  return name;
}

template <size_t N, size_t Count>
constexpr std::array<TFixedName<N>, Count> fixedNames(const char* const (&names)[Count]) {
  std::array<TFixedName<N>, Count> out{};
  for (size_t i = 0; i < Count; ++i) out[i] = fixedName<N>(names[i]);
  return out;
}

}  // namespace ryx::disasm
