// A subcommand's arguments: one file and its "--" options, some of which
// take a value. Every command parses and checks them the same way.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"

namespace ryx::cli {

class TArguments {
 public:
  // Null on success, else the message. `flags` take no value, `valued` one
  // (the last one given counts), `repeated` one each time they are given.
  const char* split(const Args& args, std::initializer_list<const char*> flags,
                    std::initializer_list<const char*> valued,
                    std::initializer_list<const char*> repeated = {});

  const std::string& file() const { return file_; }
  bool has(const std::string& option) const {
    return flags_.count(option) || values_.count(option) || lists_.count(option);
  }
  // The option's text; empty when it is absent.
  std::string value(const std::string& option) const {
    auto it = values_.find(option);
    return it == values_.end() ? std::string() : it->second;
  }
  // The option's number (hex with 0x, or decimal); null on success or when
  // the option is absent (out unchanged), else the message.
  const char* number(const std::string& option, uint32_t& out) const;
  // Every number of a repeated option, in the order given.
  const char* numbers(const std::string& option, std::vector<uint32_t>& out) const;
  // Every repeated option with its value, in the order given.
  const std::vector<std::pair<std::string, std::string>>& repeated() const { return repeated_; }
  // --bits 16|32 into out; 0 stays when the option is absent.
  const char* bits(int& out) const;

 private:
  std::string file_;
  std::set<std::string> flags_;
  std::map<std::string, std::string> values_;
  std::map<std::string, std::vector<std::string>> lists_;
  std::vector<std::pair<std::string, std::string>> repeated_;
};

// Prints "ryx COMMAND: MESSAGE" and the usage on stderr; returns exit code 1.
int usageError(const char* command, const char* message, const char* usage);
// Prints "ryx COMMAND: MESSAGE" on stderr; returns exit code 1.
int commandError(const char* command, const std::string& message);

// Null when [from, to) is a non-empty range inside a file of `size` bytes
// (to = size when there is no --to), else the message.
const char* checkRange(uint32_t from, bool hasTo, uint32_t to, uint32_t size);

}  // namespace ryx::cli
