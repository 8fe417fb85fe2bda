/*
 * Runs resource dialogs through one static procedure. The TDialog pointer arrives as the creation
 * parameter and is stored in DWLP_USER at WM_INITDIALOG; every later message is forwarded to the
 * virtual DialogProc. modal_ decides whether closing ends the dialog box or destroys the window.
 */
#include "win/ui/dialog.h"

namespace ryx::win {

TDialog::~TDialog() {
  if (hwnd_ && !modal_) {
    // Clearing the stored pointer first keeps messages sent during destruction from reaching this
    // object.
    SetWindowLongPtrW(hwnd_, DWLP_USER, 0);
    DestroyWindow(hwnd_);
  }
  hwnd_ = nullptr;  // not a TWindow-created handle
}

INT_PTR TDialog::Execute() {
  modal_ = true;
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId_), parent_, StaticDialogProc,
                         reinterpret_cast<LPARAM>(this));
}

bool TDialog::CreateModeless() {
  modal_ = false;
  HWND h = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId_), parent_, StaticDialogProc,
                              reinterpret_cast<LPARAM>(this));
  if (h) ShowWindow(h, SW_SHOW);
  return h != nullptr;
}

void TDialog::CloseWindow(INT_PTR result) {
  if (modal_)
    EndDialog(hwnd_, result);
  else
    DestroyWindow(hwnd_);
}

INT_PTR TDialog::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      SetupWindow();
      return TRUE;
    case WM_COMMAND:
      if (Command(LOWORD(wp))) return TRUE;
      // OK and Cancel that Command did not take close the dialog with their own id as the result.
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        CloseWindow(LOWORD(wp));
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      CloseWindow(IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK TDialog::StaticDialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<TDialog*>(lp);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, DWLP_USER, lp);
  }
  auto* self = reinterpret_cast<TDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  // Messages arriving before WM_INITDIALOG find no pointer yet and get the default handling.
  if (!self) return FALSE;
  INT_PTR r = self->DialogProc(msg, wp, lp);
  // The handle is dropped after the last message, so the destructor finds nothing left to destroy.
  if (msg == WM_NCDESTROY) self->hwnd_ = nullptr;
  return r;
}

}  // namespace ryx::win
