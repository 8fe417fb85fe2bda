// The program from start to end: settings path, run-time binding, command
// line, locks, then the application. Returns the process exit code.
#pragma once

namespace ryx::win {

int RunProgram(const char* rawCommandLine, int argc, char** argv);

}  // namespace ryx::win
