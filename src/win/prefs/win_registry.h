// The registry behind IRegistry: keys under HKEY_CLASSES_ROOT, written as UTF-16.
#pragma once
#include "core/shell/shell_verb.h"

namespace ryx::win {

class TWinRegistry : public IRegistry {
 public:
  bool setClassesRootDefault(const std::string& key, const std::string& value) override;
};

// The program's own executable as the system reports it, in UTF-8.
std::string ProgramPath();

}  // namespace ryx::win
