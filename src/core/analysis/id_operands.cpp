/*
 * Sorts an instruction's use into arithmetic, then logical, else plain, by the first two letters
 * of its text.
 */
#include "core/analysis/id_operands.h"

namespace ryx {
namespace {

bool startsWith(const char* m, char a, char b) { return m[0] == a && m[1] == b; }

}  // namespace

uint8_t useKind(const char* m) {
  // Two letters cover whole families: "sh" takes shl and shr, "ro" takes rol and ror, and "rc"
  // takes rcl and rcr.
  static const char kArithmetic[][2] = {{'a', 'd'}, {'d', 'i'}, {'i', 'd'}, {'i', 'm'}, {'m', 'u'},
                                        {'r', 'c'}, {'r', 'o'}, {'s', 'a'}, {'s', 'h'}, {'s', 'u'}};
  static const char kLogical[][2] = {{'a', 'n'}, {'o', 'r'}, {'t', 'e'}, {'x', 'o'}};
  for (const auto& p : kArithmetic)
    if (startsWith(m, p[0], p[1])) return kArithmeticUse;
  for (const auto& p : kLogical)
    if (startsWith(m, p[0], p[1])) return kLogicalUse;
  return kPlainUse;
}

}  // namespace ryx
