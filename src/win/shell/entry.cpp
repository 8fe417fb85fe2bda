/*
 * Installs the Windows prompt, derives the settings path from the module path, binds run-time
 * functions and parses the command line. It then runs the application and releases everything in
 * reverse order.
 */
#include "win/shell/entry.h"

#include <windows.h>

#include "core/shell/command_line.h"
#include "core/shell/ini_path.h"
#include "core/ui/prompt.h"
#include "win/shell/app.h"
#include "win/shell/runtime_binding.h"
#include "win/ui/win_prompt.h"

namespace ryx::win {

int RunProgram(const char* rawCommandLine, int argc, char** argv) {
  TWinPrompt winPrompt;
  setPrompt(&winPrompt);

  char modulePath[259] = "";
  DWORD n = GetModuleFileNameA(nullptr, modulePath, sizeof modulePath);
  // A path that fills the buffer counts as too long. An empty result shows a message and exits
  // with code 1.
  std::string ini = n > 0 && n < sizeof modulePath ? formIniPath(modulePath) : "";
  if (ini.empty()) {
    showMessage({"路径是太长! 请放我进入\"较短的\" 目录;D", "路径缓冲区是太小的...对不起..."});
    setPrompt(nullptr);
    return 1;
  }

  TRuntimeLibraries libraries = BindRuntimeFunctions();
  TCommandLine commandLine = parseCommandLine(rawCommandLine, argc, argv);
  int result;
  {
    // The application lives in its own scope, so it is destroyed before the libraries are freed
    // and the prompt is removed.
    TDApp app({ini, commandLine.fileName, commandLine.noScan != 0});
    result = app.Run();
  }
  FreeRuntimeLibraries(libraries);
  setPrompt(nullptr);
  return result;
}

}  // namespace ryx::win
