// Any bytes as a map file and as a def file, imported into a names store
// with conflicts answered from the input: nothing reads outside the text,
// and every stored name is a non-empty text of at most 254 characters, one
// per address in ascending order, at an address the file may name.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/names/name_file_import.h"
#include "core/ui/prompt.h"

namespace {

// The refusals' message boxes, unanswered and unprinted.
class SilentPrompt : public ryx::IPrompt {
 public:
  ryx::MsgAnswer message(const ryx::TMessage&, void*) override { return ryx::MsgAnswer::Ok; }
  ryx::FileDialogAnswer fileDialog(const ryx::FileDialogRequest&) override { return {}; }
  ryx::ColorDialogAnswer colorDialog(const ryx::ColorDialogRequest&) override { return {}; }
};

ryx::TNameTarget target() {
  ryx::TNameTarget t;
  t.isPE = true;
  t.imageBase = 0x400000;
  t.dosHeaderSize = 0x20;
  t.sectionRvas = {0x1000, 0x2000, 0x3000};
  t.bytesLocked = true;
  t.exportTables = ryx::TExportTables::Read;
  for (uint32_t i = 0; i < 64; ++i) t.exports.emplace_back(i + 1, 0x1000 + 16 * i);
  return t;
}

void check(ryx::TCommentContainer& store) {
  bool first = true;
  uint32_t last = 0;
  for (const auto& [address, text] : store.snapshot()) {
    if (text.empty() || text.size() > 254 || std::strlen(text.c_str()) != text.size()) std::abort();
    if (!first && address <= last) std::abort();  // one entry per address, ascending
    first = false;
    last = address;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryx;
  static SilentPrompt silent;
  setPrompt(&silent);
  if (size < 1 || size > (1 << 16)) return 0;
  static const TNameTarget kTarget = target();
  const uint8_t answers = data[0];
  const std::atomic<bool> stop{false};
  for (TNameFileKind kind : {TNameFileKind::Map, TNameFileKind::Def}) {
    TCommentContainer store;
    // Every address below 0x40 already has a name: imports there conflict.
    for (uint32_t a = 0x401000; a < 0x401040; a += 4) store.add(a, "old", TCommentContainer::kAsk);
    uint32_t asked = 0;
    auto ask = [&](TNameConflict& c) {
      if (!c.newText || c.newTextCapacity == 0) std::abort();
      const int kAnswers[] = {kConflictReplace, kConflictReplaceAlways, kConflictSkip, kConflictSkipAlways,
                              kConflictCancel};
      const int answer = kAnswers[(answers >> (asked++ % 4)) % 5];
      // The dialog may leave an edited name of any length up to the room it has.
      if (answer == kConflictReplace) std::memset(c.newText, 'e', c.newTextCapacity - 1);
      return answer;
    };
    importNameText(kind, data + 1, uint32_t(size - 1), kTarget, store, ask, TNameFileCallbacks(), stop);
    check(store);
  }
  return 0;
}
