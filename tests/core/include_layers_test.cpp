// The core's folders stand in layers, and a folder includes only folders of
// lower layers: no include runs back up, so no two folders depend on each
// other. This table is the one statement of the layering; a new folder takes
// its place here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace ryx {
namespace {

namespace fs = std::filesystem;

const std::vector<std::vector<std::string>> kLayers = {
    {"util", "ui"},                                               // vocabulary
    {"settings", "shell"},                                        // the program's settings and start-up
    {"disasm"},                                                   // the decoder
    {"cpu"},                                                      // the software CPU, over the decoder's record
    {"image", "search"},                                          // the file's bytes and headers
    {"listing", "names", "resources", "saving", "tracer"},        // what is built on the image
    {"analysis", "assembler"},                                    // the reference scan, the assembler
    {"symbols"},                                                  // operand annotations
    {"document", "dump"},                                         // the loaded file and its views
    {"editing", "navigation", "project"},                         // commands on the document
};

std::map<std::string, size_t> layerOfFolder() {
  std::map<std::string, size_t> layer;
  for (size_t i = 0; i < kLayers.size(); ++i)
    for (const std::string& folder : kLayers[i]) layer[folder] = i;
  return layer;
}

TEST(IncludeLayersTest, CoreFoldersIncludeOnlyLowerLayers) {
  const fs::path core = fs::path(RYX_SOURCE_DIR) / "src" / "core";
  if (!fs::is_directory(core)) GTEST_SKIP() << "the sources are not at " << core.string();
  const std::map<std::string, size_t> layer = layerOfFolder();
  const std::regex include(R"(^\s*#\s*include\s+"core/([^/"]+)/)");
  for (const fs::directory_entry& folder : fs::directory_iterator(core)) {
    if (!folder.is_directory()) continue;
    const std::string name = folder.path().filename().string();
    auto own = layer.find(name);
    ASSERT_NE(own, layer.end()) << "src/core/" << name << " has no layer";
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(folder.path())) {
      if (!file.is_regular_file()) continue;
      std::ifstream in(file.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::smatch m;
        if (!std::regex_search(line, m, include) || m[1] == name) continue;
        auto target = layer.find(m[1]);
        EXPECT_TRUE(target != layer.end() && target->second < own->second)
            << fs::relative(file.path(), core).string() << ":" << number << " includes core/" << m[1]
            << ", which is not below " << name;
      }
    }
  }
}

}  // namespace
}  // namespace ryx
