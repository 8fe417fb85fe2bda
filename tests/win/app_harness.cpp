/*
 * Implements the harness that runs the application inside a test. TempDir makes a directory under
 * the temporary path and deletes its files and itself when it goes away. AppHarness points the
 * application at a settings file in that directory. start() builds and starts the application, and
 * pump() handles the messages waiting for it. Call start() before pump(), waitForScan(), doc() or
 * frame(), because app_ stays empty until then.
 */
#include "app_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>


namespace ryx::test {

TempDir::TempDir() {
  // The process id keeps directories of concurrent test processes apart, and the static counter
  // keeps this process's apart, e.g. "ryxwin-1234-1" then "ryxwin-1234-2".
  static int counter = 0;
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  path_ = std::string(base) + "ryxwin-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
  CreateDirectoryA(path_.c_str(), nullptr);
}

TempDir::~TempDir() {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((path_ + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      // Only plain files are deleted, so a subdirectory left inside makes RemoveDirectoryA fail,
      // since it removes empty directories only.
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA(file(fd.cFileName).c_str());
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryA(path_.c_str());
}

std::string TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::string full = file(name);
  std::ofstream out(full, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return full;
}

AppHarness::AppHarness(const TempDir& dir, const std::string& iniText) : iniPath_(dir.file("RYX-DASM.INI")) {
  // Any earlier settings file is removed first, so an empty iniText starts the application with no
  // settings file at all.
  DeleteFileA(iniPath_.c_str());
  if (!iniText.empty()) std::ofstream(iniPath_) << iniText;
}

AppHarness::~AppHarness() {
  // The application is destroyed before the queue is drained, so messages it posts while closing
  // are removed as well.
  app_.reset();
  // Leave no message of this program for the next test.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
}

void AppHarness::start(const std::string& fileArg, bool noScan) {
  app_ = std::make_unique<win::TDApp>(win::TStartup{iniPath_, fileArg, noScan});
  ASSERT_TRUE(app_->Start());
  pump();
}

void AppHarness::pump() { app_->PumpWaitingMessages(); }

bool AppHarness::waitForScan() {
  // The limit is two minutes in milliseconds. Returning false lets a stuck scan fail the test
  // instead of hanging it.
  const DWORD limit = GetTickCount() + 120000;
  win::TDWin& d = doc();
  while (d.Document().scanRunning() && GetTickCount() < limit) {
    pump();
    Sleep(5);
  }
  pump();  // what the scan queued last: hiding the gauges, the last repaint
  return !d.Document().scanRunning();
}

std::wstring AppHarness::title() {
  wchar_t text[512] = L"";
  GetWindowTextW(frame(), text, 512);
  return text;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> wineDll(const char* name) { return fileBytes(std::string(RYX_WINE_DLL_DIR) + "\\" + name); }

}  // namespace ryx::test
