// Runs the program's application object in-process for a test: a private
// settings directory, a prompt recorder in place of every modal box, and a
// message pump that returns once the queue is empty.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "prompt_recorder.h"
#include "win/document/td_win.h"
#include "win/shell/app.h"

namespace ryx::test {

// A fresh directory under the temporary directory, removed with its files.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  // Writes a file into the directory and answers its full name.
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  std::string file(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

class AppHarness {
 public:
  // Settings file in dir; its contents when given.
  explicit AppHarness(const TempDir& dir, const std::string& iniText = "[General]\nVersion=2350\nOpenFileOnStartup=0\n");
  ~AppHarness();

  // Builds the main window for the command-line file and handles what it posted.
  void start(const std::string& fileArg = "", bool noScan = false);
  void pump();
  // Pumps until the document's reference scan has ended; false on a time-out.
  bool waitForScan();
  win::TDApp& app() { return *app_; }
  win::TDWin& doc() { return *app_->Document; }
  HWND frame() { return app_->GetMainWindow()->GetHandle(); }
  std::wstring title();
  const std::string& iniPath() const { return iniPath_; }
  PromptRecorder prompts;

 private:
  std::string iniPath_;
  std::unique_ptr<win::TDApp> app_;
};

// Bytes of a file; of a real PE file of the Wine installation.
std::vector<uint8_t> fileBytes(const std::string& path);
std::vector<uint8_t> wineDll(const char* name);

}  // namespace ryx::test
