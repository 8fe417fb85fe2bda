// Project files (".ryx"): the analysis of one executable between runs.
//
// Layout, little-endian and packed: a 20-byte header, a table of eight u32
// section offsets at 20, then the eight sections in order, each opening with
// a tag byte equal to its index:
//   0 FILENAME         u16 length (with the NUL), the executable's path
//   1 COMMENTS         u32 count, count x {u32 address, u16 length, text}
//   2 FIXEDREGS        the trace-state record (trace_record.cpp)
//   3 JUMPANDCALLREFS  u32 count, count x {u32 target, u32 source, u16 kind}
//   4 IMPORTREFS       u32 count, count import records (reference_records.h)
//   5 STRINGREFS       u32 count, count string records
//   6 MENUREFS         u32 count, count menu records
//   7 RETURNS          the navigation-history record (return_manager.h)
//
// Reading trusts nothing in the file: every count and length is held against
// the bytes that are really left before anything is allocated or copied.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/analysis/ref_tables.h"
#include "core/ui/message.h"

namespace ryx {

constexpr uint16_t kProjectVersion = 235;
constexpr uint32_t kProjectSectionCount = 8;
constexpr uint32_t kProjectHeaderSize = 20;
constexpr uint32_t kProjectTableSize = 4 * kProjectSectionCount;
// A stored path this long or longer is ignored.
constexpr uint32_t kProjectPathLimit = 260;

enum TProjectSection : uint32_t {
  kSectionFileName = 0,
  kSectionComments = 1,
  kSectionFixedRegs = 2,
  kSectionJumpAndCallRefs = 3,
  kSectionImportRefs = 4,
  kSectionStringRefs = 5,
  kSectionMenuRefs = 6,
  kSectionReturns = 7,
};

struct TProjectHeader {
  uint16_t version = kProjectVersion;
  uint32_t topOffset = 0;  // the listing's top at save time; loading ignores it
  uint8_t bits = 32;
  uint8_t hexMode = 0;
  uint8_t virtualOffsets = 0;
  uint8_t autoStrings = 0;
  uint16_t sectionCount = kProjectSectionCount;
};

// Everything a project file holds. The trace state and the history stay in
// their record forms: their owners read and write them.
struct TProjectContents {
  TProjectHeader header;
  std::string fileName;  // empty when the file held none or one too long
  bool fileNameTooLong = false;
  std::vector<std::pair<uint32_t, std::string>> names;  // in file order
  std::vector<uint8_t> traceState;                      // as header.version lays it out
  TJCRefContainer jcRefs{0, 1000};
  TImpRefs impRefs;
  TIdRefs strRefs;   // sorted by id
  TIdRefs menuRefs;  // sorted by id
  std::vector<uint8_t> history;
  // Sections whose right tag was read, from section 0 on. When the read
  // failed, the last of them holds what was read of it before the failure.
  uint32_t sectionsStarted = 0;
};

enum class TProjectFault { None, Open, ShortRead, WrongTag };

struct TProjectError {
  TProjectFault fault = TProjectFault::None;
  int32_t section = -1;        // the section being read, -1 for the header
  int32_t value = 0;           // the last value read (records left during records)
  uint32_t sectionOffset = 0;  // where the section was looked for
};

struct TProjectRead {
  TProjectContents contents;
  std::optional<TProjectError> error;
  bool newerVersion() const { return contents.header.version > kProjectVersion; }
};

// Progress texts for the status bar, in the order loading produces them.
using TProjectProgress = std::function<void(const std::string& status)>;

TProjectRead readProject(const uint8_t* data, size_t size, const TProjectProgress& progress = {});
TProjectRead readProjectFile(const std::string& path, const TProjectProgress& progress = {});

// The file's bytes; so[0] is always 52.
std::vector<uint8_t> writeProject(const TProjectContents& contents);

enum class TProjectSaveFault { None, Create, Write };
// Writes the bytes to path as every save does (file_save.h): a failed write
// leaves the previous file whole. Create when path names the project's
// executable, a folder, pipe or device, or the new file cannot be made.
TProjectSaveFault saveProjectFile(const std::string& path, const std::vector<uint8_t>& bytes,
                                  const std::string& executable);

TMessage projectErrorMessage(const TProjectError& error, const std::string& path);
TMessage projectSaveMessage(TProjectSaveFault fault, const std::string& path);
TMessage newerProjectMessage();
TMessage longFileNameMessage();

}  // namespace ryx
