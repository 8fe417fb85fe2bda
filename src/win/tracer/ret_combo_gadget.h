// The control bar's history gadget: the newest entry of the document's
// history with a drop-down button; the button opens a list of all entries,
// newest first, and choosing one goes back there. The history repaints it
// after every change.
#pragma once
#include <functional>
#include <memory>

#include "core/tracer/return_manager.h"
#include "win/ui/gadget.h"

namespace ryx::win {

class TRetComboGadget;

// The drop-down list: a popup list box under the gadget.
class TReturnListBox {
 public:
  TReturnListBox(TRetComboGadget& gadget, POINT screenTopLeft);
  ~TReturnListBox();
  HWND GetHandle() const { return hwnd_; }
  // Where the cursor was when the list lost the focus (screen coordinates).
  POINT LostFocusAt = {-1, -1};
  bool Closed = false;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  TRetComboGadget& gadget_;
  HWND hwnd_ = nullptr;
  WNDPROC listProc_ = nullptr;
};

class TRetComboGadget : public TGadget {
 public:
  using THistory = std::function<const TReturnManager*()>;
  using TGoBack = std::function<void(uint32_t newestIndex)>;
  TRetComboGadget(THistory history, TGoBack goBack);
  ~TRetComboGadget() override;

  SIZE GetDesiredSize() override { return {200, 22}; }
  void LButtonDown(POINT p) override;
  // The list's choice: back to the i-th newest entry.
  void Choose(uint32_t newestIndex);
  const TReturnManager* History() const { return history_(); }
  TReturnListBox* List() const { return list_.get(); }

 protected:
  void PaintContents(HDC dc) override;

 private:
  void ToggleList();
  THistory history_;
  TGoBack goBack_;
  std::unique_ptr<TReturnListBox> list_;
};

}  // namespace ryx::win
