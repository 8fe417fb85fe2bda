// ryx imports and ryx exports: the output contract, and agreement with
// MinGW's objdump on Wine's PE files and our MinGW-built fixture.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "run_command.h"
#include "wine_files.h"

namespace ryx {
namespace {

namespace fs = std::filesystem;

using test::kWineDir;

// Keeps only the command's stdout; the exit code is dropped, so a failed command shows up as empty
// or partial text.
std::string runCommand(const std::string& command) { return test::runCommand(command).out; }

std::string ryx(const std::string& args) { return test::runRyx(args).out; }

// Dumps the private headers, which include the import and export tables; stderr is discarded, so a
// file objdump cannot read yields empty text, which parses to no modules and no exports.
std::string objdump(const fs::path& file) {
  return runCommand("i686-w64-mingw32-objdump -p '" + file.string() + "' 2>/dev/null");
}

// objdump is taken to be present only if its version banner names GNU; a missing tool prints
// nothing to stdout.
bool haveObjdump() { return runCommand("i686-w64-mingw32-objdump --version 2>/dev/null").find("GNU") != std::string::npos; }

// Formats as "0x" plus eight uppercase hex digits, e.g. 0x1A2B becomes "0x00001A2B"; the 16-byte
// buffer holds those ten characters and the terminator.
std::string hex8(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// Module name -> sorted "VALUE NAME" lines, and the modules in first-seen order.
struct ImportView {
  // Modules in the order first seen; functions keeps each module's lines and, after sort(),
  // compares them regardless of order within the module.
  std::vector<std::string> order;
  std::map<std::string, std::vector<std::string>> functions;
  void add(const std::string& module, const std::string& line) {
    // A module seen again is merged into its existing entry rather than listed twice.
    if (!functions.count(module)) order.push_back(module);
    functions[module].push_back(line);
  }
  void sort() {
    for (auto& [m, lines] : functions) std::sort(lines.begin(), lines.end());
  }
};

// "\tDLL Name: X" starts a module; "\tf2170\t   21  Name" or "\t80000002\t    2  <none>" are its functions.
ImportView objdumpImports(const std::string& text) {
  ImportView v;
  std::istringstream in(text);
  std::string line, module;
  bool inModule = false;
  while (std::getline(in, line)) {
    // substr(11) drops the tab and "DLL Name: ", leaving the module name.
    if (line.rfind("\tDLL Name: ", 0) == 0) {
      module = line.substr(11);
      inModule = true;
      // Registers the module with an empty list, so a module with no function lines still appears
      // in both order and functions.
      if (!v.functions.count(module)) v.order.push_back(module), v.functions[module];
      continue;
    }
    // A blank line ends the current module's function list.
    if (line.empty()) inModule = false;
    // The "\tvma:" line is the column heading of each module's table, not a function.
    if (!inModule || line.rfind("\tvma:", 0) == 0) continue;
    std::istringstream words(line);
    uint32_t value = 0, hint = 0;
    std::string name;
    // Reads the value in hex, then the hint in decimal, then the name; lines without all three are
    // skipped.
    if (!(words >> std::hex >> value >> std::dec >> hint >> name)) continue;
    // An ordinal import has no name, and the hint column holds its ordinal. Its low 16 bits become
    // four hex digits, e.g. hint 2 gives "0x00000002".substr(6) = "0002", so the line is
    // "0x80000002 ORD: 0002".
    v.add(module, hex8(value) + " " + (name == "<none>" ? "ORD: " + hex8(hint & 0xFFFF).substr(6) : name));
  }
  v.sort();
  return v;
}

ImportView ryxImports(const std::string& text) {
  ImportView v;
  std::istringstream in(text);
  std::string line, module;
  while (std::getline(in, line)) {
    // "module 0x" plus eight digits and a blank is 18 characters, so substr(18) is the module name
    // after the pseudo base.
    if (line.rfind("module 0x", 0) == 0) {
      module = line.substr(18);
      // Every module line is appended without merging, so got.order is compared as ryx printed it.
      v.order.push_back(module);
      v.functions[module];
    } else if (line.rfind("  0x", 0) == 0) {
      // Function lines are indented by two blanks; dropping them leaves "0xVALUE NAME", the same
      // shape objdumpImports builds.
      v.add(module, line.substr(2));
    }
  }
  v.sort();
  return v;
}

// The names loading stores: address -> name, a later function index
// replacing an earlier one at the same address; "ORD: %.4X" when unnamed.
std::string objdumpExports(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  // ImageBase is printed before the export tables, so it is known when addresses are formed at the
  // end.
  uint32_t imageBase = 0, ordinalBase = 0;
  std::map<uint32_t, uint32_t> rvaOfIndex;
  std::map<uint32_t, std::string> nameOfIndex;
  enum { None, Addresses, Names } part = None;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "ImageBase") words >> std::hex >> imageBase;
    if (line.rfind("Export Address Table -- Ordinal Base", 0) == 0) {
      // "Export Address Table -- Ordinal Base " is 37 characters, so the decimal base starts
      // there.
      ordinalBase = uint32_t(std::stoul(line.substr(37)));
      part = Addresses;
      continue;
    }
    if (line == "[Ordinal/Name Pointer] Table") {
      part = Names;
      continue;
    }
    // A blank line ends whichever table was being read.
    if (line.empty()) part = None;
    // Table entries look like "\t[   0] ...", with '[' at index 1; headings and short lines are
    // skipped.
    if (part == None || line.size() < 8 || line[1] != '[') continue;
    // The four characters inside the brackets are the index; stoul skips the leading blanks, so "
    // 2" gives 2.
    uint32_t index = uint32_t(std::stoul(line.substr(2, 4)));
    if (part == Addresses) {
      // "\t[   0] +base[   2] e550 Export RVA"
      std::istringstream rest(line.substr(line.find(']', 8) + 1));
      uint32_t rva = 0;
      rest >> std::hex >> rva;
      // Entries with RVA 0 are unused slots and get no name.
      if (rva) rvaOfIndex[index] = rva;
    } else if (!nameOfIndex.count(index)) {
      // The name starts after "\t[   0] ", at index 8.
      nameOfIndex[index] = line.substr(8);
    }
  }
  std::map<uint32_t, std::string> byAddress;
  // The map visits indexes in ascending order, so a later index at the same address overwrites an
  // earlier one. E.g. indexes 0 and 3 both at RVA 0x1000 with base 0x10000000 leave index 3's name
  // at 0x10001000.
  for (auto [index, rva] : rvaOfIndex) {
    char ord[16];
    // An unnamed export is shown by ordinal, which is index plus ordinal base; index 1 with base 1
    // gives "ORD: 0002".
    std::snprintf(ord, sizeof ord, "ORD: %.4X", index + ordinalBase);
    byAddress[rva + imageBase] = nameOfIndex.count(index) ? nameOfIndex[index] : ord;
  }
  std::string out;
  // Lines come out sorted by address, one per line, matching ryx's exports output.
  for (auto& [address, name] : byAddress) out += hex8(address) + " " + name + "\n";
  return out;
}

TEST(CliImportsExportsTest, AgreeWithObjdumpOnWineFiles) {
  // Skips rather than fails when the Wine directory or the MinGW objdump is absent.
  if (!fs::is_directory(kWineDir) || !haveObjdump()) GTEST_SKIP() << "Wine's PE files or objdump missing";
  size_t withImports = 0, withExports = 0;
  for (const fs::path& file : test::agreementFiles()) {
    SCOPED_TRACE(file.string());
    std::string dump = objdump(file);
    ImportView want = objdumpImports(dump), got = ryxImports(ryx("imports '" + file.string() + "'"));
    EXPECT_EQ(got.order, want.order);
    // got.functions[module] inserts an empty list for a module ryx lacks, so the mismatch is
    // reported under that module's name.
    for (const std::string& module : want.order) EXPECT_EQ(got.functions[module], want.functions[module]) << module;
    std::string wantExports = objdumpExports(dump);
    EXPECT_EQ(ryx("exports '" + file.string() + "'"), wantExports);
    // These count the files that had any imports or exports; the checks below make sure the
    // agreement covered more than 100 of each.
    withImports += !want.order.empty();
    withExports += !wantExports.empty();
  }
  EXPECT_GT(withImports, 100u);
  EXPECT_GT(withExports, 100u);
}

TEST(CliImportsExportsTest, FixtureDll) {
  fs::path dll = fs::path(RYX_BINARY_DIR) / "fixtures/exports.dll";
  // The fixture exists only when MinGW built it; without it, or without objdump, the test is
  // skipped.
  if (!fs::exists(dll) || !haveObjdump()) GTEST_SKIP() << "fixtures not built (no MinGW)";
  std::string exports = ryx("exports '" + dll.string() + "'");
  EXPECT_EQ(exports, objdumpExports(objdump(dll)));
  EXPECT_NE(exports.find(" AddNumbers\n"), std::string::npos) << exports;
  std::string imports = ryx("imports '" + dll.string() + "'");
  ImportView want = objdumpImports(objdump(dll));
  // Only the per-module functions are compared here, not the module order.
  EXPECT_EQ(ryxImports(imports).functions, want.functions);
  // Pseudo bases from 0xD0121000 in steps of 0x1000, functions indented.
  EXPECT_EQ(imports.rfind("module 0xD0121000 ", 0), 0u) << imports;
  EXPECT_NE(imports.find("\n  0x"), std::string::npos);
}

// A missing argument, an extra argument and a nonexistent file must each fail with exit code 1 and
// print nothing on stdout.
TEST(CliImportsExportsTest, BadUseFailsWithExitCode1) {
  for (const std::string& args : {std::string("imports"), std::string("exports a b"),
                                  std::string("imports /nonexistent/file.dll"),
                                  std::string("exports /nonexistent/file.dll")}) {
    test::RyxResult r = test::runRyx(args);
    EXPECT_EQ(r.out, "") << args;
    EXPECT_EQ(r.exitCode, 1) << args;
  }
}

}  // namespace
}  // namespace ryx
