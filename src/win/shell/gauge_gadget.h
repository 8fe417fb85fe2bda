// A progress bar in the status bar: green up to value per mille, with an
// optional number centred on it.
#pragma once
#include <atomic>
#include <cstdint>

#include "win/ui/gadget.h"

namespace ryx::win {

class TGaugeGadget : public TGadget {
 public:
  TGaugeGadget(int id, uint32_t extraWidth, TBorder border = TBorder::Recessed)
      : TGadget(id, border), extraWidth(extraWidth) {}

  // Stores both and repaints at once; callable from worker threads.
  void Set(uint32_t value, uint32_t label);
  SIZE GetDesiredSize() override;
  uint32_t GetValue() const { return value; }
  uint32_t GetLabel() const { return label; }
  // Where the bar is split, x counted from the inner rectangle's left.
  static int SplitX(int innerWidth, uint32_t value);

 protected:
  void PaintContents(HDC dc) override;

 private:
  uint32_t extraWidth;
  std::atomic<uint32_t> value{0};  // 0..1000
  std::atomic<uint32_t> label{0};  // 0: no text
};

}  // namespace ryx::win
