/*
 * Checks the file-dialog requests built for startup, for the Open command and for the map and def
 * imports. It also checks the extension test that tells a project file from a module.
 */
#include <gtest/gtest.h>

#include "core/document/open_requests.h"

namespace ryx {
namespace {

TEST(OpenRequests, StartupOffersProjectsTheOpenCommandDoesNot) {
  // The project filter is what sets the startup dialog apart: three filters against the Open
  // command's two.
  FileDialogRequest start = startupOpenRequest("");
  EXPECT_EQ(start.title, "打开文件反汇编或打开项目...");
  ASSERT_EQ(start.filters.size(), 3u);
  EXPECT_EQ(start.filters[0].label, "全部文件(*.*)");
  EXPECT_EQ(start.filters[0].pattern, "*.*");
  EXPECT_EQ(start.filters[1].label, "模组(*.EXE;*.DLL)");
  EXPECT_EQ(start.filters[1].pattern, "*.EXE;*.DLL");
  EXPECT_EQ(start.filters[2].label, "项目文件(*.RYX)");
  EXPECT_EQ(start.filters[2].pattern, "*.RYX");
  EXPECT_TRUE(start.mustExist);
  EXPECT_FALSE(start.save);

  // The Open command offers the given path back as the file name.
  FileDialogRequest open = openCommandRequest("C:\\a.exe");
  EXPECT_EQ(open.title, "打开文件进行反汇编...");
  EXPECT_EQ(open.filters.size(), 2u);
  EXPECT_EQ(open.fileName, "C:\\a.exe");
}

// The import dialogs offer the executable's name with the import's extension.
TEST(OpenRequests, MapAndDefImportsOfferTheExecutablesName) {
  struct Case {
    FileDialogRequest (*request)(const std::string&);
    const char* fileName;
    const char* offered;
    const char* title;
    const char* filter;
    const char* pattern;
  };
  // Only the file name's extension is replaced. In C:\x.y\prog the dot belongs to the directory,
  // so .map is appended rather than replacing .y\prog.
  const Case cases[] = {
      {mapFileRequest, "C:\\x\\prog.exe", "C:\\x\\prog.map", "载入地图文件...", "地图文件(*.map)", "*.map"},
      {mapFileRequest, "C:\\x.y\\prog", "C:\\x.y\\prog.map", "载入地图文件...", "地图文件(*.map)", "*.map"},
      {defFileRequest, "C:\\x\\lib.dll", "C:\\x\\lib.def", "载入def 文件...", "Def 文件(*.def)", "*.def"},
      {defFileRequest, "lib", "lib.def", "载入def 文件...", "Def 文件(*.def)", "*.def"},
  };
  for (const Case& c : cases) {
    FileDialogRequest r = c.request(c.fileName);
    EXPECT_EQ(r.fileName, c.offered);
    EXPECT_EQ(r.title, c.title);
    ASSERT_EQ(r.filters.size(), 2u);
    EXPECT_EQ(r.filters[0].label, c.filter);
    EXPECT_EQ(r.filters[0].pattern, c.pattern);
    EXPECT_EQ(r.filters[1].label, "全部文件(*.*)");
    EXPECT_TRUE(r.mustExist);
    EXPECT_FALSE(r.save);
  }
}

TEST(OpenRequests, ProjectFilesByExtensionInAnyCase) {
  struct Case { const char* name; bool project; };
  // Only the last extension counts, in any letter case. A dot in a directory, .ryxx, a bare name
  // ryx, an empty name and a.ryx.exe are not projects.
  const Case cases[] = {
      {"C:\\x\\a.ryx", true},   {"C:\\x\\a.RYX", true},  {"a.Ryx", true},
      {"C:\\x\\a.exe", false},  {"C:\\x.ryx\\a", false}, {"C:\\x\\a.ryxx", false},
      {"C:\\x\\ryx", false},    {"", false},             {"C:\\x\\a.ryx.exe", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isProjectFileName(c.name), c.project) << c.name;
}

}  // namespace
}  // namespace ryx
