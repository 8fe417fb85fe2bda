/*
 * Splits a subcommand's argument list into one file plus its "--" options, then converts option
 * texts to numbers or a bit width on request. Every method returns null on success or a message,
 * which usageError or commandError prints with the command name. split must run first, because
 * number, numbers and bits only read the maps it fills.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cli/number_option.h"

namespace ryx::cli {
namespace {

// Exact whole-string match against any of the names; an empty list matches nothing.
bool listed(const std::string& option, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return option == n; });
}

}  // namespace

const char* TArguments::split(const Args& args, std::initializer_list<const char*> flags,
                              std::initializer_list<const char*> valued,
                              std::initializer_list<const char*> repeated) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Anything not starting with "--" is the file, so "-x" or "12" counts as a file; a second such
    // text is refused.
    if (a.rfind("--", 0) != 0) {
      if (!file_.empty()) return "more than one file given";
      file_ = a;
    } else if (listed(a, flags)) {
      flags_.insert(a);
    } else if (!listed(a, valued) && !listed(a, repeated)) {
      return "unknown option";
    } else if (i + 1 == args.size()) {
      return "option without a value";
    } else if (listed(a, repeated)) {
      // lists_ groups values per option, while repeated_ keeps the order across all repeated
      // options.
      lists_[a].push_back(args[++i]);
      repeated_.emplace_back(a, args[i]);
    } else {
      // A later occurrence overwrites the earlier value.
      values_[a] = args[++i];
    }
  }
  // The missing file is reported only after every option passed, so option errors come first.
  return file_.empty() ? "no file given" : nullptr;
}

const char* TArguments::number(const std::string& option, uint32_t& out) const {
  auto it = values_.find(option);
  if (it == values_.end()) return nullptr;
  return parseNumber(it->second, out) ? nullptr : "bad number (hex with 0x, or decimal)";
}

const char* TArguments::numbers(const std::string& option, std::vector<uint32_t>& out) const {
  auto it = lists_.find(option);
  if (it == lists_.end()) return nullptr;
  for (const std::string& text : it->second) {
    uint32_t v = 0;
    // Numbers parsed before a bad entry stay appended to out.
    if (!parseNumber(text, v)) return "bad number (hex with 0x, or decimal)";
    out.push_back(v);
  }
  return nullptr;
}

const char* TArguments::bits(int& out) const {
  auto it = values_.find("--bits");
  if (it == values_.end()) return nullptr;
  // Only the exact texts pass; "0x10" is refused.
  if (it->second != "16" && it->second != "32") return "--bits takes 16 or 32";
  out = it->second == "16" ? 16 : 32;
  return nullptr;
}

int usageError(const char* command, const char* message, const char* usage) {
  std::fprintf(stderr, "ryx %s: %s\n%s", command, message, usage);
  return 1;
}

int commandError(const char* command, const std::string& message) {
  std::fprintf(stderr, "ryx %s: %s\n", command, message.c_str());
  return 1;
}

// With size 0x100, from 0x100 is outside, to 0x100 is allowed as the exclusive end, and to equal
// to from is refused.
const char* checkRange(uint32_t from, bool hasTo, uint32_t to, uint32_t size) {
  if (from >= size) return "--from lies outside the file";
  if (hasTo && to > size) return "--to lies outside the file";
  if (hasTo && to <= from) return "--to must lie after --from";
  return nullptr;
}

}  // namespace ryx::cli
