/*
 * Moves state between a document and a project's contents. projectOf copies the view header,
 * names, trace state, reference tables and history out for a save. applyProjectAnalysis puts back
 * each section a read reached, with the names going through applyProjectNames. projectViewCommands
 * and runViewCommand bring the view modes to the stored header. The path checks decide which
 * executable a project opens and which stored paths need a question first.
 */
#include "core/project/project_apply.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "core/document/command_ids.h"
#include "core/document/view_modes.h"

namespace ryx {
namespace {

// Compares ASCII letters without regard to case; the cast to unsigned char keeps bytes above 127
// valid for tolower.
bool sameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Splits at either separator, so "C:\dir/app.exe" gives "app.exe"; a path with neither is returned
// whole.
std::string lastComponent(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

TProjectContents projectOf(TDocument& document, const std::string& fileName) {
  TProjectContents c;
  const TViewState& v = document.view;
  c.header.topOffset = v.TopOffset;
  c.header.bits = uint8_t(v.Bits);
  c.header.hexMode = uint8_t(v.HexMode != 0);
  c.header.virtualOffsets = uint8_t(v.VirtualOffsets != 0);
  c.header.autoStrings = uint8_t(v.AutoStrings != 0);
  c.fileName = fileName;
  c.names = document.names().snapshot();
  document.trace().regs().save(c.traceState);
  const TRefTables& tables = document.refTables();
  // A table the document has not built leaves its section empty in the project.
  if (auto jc = tables.JCRefs()) c.jcRefs = *jc;
  if (auto imp = tables.ImpRefs()) c.impRefs = *imp;
  if (auto str = tables.StrRefs()) c.strRefs = *str;
  if (auto menu = tables.MenuRefs()) c.menuRefs = *menu;
  document.trace().history().save(c.history);
  // Marks every section as reached, the same as a complete read.
  c.sectionsStarted = kProjectSectionCount;
  return c;
}

std::vector<uint32_t> projectViewCommands(const TProjectHeader& h, const TViewState& v) {
  std::vector<uint32_t> commands;
  // CM_AUTOSTRINGS flips the setting, so it is added only when header and view differ.
  if ((h.autoStrings != 0) != (v.AutoStrings != 0)) commands.push_back(CM_AUTOSTRINGS);
  if ((h.virtualOffsets != 0) != (v.VirtualOffsets != 0))
    commands.push_back(h.virtualOffsets ? CM_VIRTUALOFFSETS : CM_RAWOFFSETS);
  // In code mode the bits decide. A header with hexMode 0 and bits 16, shown against a hex view or
  // a 32-bit code view, gives CM_MODE16; any bits other than 16 give CM_MODE32. A hex header needs
  // only CM_HEXMODE, whatever its bits.
  if (h.hexMode == 0) {
    if (v.HexMode || v.Bits != h.bits) commands.push_back(h.bits == 16 ? CM_MODE16 : CM_MODE32);
  } else if (!v.HexMode) {
    commands.push_back(CM_HEXMODE);
  }
  return commands;
}

void runViewCommand(TViewState& v, uint32_t command, const TImageInfo& image) {
  switch (command) {
    case CM_AUTOSTRINGS: v.AutoStrings = !v.AutoStrings; break;
    case CM_RAWOFFSETS: selectAddressKind(v, false, image); break;
    case CM_VIRTUALOFFSETS: selectAddressKind(v, true, image); break;
    case CM_MODE32: selectCodeMode(v, 32); break;
    case CM_MODE16: selectCodeMode(v, 16); break;
    case CM_HEXMODE: selectHexMode(v); break;
    default: break;
  }
}

void applyProjectNames(TCommentContainer& names, const TProjectContents& c) {
  // The lock is held across clear, reserve and the whole load, so no reader sees the names half
  // applied.
  TCommentContainer::THold hold = names.hold();
  names.clear();
  names.reserve(int32_t(std::min<size_t>(c.names.size(), INT32_MAX)));
  bool first = true;
  uint32_t last = 0;
  for (const auto& [address, text] : c.names) {
    // Strictly rising addresses take the append path; any other goes through add with kReplace.
    // With 10, 20, 15, 20, the first 10 and 20 are appended, 15 is added, and the second 20
    // replaces the first one's text.
    if (first || address > last) {
      names.append(address, text.c_str());
      first = false;
      last = address;
    } else {
      names.add(address, text.c_str(), TCommentContainer::kReplace);
    }
  }
}

void applyProjectAnalysis(TDocument& document, const TProjectContents& c) {
  // A section the read stopped in counts as well: what it took stays.
  auto reached = [&c](uint32_t section) { return c.sectionsStarted > section; };
  if (reached(kSectionComments)) applyProjectNames(document.names(), c);
  if (reached(kSectionFixedRegs) && !c.traceState.empty())
    document.trace().regs().load(c.traceState.data(), c.traceState.size(), c.header.version);
  TRefTables& tables = document.refTables();
  if (reached(kSectionJumpAndCallRefs)) tables.publish(std::make_shared<const TJCRefContainer>(c.jcRefs));
  if (reached(kSectionImportRefs)) tables.publish(std::make_shared<const TImpRefs>(c.impRefs));
  if (reached(kSectionStringRefs)) tables.publishStrings(std::make_shared<const TIdRefs>(c.strRefs));
  if (reached(kSectionMenuRefs)) tables.publishMenus(std::make_shared<const TIdRefs>(c.menuRefs));
  if (reached(kSectionReturns) && !c.history.empty())
    document.trace().history().load(c.history.data(), c.history.size());
  // Runs only after names, trace state, tables and history are all in place.
  document.followTrace();
}

bool projectFixesRegisters(const TProjectContents& c) {
  // True when any of the trace state's first three bytes is nonzero; a shorter state fixes
  // nothing.
  return c.traceState.size() >= 3 && (c.traceState[0] | c.traceState[1] | c.traceState[2]) != 0;
}

bool isNetworkOrDevicePath(const std::string& path) {
  // Two leading separators, as in "\\server" or "\\.\", mark network and device namespaces.
  if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) return true;
  std::string name = lastComponent(path);
  // Device names match with any extension and with trailing spaces or colons, so "nul.txt", "CON:"
  // and "com1 .log" all count.
  name = name.substr(0, name.find('.'));
  while (!name.empty() && (name.back() == ' ' || name.back() == ':')) name.pop_back();
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (sameText(name, device)) return true;
  return name.size() == 4 && (sameText(name.substr(0, 3), "COM") || sameText(name.substr(0, 3), "LPT")) &&
         name[3] >= '0' && name[3] <= '9';
}

TMessage unsafePathQuestion(const std::string& path) {
  return {"项目的文件是网络或设备路径:\n" + path + "\n打开它吗?", "警告!", MsgIcon::Question, MsgButtons::YesNo};
}

TExecutableChoice chooseProjectExecutable(const TProjectContents& c, const std::string& loadedFile,
                                          const std::function<bool(const std::string&)>& canOpen,
                                          TUnsafePath unsafe) {
  const std::string& stored = c.fileName;
  // Paths compare without regard to case, so a stored "APP.EXE" keeps a loaded "app.exe".
  if (stored.empty() || sameText(stored, loadedFile)) return {TExecutableStep::Keep, {}};
  // An unsafe path is opened directly only with Allow. Ask hands it back for the question, and
  // Skip falls through to the bare name.
  if (!isNetworkOrDevicePath(stored) || unsafe == TUnsafePath::Allow) {
    if (canOpen(stored)) return {TExecutableStep::Load, stored};
  } else if (unsafe == TUnsafePath::Ask) {
    return {TExecutableStep::AskUnsafe, stored};
  }
  // The file beside the current directory, never a device of that name.
  const std::string name = lastComponent(stored);
  // The bare name is checked again, so "\\server\share\nul.exe" under Skip ends in Choose rather
  // than opening NUL.
  if (!name.empty() && !isNetworkOrDevicePath(name) && canOpen(name)) return {TExecutableStep::Load, name};
  return {TExecutableStep::Choose, {}};
}

}  // namespace ryx
