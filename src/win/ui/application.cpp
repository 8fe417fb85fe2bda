/*
 * Runs the application's lifetime. Start binds the UI thread, lets the subclass build the main
 * window through InitMainWindow, and shows it. Run then blocks on GetMessageW until WM_QUIT, while
 * PumpWaitingMessages drains the queue without waiting; both record the quit code in QuitCode.
 * Every message passes through Dispatch, which offers it to ProcessAppMsg, then to a modeless
 * dialog, then to normal translation and dispatch.
 */
#include "win/ui/application.h"

#include "win/ui/ui_thread.h"

namespace ryx::win {

TApplication::~TApplication() {
  DestroyMainWindow();
  UnbindUiThread();
}

bool TApplication::Start(int showCommand) {
  BindUiThread();
  InitMainWindow();
  if (!mainWindow_ || !mainWindow_->Create()) return false;
  ShowWindow(mainWindow_->GetHandle(), showCommand);
  UpdateWindow(mainWindow_->GetHandle());
  return true;
}

int TApplication::Run(int showCommand) {
  if (!Start(showCommand)) return 1;
  MSG msg;
  while (!QuitReceived) {
    // Idle work runs only when the queue is empty, just before GetMessageW blocks; PM_NOREMOVE
    // leaves any waiting message for GetMessageW.
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && mainWindow_) mainWindow_->IdleAction();
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // -1 means GetMessageW failed; the loop ends with QuitCode unchanged.
    if (got == -1) break;
    if (got == 0) {
      QuitReceived = true;
      QuitCode = int(msg.wParam);
      break;
    }
    Dispatch(msg);
  }
  DestroyMainWindow();
  return QuitCode;
}

void TApplication::DestroyMainWindow() {
  if (!mainWindow_) return;
  // Cleared first so destroying the window here posts no quit message.
  mainWindow_->QuitOnDestroy = false;
  if (mainWindow_->GetHandle()) DestroyWindow(mainWindow_->GetHandle());
  mainWindow_.reset();
}

bool TApplication::PumpWaitingMessages() {
  MSG msg;
  while (!QuitReceived && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      QuitReceived = true;
      QuitCode = int(msg.wParam);
      break;
    }
    Dispatch(msg);
  }
  if (!QuitReceived && mainWindow_) mainWindow_->IdleAction();
  return !QuitReceived;
}

void TApplication::Dispatch(MSG& msg) {
  if (ProcessAppMsg(msg)) return;
  // Tab, Enter and Esc in a modeless dialog (goto, search) work as in a modal
  // one; modal dialogs run their own loop and never get here.
  const HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  constexpr ULONG_PTR kDialogClassAtom = 32770;
  if (root && GetClassLongPtrW(root, GCW_ATOM) == kDialogClassAtom && IsDialogMessageW(root, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

}  // namespace ryx::win
