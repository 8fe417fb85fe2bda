/*
 * Reads and writes the project file: a fixed header, a table of section offsets, then eight
 * sections, each starting with a tag byte equal to its index. TProjectParser reads the header and
 * table first, then jumps to each section's stored offset, checks its tag and parses it. Along the
 * way it keeps the section index and the last value read for the error. Contents read before a
 * failure stay in the result, and sectionsStarted tells how far the read got. writeProject writes
 * the same layout front to back and fills in the zeroed offset table once every section's start is
 * known. The message functions turn read and save faults into dialog texts.
 */
#include "core/project/project_file.h"

#include <algorithm>
#include <cstdio>

#include "core/project/reference_records.h"
#include "core/saving/file_save.h"
#include "core/tracer/fixed_regs.h"
#include "core/tracer/return_manager.h"
#include "core/util/byte_reader.h"
#include "core/util/byte_writer.h"
#include "core/util/file_checks.h"
#include "core/util/file_read.h"

namespace ryx {
namespace {

// Indexed by section number, for the title of the wrong-tag message.
const char* const kSectionNames[kProjectSectionCount] = {
    "FILENAME", "COMMENTS", "FIXEDREGS", "JUMPANDCALLREFS", "IMPORTREFS", "STRINGREFS", "MENUREFS", "RETURNS"};

// The fixed part of a name record: a 32-bit address and a 16-bit length, before the text.
constexpr uint32_t kNameRecordHead = 6;
// A jump record: a 32-bit target, a 32-bit source and a 16-bit kind.
constexpr uint32_t kJumpRecordSize = 10;

// Little-endian, low byte first.
void appendU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// Overwrites four bytes already in out, low byte first; out must already reach past at + 3.
void putU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

// "载入符号... (%i%%)": the percentage grows by one after every hundredth of
// the records (after every record when there are fewer than 100).
class TRecordProgress {
 public:
  TRecordProgress(const TProjectProgress& report, const char* label, uint32_t count)
      : report_(report), label_(label), step_(std::max(count / 100, 1u)) {
    // Shows 0% before any record is read.
    show();
  }
  void recordDone() {
    if (++sinceStep_ < step_) return;
    sinceStep_ = 0;
    // Past 100 only when the count is below 100 or not a multiple of its hundredth.
    if (percent_ < 100) ++percent_;
    show();
  }

 private:
  void show() {
    if (!report_) return;
    char text[80];
    std::snprintf(text, sizeof text, "%s... (%i%%)", label_, percent_);
    report_(text);
  }
  // Refers to the caller's callback, which must outlive this object; an empty callback shows
  // nothing.
  const TProjectProgress& report_;
  const char* label_;
  uint32_t step_;
  uint32_t sinceStep_ = 0;
  int percent_ = 0;
};

// Reads the file front to back as the loader does: s is the section being
// read, d the last value read; both go into the error when a read fails.
class TProjectParser {
 public:
  TProjectParser(const uint8_t* data, size_t size, const TProjectProgress& progress)
      : in_(data, size), progress_(progress) {}

  // The tag is checked and sectionsStarted raised before the section's body is parsed. A body that
  // fails midway therefore still counts as started, and its partial records are kept.
  TProjectRead run() {
    TProjectRead r;
    if (!header(r.contents.header) || !sectionTable()) return fail(r);
    TProjectContents& c = r.contents;
    for (uint32_t i = 0; i < kProjectSectionCount; ++i) {
      if (!enter(i)) return fail(r);
      c.sectionsStarted = i + 1;
      if (!section(i, c)) return fail(r);
    }
    return r;
  }

 private:
  bool section(uint32_t i, TProjectContents& c) {
    switch (i) {
      case 0: return fileName(c);
      case 1: return names(c);
      case 2: return traceState(c);
      case 3: return jumps(c);
      case 4: return imports(c);
      case 5: return strings(c);
      case 6: return menus(c);
      default: return history(c);
    }
  }
  // Returns the contents read so far together with the error.
  TProjectRead& fail(TProjectRead& r) {
    r.error = error_;
    return r;
  }
  bool shortRead() {
    // Before the first section s_ is -1, and no section offset is reported.
    error_ = {TProjectFault::ShortRead, s_, d_, s_ >= 0 ? so_[s_] : 0};
    return false;
  }
  bool u8(uint8_t& v) {
    // The position moves only on success, so after a failed read pos_ stays at the field that did
    // not fit.
    if (!in_.u8(pos_, v)) return shortRead();
    pos_ += 1;
    return true;
  }
  bool u16(uint16_t& v) {
    if (!in_.u16(pos_, v)) return shortRead();
    pos_ += 2;
    return true;
  }
  bool u32(uint32_t& v) {
    if (!in_.u32(pos_, v)) return shortRead();
    pos_ += 4;
    return true;
  }
  // enter sets pos_ to whatever the table holds, which may lie past the file's end; then nothing
  // is left.
  uint64_t left() const { return pos_ <= in_.size() ? in_.size() - pos_ : 0; }
  // A record count, of records at least minSize bytes long: never more are
  // set aside than the bytes left can hold.
  bool count(uint32_t& n, uint32_t minSize) {
    if (!u32(n)) return false;
    d_ = int32_t(n);
    // A count of 0xFFFFFFFF with 60 bytes left and 6-byte records sets aside room for only 10.
    reserve_ = uint32_t(std::min<uint64_t>(n, left() / minSize));
    return true;
  }

  bool header(TProjectHeader& h) {
    uint8_t reserved[8];
    // The eight reserved bytes are read and dropped.
    if (!u16(h.version) || !u32(h.topOffset) || !u8(h.bits) || !u8(h.hexMode) || !u8(h.virtualOffsets) ||
        !u8(h.autoStrings))
      return false;
    for (uint8_t& b : reserved)
      if (!u8(b)) return false;
    return u16(h.sectionCount);
  }
  bool sectionTable() {
    for (uint32_t& offset : so_)
      if (!u32(offset)) return false;
    return true;
  }
  bool enter(uint32_t section) {
    s_ = int32_t(section);
    // Each section is found through the table, not by following the one before it, so sections may
    // lie in any order in the file.
    pos_ = so_[section];
    uint8_t tag = 0;
    if (!u8(tag)) return false;
    d_ = tag;
    if (tag == section) return true;
    // A mismatched tag reports the tag read as the value, along with the section's table offset.
    error_ = {TProjectFault::WrongTag, s_, d_, so_[section]};
    return false;
  }
  // The end of section s's records for the record readers: the next
  // section's start (the file's end after the last section), never past the
  // file and never before the position.
  uint64_t limitLeft() const {
    // Section 4 ends where section 5 starts, and the last section ends at the file's end. An
    // offset past the file is cut to the file's size.
    const uint64_t next = s_ + 1 < int32_t(kProjectSectionCount) ? so_[s_ + 1] : in_.size();
    const uint64_t end = std::min<uint64_t>(next, in_.size());
    return end > pos_ ? end - pos_ : 0;
  }

  bool fileName(TProjectContents& c) {
    uint16_t length = 0;
    if (!u16(length)) return false;
    d_ = length;
    // A length at or above the limit is flagged and its bytes are skipped, not read; the next
    // section is still found through the table.
    if (length >= kProjectPathLimit) {
      c.fileNameTooLong = true;
      return true;
    }
    if (!in_.has(pos_, length)) return shortRead();
    // The stored length counts the writer's NUL, which text drops.
    c.fileName = text(length);
    return true;
  }
  // The text of a stored string: up to its first NUL, or all of it when the
  // NUL is missing.
  std::string text(uint32_t length) {
    const char* at = reinterpret_cast<const char*>(in_.data() + pos_);
    pos_ += length;
    // With length 6 and the bytes "a.exe\0", the text is "a.exe"; without a NUL all six bytes are
    // kept.
    return std::string(at, std::find(at, at + length, '\0'));
  }

  bool names(TProjectContents& c) {
    uint32_t n = 0;
    if (progress_) progress_("分配符号内存...");
    if (!count(n, kNameRecordHead)) return false;
    c.names.reserve(reserve_);
    TRecordProgress shown(progress_, "载入符号", n);
    for (uint32_t i = 0; i < n; ++i) {
      // The value reported with an error is the number of records still to come after this one.
      d_ = int32_t(n - i - 1);
      uint32_t address = 0;
      uint16_t length = 0;
      if (!u32(address) || !u16(length)) return false;
      if (!in_.has(pos_, length)) return shortRead();
      std::string name = text(length);
      // A record without text names nothing.
      if (!name.empty()) c.names.emplace_back(address, std::move(name));
      shown.recordDone();
    }
    return true;
  }

  bool traceState(TProjectContents& c) {
    TFixedRegs scratch;
    const uint64_t start = pos_;
    // Loading into a scratch object only measures how many bytes the trace state takes at this
    // version. The raw bytes are kept for applyProjectAnalysis to load into the document.
    const std::optional<size_t> used = scratch.load(in_.data() + start, left(), c.header.version);
    if (!used) return shortRead();
    c.traceState.assign(in_.data() + start, in_.data() + start + *used);
    pos_ += *used;
    return true;
  }

  bool jumps(TProjectContents& c) {
    uint32_t n = 0;
    if (!count(n, kJumpRecordSize)) return false;
    c.jcRefs.reserve(reserve_);
    TRecordProgress shown(progress_, "载入代码参考", n);
    bool sorted = true;
    bool whole = true;
    for (uint32_t i = 0; i < n; ++i) {
      d_ = int32_t(n - i - 1);
      TJCRef r;
      // A short record ends the loop with the records read so far; the failing read has already
      // set the error.
      if (!u32(r.target) || !u32(r.source) || !u16(r.kind)) {
        whole = false;
        break;
      }
      if (c.jcRefs.count()) {
        const TJCRef& last = c.jcRefs.records().back();
        // Records are ordered by target, then source; the table is sorted only when some record
        // broke that order.
        if (last.target > r.target || (last.target == r.target && last.source > r.source)) sorted = false;
      }
      c.jcRefs.add(r);
      shown.recordDone();
    }
    // Lookups search the table by target, also when only part of it was read.
    if (!sorted) c.jcRefs.sort();
    return whole;
  }

  template <class Record, class Add>
  bool records(const char* label, std::optional<TReadRecord<Record>> (*read)(const uint8_t*, uint32_t),
               uint32_t minSize, Add&& add) {
    uint32_t n = 0;
    if (!count(n, minSize)) return false;
    TRecordProgress shown(progress_, label, n);
    for (uint32_t i = 0; i < n; ++i) {
      d_ = int32_t(n - i - 1);
      // The record reader may use the bytes up to this section's end, capped to fit its 32-bit
      // size.
      const uint64_t limit = std::min<uint64_t>(limitLeft(), UINT32_MAX);
      std::optional<TReadRecord<Record>> r = read(in_.data() + pos_, uint32_t(limit));
      if (!r) return shortRead();
      pos_ += r->size;
      add(std::move(r->record));
      shown.recordDone();
    }
    return true;
  }
  bool imports(TProjectContents& c) {
    return records<TImpRef>("载入导入参考", readImpRef, 16, [&c](TImpRef r) {
      // Each import record's own references are kept sorted.
      std::sort(r.refs.begin(), r.refs.end());
      c.impRefs.push_back(std::move(r));
    });
  }
  // Lookups search the table by id, also when only part of it was read.
  bool idRefs(const char* label, TIdRefs& table) {
    const bool whole = records<TIdRef>(label, readIdRef, 12, [&table](TIdRef r) {
      // A stable sort, so references sharing an offset keep their file order.
      std::stable_sort(r.refs.begin(), r.refs.end(),
                       [](const TMIntType& a, const TMIntType& b) { return a.offset < b.offset; });
      table.push_back(std::move(r));
    });
    // Also runs after a failed read, so the records added before the failure are sorted too.
    sortById(table);
    return whole;
  }
  bool strings(TProjectContents& c) { return idRefs("载入字串参考", c.strRefs); }
  bool menus(TProjectContents& c) { return idRefs("载入菜单参考", c.menuRefs); }

  bool history(TProjectContents& c) {
    TReturnManager scratch;
    // As with the trace state, the scratch load only measures the bytes, and the raw bytes are
    // stored.
    const std::optional<size_t> used = scratch.load(in_.data() + pos_, left());
    if (!used) return shortRead();
    c.history.assign(in_.data() + pos_, in_.data() + pos_ + *used);
    pos_ += *used;
    return true;
  }

  ByteReader in_;
  const TProjectProgress& progress_;
  // Absolute position in the file.
  uint64_t pos_ = 0;
  // The section offsets read from the table, by section index.
  uint32_t so_[kProjectSectionCount] = {};
  int32_t s_ = -1;
  // The last value read, reported with an error.
  int32_t d_ = 0;
  // How many records to set aside for the current count.
  uint32_t reserve_ = 0;
  TProjectError error_;
};

}  // namespace

TProjectRead readProject(const uint8_t* data, size_t size, const TProjectProgress& progress) {
  return TProjectParser(data, size, progress).run();
}

TProjectRead readProjectFile(const std::string& path, const TProjectProgress& progress) {
  // A file that cannot be read gives an Open fault with section -1 and no contents.
  const std::optional<std::vector<uint8_t>> bytes = readRegularFile(path);
  if (!bytes) {
    TProjectRead r;
    r.error = TProjectError{TProjectFault::Open, -1, 0, 0};
    return r;
  }
  return readProject(bytes->data(), bytes->size(), progress);
}

std::vector<uint8_t> writeProject(const TProjectContents& c) {
  std::vector<uint8_t> out;
  const TProjectHeader& h = c.header;
  appendU16(out, h.version);
  appendU32(out, h.topOffset);
  out.insert(out.end(), {h.bits, h.hexMode, h.virtualOffsets, h.autoStrings});
  // Eight reserved bytes, all zero.
  out.resize(out.size() + 8, 0);
  appendU16(out, h.sectionCount);
  // Zero-fills the offset table, which is filled in at the end once every section's offset is
  // known.
  out.resize(kProjectHeaderSize + kProjectTableSize, 0);

  uint32_t so[kProjectSectionCount];
  // Notes the section's start for the table and writes its tag byte.
  auto section = [&](uint32_t index) {
    so[index] = uint32_t(out.size());
    out.push_back(uint8_t(index));
  };
  section(kSectionFileName);
  // Capped at 0xFFFE so that the length with its NUL fits in 16 bits. "a.exe" is written as length
  // 6, then five bytes and a NUL.
  const size_t pathLength = std::min<size_t>(c.fileName.size(), 0xFFFE);
  appendU16(out, uint16_t(pathLength + 1));
  out.insert(out.end(), c.fileName.begin(), c.fileName.begin() + pathLength);
  out.push_back(0);

  section(kSectionComments);
  appendU32(out, uint32_t(c.names.size()));
  for (const auto& [address, text] : c.names) {
    // The length field counts the NUL in 16 bits.
    const size_t length = std::min<size_t>(text.size(), 0xFFFE);
    appendU32(out, address);
    appendU16(out, uint16_t(length + 1));
    out.insert(out.end(), text.begin(), text.begin() + length);
    out.push_back(0);
  }

  section(kSectionFixedRegs);
  // The trace state and the history go in as stored bytes, without a count.
  out.insert(out.end(), c.traceState.begin(), c.traceState.end());

  section(kSectionJumpAndCallRefs);
  appendU32(out, c.jcRefs.count());
  for (const TJCRef& r : c.jcRefs.records()) {
    appendU32(out, r.target);
    appendU32(out, r.source);
    appendU16(out, r.kind);
  }

  section(kSectionImportRefs);
  appendU32(out, uint32_t(c.impRefs.size()));
  for (const TImpRef& r : c.impRefs) writeImpRef(r, out);
  section(kSectionStringRefs);
  appendU32(out, uint32_t(c.strRefs.size()));
  for (const TIdRef& r : c.strRefs) writeIdRef(r, out);
  section(kSectionMenuRefs);
  appendU32(out, uint32_t(c.menuRefs.size()));
  for (const TIdRef& r : c.menuRefs) writeIdRef(r, out);

  section(kSectionReturns);
  out.insert(out.end(), c.history.begin(), c.history.end());

  // Each offset goes to kProjectHeaderSize + 4 * i, where the reader's sectionTable reads it.
  for (uint32_t i = 0; i < kProjectSectionCount; ++i) putU32(out, kProjectHeaderSize + 4 * i, so[i]);
  return out;
}

TProjectSaveFault saveProjectFile(const std::string& path, const std::vector<uint8_t>& bytes,
                                  const std::string& executable) {
  // A project path that isSameFile matches with the executable is refused as a Create fault.
  if (isSameFile(path, executable)) return TProjectSaveFault::Create;
  const TSaveResult r = writePlan(path, wholeImagePlan(uint32_t(bytes.size())), bytes.data(), bytes.size(), false);
  // A write failure is reported on its own; any other failure counts as not being able to create
  // the file.
  if (r.error == SaveError::Write) return TProjectSaveFault::Write;
  return r.ok() ? TProjectSaveFault::None : TProjectSaveFault::Create;
}

TMessage projectErrorMessage(const TProjectError& e, const std::string& path) {
  char text[96];
  switch (e.fault) {
    case TProjectFault::Open:
      return {path, "文件错误: 不能打开文件:", MsgIcon::Exclamation};
    case TProjectFault::ShortRead:
      // ShortRead shows the section (-1 for the header or the table) and the last value read.
      std::snprintf(text, sizeof text, "不能读取项目文件(%i,%i)!", int(e.section), int(e.value));
      return {text, "文件错误", MsgIcon::Exclamation};
    case TProjectFault::WrongTag:
      std::snprintf(text, sizeof text, "d=%i sec=%i so[sec]=%X", int(e.value), int(e.section), e.sectionOffset);
      // WrongTag arises only in enter, so the section index stays within kSectionNames.
      return {text, std::string("错区段发现(") + kSectionNames[e.section] + ")!", MsgIcon::Exclamation};
    case TProjectFault::None:
      break;
  }
  // A None fault gives an empty message.
  return {};
}

TMessage projectSaveMessage(TProjectSaveFault fault, const std::string& path) {
  if (fault == TProjectSaveFault::Create) return {path, "文件错误: 不能创建文件:", MsgIcon::Exclamation};
  if (fault == TProjectSaveFault::Write) return {"文件错误当写入项目文件!", "TDWin::SaveProject()", MsgIcon::Exclamation};
  return {};
}

TMessage newerProjectMessage() {
  return {"这个项目用RYX的一个新版本创造了，并且也许是不相容的", "警告!", MsgIcon::Exclamation};
}

TMessage longFileNameMessage() { return {"文件名称太长, 将是忽略!", "警告!", MsgIcon::Exclamation}; }

}  // namespace ryx
