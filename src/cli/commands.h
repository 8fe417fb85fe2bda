// The subcommands of the command-line front end. Each takes the arguments
// behind its name and returns the process exit code.
#pragma once
#include <string>
#include <vector>

namespace ryx::cli {

using Args = std::vector<std::string>;

int infoCommand(const Args& args);
int disasmCommand(const Args& args);
int listCommand(const Args& args);
int importsCommand(const Args& args);
int exportsCommand(const Args& args);
int refsCommand(const Args& args);
int traceCommand(const Args& args);
int enlargeCommand(const Args& args);
int patchCommand(const Args& args);
int searchCommand(const Args& args);
int projectCommand(const Args& args);
int relocsCommand(const Args& args);
int asmCommand(const Args& args);

}  // namespace ryx::cli
