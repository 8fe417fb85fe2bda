// A window with tables that map command ids and messages to member handlers.
#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace ryx::win {

struct TWindowArgs {
  HWND parent = nullptr;
  std::wstring title;
  DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  DWORD exStyle = 0;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
  HMENU menu = nullptr;  // or the child id
};

class TWindow {
 public:
  TWindow() = default;
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  // Creates the window from Attr.
  bool Create();
  HWND GetHandle() const { return hwnd_; }
  // The close query: false keeps the window open.
  virtual bool CanClose() { return true; }
  bool HandlesCommand(UINT id) const { return commands_.count(id) != 0; }
  // Runs the command's handler unless its enabler refuses it now (a greyed
  // command does nothing, whichever button, key or menu sent it); false when
  // there is no handler.
  bool Command(UINT id);
  // Whether the command has an enabler, and what it answers now.
  bool HasEnabler(UINT id) const { return enablers_.count(id) != 0; }
  bool CommandEnabled(UINT id) const;

  static TWindow* FromHandle(HWND hwnd);

  TWindowArgs Attr;

 protected:
  // Runs once the handle exists, before the window is shown.
  virtual void SetupWindow() {}
  virtual LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT DefaultProc(UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd_, msg, wp, lp); }

  template <class T>
  void OnCommand(UINT id, void (T::*handler)()) {
    T* self = static_cast<T*>(this);
    commands_[id] = [self, handler] { (self->*handler)(); };
  }
  // A command whose handler needs an argument.
  void OnCommandFn(UINT id, std::function<void()> handler) { commands_[id] = std::move(handler); }
  // Decides whether the command's menu entry is enabled when its menu opens.
  template <class T>
  void OnEnabler(UINT id, bool (T::*enabler)() const) {
    const T* self = static_cast<const T*>(this);
    enablers_[id] = [self, enabler] { return (self->*enabler)(); };
  }
  void OnEnabler(UINT id, std::function<bool()> enabler) { enablers_[id] = std::move(enabler); }
  template <class T>
  void OnMessage(UINT msg, LRESULT (T::*handler)(WPARAM, LPARAM)) {
    T* self = static_cast<T*>(this);
    messages_[msg] = [self, handler](WPARAM wp, LPARAM lp) { return (self->*handler)(wp, lp); };
  }

  HWND hwnd_ = nullptr;

 private:
  static LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  std::map<UINT, std::function<void()>> commands_;
  std::map<UINT, std::function<bool()>> enablers_;
  std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> messages_;
};

}  // namespace ryx::win
