// Stepping back through the cache against previousInstruction itself, on a
// real file's code after its sweep: from every offset in ascending order (as
// the identifier search asks, when the chains it remembers are met again)
// and in a shuffled order (when they are mostly stale or from elsewhere).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <random>
#include <vector>

#include "core/analysis/decode_cache.h"
#include "core/disasm/decoder.h"
#include "core/document/file_loader.h"
#include "core/image/image_info.h"

namespace ryx {
namespace {

namespace fs = std::filesystem;

TEST(DecodeCacheTest, StepsBackLikePreviousInstruction) {
  const fs::path path = "/usr/lib/i386-linux-gnu/wine/i386-windows/comdlg32.dll";
  if (!fs::exists(path)) GTEST_SKIP() << "Wine's PE files missing";
  TLoadedFile f = readFileIntoBlock(path.string());
  ASSERT_EQ(f.error, LoadError::None);
  TImageInfo model;
  model.parse(f.block.get(), f.size, "comdlg32.dll");
  TBlockLock lock(f.block.get());
  TScanImage image(model, lock.bytes());

  TOpcodeForms forms;
  TDecodeCache cache(image, forms);
  std::vector<uint32_t> offsets;
  for (const TScanSection& s : eachByteOnce(image.sections())) {
    if (!s.isCode() || !image.rawDataInside(s)) continue;
    for (uint32_t pos = s.rawPointer; pos < s.rawEnd(); pos = cache.nextOf(pos)) cache.noteSweep(pos);
    cache.sweepDone(s.rawPointer, uint32_t(s.rawEnd()));
    for (uint32_t o = s.rawPointer; o <= s.rawEnd(); ++o) offsets.push_back(o);
  }
  ASSERT_GT(offsets.size(), 10000u);

  std::vector<uint32_t> shuffled = offsets;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(9));
  for (const std::vector<uint32_t>* order : {&offsets, &shuffled}) {
    size_t disagreements = 0;
    for (uint32_t o : *order) disagreements += cache.previous(o) != previousInstruction(o, 1, false, TInstructionSet::Classic, model);
    EXPECT_EQ(disagreements, 0u) << (order == &offsets ? "ascending" : "shuffled");
  }
}

}  // namespace
}  // namespace ryx
