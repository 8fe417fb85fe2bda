// Between a document and its project file: what a save takes from the
// document, and how a read project goes back into it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/document/document.h"
#include "core/project/project_file.h"

namespace ryx {

// The project of a document loaded from fileName, as a save writes it.
TProjectContents projectOf(TDocument& document, const std::string& fileName);

// The view commands (CM_AUTOSTRINGS, CM_RAWOFFSETS or CM_VIRTUALOFFSETS,
// CM_MODE32, CM_MODE16 or CM_HEXMODE) that bring the view to the header's
// settings, in the order they run. A mode already shown needs none.
std::vector<uint32_t> projectViewCommands(const TProjectHeader& header, const TViewState& view);
// What one of those commands does to the view state alone (no window).
void runViewCommand(TViewState& view, uint32_t command, const TImageInfo& image);

// Names, trace state, the four tables and the history, for each section the
// read took whole or in part. Names enter sorted, the later of two at one
// address wins; each table is published whole.
void applyProjectNames(TCommentContainer& names, const TProjectContents& contents);
void applyProjectAnalysis(TDocument& document, const TProjectContents& contents);
// Whether the trace state read fixes any register (the dialog then opens).
bool projectFixesRegisters(const TProjectContents& contents);

// Which executable a project opens. Stored paths come from files anyone may
// have written: network and device paths are not opened without asking.
enum class TExecutableStep {
  Keep,       // the loaded file is the one named, or no usable name is stored
  Load,       // load path
  AskUnsafe,  // ask before path, a network or device path, is opened
  Choose      // not found: the user picks the file
};
struct TExecutableChoice {
  TExecutableStep step = TExecutableStep::Keep;
  std::string path;
};
enum class TUnsafePath { Ask, Allow, Skip };
TExecutableChoice chooseProjectExecutable(const TProjectContents& contents, const std::string& loadedFile,
                                          const std::function<bool(const std::string&)>& canOpen,
                                          TUnsafePath unsafe = TUnsafePath::Ask);
// "\\server\share\...", "\\.\device", "\\?\..." or a reserved device name
// such as CON, NUL, COM1 or LPT1 (with any extension).
bool isNetworkOrDevicePath(const std::string& path);
// The question asked before such a path is opened.
TMessage unsafePathQuestion(const std::string& path);

}  // namespace ryx
