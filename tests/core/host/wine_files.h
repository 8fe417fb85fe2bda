// The Wine installation's PE files that the agreement tests compare against
// independent tools. A third of them by default keeps the run short; set
// RYX_AGREEMENT_ALL=1 to compare every file.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace ryx::test {

inline const char* kWineDir = "/usr/lib/i386-linux-gnu/wine/i386-windows";

inline std::vector<std::filesystem::path> agreementFiles() {
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(kWineDir)) {
    const std::filesystem::path ext = e.path().extension();
    if (ext == ".dll" || ext == ".exe") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  if (std::getenv("RYX_AGREEMENT_ALL")) return files;
  std::vector<std::filesystem::path> sample;
  for (size_t i = 0; i < files.size(); i += 3) sample.push_back(files[i]);
  return sample;
}

}  // namespace ryx::test
