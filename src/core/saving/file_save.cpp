#include "core/saving/file_save.h"

#include <algorithm>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ryx {
namespace {

constexpr const char* kTempSuffix = ".ryx-new";
constexpr uint64_t kZeroChunk = 0x10000;

bool exists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

// Gives `from` the name `to`, replacing a file of that name.
bool replaceFile(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
#ifdef _WIN32
  // Renaming never replaces a file here: move the old one aside first and
  // bring it back when the new one cannot take its name.
  if (!exists(to)) return false;
  const std::string aside = to + ".ryx-old";
  std::remove(aside.c_str());
  if (std::rename(to.c_str(), aside.c_str()) != 0) return false;
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    std::rename(aside.c_str(), to.c_str());
    return false;
  }
  std::remove(aside.c_str());
  return true;
#else
  return false;
#endif
}

// Pushes the file's bytes to the disk before it replaces the user's file.
bool flushToDisk(std::FILE* f) {
  if (std::fflush(f) != 0) return false;
#ifdef _WIN32
  return _commit(_fileno(f)) == 0;
#else
  return fsync(fileno(f)) == 0;
#endif
}

// The new file keeps the old one's access rights (an executable stays one).
void copyAccessRights(const std::string& from, const std::string& to) {
#ifndef _WIN32
  struct stat st;
  if (stat(from.c_str(), &st) == 0) chmod(to.c_str(), st.st_mode & 07777);
#endif
}

bool writePiece(std::FILE* f, const TSavePlan& plan, const TSavePiece& p, const uint8_t* image, uint64_t imageSize) {
  static const uint8_t zeros[kZeroChunk] = {};
  switch (p.source) {
    case PieceSource::Zeros:
      for (uint64_t left = p.length; left > 0;) {
        size_t n = size_t(std::min(left, kZeroChunk));
        if (std::fwrite(zeros, 1, n, f) != n) return false;
        left -= n;
      }
      return true;
    case PieceSource::Image:
      if (!image || p.offset > imageSize || p.length > imageSize - p.offset) return false;
      return std::fwrite(image + p.offset, 1, size_t(p.length), f) == p.length;
    case PieceSource::Made:
      if (p.offset > plan.made.size() || p.length > plan.made.size() - p.offset) return false;
      return std::fwrite(plan.made.data() + p.offset, 1, size_t(p.length), f) == p.length;
  }
  return false;
}

// Writes and flushes the temporary file; false with the failed write in `r`.
bool writeTemp(const std::string& temp, const TSavePlan& plan, const uint8_t* image, uint64_t imageSize,
               TSaveResult& r) {
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    r.error = SaveError::Create;
    return false;
  }
  std::setvbuf(f, nullptr, _IONBF, 0);  // a failing write shows at its own position
  uint64_t pos = 0;
  for (const TSavePiece& p : plan.pieces) {
    if (!writePiece(f, plan, p, image, imageSize)) {
      r = {SaveError::Write, pos, p.length, {}};
      break;
    }
    pos += p.length;
  }
  if (r.ok() && !flushToDisk(f)) r = {SaveError::Write, pos, 0, {}};
  if (std::fclose(f) != 0 && r.ok()) r = {SaveError::Write, pos, 0, {}};
  if (!r.ok()) std::remove(temp.c_str());
  return r.ok();
}

}  // namespace

std::string withExtension(const std::string& fileName, const std::string& extension) {
  size_t dot = fileName.rfind('.');
  size_t separator = fileName.find_last_of("\\/");
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return fileName + extension;
  return fileName.substr(0, dot) + extension;
}

std::string backupName(const std::string& fileName) { return withExtension(fileName, ".bak"); }

TSaveResult writePlan(const std::string& path, const TSavePlan& plan, const uint8_t* image, uint64_t imageSize,
                      bool backup) {
  TSaveResult r;
  const std::string temp = path + kTempSuffix;
  if (!writeTemp(temp, plan, image, imageSize, r)) return r;
  const bool hadFile = exists(path);
  if (hadFile) copyAccessRights(path, temp);
  const std::string bak = backupName(path);
  const bool backedUp = backup && hadFile;
  if (backedUp && !replaceFile(path, bak)) {
    std::remove(temp.c_str());
    r.error = SaveError::Backup;
    r.backupName = bak;
    return r;
  }
  if (!replaceFile(temp, path)) {
    if (backedUp) std::rename(bak.c_str(), path.c_str());
    std::remove(temp.c_str());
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
  return {};
}

TSaveMessage saveEnlargedMessage(const TSaveResult& r, const std::string& path) {
  if (r.error != SaveError::Write) return saveFileMessage(r, path);
  char text[160];
  std::snprintf(text, sizeof text, "不能进入该文件写入该缓冲区(filepos=%.8X, bytestowrite=%.8X)", unsigned(r.position),
                unsigned(r.length));
  return {text, "文件错误", MsgIcon::Exclamation};
}

TSaveMessage backupQuestion(const TSaveResult& r) {
  return {"不能创建备份文件 " + r.backupName + "。\n不带备份保存吗?", "文件错误", MsgIcon::Question};
}

}  // namespace ryx
