#include "win/listing/listing_font.h"

#include "win/ui/text_convert.h"

namespace ryx::win {

HFONT CreateListingFont(uint32_t size) {
  return CreateFontW(int(size), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_STROKE_PRECIS,
                     CLIP_STROKE_PRECIS, DRAFT_QUALITY, FIXED_PITCH | FF_MODERN,
                     size == 15 ? L"Fixedsys" : Wide("宋体").c_str());
}

TListingFontMetrics MeasureListingFont(HDC dc) {
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  TListingFontMetrics m;
  // A cell is as wide as the face's digits. The average width of a face that
  // also holds ideographs can count them in and come out wider than every
  // Latin glyph, which would letter-space the listing.
  INT digit = 0;
  const int cell = GetCharWidth32W(dc, L'0', L'0', &digit) && digit > 0 ? digit : tm.tmAveCharWidth;
  m.charWidth = cell > 0 ? cell : 1;
  m.lineHeight = tm.tmHeight + tm.tmExternalLeading > 0 ? tm.tmHeight + tm.tmExternalLeading : 1;
  m.fontHeight = tm.tmHeight;
  return m;
}

}  // namespace ryx::win
