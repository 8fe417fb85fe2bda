/*
 * Starts the program: RunProgram gets the command line and the C runtime's arguments.
 */
#include <windows.h>

#include <cstdlib>

#include "win/shell/entry.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return ryx::win::RunProgram(GetCommandLineA(), __argc, __argv);
}
