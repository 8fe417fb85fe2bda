/*
 * Renders windows offscreen by sending WM_PRINTCLIENT into a memory DC that holds a 32-bit
 * top-down DIB, then copies the pixels into a Capture, and can write a Capture to a .bmp file.
 * CaptureWith owns the DC and bitmap setup and teardown, while CaptureFrame and CaptureClient
 * supply only the drawing step.
 */
#include "window_capture.h"

#include <fstream>

namespace ryx::test {
namespace {

// A top-down 32-bit bitmap.
BITMAPINFOHEADER Header(int width, int height) {
  BITMAPINFOHEADER h = {};
  h.biSize = sizeof h;
  h.biWidth = width;
  // A negative height makes rows run top-down, which matches the row order that Capture::at
  // indexes.
  h.biHeight = -height;
  h.biPlanes = 1;
  h.biBitCount = 32;
  h.biCompression = BI_RGB;
  return h;
}

}  // namespace

// Draws the client area of `window` sized picture through `print`, which
// sends WM_PRINTCLIENT to the windows it shows into the memory DC.
template <class Print>
Capture CaptureWith(HWND window, Print print) {
  Capture c;
  RECT r;
  GetClientRect(window, &r);
  // Client rects start at 0,0, so right and bottom are the width and height.
  c.width = r.right;
  c.height = r.bottom;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader = Header(c.width, c.height);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  print(mem);
  // Pending GDI drawing must finish before the bits are read directly.
  GdiFlush();
  const uint32_t* p = static_cast<uint32_t*>(bits);
  c.pixels.assign(p, p + size_t(c.width) * size_t(c.height));
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return c;
}

Capture CaptureFrame(HWND frame) {
  return CaptureWith(frame, [frame](HDC mem) {
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      RECT w;
      GetWindowRect(child, &w);
      // Maps the child's screen rect into frame client coordinates, so the viewport origin paints
      // each child at its place.
      MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&w), 2);
      SetViewportOrgEx(mem, w.left, w.top, nullptr);
      SendMessageW(child, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
    }
  });
}

Capture CaptureClient(HWND window) {
  return CaptureWith(window, [window](HDC mem) {
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
  });
}

void SaveBmp(const std::string& path, const Capture& c) {
  BITMAPINFOHEADER info = Header(c.width, c.height);
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  // The pixel data follows the two headers directly, since there is no color table.
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = DWORD(file.bfOffBits + c.pixels.size() * 4);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  out.write(reinterpret_cast<const char*>(c.pixels.data()), std::streamsize(c.pixels.size() * 4));
}

}  // namespace ryx::test
