/*
 * Gives the code scan a read-only view of an image: bounded reads, RVA-to-offset mapping, and the
 * difference between a file offset and the address shown for it. The constructor copies the
 * section table and collects the raw data edges of the section headers as sorted, unique
 * boundaries. addressDelta caches the stretch between two neighbouring boundaries and answers
 * later offsets inside it without calling displayAddress again. eachByteOnce splits sections so
 * that raw data shared by several sections is scanned only once.
 */
#include "core/image/scan_image.h"

#include <algorithm>

#include "core/image/image_info.h"
#include "core/util/byte_reader.h"

namespace ryx {

TScanImage::TScanImage(const TImageInfo& image, const uint8_t* bytes)
    : image_(image), bytes_(bytes), size_(image.fileSize), isPE_(image.isPE != 0) {
  // A non-PE image keeps no sections or boundaries, and addressDelta then gives 0.
  if (!isPE_) return;
  imageBase_ = image.imageBase;
  for (const TSection& s : image.sections)
    sections_.push_back({s.virtualAddress, s.rawPointer, s.rawSize, s.characteristics});
  // The shown address changes its form only at the raw data edges of the
  // headers that displayAddress reads.
  for (const TSectionHeader& h : image.fields.sections) {
    // Collection stops at the first header whose address part is not in the file.
    if (!h.addressPart()) break;
    boundaries_.push_back(h.section.rawPointer);
    boundaries_.push_back(uint64_t(h.section.rawPointer) + h.section.rawSize);
  }
  // 0 and size + 1 bound the whole file, so every offset falls in some stretch; 64-bit values let
  // size + 1 go past 32 bits.
  boundaries_.push_back(0);
  boundaries_.push_back(uint64_t(size_) + 1);
  std::sort(boundaries_.begin(), boundaries_.end());
  boundaries_.erase(std::unique(boundaries_.begin(), boundaries_.end()), boundaries_.end());
}

std::vector<TScanSection> eachByteOnce(const std::vector<TScanSection>& sections) {
  std::vector<TScanSection> out;
  std::vector<std::pair<uint64_t, uint64_t>> covered;  // sorted, disjoint [start, end)
  for (const TScanSection& s : sections) {
    uint64_t at = s.rawPointer;
    const uint64_t end = s.rawEnd();
    auto next = std::lower_bound(covered.begin(), covered.end(), std::make_pair(at, uint64_t(0)));
    // Steps back when the range before covers at, so next is the first range that reaches past at.
    if (next != covered.begin() && (next - 1)->second > at) --next;
    if (next == covered.end() || next->first >= end) {
      out.push_back(s);  // nothing of it is covered yet
    } else {
      // Walks the gaps between covered ranges from at to end, and each gap becomes a section whose
      // virtual address moves with its raw pointer. E.g. raw 0x400..0x800 with 0x600..0x700
      // covered gives 0x400..0x600 and 0x700..0x800.
      for (auto c = next; at < end; ++c) {
        const uint64_t gapEnd = c == covered.end() ? end : std::min(end, c->first);
        // Pieces that start beyond 32 bits are dropped, and sizes are cut to fit below UINT32_MAX.
        if (at < gapEnd && at <= UINT32_MAX)
          out.push_back({s.virtualAddress + uint32_t(at - s.rawPointer), uint32_t(at),
                         uint32_t(std::min<uint64_t>(gapEnd - at, UINT32_MAX - at)), s.characteristics});
        if (c == covered.end()) break;
        at = std::max(at, c->second);
      }
    }
    // An empty section covers nothing, so it is not merged.
    if (s.rawSize == 0) continue;
    // Merge [rawPointer, end) into the covered ranges.
    uint64_t lo = s.rawPointer, hi = end;
    auto first = std::lower_bound(covered.begin(), covered.end(), std::make_pair(lo, uint64_t(0)));
    // A range that ends exactly at lo touches it, so it is merged too.
    if (first != covered.begin() && (first - 1)->second >= lo) --first;
    auto last = first;
    for (; last != covered.end() && last->first <= hi; ++last) lo = std::min(lo, last->first), hi = std::max(hi, last->second);
    // erase returns the position of the first removed range, where the merged range goes, which
    // keeps covered sorted and disjoint.
    covered.insert(covered.erase(first, last), {lo, hi});
  }
  return out;
}

// Each call makes a ByteReader bounded by the file size, so a read out of range gives 0.
uint32_t TScanImage::u32(uint64_t at) const { return ByteReader(bytes_, size_).u32or0(at); }
uint16_t TScanImage::u16(uint64_t at) const { return ByteReader(bytes_, size_).u16or0(at); }

uint32_t TScanImage::directoryRva(uint32_t index) const { return isPE_ ? image_.directoryRva(index) : 0; }

uint32_t TScanImage::rvaToOffset(uint32_t rva) const {
  uint32_t off = image_.rawOffsetOfRva(rva);
  // Offsets at or past the file's end become kNone.
  return off < size_ ? off : kNone;
}

uint32_t TScanImage::displayAddressOf(uint32_t offset) const { return image_.displayAddress(offset, isPE_); }

int32_t TScanImage::addressDelta(uint32_t offset) const {
  if (!isPE_) return 0;
  // The cached stretch is recomputed only when offset falls outside it.
  if (offset < stretch_.lo || offset >= stretch_.hi) {
    auto up = std::upper_bound(boundaries_.begin(), boundaries_.end(), uint64_t(offset));
    stretch_.lo = up == boundaries_.begin() ? 0 : *(up - 1);
    stretch_.hi = up == boundaries_.end() ? UINT64_MAX : *up;
    uint32_t first = displayAddressOf(uint32_t(stretch_.lo));
    // The stretch is linear when the address one byte further is one higher; otherwise every
    // offset in it shares the first offset's address.
    stretch_.linear = stretch_.lo + 1 < stretch_.hi && displayAddressOf(uint32_t(stretch_.lo + 1)) == first + 1;
    // E.g. a stretch from 0x400 shown at 0x401000 stores 0x400C00, so offset 0x410 is shown as
    // 0x401010 and its delta is -0x400C00.
    stretch_.value = stretch_.linear ? first - uint32_t(stretch_.lo) : first;
  }
  uint32_t shown = stretch_.linear ? offset + stretch_.value : stretch_.value;
  return int32_t(offset - shown);
}

}  // namespace ryx
