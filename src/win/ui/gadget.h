// Gadgets: the rectangles of a control bar or status bar, painted and
// clicked through the gadget window that holds them.
#pragma once
#include <windows.h>

#include <mutex>
#include <string>

namespace ryx::win {

class TGadgetWindow;

enum class TBorder { None, Plain, Raised, Recessed };

class TGadget {
 public:
  explicit TGadget(int id = 0, TBorder border = TBorder::None) : id_(id), border_(border) {}
  virtual ~TGadget() = default;

  int GetId() const { return id_; }
  virtual SIZE GetDesiredSize();
  void SetBounds(const RECT& r) { bounds_ = r; }
  const RECT& GetBounds() const { return bounds_; }
  // The bounds less border and margin.
  RECT GetInnerRect() const;
  void Paint(HDC dc);
  // Repaint requests; Invalidate may come from any thread.
  void Invalidate();
  void Update();

  // The window moved the gadget (its handle exists).
  virtual void BoundsChanged() {}
  virtual void LButtonDown(POINT) {}
  virtual void LButtonUp(POINT, bool inside) {}

  bool WideAsPossible = false;
  TGadgetWindow* Window = nullptr;  // set while inserted

 protected:
  static constexpr int kMargin = 2;
  virtual void PaintContents(HDC dc) {}
  void PaintBorder(HDC dc);

 private:
  int id_;
  TBorder border_;
  RECT bounds_ = {};
};

class TSeparatorGadget : public TGadget {
 public:
  explicit TSeparatorGadget(int size = 6) : size_(size) {}
  SIZE GetDesiredSize() override { return {size_, 0}; }

 private:
  int size_;
};

enum class TAlign { Left, Center, Right };

// A text field; SetText may be called from any thread.
class TTextGadget : public TGadget {
 public:
  TTextGadget(int id = 0, TBorder border = TBorder::Recessed, TAlign align = TAlign::Left, int numChars = 10,
              std::string text = "");
  SIZE GetDesiredSize() override;
  void SetText(const std::string& utf8);
  std::string GetText() const;

 protected:
  void PaintContents(HDC dc) override;

 private:
  TAlign align_;
  int numChars_;
  mutable std::mutex textLock_;
  std::string text_;
};

}  // namespace ryx::win
