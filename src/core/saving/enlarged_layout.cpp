#include "core/saving/enlarged_layout.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/image/image_info.h"
#include "core/image/pe_layout.h"
#include "core/util/byte_reader.h"

namespace ryx {
namespace {

constexpr uint32_t kFileAlignment = 0x3C;  // in the optional header, from the signature
constexpr uint32_t kSizeOfImage = 0x50;    // likewise
// A larger file could not be loaded by a 32-bit process, this program's
// window included.
constexpr uint64_t kMaxEnlargedSize = uint64_t(1) << 31;
constexpr uint32_t kHeaderCheckEnd = 0x8C;  // the headers read before the section table
constexpr uint32_t kSymbolTablePointer = 12;  // in the file header, from the signature
constexpr uint32_t kCertificateDir = 4;     // its data directory holds a file position
constexpr const char* kRefusalCaption = "不能扩展节!";

// A section header as read, and where its raw data goes.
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

std::vector<Section> readSections(const ByteReader& file, uint64_t table, uint32_t count) {
  std::vector<Section> sections(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t at = table + uint64_t(i) * pe::kSectionHeaderSize;
    Section& h = sections[i];
    h.index = i;
    std::memcpy(h.name, file.data() + at, 8);
    file.u32(at + 8, h.virtualSize);
    file.u32(at + 12, h.virtualAddress);
    file.u32(at + 16, h.rawSize);
    file.u32(at + 20, h.rawPointer);
  }
  return sections;
}

void putU32(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

TEnlargedLayout enlargedLayout(const uint8_t* image, uint32_t size, bool isPE) {
  if (!isPE) return refuse("这仅适用于 PE 文件!", "不是PE 文件!", MsgIcon::Information);
  ByteReader file(image, size);
  const uint32_t pe = file.u32or0(pe::kELfanew);
  if (pe == 0 || file.size() <= uint64_t(pe) + kHeaderCheckEnd || !file.bytesEqual(pe, "PE", 2))
    return refuse("不是PE?!?!?", "TDWin::SaveFileAsSecEnlarged() : Strange assert result", MsgIcon::None);
  const uint32_t align = file.u32or0(uint64_t(pe) + kFileAlignment);
  if (align == 0)
    return refuse("文件对齐不可以是零!", "TDWin::SaveFileAsSecEnlarged(): File align is zero", MsgIcon::None);

  const uint32_t count = file.u16or0(uint64_t(pe) + pe::kNumberOfSections);
  const uint64_t table = uint64_t(pe) + pe::kDataDirectories + 8ull * file.u32or0(uint64_t(pe) + pe::kNumberOfRvaAndSizes);
  const uint64_t tableSize = uint64_t(count) * pe::kSectionHeaderSize;
  if (!file.has(table, tableSize)) return refuseSections("节表超出文件末尾!");
  const uint64_t tableEnd = table + tableSize;

  std::vector<Section> sections = readSections(file, table, count);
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
  const uint32_t imageSize = file.u32or0(uint64_t(pe) + kSizeOfImage);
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
  std::vector<uint8_t> headers(file.data(), file.data() + tableEnd);
  // The two header fields that hold file positions rather than addresses:
  // the COFF symbol table (MinGW and Wine images keep one behind the
  // sections) and the certificate table.
  uint32_t symbols = 0, certificates = 0;
  if (file.u32(uint64_t(pe) + kSymbolTablePointer, symbols) && symbols != 0)
    putU32(headers.data() + pe + kSymbolTablePointer, moved(symbols));
  const uint64_t certificateEntry = uint64_t(pe) + pe::kDataDirectories + 8ull * kCertificateDir;
  if (file.u32or0(uint64_t(pe) + pe::kNumberOfRvaAndSizes) > kCertificateDir &&
      file.u32(certificateEntry, certificates) && certificates != 0 && file.u32or0(certificateEntry + 4) != 0)
    putU32(headers.data() + certificateEntry, moved(certificates));
  for (const Section& s : sections) {
    uint8_t* h = headers.data() + table + uint64_t(s.index) * pe::kSectionHeaderSize;
    if (s.rawSize != 0) {
      putU32(h + 16, s.newRawSize);
      putU32(h + 20, s.newRawPointer);
    }
    std::memset(h + 24, 0, 12);  // relocation and line-number pointers and counts
  }
  plan.bytes(headers.data(), headers.size());
  plan.image(tableEnd, (order.empty() ? size : order.front()->rawPointer) - tableEnd);
  for (const Section* s : order) {
    plan.image(s->rawPointer, s->rawSize);
    plan.zeros(s->newRawSize - s->rawSize);
  }
  if (!order.empty()) plan.image(dataEnd, size - dataEnd);
  return out;
}

}  // namespace ryx
