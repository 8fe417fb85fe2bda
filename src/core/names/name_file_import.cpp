/*
 * Imports names from a linker map file or a module-definition file into the names store.
 * importNameFile reads the file into a locked block and passes its bytes to importNameText. For
 * def files, importNameText first checks the target's exports. It then splits the text into lines,
 * searches for the start of the list, and runs the map or def loop. Each name goes to a
 * TNameImporter built with the ask handler and the stop flag. Status text shows percent steps, the
 * thread yields every 100 lines, and the stop flag is checked in each loop. nameTargetOf gathers
 * the image facts these loops read.
 */
#include "core/names/name_file_import.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <thread>

#include "core/image/file_loader.h"
#include "core/image/image_info.h"
#include "core/names/def_file.h"
#include "core/names/map_file.h"

namespace ryx {
namespace {

// The file's lines, without their line ends. Whole lines: a long name does
// not split its line into a second one that would end the list.
std::vector<std::string_view> splitLines(const uint8_t* bytes, uint32_t size) {
  std::vector<std::string_view> lines;
  std::string_view text(reinterpret_cast<const char*>(bytes), size);
  size_t start = 0;
  while (start < text.size()) {
    // A last line without a line end is still kept. A trailing '\n' adds no empty line, because
    // start then equals the size.
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Only one carriage return is taken off, so "a\r\nb" gives "a" and "b".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

struct TKindTexts {
  const char* thread;        // caption of the parser's messages
  const char* cannotOpen;    // caption of the open failure
  const char* initialising;
  const char* noSection;
  const char* parsing;       // with "(%i%%)"
};

const TKindTexts kMapTexts = {"MapFileThread()", "MapFileThread(): 不能打开地图文件:",
                              "Initialising 地图文件parser...", "Didn't 查找任何地址区段!",
                              "Parsing 地图文件... (%i%%)"};
const TKindTexts kDefTexts = {"DefFileThread()", "DefFileThread(): 不能打开def 文件:",
                              "Initialising def 文件parser...", "Didn't 查找输出区段!",
                              "Parsing def 文件... (%i%%)"};

void warn(const TNameFileCallbacks& callbacks, const std::string& text, const std::string& caption,
          MsgIcon icon = MsgIcon::Exclamation) {
  if (callbacks.Report) callbacks.Report(TMessage{text, caption, icon});
}

std::string formatted(const char* format, uint32_t value) {
  char buf[96];
  // The value goes in as int to match "%i". Longer results are cut to 95 characters.
  std::snprintf(buf, sizeof buf, format, int(value));
  return buf;
}

// Percent steps of the status and the time-slice yields over `total` lines.
class TProgress {
 public:
  TProgress(const TNameFileCallbacks& callbacks, const char* format, uint32_t total)
      : callbacks_(callbacks), format_(format), step_(std::max<uint32_t>(total / 100, 1)) {
    show();
  }
  void advance() {
    ++lines_;
    if (lines_ % step_ == 0) {
      ++percent_;
      show();
    }
    // Yields every 100 lines, whatever the step is.
    if (lines_ % 100 == 0) std::this_thread::yield();
  }

 private:
  void show() const {
    if (callbacks_.SetStatus) callbacks_.SetStatus(formatted(format_, percent_));
  }
  const TNameFileCallbacks& callbacks_;
  const char* format_;
  uint32_t step_;
  uint32_t lines_ = 0;
  uint32_t percent_ = 0;
};

// The store's address for a map entry; kNone when the line gives no name.
uint32_t mapAddress(const TMapEntry& e, const TNameTarget& target) {
  // The segment is a 1-based index into the section table. 0001:00001000 with a first section at
  // RVA 0x1000 and base 0x400000 gives 0x402000.
  if (e.offsetDigits == 8)
    return e.segment >= 1 && e.segment <= target.sectionRvas.size()
               ? target.imageBase + e.offset + target.sectionRvas[e.segment - 1]
               : kNone;
  // A real-mode segment:offset, as the file offset behind the DOS header.
  if (e.offsetDigits == 4) return target.dosHeaderSize + 16 * e.segment + e.offset;
  return kNone;
}

// Lines [first, end) of the public-symbol list.
uint32_t importMapLines(const std::vector<std::string_view>& lines, size_t first, const TNameTarget& target,
                        TCommentContainer& store, TNameImporter& importer, const TNameFileCallbacks& callbacks,
                        const std::atomic<bool>& stop) {
  const uint32_t total = uint32_t(lines.size() - first);
  // Reserves 20 slots more than the line count. The clamp keeps the int32_t cast positive.
  store.reserve(int32_t(std::min<uint32_t>(total, 0x7FFFFFFF - 20) + 20));
  // A single empty line right after the header is skipped.
  if (first < lines.size() && lines[first].empty()) ++first;
  TProgress progress(callbacks, kMapTexts.parsing, total);
  uint32_t symbols = 0;
  TMapEntry entry;
  // The list ends at the first line that does not parse, or when stop is set.
  for (size_t i = first; i < lines.size() && !stop && parseMapEntry(lines[i], entry); ++i) {
    // Every parsed line counts, including those without a name or an address.
    ++symbols;
    const uint32_t address = mapAddress(entry, target);
    // A false from importName ends the whole import.
    if (address != kNone && !entry.name.empty() && !importer.importName(address, std::string(entry.name))) break;
    progress.advance();
  }
  return symbols;
}

uint32_t importDefLines(const std::vector<std::string_view>& lines, size_t first, const TNameTarget& target,
                        TCommentContainer& store, TNameImporter& importer, const TNameFileCallbacks& callbacks,
                        const std::atomic<bool>& stop) {
  uint32_t total = 0;
  // Only lines that are not skipped count toward progress and the reservation.
  for (size_t i = first; i < lines.size(); ++i) total += !isDefSkipped(lines[i]);
  store.reserve(int32_t(std::min<uint32_t>(total, 0x7FFFFFFF - 20) + 20));
  TProgress progress(callbacks, kDefTexts.parsing, total);
  uint32_t symbols = 0;
  TDefEntry entry;
  for (size_t i = first; i < lines.size() && !stop; ++i) {
    if (isDefSkipped(lines[i]) || !parseDefEntry(lines[i], entry)) continue;
    // The binary search needs target.exports sorted by ordinal.
    auto known = std::lower_bound(target.exports.begin(), target.exports.end(), entry.ordinal,
                                  [](const TExportOrdinal& e, uint32_t ordinal) { return e.first < ordinal; });
    // Entries whose ordinal the image does not export are passed over and not counted.
    if (known == target.exports.end() || known->first != entry.ordinal) continue;
    ++symbols;
    // The store's address is the export's RVA plus the image base.
    if (!importer.importName(known->second + target.imageBase, std::string(entry.name))) break;
    progress.advance();
  }
  return symbols;
}

// The def import's refusals before the file is read: false after the message.
bool exportsUsable(const TNameTarget& target, const TNameFileCallbacks& callbacks) {
  // The checks run in this order: not PE, no bytes, no export directory, then export tables cut
  // off by the file's end.
  if (!target.isPE) {
    warn(callbacks, "这个仅许工作与可携带的可执行的!", "主要文件没有可携带的可执行的!");
    return false;
  }
  if (!target.bytesLocked) {
    warn(callbacks, "无法至锁定内存!", "内存错误!");
    return false;
  }
  if (target.exportTables == TExportTables::NoDirectory) {
    warn(callbacks, "这个programm 不能 输出任何函数!", "无法至收集出口的函数!", MsgIcon::Information);
    return false;
  }
  if (target.exportTables == TExportTables::Cut) {
    warn(callbacks, "该输出表格去超出该结束的文件!\n"
         "如果该文件仍然工作和输出某事件, 请联系我们, 如此我们调整RYX 至显示这些输出!",
         "无法至收集出口的函数!", MsgIcon::Information);
    return false;
  }
  return true;
}

}  // namespace

// Section RVAs are copied in table order, so map segment n reads sectionRvas[n - 1]. Exports are
// only gathered for a PE whose bytes are present.
TNameTarget nameTargetOf(const TImageInfo& image, const ByteReader& file) {
  TNameTarget t;
  t.isPE = image.isPE != 0;
  t.imageBase = image.imageBase;
  t.dosHeaderSize = image.dosHeaderSize;
  for (const TSection& s : image.sections) t.sectionRvas.push_back(s.virtualAddress);
  t.bytesLocked = file.data() != nullptr;
  if (t.isPE && t.bytesLocked) t.exportTables = exportedOrdinals(image, file, t.exports);
  return t;
}

TNameFileResult importNameFile(TNameFileKind kind, const std::string& path, const TNameTarget& target,
                               TCommentContainer& store, TConflictHandler ask,
                               const TNameFileCallbacks& callbacks, const std::atomic<bool>& stop) {
  TLoadedFile file = readFileIntoBlock(path);
  if (file.error != LoadError::None) {
    // On an open failure the path becomes the message text, and the result is refused.
    warn(callbacks, path, (kind == TNameFileKind::Map ? kMapTexts : kDefTexts).cannotOpen);
    TNameFileResult refused;
    refused.refused = true;
    return refused;
  }
  // The lock holds for the whole import, because the lines are views into these bytes.
  TBlockLock lock(file.block.get());
  return importNameText(kind, lock.bytes(), file.size, target, store, std::move(ask), callbacks, stop);
}

TNameFileResult importNameText(TNameFileKind kind, const uint8_t* bytes, uint32_t size, const TNameTarget& target,
                               TCommentContainer& store, TConflictHandler ask,
                               const TNameFileCallbacks& callbacks, const std::atomic<bool>& stop) {
  const bool map = kind == TNameFileKind::Map;
  const TKindTexts& texts = map ? kMapTexts : kDefTexts;
  TNameFileResult result;
  // The result stays refused until the start of the list is found.
  result.refused = true;
  if (!map) {
    if (callbacks.SetStatus) callbacks.SetStatus("Collecting 拥有输出...");
    if (!exportsUsable(target, callbacks)) return result;
  }
  if (callbacks.SetStatus) callbacks.SetStatus(texts.initialising);
  const std::vector<std::string_view> lines = splitLines(bytes, size);
  size_t start = 0;
  // A def file's list starts at the first non-skipped line that opens an EXPORTS section.
  while (start < lines.size() && !stop &&
         !(map ? isMapPublicsHeader(lines[start]) : !isDefSkipped(lines[start]) && isDefExportsStart(lines[start])))
    ++start;
  // A stop during the search counts as a refusal.
  if (stop) return result;
  if (start == lines.size()) {
    warn(callbacks, texts.noSection, texts.thread);
    return result;
  }
  result.refused = false;
  TNameImporter importer(store, std::move(ask), &stop);
  // The entries are read from the line after the header.
  result.symbols = map ? importMapLines(lines, start + 1, target, store, importer, callbacks, stop)
                       : importDefLines(lines, start + 1, target, store, importer, callbacks, stop);
  if (callbacks.SetStatus) callbacks.SetStatus(formatted("%i符号被载入!", result.symbols));
  // Asks for a repaint once the import is finished.
  if (callbacks.Repaint) callbacks.Repaint();
  return result;
}

}  // namespace ryx
