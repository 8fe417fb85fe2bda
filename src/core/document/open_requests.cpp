/*
 * Builds the document's file-dialog requests from shared filters. openRequest makes a must-exist
 * open dialog, the save requests adapt that base, and isProjectFileName decides from a chosen name
 * whether it is a project.
 */
#include "core/document/open_requests.h"

#include <cctype>

#include "core/saving/file_save.h"

namespace ryx {
namespace {

const FileFilter kAllFiles{"全部文件(*.*)", "*.*"};
const FileFilter kModules{"模组(*.EXE;*.DLL)", "*.EXE;*.DLL"};
const FileFilter kProjects{"项目文件(*.RYX)", "*.RYX"};

FileDialogRequest openRequest(const std::string& title, std::vector<FileFilter> filters,
                              const std::string& fileName) {
  FileDialogRequest r;
  r.title = title;
  r.filters = std::move(filters);
  r.fileName = fileName;
  // Open dialogs accept only files that already exist.
  r.mustExist = true;
  return r;
}

}  // namespace

FileDialogRequest startupOpenRequest(const std::string& fileName) {
  // Only the start-up dialog offers the project filter.
  return openRequest("打开文件反汇编或打开项目...", {kAllFiles, kModules, kProjects}, fileName);
}

FileDialogRequest openCommandRequest(const std::string& fileName) {
  return openRequest("打开文件进行反汇编...", {kAllFiles, kModules}, fileName);
}

FileDialogRequest saveAsRequest(const std::string& fileName) {
  FileDialogRequest r = openRequest("文件另存为...", {kAllFiles}, fileName);
  r.save = true;
  // Saving may name a new file, so the must-exist rule from openRequest is turned off.
  r.mustExist = false;
  return r;
}

FileDialogRequest saveEnlargedRequest(const std::string& fileName) {
  // The enlarged save uses the same request as save as, with another title.
  FileDialogRequest r = saveAsRequest(fileName);
  r.title = "另存为扩展文件...";
  return r;
}

FileDialogRequest mapFileRequest(const std::string& fileName) {
  return openRequest("载入地图文件...", {{"地图文件(*.map)", "*.map"}, kAllFiles}, withExtension(fileName, ".map"));
}

FileDialogRequest defFileRequest(const std::string& fileName) {
  return openRequest("载入def 文件...", {{"Def 文件(*.def)", "*.def"}, kAllFiles}, withExtension(fileName, ".def"));
}

bool isProjectFileName(const std::string& fileName) {
  // The last dot or path separator is found. If a separator comes last, any dot lies in a
  // directory name: "dir.x\file" has no extension.
  size_t dot = fileName.find_last_of(".\\/");
  if (dot == std::string::npos || fileName[dot] != '.') return false;
  std::string ext = fileName.substr(dot + 1);
  // Only three-letter extensions count: "a.ryx" becomes "RYX" and matches, while "a.ryxx" does
  // not.
  if (ext.size() != 3) return false;
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext == "RYX";
}

}  // namespace ryx
