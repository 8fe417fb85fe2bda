// A small PE image for the dump-window and edit-instruction tests, loaded
// into the window without a scan: .text at file offset 0x400 (RVA 0x1000,
// base 0x400000) starts with a call to 0x420 and a read of 0x401030, then
// nops; .data at 0x600 holds the RVA 0x1010, the address 0x401020 and the
// RVA 0x9000 that no section holds.
#pragma once
#include "../core/pe_builder.h"
#include "app_harness.h"
#include "listing_helpers.h"

namespace ryx::test {

inline std::vector<uint8_t> dumpImage() {
  PeBuilder b = standardImage();
  for (uint32_t at = 0x400; at < 0x600; ++at) b.u8(at, 0x90);
  const uint8_t head[] = {0xE8, 0x1B, 0x00, 0x00, 0x00, 0xA1, 0x30, 0x10, 0x40, 0x00};
  for (uint32_t i = 0; i < sizeof head; ++i) b.u8(0x400 + i, head[i]);
  b.u32(0x600, 0x1010).u32(0x604, 0x401020).u32(0x608, 0x9000);
  return b.bytes;
}

struct PatchableImage {
  explicit PatchableImage(const std::vector<uint8_t>& bytes) : file(dir.write("dump.exe", bytes)), h(dir) {
    h.start(file, true);
    PaintedRows(h);
  }
  win::TDWin& doc() { return h.doc(); }
  void Command(UINT id) {
    SendMessageW(h.frame(), WM_COMMAND, id, 0);
    h.pump();
  }
  TempDir dir;
  std::string file;
  AppHarness h;
};

}  // namespace ryx::test
