// The result file of a command that writes one: never the input file, and
// failures printed with the program's message.
#pragma once
#include <string>

#include "core/saving/save_outcome.h"

namespace ryx::cli {

// Prints "ryx COMMAND: CAPTION TEXT" on stderr; returns exit code 1.
int messageError(const char* command, const TSaveMessage& message);

// Null when OUT may be written, else the message (OUT is empty or names the
// input file).
const char* checkOutput(const std::string& in, const std::string& out);

// 0 for a successful save, else 1 after printing its message.
int saveExitCode(const char* command, const TSaveOutcome& outcome);

}  // namespace ryx::cli
