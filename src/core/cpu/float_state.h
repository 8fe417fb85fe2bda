// The guest's floating-point and vector registers: the x87 unit (eight 80-bit
// registers used as a stack, its control, status and tag words) and the SSE
// unit (eight xmm registers and MXCSR). The register context owns one; the
// interpreter's float and vector classes read and change it.
#pragma once
#include <cstdint>

namespace ryx::cpu {

// An x87 register as the guest stores it (tbyte): 64-bit significand with its
// explicit integer bit, then the sign and 15-bit exponent, little-endian.
struct TExtended {
  uint8_t bytes[10];
};

struct TFloatState {
  // The control word a Windows process starts with: every exception masked,
  // 53-bit precision, rounding to nearest. FNINIT loads kInitControl.
  static constexpr uint16_t kWindowsControl = 0x027F;
  static constexpr uint16_t kInitControl = 0x037F;
  // MXCSR at start: every exception masked, rounding to nearest.
  static constexpr uint32_t kInitMxcsr = 0x1F80;

  TExtended physical[8] = {};  // R0..R7; ST(i) is R((top + i) & 7)
  uint16_t control = kWindowsControl;
  uint16_t status = 0;   // TOP in bits 11-13
  uint16_t tag = 0xFFFF;  // two bits per physical register, 3 = empty
  uint8_t xmm[8][16] = {};
  uint32_t mxcsr = kInitMxcsr;

  uint32_t top() const { return status >> 11 & 7; }
};

}  // namespace ryx::cpu
