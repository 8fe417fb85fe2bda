/*
 * Writes a save plan to a TNewFile beside the target and then moves that file into place, turning
 * each failure into a TSaveResult and then into the message the window shows. writePlan checks the
 * target's kind, has writeNewFile stream every piece and finish the file, renames the old file to
 * its backup when asked, and only then lets the new file take the target's name. The name helpers
 * derive sibling names by replacing the extension.
 */
#include "core/saving/file_save.h"

#include <algorithm>
#include <cstdio>

#include "core/util/new_file.h"
#include "core/util/file_checks.h"

namespace ryx {
namespace {

// Zero runs are written from a static buffer in chunks of this size: a run of 0x25000 bytes goes
// as 0x10000, 0x10000 and 0x5000.
constexpr uint64_t kZeroChunk = 0x10000;

bool writePiece(TNewFile& f, const TSavePlan& plan, const TSavePiece& p, const uint8_t* image, uint64_t imageSize) {
  static const uint8_t zeros[kZeroChunk] = {};
  switch (p.source) {
    case PieceSource::Zeros:
      for (uint64_t left = p.length; left > 0;) {
        size_t n = size_t(std::min(left, kZeroChunk));
        if (!f.write(zeros, n)) return false;
        left -= n;
      }
      return true;
    case PieceSource::Image:
      // Comparing the offset first and then the length against what remains avoids overflowing
      // offset + length; a piece outside its source counts as a failed write.
      if (!image || p.offset > imageSize || p.length > imageSize - p.offset) return false;
      return f.write(image + p.offset, size_t(p.length));
    case PieceSource::Made:
      if (p.offset > plan.made.size() || p.length > plan.made.size() - p.offset) return false;
      return f.write(plan.made.data() + p.offset, size_t(p.length));
  }
  // A source value outside the enum writes nothing and fails.
  return false;
}

// Writes and finishes the new file; false with the failed write in `r`.
bool writeNewFile(TNewFile& f, const std::string& path, const TSavePlan& plan, const uint8_t* image,
                  uint64_t imageSize, TSaveResult& r) {
  if (!f.created()) {
    r.error = SaveError::Create;
    return false;
  }
  uint64_t pos = 0;
  for (const TSavePiece& p : plan.pieces) {
    if (!writePiece(f, plan, p, image, imageSize)) {
      // Records where the failing piece began in the output and its length; saveEnlargedMessage
      // prints both.
      r = {SaveError::Write, pos, p.length, {}};
      return false;
    }
    pos += p.length;
  }
  // A failed flush or close is reported at the end position with length 0; the new file takes its
  // access rights from the file at path.
  if (!f.finish(path)) r = {SaveError::Write, pos, 0, {}};
  return r.ok();
}

}  // namespace

std::string withExtension(const std::string& fileName, const std::string& extension) {
  size_t dot = fileName.rfind('.');
  size_t separator = fileName.find_last_of("\\/");
  // A dot before the last separator belongs to a folder: "a.d/file" becomes "a.d/file.bak", while
  // "a/file.exe" becomes "a/file.bak".
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return fileName + extension;
  return fileName.substr(0, dot) + extension;
}

std::string backupName(const std::string& fileName) { return withExtension(fileName, ".bak"); }

TSaveResult writePlan(const std::string& path, const TSavePlan& plan, const uint8_t* image, uint64_t imageSize,
                      bool backup) {
  TSaveResult r;
  const TFileKind kind = fileKind(path);
  // A folder, pipe or device under the name is never replaced.
  if (kind == TFileKind::Other) {
    r.error = SaveError::Replace;
    return r;
  }
  TNewFile f(path);
  if (!writeNewFile(f, path, plan, image, imageSize, r)) return r;
  const std::string bak = backupName(path);
  // Only a regular file under the name is renamed to the backup; for any other kind the backup
  // step is skipped.
  const bool backedUp = backup && kind == TFileKind::Regular;
  // If the rename fails, the new file has not yet replaced anything, and f's destructor removes
  // it.
  if (backedUp && !renameOver(path, bak)) {
    r.error = SaveError::Backup;
    r.backupName = bak;
    return r;
  }
  if (!f.replaceTarget()) {
    // The backup is renamed back so the old file is again under its own name.
    if (backedUp) renameOver(bak, path);
    r.error = SaveError::Replace;
  }
  return r;
}

TSaveMessage saveFileMessage(const TSaveResult& r, const std::string& path) {
  switch (r.error) {
    case SaveError::None: break;
    case SaveError::Create: return {path, "文件错误: 不能打开文件:", MsgIcon::Exclamation};
    case SaveError::Write: return {"不能写入该缓冲区进入该文件", "文件错误", MsgIcon::Exclamation};
    case SaveError::Backup: return {r.backupName, "文件错误: 不能创建备份文件:", MsgIcon::Exclamation};
    case SaveError::Replace: return {path, "文件错误: 不能替换文件:", MsgIcon::Exclamation};
  }
  // With no error the message is empty.
  return {};
}

TSaveMessage saveEnlargedMessage(const TSaveResult& r, const std::string& path) {
  // Only write failures differ: the position and length are shown as 8 hex digits, cut to 32 bits.
  if (r.error != SaveError::Write) return saveFileMessage(r, path);
  char text[160];
  std::snprintf(text, sizeof text, "不能进入该文件写入该缓冲区(filepos=%.8X, bytestowrite=%.8X)", unsigned(r.position),
                unsigned(r.length));
  return {text, "文件错误", MsgIcon::Exclamation};
}

TSaveMessage backupQuestion(const TSaveResult& r) {
  return {"不能创建备份文件 " + r.backupName + "。\n不带备份保存吗?", "文件错误", MsgIcon::Question, MsgButtons::YesNo};
}

}  // namespace ryx
