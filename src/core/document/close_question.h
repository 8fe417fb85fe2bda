// The question asked before the document closes or loads another file.
#pragma once
#include <string>

namespace ryx {

struct TCloseQuestion {
  bool ask = false;
  std::string text;
  std::string caption;
};

TCloseQuestion closeQuestion(bool fileChanged, bool projectChanged);

}  // namespace ryx
