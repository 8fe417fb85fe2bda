// The file context-menu entry that opens any file with the program: one key
// under HKEY_CLASSES_ROOT whose default value is the command line. Registry
// access goes through IRegistry so the rule is testable without a registry.
#pragma once
#include <optional>
#include <string>

#include "core/ui/message.h"

namespace ryx {

constexpr const char* kShellVerbKey = "*\\shell\\Disassemble with RYX\\command";

class IRegistry {
 public:
  virtual ~IRegistry() = default;
  // Creates or opens `key` under HKEY_CLASSES_ROOT and sets its default
  // value to the string `value`: false only when the key could not be created.
  virtual bool setClassesRootDefault(const std::string& key, const std::string& value) = 0;
};

// The verb's command: the program's path in quotes, so that a path with
// blanks stays one argument, and the file placeholder in quotes.
std::string shellVerbCommand(const std::string& programPath);

// The Yes/No question asked before anything is written.
TMessage shellVerbQuestion();

// Writes the entry for the program at `programPath`; the message to show
// when the key cannot be created.
std::optional<TMessage> registerShellVerb(IRegistry& registry, const std::string& programPath);

}  // namespace ryx
