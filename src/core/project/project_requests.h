// The project commands' dialogs and refusals.
#pragma once
#include <string>

#include "core/project/project_file.h"
#include "core/ui/prompt.h"

namespace ryx {

// The executable's name with its extension (from the last "." behind the
// last "\") replaced by ".ryx", or ".ryx" appended when it has none.
std::string defaultProjectName(const std::string& fileName);

FileDialogRequest loadProjectRequest(const std::string& fileName);
FileDialogRequest saveProjectAsRequest(const std::string& fileName);
// Asked when the executable a project names is found nowhere.
FileDialogRequest projectExecutableRequest();

// Saving while another thread still runs.
TMessage projectBusyMessage();

}  // namespace ryx
