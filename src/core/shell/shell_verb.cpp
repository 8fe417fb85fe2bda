/*
 * Builds the context-menu command that opens any file with the program, the question asked before
 * it is registered, and the registration itself.
 */
#include "core/shell/shell_verb.h"

namespace ryx {

// For C:\a b\r.exe this gives "C:\a b\r.exe" "%1".
std::string shellVerbCommand(const std::string& programPath) { return "\"" + programPath + "\" \"%1\""; }

TMessage shellVerbQuestion() {
  return TMessage{std::string("这将允许您向您注册表中添加以下项\n"
                              "使用RYX 于每文件快速和容易的资源管理器的弹出式菜单:\n\n\t") +
                      kShellVerbKey + "\n\n这将覆盖任何以前安装的RYX捷径键.\n你是否希望继续?",
                  "增加捷径至全部文件类别(*.*)", MsgIcon::None, MsgButtons::YesNo};
}

std::optional<TMessage> registerShellVerb(IRegistry& registry, const std::string& programPath) {
  // Nothing to show on success; otherwise a message naming the key that could not be created.
  if (registry.setClassesRootDefault(kShellVerbKey, shellVerbCommand(programPath))) return std::nullopt;
  return TMessage{std::string("无法创建以下注册表项:\n") + kShellVerbKey, "TPrefDlg::EvAddToAllFileTypes()",
                  MsgIcon::None, MsgButtons::Ok};
}

}  // namespace ryx
