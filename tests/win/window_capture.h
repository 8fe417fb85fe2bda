// Pictures of the program's windows drawn in-process (no screen contents
// needed): the frame's client area as its child windows paint it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ryx::test {

struct Capture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // top-down, 0x00RRGGBB

  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }
};

Capture CaptureFrame(HWND frame);
// The client area of one window, as it paints on WM_PRINTCLIENT.
Capture CaptureClient(HWND window);
void SaveBmp(const std::string& path, const Capture& c);
// 0x00RRGGBB of a COLORREF, as captured pixels hold it.
inline uint32_t PixelOf(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

}  // namespace ryx::test
