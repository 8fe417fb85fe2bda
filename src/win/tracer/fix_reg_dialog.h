// The modeless fixed-register dialog: the tracer's registers, flags and the
// top of its stack, shown and edited, and the buttons that choose which
// registers the listing shows as values. Every change goes into the context
// at once and repaints the listing: a flipped button or a flag box at once,
// an edit when Enter is pressed or it loses the focus, everything when the
// dialog closes. Closing only hides it; the document keeps it.
#pragma once
#include <functional>

#include "core/tracer/fix_reg_form.h"
#include "win/tracer/stack_list_box.h"
#include "win/ui/dialog.h"

namespace ryx::win {

class TFixRegDlg : public TDialog {
 public:
  // autoMode: whether a flipped button links its partners now (the setting
  // FixedRegs/Auto_mode); changed: repaints the listing.
  TFixRegDlg(HWND parent, TFixedRegs& regs, std::function<bool()> autoMode, std::function<void()> changed);
  ~TFixRegDlg() override;

  bool Shown() const { return hwnd_ && shown_; }
  // Shows the window filled from the context.
  void Show();
  // Applies the controls and hides the window.
  void Hide();
  // Fills all controls from the context.
  void showValues();
  // Writes all controls into the context and repaints the listing.
  void applyValues();
  // Whether a register button is pressed in (index in control order).
  bool ButtonOn(int button) const { return form_.buttons[button]; }

 protected:
  void SetupWindow() override;
  INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  bool HandleCommand(WORD id, WORD code);
  void FlipButton(int button);
  void FlagClicked();
  void ShowControls();
  void ReadEdits();
  void ScrollStack(WORD code, WORD thumb);

  TFixedRegs& regs_;
  std::function<bool()> autoMode_;
  std::function<void()> changed_;
  TFixRegForm form_;
  TStackListBox stackList_;
  HFONT font_ = nullptr;
  bool shown_ = false;
  // Set while the controls are filled: their notifications are ours.
  bool filling_ = false;
};

}  // namespace ryx::win
