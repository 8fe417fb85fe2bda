// What the image properties dialog shows: a few header values, the section
// table and the flags of one section, from the header model (parsed again
// after every change, so a patched header shows as it now stands). Apply
// turns the ticked flags back into the Characteristics value to write.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/image/image_info.h"

namespace ryx {

struct TSectionEntry {
  std::string name;           // the 8-byte name, cut at its first zero
  uint32_t headerOffset = 0;  // file offset of the section header
};

struct TImageProps {
  bool valid = false;  // "MZ", a PE header in the file and "PE" at e_lfanew
  uint32_t sectionCount = 0;
  uint32_t entryPoint = 0;
  uint32_t imageBase = 0;
  uint32_t sectionAlignment = 0;
  uint32_t fileAlignment = 0;
  uint32_t directoryCount = 0;
  // One per counted header that starts inside the file.
  std::vector<TSectionEntry> sections;
};

TImageProps readImageProps(const TImageInfo& image);

// The header values as the dialog's static fields show them, in the order
// number of sections, entry point, image base, section and file alignment,
// number of directories.
std::vector<std::string> imagePropsTexts(const TImageProps& props);

// One section as shown: valid when its whole header lies in the file.
struct TSectionView {
  bool valid = false;
  uint32_t characteristics = 0;
  // Virtual size, virtual address, raw size, raw pointer; for a header cut
  // by the file's end "Invalid", "section", "data !" and "".
  std::string texts[4];
};

TSectionView readSectionView(const TImageInfo& image, uint32_t headerOffset);

// The section header at a file offset when the file holds all of it; null
// otherwise.
const TSectionHeader* sectionHeaderAt(const TImageInfo& image, uint32_t headerOffset);

// The six flags the dialog offers, in the order of its boxes: code,
// initialised and uninitialised data, executable, readable, writable.
constexpr uint32_t kSectionFlagBits[6] = {0x20, 0x40, 0x80, 0x20000000, 0x40000000, 0x80000000};
constexpr uint32_t kShownSectionFlags = 0xE00000E0u;

// The Characteristics that Apply writes: the ticked flags, with every bit the
// dialog does not show (alignment, discardable, shared ...) kept as it was.
uint32_t appliedCharacteristics(uint32_t shown, uint32_t ticked);

// The bytes Apply writes over the section header at headerOffset, and where.
struct TCharacteristicsPatch {
  uint32_t offset = 0;
  uint8_t bytes[4] = {};
};
TCharacteristicsPatch characteristicsPatch(uint32_t headerOffset, uint32_t characteristics);

}  // namespace ryx
