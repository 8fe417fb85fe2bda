// Which commands can be used now and which are on (a check mark in the menu,
// a pressed button in the control bar), decided from the document and the
// settings alone. The window asks the table when a menu opens and after every
// command that changes a state; it never decides a state itself.
#pragma once
#include <cstdint>
#include <vector>

namespace ryx {

class TDocument;

struct TCommandContext {
  const TDocument& document;
  bool markRelocations = false;  // the setting MarkBasedRelocations
  bool emulateApi = false;       // the setting Emulate_API
  bool modernInstructions = false;  // the setting Modern_instructions
};

struct TCommandRule {
  uint32_t command = 0;
  bool (*enabled)(const TCommandContext&) = nullptr;  // null: always usable
  bool (*checked)(const TCommandContext&) = nullptr;  // null: has no on state
};

// Every command with an enabler or an on state, each once.
const std::vector<TCommandRule>& commandRules();

}  // namespace ryx
