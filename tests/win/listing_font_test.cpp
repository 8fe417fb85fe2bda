#include <gtest/gtest.h>

#include <string>

#include "app_harness.h"

namespace ryx::test {
namespace {

// The listing puts every character in a cell CharWidth pixels wide and every
// ideograph of its own texts in two. Painted as the font lays them out, the
// same texts show whether the glyphs fit those cells: a face whose glyphs are
// narrower than its cells reads letter-spaced ("m o v   e a x").
class FontPainter {
 public:
  explicit FontPainter(HFONT font) : dc_(CreateCompatibleDC(nullptr)), bitmap_(CreateCompatibleBitmap(dc_, 64, 64)) {
    oldBitmap_ = SelectObject(dc_, bitmap_);
    oldFont_ = SelectObject(dc_, font);
    SetTextAlign(dc_, TA_UPDATECP);
  }
  ~FontPainter() {
    SelectObject(dc_, oldFont_);
    SelectObject(dc_, oldBitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // How far painting the text moves the pen.
  int paintedWidth(const std::wstring& text) {
    MoveToEx(dc_, 0, 0, nullptr);
    ExtTextOutW(dc_, 0, 0, 0, nullptr, text.c_str(), UINT(text.size()), nullptr);
    POINT end = {};
    GetCurrentPositionEx(dc_, &end);
    return int(end.x);
  }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ oldBitmap_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
};

// The hex dump shows these bytes as themselves, read as Windows-1252.
std::wstring PrintableFileBytes() {
  std::string bytes;
  for (int b = 0x20; b < 0x100; ++b)
    if (b < 0x7F || b >= 0xA0) bytes += char(b);
  std::wstring text(bytes.size(), L' ');
  text.resize(size_t(MultiByteToWideChar(1252, 0, bytes.data(), int(bytes.size()), text.data(), int(text.size()))));
  return text;
}

TEST(ListingFont, LatinFillsOneCellAndTheListingsChineseTwoAtEverySize) {
  const std::wstring latinRows[] = {
      L":7B62DD09 8B4DFC                mov    ecx,dword ptr [ebp-00000004]",
      L"0123456789ABCDEF abcdefghijklmnopqrstuvwxyz TLS ---> => ; \"$+,.:[]",
      PrintableFileBytes(),
  };
  // The Chinese of the listing's own rows: references, end of code, TLS callbacks ("TLS 回调").
  const std::wstring chineseTexts[] = {L"有效参考来自", L"结束", L"回调"};
  // 15 selects the face "Fixedsys", every other size "宋体"; 6 and 18 are the
  // preferences' limits.
  for (int size : {15, 6, 12, 18}) {
    SCOPED_TRACE("font size " + std::to_string(size));
    TempDir dir;
    AppHarness h(dir, "[General]\nVersion=2350\nOpenFileOnStartup=0\nFont_size=" + std::to_string(size) + "\n");
    h.start();
    const int cell = h.doc().CharWidth;
    ASSERT_GT(cell, 0);
    FontPainter painter(h.doc().ListingFont());
    for (const std::wstring& row : latinRows) EXPECT_EQ(painter.paintedWidth(row), int(row.size()) * cell);
    // Each ideograph needs more than one cell and fits into its two.
    for (const std::wstring& text : chineseTexts)
      for (wchar_t ideograph : text) {
        const int width = painter.paintedWidth(std::wstring(1, ideograph));
        EXPECT_GT(width, cell) << int(ideograph);
        EXPECT_LE(width, 2 * cell) << int(ideograph);
      }
  }
}

}  // namespace
}  // namespace ryx::test
