// What a save writes, as a list of pieces: ranges of the loaded image, ranges
// of bytes the save made up (rewritten headers), and runs of zero bytes.
#pragma once
#include <cstdint>
#include <vector>

namespace ryx {

enum class PieceSource : uint8_t { Image, Made, Zeros };

struct TSavePiece {
  PieceSource source = PieceSource::Image;
  uint64_t offset = 0;  // into the image or into `made`; unused for zeros
  uint64_t length = 0;
};

struct TSavePlan {
  std::vector<TSavePiece> pieces;
  std::vector<uint8_t> made;

  void image(uint64_t offset, uint64_t length) { add({PieceSource::Image, offset, length}); }
  void zeros(uint64_t length) { add({PieceSource::Zeros, 0, length}); }
  void bytes(const uint8_t* data, uint64_t length) {
    add({PieceSource::Made, made.size(), length});
    made.insert(made.end(), data, data + length);
  }
  uint64_t size() const {
    uint64_t n = 0;
    for (const TSavePiece& p : pieces) n += p.length;
    return n;
  }

 private:
  void add(const TSavePiece& p) {
    if (p.length) pieces.push_back(p);
  }
};

// The whole image unchanged in layout.
inline TSavePlan wholeImagePlan(uint32_t size) {
  TSavePlan plan;
  plan.image(0, size);
  return plan;
}

// The bytes the plan writes, for an image of `size` bytes; empty when a piece
// lies outside its source.
std::vector<uint8_t> renderPlan(const TSavePlan& plan, const uint8_t* image, uint64_t size);

}  // namespace ryx
