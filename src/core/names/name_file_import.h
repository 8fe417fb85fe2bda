// Importing names from a linker map file or a module-definition file into
// the names store: the work of the map-file and def-file loader threads, also
// run directly by ryx. Name conflicts go to the conflict handler (the replace
// dialog); a raised stop flag ends the import between two lines. Refusals go
// to the caller's Report as messages (the window shows them, ryx prints them).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/image/exports.h"
#include "core/names/name_importer.h"
#include "core/ui/message.h"

namespace ryx {

class ByteReader;
class TImageInfo;

enum class TNameFileKind { Map, Def };

// What an import needs of the loaded image, copied on the thread that owns
// the document, so that the worker never reads a model that a patch rebuilds.
struct TNameTarget {
  bool isPE = false;
  uint32_t imageBase = 0;
  uint32_t dosHeaderSize = 0;
  std::vector<uint32_t> sectionRvas;  // virtual address of section 1, 2, ...
  bool bytesLocked = false;
  TExportTables exportTables = TExportTables::NoDirectory;
  std::vector<TExportOrdinal> exports;  // by ordinal
};

// `file` holds the bytes the image was parsed from (empty: none to read).
TNameTarget nameTargetOf(const TImageInfo& image, const ByteReader& file);

struct TNameFileCallbacks {
  std::function<void(const std::string&)> SetStatus;
  std::function<void()> Repaint;  // the names changed
  std::function<void(const TMessage&)> Report;  // a refusal the user is told of
};

struct TNameFileResult {
  bool refused = false;  // unreadable file, no list in it, no exports to name
  uint32_t symbols = 0;  // lines read, as the final status counts them
};

TNameFileResult importNameFile(TNameFileKind kind, const std::string& path, const TNameTarget& target,
                               TCommentContainer& store, TConflictHandler ask,
                               const TNameFileCallbacks& callbacks, const std::atomic<bool>& stop);
// The same over the file's bytes, once read.
TNameFileResult importNameText(TNameFileKind kind, const uint8_t* bytes, uint32_t size, const TNameTarget& target,
                               TCommentContainer& store, TConflictHandler ask,
                               const TNameFileCallbacks& callbacks, const std::atomic<bool>& stop);

}  // namespace ryx
