#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app_harness.h"
#include "core/listing/listing_texts.h"
#include "win/listing/listing_font.h"
#include "win/listing/listing_painter.h"
#include "win/ui/text_convert.h"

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
  HDC dc() const { return dc_; }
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

// The file bytes that the hex dump shows as themselves.
std::string PrintableFileBytes() {
  std::string bytes;
  for (int b = 0x20; b < 0x100; ++b)
    if (b < 0x7F || b >= 0xA0) bytes += char(b);
  return bytes;
}

// The same bytes as the listing reads them, as Windows-1252.
std::wstring PrintableFileText() {
  const std::string bytes = PrintableFileBytes();
  std::wstring text(bytes.size(), L' ');
  text.resize(size_t(MultiByteToWideChar(1252, 0, bytes.data(), int(bytes.size()), text.data(), int(text.size()))));
  return text;
}

TEST(ListingFont, LatinFillsOneCellAndTheListingsChineseTwoAtEverySize) {
  const std::wstring latinRows[] = {
      L":7B62DD09 8B4DFC                mov    ecx,dword ptr [ebp-00000004]",
      L"0123456789ABCDEF abcdefghijklmnopqrstuvwxyz TLS ---> => ; \"$+,.:[]",
      PrintableFileText(),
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
    const int cell = h.doc().Listing().CharWidth();
    ASSERT_GT(cell, 0);
    FontPainter painter(h.doc().Listing().Font());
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

// Some faces hold ideographs and count them into their average width, which
// then exceeds every Latin glyph (WenQuanYi Micro Hei Mono: 7 pixels on
// 6-pixel digits at size 12). The cell follows the digits and the Latin
// glyphs fill it.
TEST(ListingFont, CellsFollowTheDigitsWhereTheAverageWidthCountsIdeographs) {
  const std::wstring latin = L":7B62DD09 8B4DFC mov ecx,dword ptr [ebp-00000004] 0123456789ABCDEF";
  for (const wchar_t* face : {L"WenQuanYi Micro Hei Mono", L"DejaVu Sans Mono"})
    for (int size : {6, 12, 15, 18}) {
      SCOPED_TRACE(win::Utf8(face) + " at size " + std::to_string(size));
      HFONT font = CreateFontW(size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_STROKE_PRECIS,
                               CLIP_STROKE_PRECIS, DRAFT_QUALITY, FIXED_PITCH | FF_MODERN, face);
      {
        FontPainter painter(font);
        wchar_t chosen[LF_FACESIZE] = {};
        GetTextFaceW(painter.dc(), LF_FACESIZE, chosen);
        if (std::wstring(chosen) == face) {
          EXPECT_EQ(painter.paintedWidth(latin), int(latin.size()) * win::MeasureListingFont(painter.dc()).charWidth);
        }
      }
      DeleteObject(font);
    }
}

// A picture the listing paints its rows into, one row per line, on a colour
// that the listing never paints, so every pixel it covers shows.
class RowCanvas {
 public:
  static constexpr uint32_t kUnpainted = 0xFF00FF;
  static constexpr int kWidth = 2400;

  RowCanvas(HFONT font, int lineHeight, uint32_t rows) : height_(lineHeight * int(rows)) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels_), nullptr, 0);
    oldBitmap_ = SelectObject(dc_, bitmap_);
    oldFont_ = SelectObject(dc_, font);
    for (int i = 0; i < kWidth * height_; ++i) pixels_[i] = kUnpainted;
  }
  ~RowCanvas() {
    SelectObject(dc_, oldFont_);
    SelectObject(dc_, oldBitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  // The columns [first, end) of the pixels between y and y + height that are
  // neither the unpainted colour nor `except`.
  std::pair<int, int> span(int y, int height, uint32_t except) const {
    GdiFlush();
    int first = kWidth, end = 0;
    for (int row = y; row < y + height; ++row)
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t p = pixels_[row * kWidth + x] & 0xFFFFFF;
        if (p == kUnpainted || p == except) continue;
        first = std::min(first, x);
        end = std::max(end, x + 1);
      }
    return {first, end};
  }

 private:
  int height_;
  HDC dc_;
  HBITMAP bitmap_;
  uint32_t* pixels_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
};

// A row of the listing and the grid cells it takes.
struct CellRow {
  RowKind kind;
  std::string text;
  int cells;
};

// Every Latin character and file byte of a painted row takes one cell, every
// ideograph two, whatever the face's own advances are; no glyph spills out of
// its row's cells.
TEST(ListingFont, PaintedRowsTakeOneCellPerLatinCharacterAndTwoPerIdeograph) {
  std::vector<CellRow> rows = {
      {RowKind::Code, ":7B62DD09 8B4DFC                mov    ecx,dword ptr [ebp-00000004]", 67},
      {RowKind::Hex, PrintableFileBytes(), 191},
      {RowKind::EntryMarker, kEntryMarkerText, 18},
      {RowKind::TlsMarker, " --- 1. TLS 回调---", 19},
      {RowKind::References, std::string(kReferencesLabel) + "00401000", 37},
      {RowKind::EndRule, kEndRuleText, 42},
      {RowKind::References, "有效参考来自", 12},
  };
  for (const char* ideograph : {"有", "效", "参", "考", "来", "自", "结", "束", "回", "调"})
    rows.push_back({RowKind::References, ideograph, 2});
  for (int size : {15, 6, 12, 18}) {
    SCOPED_TRACE("font size " + std::to_string(size));
    TempDir dir;
    AppHarness h(dir, "[General]\nVersion=2350\nOpenFileOnStartup=0\nFont_size=" + std::to_string(size) + "\n");
    h.start();
    const int cell = h.doc().Listing().CharWidth(), lineHeight = h.doc().Listing().LineHeight();
    ASSERT_GT(cell, 0);
    TListingScreen screen;
    screen.resize(uint32_t(rows.size()) + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
      screen.Rows[i].kind = rows[i].kind;
      ASSERT_LT(rows[i].text.size(), sizeof screen.Rows[i].text);
      std::memcpy(screen.Rows[i].text, rows[i].text.c_str(), rows[i].text.size() + 1);
    }
    screen.RowCount = uint32_t(rows.size());
    RowCanvas canvas(h.doc().Listing().Font(), lineHeight, screen.RowCount);
    TColors colors;
    win::DrawListingRows(canvas.dc(), screen, {cell, lineHeight, RowCanvas::kWidth}, colors);
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].text);
      const int y = int(i) * lineHeight;
      EXPECT_EQ(canvas.span(y, lineHeight, RowCanvas::kUnpainted), std::make_pair(0, rows[i].cells * cell));
      const auto [inkFirst, inkEnd] = canvas.span(y, lineHeight, colors.Background);
      EXPECT_LT(inkFirst, inkEnd);
      EXPECT_LE(inkEnd, rows[i].cells * cell);
    }
  }
}

}  // namespace
}  // namespace ryx::test
