// The application object: builds the main window and runs the message loop,
// letting ProcessAppMsg see every message before any window does.
#pragma once
#include <memory>

#include "win/ui/frame.h"

namespace ryx::win {

class TApplication {
 public:
  virtual ~TApplication();

  // Start, the message loop, then the main window's end; the quit code.
  int Run(int showCommand = SW_SHOWNORMAL);
  // Builds and shows the main window; false when it could not be created.
  bool Start(int showCommand = SW_SHOWNORMAL);
  // Handles the queued messages without waiting, then lets the main window
  // do its idle work; false once the quit message arrived (QuitCode then
  // holds its code). The message loop does the idle work whenever the queue
  // runs empty.
  bool PumpWaitingMessages();
  TDecoratedFrame* GetMainWindow() const { return mainWindow_.get(); }
  int QuitCode = 0;
  bool QuitReceived = false;

 protected:
  virtual void InitMainWindow() = 0;
  // The application-wide filter: true when it consumed the message.
  virtual bool ProcessAppMsg(MSG& msg) { return false; }
  void SetMainWindow(std::unique_ptr<TDecoratedFrame> frame) { mainWindow_ = std::move(frame); }
  // Takes the main window down without ending a message loop.
  void DestroyMainWindow();

 private:
  void Dispatch(MSG& msg);
  std::unique_ptr<TDecoratedFrame> mainWindow_;
};

}  // namespace ryx::win
