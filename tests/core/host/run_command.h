// Runs host programs (the native ryx, MinGW's objdump and nm) and collects
// what they print.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace ryx::test {

struct CommandResult {
  int exitCode = -1;  // -1 when the program did not exit normally
  std::string out;
};

// A shell command's standard output and exit code.
inline CommandResult runCommand(const std::string& command) {
  CommandResult r;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

using RyxResult = CommandResult;

// The native ryx's stdout, or with `errors` its stderr only.
inline RyxResult runRyx(const std::string& args, bool errors = false) {
  std::string redirect = errors ? " 2>&1 >/dev/null" : " 2>/dev/null";
  return runCommand(std::string(RYX_BINARY_DIR) + "/ryx " + args + redirect);
}

}  // namespace ryx::test
