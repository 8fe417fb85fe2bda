// A bar of gadgets laid out left to right: the base of the control bar and
// the status bar. The bar owns every gadget given to Own; Insert and Remove
// decide which of them are shown.
#pragma once
#include <memory>
#include <vector>

#include "win/ui/gadget.h"
#include "win/ui/window.h"

namespace ryx::win {

enum class TPlacement { Before, After };

class TGadgetWindow : public TWindow {
 public:
  explicit TGadgetWindow(int fontPoints = 0);
  ~TGadgetWindow() override;

  template <class T>
  T* Own(std::unique_ptr<T> gadget) {
    T* g = gadget.get();
    owned_.push_back(std::move(gadget));
    return g;
  }
  // Shows the gadget next to sibling (null: at the end, or the start for Before).
  void Insert(TGadget& gadget, TPlacement placement = TPlacement::After, TGadget* sibling = nullptr);
  void Remove(TGadget& gadget);
  bool Contains(const TGadget& gadget) const;
  const std::vector<TGadget*>& Gadgets() const { return shown_; }

  bool CreateIn(HWND parent);
  int GetDesiredHeight();
  void GetFontMetrics(TEXTMETRICW& tm);
  HFONT GetFont() const { return font_; }
  // Recomputes the gadgets' bounds and repaints.
  void LayoutSession();

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  int spacing_ = 0;

 private:
  TGadget* GadgetAt(POINT p) const;
  void Paint();
  void PaintTo(HDC dc);

  HFONT font_ = nullptr;
  std::vector<std::unique_ptr<TGadget>> owned_;
  std::vector<TGadget*> shown_;
  TGadget* captured_ = nullptr;
};

// Tool buttons along the top of the frame.
class TControlBar : public TGadgetWindow {
 public:
  TControlBar() : TGadgetWindow(10) {}
};

// Fields along the bottom of the frame; the first gadget shows the status
// text or a menu hint and takes the width the others leave.
class TStatusBar : public TGadgetWindow {
 public:
  TStatusBar();
  virtual void SetHintText(const char* hint) { Message()->SetText(hint ? hint : ""); }
  TTextGadget* Message() const { return message_; }

 private:
  TTextGadget* message_;
};

}  // namespace ryx::win
