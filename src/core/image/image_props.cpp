#include "core/image/image_props.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/document/command_ids.h"
#include "core/image/pe_layout.h"

namespace ryx {
namespace {

constexpr uint32_t kSectionAlignment = 0x38;
constexpr uint32_t kFileAlignment = 0x3C;

std::string hexText(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", v);
  return text;
}

}  // namespace

const TSectionFlag kSectionFlags[6] = {
    {IDC_PROPS_CODE, 0x20},           {IDC_PROPS_INITDATA, 0x40},   {IDC_PROPS_UNINITDATA, 0x80},
    {IDC_PROPS_EXECUTABLE, 0x20000000}, {IDC_PROPS_READABLE, 0x40000000}, {IDC_PROPS_WRITABLE, 0x80000000},
};

TImageProps readImageProps(const ByteReader& file) {
  TImageProps p;
  const uint32_t pe = file.u32or0(pe::kELfanew);
  // The fixed part of the optional header up to the directory count lies in the file.
  if (!file.bytesEqual(0, "MZ", 2) || int32_t(pe) <= 0 || uint64_t(pe) + pe::kDataDirectories >= file.size() ||
      !file.bytesEqual(pe, "PE", 2))
    return p;
  p.valid = true;
  p.sectionCount = file.u16or0(uint64_t(pe) + pe::kNumberOfSections);
  p.entryPoint = file.u32or0(uint64_t(pe) + pe::kAddressOfEntryPoint);
  p.imageBase = file.u32or0(uint64_t(pe) + pe::kImageBase);
  p.sectionAlignment = file.u32or0(uint64_t(pe) + kSectionAlignment);
  p.fileAlignment = file.u32or0(uint64_t(pe) + kFileAlignment);
  p.directoryCount = file.u32or0(uint64_t(pe) + pe::kNumberOfRvaAndSizes);
  const uint64_t table = uint64_t(pe) + pe::kDataDirectories + 8ull * p.directoryCount;
  for (uint32_t i = 0; i < p.sectionCount; ++i) {
    const uint64_t at = table + uint64_t(i) * pe::kSectionHeaderSize;
    if (at >= file.size() || at > 0xFFFFFFFFull) break;
    const size_t length = size_t(std::min<uint64_t>(8, file.size() - at));
    const char* name = reinterpret_cast<const char*>(file.data() + at);
    p.sections.push_back({std::string(name, strnlen(name, length)), uint32_t(at)});
  }
  return p;
}

std::vector<std::string> imagePropsTexts(const TImageProps& props) {
  return {std::to_string(props.sectionCount), hexText(props.entryPoint),       hexText(props.imageBase),
          hexText(props.sectionAlignment),   hexText(props.fileAlignment),    hexText(props.directoryCount)};
}

TSectionView readSectionView(const ByteReader& file, uint32_t headerOffset) {
  TSectionView v;
  if (!file.has(headerOffset, pe::kSectionHeaderSize)) {
    v.texts[0] = "Invalid";
    v.texts[1] = "section";
    v.texts[2] = "data !";
    return v;
  }
  v.valid = true;
  const uint64_t h = headerOffset;
  v.texts[0] = hexText(file.u32or0(h + pe::kSectionVirtualSize));
  v.texts[1] = hexText(file.u32or0(h + pe::kSectionVirtualAddress));
  v.texts[2] = hexText(file.u32or0(h + pe::kSectionRawSize));
  v.texts[3] = hexText(file.u32or0(h + pe::kSectionRawPointer));
  v.characteristics = file.u32or0(h + pe::kSectionCharacteristics);
  return v;
}

uint32_t appliedCharacteristics(uint32_t shown, uint32_t ticked) {
  return (shown & ~kShownSectionFlags) | (ticked & kShownSectionFlags);
}

}  // namespace ryx
