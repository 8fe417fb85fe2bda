/*
 * Loads a kernel32.dll build, waits for the reference scan so the summary and references are
 * drawn, and resizes the frame to 860 by 720. It then captures the frame, saves the capture as a
 * BMP under the artifact directory, and checks that the image is not a single flat colour and that
 * the control bar area contains drawn buttons.
 */
#include <gtest/gtest.h>

#include "app_harness.h"
#include "pe_builder.h"
#include "window_capture.h"

namespace ryx::test {
namespace {

TEST(Screenshot, MainWindowWithControlBarIsSavedAsAnArtifact) {
  TempDir dir;
  std::string file = dir.write("kernel32.dll", wineDll("kernel32.dll"));
  AppHarness h(dir);
  h.start(file);
  ASSERT_TRUE(h.waitForScan());  // the summary and the references show
  SetWindowPos(h.frame(), nullptr, 0, 0, 860, 720, SWP_NOZORDER);

  Capture shot = CaptureFrame(h.frame());
  const int width = shot.width;
  const std::vector<uint32_t>& pixels = shot.pixels;
  ASSERT_GT(width, 0);
  CreateDirectoryA(RYX_ARTIFACT_DIR, nullptr);
  SaveBmp(std::string(RYX_ARTIFACT_DIR) + "/main_window.bmp", shot);

  // Not one colour all over.
  size_t differing = 0;
  // Only the low 24 bits are compared, and every pixel is measured against the first one; more
  // than one pixel in a hundred must differ.
  for (uint32_t p : pixels) differing += (p & 0xFFFFFF) != (pixels[0] & 0xFFFFFF);
  EXPECT_GT(differing, pixels.size() / 100);

  // The control bar's area holds more than its face colour: the buttons.
  HWND bar = h.app().Mode32Button->Window->GetHandle();
  RECT barRect;
  GetWindowRect(bar, &barRect);
  // Converts the bar's screen rectangle into the frame's coordinates so it can be used to index
  // the capture.
  MapWindowPoints(nullptr, h.frame(), reinterpret_cast<POINT*>(&barRect), 2);
  const uint32_t faceBgr = PixelOf(GetSysColor(COLOR_3DFACE));
  size_t drawn = 0;
  for (int y = barRect.top; y < barRect.bottom; ++y)
    for (int x = barRect.left; x < barRect.right && x < width; ++x)
      drawn += shot.at(x, y) != faceBgr;
  // More than 200 pixels that differ from the face colour means the buttons were actually drawn.
  EXPECT_GT(drawn, 200u);
}

}  // namespace
}  // namespace ryx::test
