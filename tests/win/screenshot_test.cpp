#include <gtest/gtest.h>

#include <fstream>

#include "app_harness.h"
#include "pe_builder.h"

namespace ryx::test {
namespace {

// A top-down 32-bit bitmap.
BITMAPINFOHEADER Header(int width, int height) {
  BITMAPINFOHEADER h = {};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = -height;
  h.biPlanes = 1;
  h.biBitCount = 32;
  h.biCompression = BI_RGB;
  return h;
}

// The frame's client area as its child windows paint it, top-down, 32 bits
// a pixel; drawn in-process, so no screen contents are needed.
std::vector<uint32_t> Capture(HWND frame, int& width, int& height) {
  RECT r;
  GetClientRect(frame, &r);
  width = r.right;
  height = r.bottom;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader = Header(width, height);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT c;
    GetWindowRect(child, &c);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&c), 2);
    SetViewportOrgEx(mem, c.left, c.top, nullptr);
    SendMessageW(child, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
  }
  GdiFlush();
  std::vector<uint32_t> pixels(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + width * height);
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return pixels;
}

void SaveBmp(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
  BITMAPINFOHEADER info = Header(width, height);
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = DWORD(file.bfOffBits + pixels.size() * 4);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size() * 4));
}

TEST(Screenshot, MainWindowWithControlBarIsSavedAsAnArtifact) {
  TempDir dir;
  std::string file = dir.write("kernel32.dll", wineDll("kernel32.dll"));
  AppHarness h(dir);
  h.start(file);
  SetWindowPos(h.frame(), nullptr, 0, 0, 800, 500, SWP_NOZORDER);

  int width = 0, height = 0;
  std::vector<uint32_t> pixels = Capture(h.frame(), width, height);
  ASSERT_GT(width, 0);
  CreateDirectoryA(RYX_ARTIFACT_DIR, nullptr);
  SaveBmp(std::string(RYX_ARTIFACT_DIR) + "/main_window.bmp", pixels, width, height);

  // Not one colour all over.
  size_t differing = 0;
  for (uint32_t p : pixels) differing += (p & 0xFFFFFF) != (pixels[0] & 0xFFFFFF);
  EXPECT_GT(differing, pixels.size() / 100);

  // The control bar's area holds more than its face colour: the buttons.
  HWND bar = h.app().Mode32Button->Window->GetHandle();
  RECT barRect;
  GetWindowRect(bar, &barRect);
  MapWindowPoints(nullptr, h.frame(), reinterpret_cast<POINT*>(&barRect), 2);
  COLORREF face = GetSysColor(COLOR_3DFACE);
  uint32_t faceBgr = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
  size_t drawn = 0;
  for (int y = barRect.top; y < barRect.bottom; ++y)
    for (int x = barRect.left; x < barRect.right && x < width; ++x)
      drawn += (pixels[size_t(y) * width + x] & 0xFFFFFF) != faceBgr;
  EXPECT_GT(drawn, 200u);
}

}  // namespace
}  // namespace ryx::test
