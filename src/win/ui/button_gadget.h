// A tool button showing the bitmap resource numbered like its command.
// Exclusive buttons next to each other form a group of which one is down.
#pragma once
#include "win/ui/gadget.h"

namespace ryx::win {

enum class TButtonKind { Command, Exclusive, NonExclusive };
enum class TButtonState { Up, Down };

class TButtonGadget : public TGadget {
 public:
  TButtonGadget(int command, TButtonKind kind = TButtonKind::Command, TButtonState state = TButtonState::Up);
  ~TButtonGadget() override;

  SIZE GetDesiredSize() override { return {24, 22}; }
  TButtonKind GetKind() const { return kind_; }
  TButtonState GetButtonState() const { return state_; }
  // Sets the state; an exclusive button going down lifts the rest of its group.
  void SetButtonState(TButtonState state);
  // A greyed button shows its bitmap greyed and ignores clicks.
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return enabled_; }
  void LButtonDown(POINT) override;
  void LButtonUp(POINT, bool inside) override;

 protected:
  void PaintContents(HDC dc) override;

 private:
  TButtonKind kind_;
  TButtonState state_;
  bool pressed_ = false;
  bool enabled_ = true;
  HBITMAP bitmap_;
};

}  // namespace ryx::win
