// The open-file dialogs of the document: at start-up (files and projects)
// and for the open command (files only); the two save-as dialogs.
#pragma once
#include <string>

#include "core/ui/prompt.h"

namespace ryx {

FileDialogRequest startupOpenRequest(const std::string& fileName);
FileDialogRequest openCommandRequest(const std::string& fileName);
// The save dialogs of save as and save as enlarged.
FileDialogRequest saveAsRequest(const std::string& fileName);
FileDialogRequest saveEnlargedRequest(const std::string& fileName);

// The open dialogs of the map-file and def-file imports, offering the
// executable's name with the extension ".map" or ".def".
FileDialogRequest mapFileRequest(const std::string& fileName);
FileDialogRequest defFileRequest(const std::string& fileName);

// Whether a chosen name is a project file: extension "RYX" in any case.
bool isProjectFileName(const std::string& fileName);

}  // namespace ryx
