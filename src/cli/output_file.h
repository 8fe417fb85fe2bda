// Writing a command's result file as the program saves: through a temporary
// file beside it, never a backup, never over the input file.
#pragma once
#include <string>

#include "cli/loaded_image.h"
#include "core/saving/save_message.h"
#include "core/saving/save_plan.h"

namespace ryx::cli {

// Prints "ryx COMMAND: CAPTION TEXT" on stderr; returns exit code 1.
int messageError(const char* command, const TSaveMessage& message);

// Null when OUT may be written, else the message (OUT names the input file).
const char* checkOutput(const std::string& in, const std::string& out);

// Writes the plan over the loaded image to `out`; the exit code, after
// printing the save's message when it failed. `enlarged` picks the enlarged
// save's wording of a failed write.
int writeOutput(const char* command, const TLoadedImage& in, const std::string& out, const TSavePlan& plan,
                bool enlarged);

}  // namespace ryx::cli
