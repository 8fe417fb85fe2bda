// Drives the thread's modal dialogs from a timer, so that a test never waits
// on one: each step waits for the enabled dialog with its caption (the
// innermost of nested ones), then acts on it. A dialog still open when the
// time is up is ended with -1, which the test then sees.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace ryx::test {

struct DialogStep {
  std::wstring caption;
  std::function<void(HWND dialog)> act;
};

class DialogDriver {
 public:
  explicit DialogDriver(std::vector<DialogStep> steps);
  ~DialogDriver();
  // Every step ran.
  bool finished() const { return next_ == steps_.size(); }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  void Step();

  std::vector<DialogStep> steps_;
  size_t next_ = 0;
  int ticks_ = 0;
  UINT_PTR timer_;
};

// Step actions.
void SetField(HWND dialog, int id, const std::wstring& text);
std::wstring FieldText(HWND dialog, int id);
void ClickButton(HWND dialog, int id);

// Runs work on another thread while this one handles its messages (and the
// messages that work sends it) until work has ended.
void RunWhilePumping(const std::function<void()>& work, const std::function<void()>& pump);

}  // namespace ryx::test
