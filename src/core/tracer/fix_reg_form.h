// The fixed-register dialog without its window: which register each button
// fixes, what the edits, the flag boxes and the stack rows show, how a
// flipped button pulls its partners along in automatic mode, and how the
// controls go back into the tracer's context. The window mirrors these
// fields into its controls and reads them back; it decides nothing itself.
#pragma once
#include <cstdint>
#include <string>

#include "core/tracer/fixed_regs.h"

namespace ryx {

// The mask a button sets one bit of.
enum class TFixedMask : uint8_t { Byte, Word, Dword, Segment };

struct TRegisterButton {
  const char* caption;
  TFixedMask mask;
  uint8_t bit;
  // The index of the 32-bit button of its triple or pair (itself for that
  // button); -1 for the segment buttons, which are never linked.
  int8_t wide;
};

struct TRegisterEdit {
  const char* name;
  bool segment;
  // The general register's number (EAX...EDI order) or the TFixedRegs::Segment.
  uint8_t index;
};

struct TFlagBox {
  const char* label;
  uint8_t bit;  // in EFLAGS; the box's control id is 1070 + bit
};

constexpr int kRegisterButtonCount = 26;
constexpr int kRegisterEditCount = 14;
constexpr int kFlagBoxCount = 7;

// In control order: EAX, AH, AL, EBX, BH, BL, ECX, CH, CL, EDX, DH, DL, then
// EDI, DI, ESI, SI, ESP, SP, EBP, BP, then CS, DS, ES, SS, FS, GS.
extern const TRegisterButton kRegisterButtons[kRegisterButtonCount];
// EAX, EBX, ECX, EDX, EDI, ESI, ESP, EBP, then CS, DS, ES, SS, FS, GS.
extern const TRegisterEdit kRegisterEdits[kRegisterEditCount];
// O, D, S, Z, A, P, C.
extern const TFlagBox kFlagBoxes[kFlagBoxCount];

// An edit's text as a value: its first 9 characters as an unsigned
// hexadecimal number after leading blanks, up to the first other character;
// 0 without a digit, 0xFFFFFFFF when the number does not fit 32 bits.
uint32_t readRegisterText(const std::string& text);

// The ten rows of the guest stack the dialog shows, from a byte offset into
// the stack window.
class TStackList {
 public:
  static constexpr uint32_t kRows = 10;
  static constexpr uint32_t kLastOffset = TFixedRegs::kStackSize - 16;  // 16368

  struct Row {
    uint32_t address;
    uint32_t value;
    bool top;  // ESP points here
    // The row's two columns: "XXXXXXXX:" and "XXXXXXXX".
    std::string addressText() const;
    std::string valueText() const;
  };

  // Shows the window from ESP's offset (ESP - stackBase), which the row at
  // it is marked with. ESP outside the window shows the nearer end.
  void showOffset(uint32_t espOffset);
  // Scroll bar requests: line up/down move 4 bytes, page up/down 12; the
  // scroll bar's three positions are the top, the middle and the bottom.
  enum class Scroll { LineUp, LineDown, PageUp, PageDown, Top, Bottom, Thumb };
  void scroll(Scroll request, uint32_t thumbPosition = 0);
  uint32_t scrollBarPosition() const;

  Row row(const TFixedRegs& regs, uint32_t i) const;
  uint32_t offset() const { return offset_; }

 private:
  void moveTo(int64_t offset);

  uint32_t offset_ = 0;
  uint32_t espOffset_ = 0xFFFFFFFF;
};

class TFixRegForm {
 public:
  // The controls' contents.
  bool buttons[kRegisterButtonCount] = {};
  std::string edits[kRegisterEditCount];
  uint32_t flags = 0;  // the checked boxes as EFLAGS bits
  TStackList stack;

  // Fills every control from the context.
  void showValues(const TFixedRegs& regs);
  // Masks from the buttons, registers from the edits (segments keep the
  // low 16 bits), then the edits again as understood and the stack list.
  void applyValues(TFixedRegs& regs);
  // The seven flag bits from the boxes, at once.
  void applyFlags(TFixedRegs& regs) const;
  // The user flipped a button. In automatic mode a 32-bit button turned on
  // turns the rest of its triple or pair on, and a byte or 16-bit button
  // turned off turns its 32-bit button off.
  void flip(int button, bool autoMode);

 private:
  void showEdits(const TFixedRegs& regs);
  void followEsp(const TFixedRegs& regs);

  uint32_t lastEsp_ = 0xFFFFFFFF;
};

}  // namespace ryx
