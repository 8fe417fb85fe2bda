#include "core/saving/enlarged_layout.h"

#include <algorithm>
#include <vector>

#include "core/image/header_rewrite.h"
#include "core/image/pe_layout.h"

namespace ryx {
namespace {

// A larger file could not be loaded by a 32-bit process, this program's
// window included.
constexpr uint64_t kMaxEnlargedSize = uint64_t(1) << 31;
constexpr const char* kRefusalCaption = "不能扩展节!";

// A section of the table, and where its raw data goes.
struct Section : TSection {
  uint32_t index = 0;
  uint64_t newRawSize = 0;
  uint64_t newRawPointer = 0;
};

TEnlargedLayout refuse(std::string text, std::string caption, MsgIcon icon) {
  TEnlargedLayout out;
  out.refused = true;
  out.refusal = {std::move(text), std::move(caption), icon};
  return out;
}

TEnlargedLayout refuseSections(const std::string& text) {
  return refuse(text, kRefusalCaption, MsgIcon::Exclamation);
}

// The name as a message shows it: up to 8 bytes, unprintable ones as '?'.
std::string shownName(const Section& s) {
  std::string name;
  for (const char* p = s.name; *p; ++p) name += (*p >= 0x20 && *p < 0x7F) ? *p : '?';
  return "\"" + name + "\"";
}

// The model's reading of the table, called only when all of it lies in the file.
std::vector<Section> tableSections(const THeaderFields& fields) {
  std::vector<Section> sections(fields.sections.size());
  for (uint32_t i = 0; i < sections.size(); ++i) {
    static_cast<TSection&>(sections[i]) = fields.sections[i].section;
    sections[i].index = i;
  }
  return sections;
}

}  // namespace

TEnlargedLayout enlargedLayout(const uint8_t* image, uint32_t size, const TImageInfo& info) {
  if (!info.isPE) return refuse("这仅适用于 PE 文件!", "不是PE 文件!", MsgIcon::Information);
  const THeaderFields& fields = info.fields;
  const uint32_t align = fields.fileAlignment;
  if (align == 0)
    return refuse("文件对齐不可以是零!", "TDWin::SaveFileAsSecEnlarged(): File align is zero", MsgIcon::None);

  const uint64_t tableEnd = fields.sectionTableEnd();
  if (tableEnd > size) return refuseSections("节表超出文件末尾!");

  std::vector<Section> sections = tableSections(fields);
  std::vector<Section*> order;
  for (Section& s : sections)
    if (s.rawSize != 0) order.push_back(&s);
  std::stable_sort(order.begin(), order.end(),
                   [](const Section* a, const Section* b) { return a->rawPointer < b->rawPointer; });

  for (const Section* s : order) {
    if (s->rawPointer < tableEnd) return refuseSections("节 " + shownName(*s) + " 的原始数据与文件头重叠!");
    if (uint64_t(s->rawPointer) + s->rawSize > size)
      return refuseSections("节 " + shownName(*s) + " 的原始数据超出文件末尾!");
  }
  for (size_t k = 0; k + 1 < order.size(); ++k) {
    const Section& s = *order[k];
    const Section& next = *order[k + 1];
    const uint64_t end = uint64_t(s.rawPointer) + s.rawSize;
    if (next.rawPointer < end)
      return refuseSections("节 " + shownName(s) + " 与节 " + shownName(next) + " 的原始数据重叠!");
    if (next.rawPointer > end)
      return refuseSections("节 " + shownName(s) + " 与节 " + shownName(next) + " 的原始数据之间有空隙!");
  }

  // A section that grows past the image's end would not load; its virtual
  // size is no room to make.
  const uint32_t imageSize = fields.sizeOfImage;
  for (const Section* s : order)
    if (s->rawSize < s->virtualSize && uint64_t(s->virtualAddress) + s->virtualSize > imageSize)
      return refuseSections("节 " + shownName(*s) + " 的虚拟大小超出映像大小!");

  uint64_t pos = order.empty() ? tableEnd : order.front()->rawPointer;
  for (Section* sp : order) {
    Section& s = *sp;
    s.newRawSize = s.rawSize < s.virtualSize ? (uint64_t(s.virtualSize) + align - 1) / align * align : s.rawSize;
    s.newRawPointer = pos;
    pos += s.newRawSize;
  }
  const uint64_t dataEnd = order.empty() ? tableEnd : uint64_t(order.back()->rawPointer) + order.back()->rawSize;
  // Every pointer must fit its field, and the result must load again.
  if (pos + (size - dataEnd) > kMaxEnlargedSize) return refuseSections("扩展后的文件太大!");

  // Where a position of the old file lies in the new one: behind the first
  // raw data, positions move with the raw data or the trailing bytes that
  // hold them.
  const uint64_t newDataEnd = pos;
  auto moved = [&](uint32_t at) -> uint64_t {
    if (order.empty() || at < order.front()->rawPointer || at >= size) return at;
    for (const Section* s : order)
      if (at < uint64_t(s->rawPointer) + s->rawSize) return s->newRawPointer + (at - s->rawPointer);
    return newDataEnd + (at - dataEnd);
  };

  TEnlargedLayout out;
  TSavePlan& plan = out.plan;
  THeaderRewrite headers(image, size, fields);
  // The two header fields that hold file positions rather than addresses:
  // the COFF symbol table (MinGW and Wine images keep one behind the
  // sections) and the certificate table.
  if (fields.symbolTablePointer != 0) headers.setSymbolTablePointer(uint32_t(moved(fields.symbolTablePointer)));
  const TDataDirectory* certificates = info.directory(pe::kCertificateDir);
  if (certificates && certificates->rva != 0 && certificates->size != 0)
    headers.setDirectoryPosition(pe::kCertificateDir, uint32_t(moved(certificates->rva)));
  for (const Section& s : sections) {
    if (s.rawSize != 0) headers.setSectionRawData(s.index, uint32_t(s.newRawSize), uint32_t(s.newRawPointer));
    headers.clearSectionRelocations(s.index);
  }
  plan.bytes(headers.bytes().data(), headers.bytes().size());
  plan.image(tableEnd, (order.empty() ? size : order.front()->rawPointer) - tableEnd);
  for (const Section* s : order) {
    plan.image(s->rawPointer, s->rawSize);
    plan.zeros(s->newRawSize - s->rawSize);
  }
  if (!order.empty()) plan.image(dataEnd, size - dataEnd);
  return out;
}

}  // namespace ryx
