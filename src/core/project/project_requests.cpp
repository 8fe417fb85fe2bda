/*
 * Builds the project commands' file dialogs and the busy message; the save-as dialog is the load
 * dialog retitled and switched to saving.
 */
#include "core/project/project_requests.h"

namespace ryx {
namespace {

const FileFilter kProjects{"项目文件(*.ryx)", "*.ryx"};
const FileFilter kAllFiles{"全部文件(*.*)", "*.*"};

}  // namespace

std::string defaultProjectName(const std::string& fileName) {
  // The last dot, backslash or slash decides: "prog.exe" gives "prog.ryx", while "dir.v2\prog"
  // stops at the backslash and gives "dir.v2\prog.ryx".
  const size_t dot = fileName.find_last_of(".\\/");
  if (dot == std::string::npos || fileName[dot] != '.') return fileName + ".ryx";
  return fileName.substr(0, dot) + ".ryx";
}

FileDialogRequest loadProjectRequest(const std::string& fileName) {
  FileDialogRequest r;
  r.title = "载入项目...";
  r.filters = {kProjects, kAllFiles};
  r.fileName = defaultProjectName(fileName);
  return r;
}

FileDialogRequest saveProjectAsRequest(const std::string& fileName) {
  FileDialogRequest r = loadProjectRequest(fileName);
  r.title = "保存项目为...";
  r.save = true;
  r.mustExist = false;
  return r;
}

FileDialogRequest projectExecutableRequest() {
  FileDialogRequest r;
  r.title = "文件不发现! 请选择文件至使用与项目...";
  r.filters = {kAllFiles};
  return r;
}

TMessage projectBusyMessage() {
  return {"项目保存, 当其他线程\n还是执行, 不是被支持的!", "其他线程仍然激活!", MsgIcon::Information};
}

}  // namespace ryx
