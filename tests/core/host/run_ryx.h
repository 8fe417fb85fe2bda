// Runs the native ryx binary with arguments and collects what it prints.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace ryx::test {

struct RyxResult {
  int exitCode = -1;  // -1 when ryx did not exit normally
  std::string out;
};

// stdout, or with `errors` stderr only.
inline RyxResult runRyx(const std::string& args, bool errors = false) {
  RyxResult r;
  std::string redirect = errors ? " 2>&1 >/dev/null" : " 2>/dev/null";
  FILE* p = popen((std::string(RYX_BINARY_DIR) + "/ryx " + args + redirect).c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace ryx::test
