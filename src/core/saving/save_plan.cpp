/*
 * Renders a save plan into one byte vector by appending its pieces in order: zero runs, ranges of
 * the image, or ranges of the plan's own made bytes.
 */
#include "core/saving/save_plan.h"

namespace ryx {

std::vector<uint8_t> renderPlan(const TSavePlan& plan, const uint8_t* image, uint64_t size) {
  std::vector<uint8_t> out;
  for (const TSavePiece& p : plan.pieces) {
    switch (p.source) {
      case PieceSource::Zeros:
        out.insert(out.end(), p.length, 0);
        break;
      case PieceSource::Image:
        // Checking the offset and then the remaining length avoids overflow, and any piece outside
        // its source discards everything.
        if (p.offset > size || p.length > size - p.offset) return {};
        out.insert(out.end(), image + p.offset, image + p.offset + p.length);
        break;
      case PieceSource::Made:
        if (p.offset > plan.made.size() || p.length > plan.made.size() - p.offset) return {};
        out.insert(out.end(), plan.made.begin() + p.offset, plan.made.begin() + p.offset + p.length);
        break;
    }
  }
  return out;
}

}  // namespace ryx
