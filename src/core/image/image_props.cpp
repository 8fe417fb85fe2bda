/*
 * Turns the parsed header model into what the image properties dialog shows, and back again.
 * readImageProps copies the header values and the section list once the DOS and PE signatures
 * check out, and imagePropsTexts formats them. readSectionView finds one section by its header's
 * file offset. appliedCharacteristics and characteristicsPatch build the four bytes that Apply
 * writes over that header's Characteristics field.
 */
#include "core/image/image_props.h"

#include <cstdio>

#include "core/image/pe_layout.h"

namespace ryx {
namespace {

// Upper-case hex with no leading zeros and no prefix; 16 characters hold the at most 8 digits of a
// 32-bit value.
std::string hexText(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", v);
  return text;
}

}  // namespace

TImageProps readImageProps(const TImageInfo& image) {
  TImageProps p;
  const THeaderFields& h = image.fields;
  // The fixed part of the optional header up to the directory count lies in the file.
  if (!h.mzSignature || int32_t(h.newHeader) <= 0 || uint64_t(h.newHeader) + pe::kDataDirectories >= image.fileSize ||
      !h.peSignature)
    return p;
  // Only the signatures and the e_lfanew range are checked here; the values are copied as parsed,
  // so sectionCount can differ from the number of entries in sections.
  p.valid = true;
  p.sectionCount = h.sectionCount;
  p.entryPoint = h.entryPointRva;
  p.imageBase = h.imageBase;
  p.sectionAlignment = h.sectionAlignment;
  p.fileAlignment = h.fileAlignment;
  p.directoryCount = h.directoryCount;
  for (const TSectionHeader& s : h.sections) p.sections.push_back({s.section.name, s.headerOffset});
  return p;
}

std::vector<std::string> imagePropsTexts(const TImageProps& props) {
  return {std::to_string(props.sectionCount), hexText(props.entryPoint),       hexText(props.imageBase),
          hexText(props.sectionAlignment),   hexText(props.fileAlignment),    hexText(props.directoryCount)};
}

const TSectionHeader* sectionHeaderAt(const TImageInfo& image, uint32_t headerOffset) {
  for (const TSectionHeader& s : image.fields.sections)
    if (s.headerOffset == headerOffset) return s.whole() ? &s : nullptr;
  return nullptr;
}

TSectionView readSectionView(const TImageInfo& image, uint32_t headerOffset) {
  TSectionView v;
  const TSectionHeader* header = sectionHeaderAt(image, headerOffset);
  if (!header) {
    // texts[3] stays empty, characteristics stays 0 and valid stays false.
    v.texts[0] = "Invalid";
    v.texts[1] = "section";
    v.texts[2] = "data !";
    return v;
  }
  v.valid = true;
  const TSection& s = header->section;
  v.texts[0] = hexText(s.virtualSize);
  v.texts[1] = hexText(s.virtualAddress);
  v.texts[2] = hexText(s.rawSize);
  v.texts[3] = hexText(s.rawPointer);
  v.characteristics = s.characteristics;
  return v;
}

uint32_t appliedCharacteristics(uint32_t shown, uint32_t ticked) {
  // Example: shown 0x42000040 and ticked 0x60000020 give 0x02000000 | 0x60000020 = 0x62000020, so
  // the unshown bit 0x02000000 survives.
  return (shown & ~kShownSectionFlags) | (ticked & kShownSectionFlags);
}

TCharacteristicsPatch characteristicsPatch(uint32_t headerOffset, uint32_t characteristics) {
  TCharacteristicsPatch p;
  p.offset = headerOffset + pe::kSectionCharacteristics;
  // Little-endian order, so 0x60000020 becomes the bytes 20 00 00 60.
  for (int i = 0; i < 4; ++i) p.bytes[i] = uint8_t(characteristics >> (8 * i));
  return p;
}

}  // namespace ryx
