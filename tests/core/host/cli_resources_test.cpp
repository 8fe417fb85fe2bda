// ryx menus and ryx strings: the output contract on the fixture, and
// agreement with an independent resource compiler's view (windres turning
// the image back into a resource script) on Wine's programs: the same menus,
// items, identifiers, flags and texts, the same strings, for each
// resource's first language.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "core/resources/menu_resources.h"
#include "run_command.h"

namespace ryx {
namespace {

namespace fs = std::filesystem;

const char* kWineDir = "/usr/lib/i386-linux-gnu/wine/i386-windows";

TEST(CliResourcesTest, FixtureMenusAndStrings) {
  fs::path exe = fs::path(RYX_BINARY_DIR) / "fixtures/resources.exe";
  if (!fs::exists(exe)) GTEST_SKIP() << "fixtures not built (no MinGW)";
  test::RyxResult menus = test::runRyx("menus " + exe.string());
  EXPECT_EQ(menus.exitCode, 0);
  EXPECT_EQ(menus.out,
            "100 MENU\n{\n POPUP \"&File\"\n {\n  MENUITEM \"&Open\", 1001 // = 0x03E9\n  MENUITEM SEPARATOR\n"
            "  MENUITEM \"E&xit\", 1002 // = 0x03EA\n }\n}\n");
  test::RyxResult strings = test::runRyx("strings " + exe.string());
  EXPECT_EQ(strings.exitCode, 0);
  EXPECT_EQ(strings.out, "2001: Hello, listing\n2002: Goodbye\n");
}

TEST(CliResourcesTest, RefusalsAndFilesWithoutResources) {
  for (const char* command : {"menus", "strings"}) {
    EXPECT_EQ(test::runRyx(std::string(command)).exitCode, 1) << command;
    EXPECT_EQ(test::runRyx(std::string(command) + " /nonexistent/file.exe").exitCode, 1) << command;
    // The ryx binary itself is an existing file but not a PE one: it succeeds with no output,
    // unlike a missing file.
    test::RyxResult self = test::runRyx(std::string(command) + " " + RYX_BINARY_DIR + "/ryx");  // not a PE file
    EXPECT_EQ(self.exitCode, 0) << command;
    EXPECT_EQ(self.out, "") << command;
  }
}

// A quoted text of windres's script at `at` ("..." or L"..."): doubled
// quotes, backslash escapes, octal and (wide) hex code units. `at` moves
// behind it.
std::string rcText(const std::string& s, size_t& at) {
  // A wide literal's L prefix is skipped, so "..." and L"..." decode alike into UTF-16 units and
  // then into UTF-8, matching ryx's text.
  if (s[at] == 'L') ++at;
  ++at;  // the opening quote
  std::u16string units;
  while (at < s.size()) {
    char c = s[at++];
    // A doubled quote stands for one quote character; a lone quote closes the text, and `at` is
    // left just behind it.
    if (c == '"') {
      if (at < s.size() && s[at] == '"') {
        units.push_back('"');
        ++at;
        continue;
      }
      break;
    }
    if (c != '\\') {
      // A byte outside an escape becomes one unit of the same value, so bytes 0x80 to 0xFF are
      // read as single units rather than as UTF-8.
      units.push_back(char16_t(uint8_t(c)));
      continue;
    }
    char e = s[at++];
    const std::map<char, char16_t> simple = {{'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'a', '\a'},
                                             {'b', '\b'}, {'f', '\f'}, {'v', '\v'}, {'\\', '\\'}, {'"', '"'}};
    if (simple.count(e)) {
      units.push_back(simple.at(e));
    } else if (e == 'x') {
      uint32_t v = 0;
      // Up to four hex digits form one unit: "\x41" gives 0x41, and "\x263A" gives 0x263A.
      for (int n = 0; n < 4 && at < s.size() && std::isxdigit(uint8_t(s[at])); ++n) v = v * 16 + std::stoul(s.substr(at++, 1), nullptr, 16);
      units.push_back(char16_t(v));
    } else if (e >= '0' && e <= '7') {
      uint32_t v = uint32_t(e - '0');
      // Up to three octal digits in all: "\101" gives 1*64 + 0*8 + 1 = 65.
      for (int n = 0; n < 2 && at < s.size() && s[at] >= '0' && s[at] <= '7'; ++n) v = v * 8 + uint32_t(s[at++] - '0');
      units.push_back(char16_t(v));
    } else {
      // An escape that is not recognised keeps its character, so "\q" gives q.
      units.push_back(char16_t(uint8_t(e)));
    }
  }
  return utf8FromUtf16(units);
}

// One item as both sides are compared: depth, kind, text, id and flag words.
std::string itemKey(size_t depth, const std::string& kind, const std::string& text, uint32_t id,
                    std::set<std::string> flags) {
  // Separators compare by depth alone, popups carry no id, and the flags come from a sorted set,
  // so their written order never matters.
  std::string key = std::to_string(depth) + " " + kind;
  if (kind == "SEPARATOR") return key;
  key += " \"" + text + "\"";
  if (kind == "MENUITEM") key += " " + std::to_string(id);
  for (const std::string& f : flags) key += " " + f;
  return key;
}

// Both parsers fill this, keyed by the whole header line, so windres's and ryx's views can be
// compared menu by menu with EXPECT_EQ.
struct Menus {
  std::vector<std::string> labels;                  // "LABEL MENU" or "LABEL MENUEX", in order
  std::map<std::string, std::vector<std::string>> items;  // per label
};

// Collects each run of capitals behind an item's text, so ", 1001, GRAYED, CHECKED" gives
// {CHECKED, GRAYED}; the numeric id contributes nothing.
std::set<std::string> flagWords(const std::string& rest) {
  std::set<std::string> out;
  std::regex word("[A-Z]+");
  for (auto it = std::sregex_iterator(rest.begin(), rest.end(), word); it != std::sregex_iterator(); ++it)
    out.insert(it->str());
  return out;
}

// Turns MENUEX type and state numbers into the words of the normal syntax, so extended items
// compare on the same flag words; either of state's low two bits means GRAYED.
std::set<std::string> exFlags(uint32_t type, uint32_t state) {
  std::set<std::string> out;
  if (type & 0x20) out.insert("MENUBARBREAK");
  if (type & 0x40) out.insert("MENUBREAK");
  if (type & 0x4000) out.insert("HELP");
  if (state & 0x03) out.insert("GRAYED");
  if (state & 0x08) out.insert("CHECKED");
  return out;
}

// The first language's block of every menu in windres's script.
Menus windresMenus(const std::string& rc) {
  Menus m;
  std::istringstream in(rc);
  std::string line;
  std::regex header("^(\\S+) (MENU|MENUEX)$");
  std::smatch match;
  while (std::getline(in, line)) {
    if (!std::regex_match(line, match, header)) continue;
    // The label is the whole header line, such as "100 MENU", as ryxMenus keeps it.
    std::string label = match[0];
    bool ex = match[2] == "MENUEX";
    // A label seen before is another language's copy: its block is still read through, to keep the
    // input in step, but it is dropped at the end.
    bool first = !m.items.count(label);
    if (first) m.labels.push_back(label);
    std::vector<std::string> items;
    // Depth counts open BEGINs, so top-level items sit at 1 and a popup's items at 2, equal to the
    // one space per level that ryx indents by.
    size_t depth = 0;
    while (std::getline(in, line)) {
      size_t at = line.find_first_not_of(' ');
      if (at == std::string::npos) continue;
      std::string t = line.substr(at);
      if (t == "BEGIN") {
        ++depth;
        continue;
      }
      if (t == "END") {
        // The END that brings depth back to 0 closes the whole menu.
        if (--depth == 0) break;
        continue;
      }
      if (t == "MENUITEM SEPARATOR") {
        items.push_back(itemKey(depth, "SEPARATOR", "", 0, {}));
        continue;
      }
      std::string kind = t.substr(0, t.find(' '));
      // p points past the keyword and its space, at the quote or the L of the text.
      size_t p = kind.size() + 1;
      std::string text = rcText(t, p);
      std::vector<std::string> fields;  // behind the text: ", a, b, ..."
      std::stringstream rest(t.substr(p));
      for (std::string f; std::getline(rest, f, ',');)
        if (f.find_first_not_of(' ') != std::string::npos) fields.push_back(f.substr(f.find_first_not_of(' ')));
      if (!ex) {
        // A normal menu's id is cut to 16 bits, so -1 becomes 65535, the same cut ryxMenus makes.
        uint32_t id = kind == "MENUITEM" && !fields.empty() ? uint32_t(std::stol(fields[0])) & 0xFFFF : 0;
        items.push_back(itemKey(depth, kind, text, id, flagWords(t.substr(p))));
        continue;
      }
      // Base 0 lets a field be written in decimal or as 0x hex.
      auto number = [&](size_t i) { return i < fields.size() ? uint32_t(std::stoul(fields[i], nullptr, 0)) : 0u; };
      uint32_t id = number(0), type = number(1), state = number(2);
      // An extended item counts as a separator when type has bit 0x800 set, or when both its id
      // and its text are empty.
      if (kind == "MENUITEM" && ((type & 0x800) || (id == 0 && text.empty())))
        items.push_back(itemKey(depth, "SEPARATOR", "", 0, {}));
      else
        items.push_back(itemKey(depth, kind, text, kind == "POPUP" ? 0 : id, exFlags(type, state)));
    }
    if (first) m.items[label] = items;
  }
  return m;
}

// ryx menus' output, taken apart the same way.
Menus ryxMenus(const std::string& out) {
  Menus m;
  std::istringstream in(out);
  std::string line, label;
  std::regex popup("^( *)POPUP \"(.*)\"(, -?\\d+)?((, [A-Z]+)*)$");
  std::regex item("^( *)MENUITEM \"(.*)\", (-?\\d+)((, [A-Z]+)*) // = 0x[0-9A-F]+$");
  std::regex separator("^( *)MENUITEM SEPARATOR(, [A-Z]+)*$");
  std::smatch match;
  bool ex = false;
  while (std::getline(in, line)) {
    // A blank line ends a menu; the next non-empty line is taken as the following header.
    if (line.empty()) {
      label.clear();
      continue;
    }
    if (label.empty()) {
      label = line;
      // Only an extended menu keeps its ids as full 32-bit numbers.
      ex = line.size() > 7 && line.compare(line.size() - 7, 7, " MENUEX") == 0;
      m.labels.push_back(label);
      // This creates an empty list, so a menu with no items still takes part in the comparison.
      m.items[label];
    } else if (std::regex_match(line, match, popup)) {
      m.items[label].push_back(itemKey(match[1].length(), "POPUP", match[2], 0, flagWords(match[4])));
    } else if (std::regex_match(line, match, item)) {
      uint32_t id = uint32_t(std::stoll(match[3]));
      m.items[label].push_back(itemKey(match[1].length(), "MENUITEM", match[2], ex ? id : id & 0xFFFF, flagWords(match[4])));
    } else if (std::regex_match(line, match, separator)) {
      m.items[label].push_back(itemKey(match[1].length(), "SEPARATOR", "", 0, {}));
    } else {
      // Any other line may hold only braces and spaces, which mark structure.
      EXPECT_TRUE(line.find_first_not_of(" {}") == std::string::npos) << "unexpected line: " << line;
    }
  }
  return m;
}

// The first language's strings of every block in windres's script, as ryx
// strings prints them.
std::string windresStrings(const std::string& rc) {
  std::istringstream in(rc);
  std::string line, out;
  std::set<uint32_t> blocks;
  std::regex entry("^ *(\\d+), (L?\".*)$");
  std::smatch match;
  while (std::getline(in, line)) {
    if (line != "STRINGTABLE") continue;
    std::string block;
    uint32_t number = 0;
    while (std::getline(in, line) && line != "END") {
      if (!std::regex_match(line, match, entry)) continue;
      uint32_t id = uint32_t(std::stoul(match[1]));
      // The block is id / 16; for example 2001 and 2002 both fall in block 125.
      number = id / 16;
      std::string quoted = match[2];
      size_t p = 0;
      std::string text;
      // Newline, carriage return and tab are written as two-character escapes.
      for (char c : rcText(quoted, p)) text += c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : std::string(1, c);
      block += std::to_string(id) + ": " + text + "\n";
    }
    // insert fails for a block number already taken, which is a later language's copy, so only the
    // first block with a given number is kept.
    if (!block.empty() && blocks.insert(number).second) out += block;
  }
  return out;
}

TEST(CliResourcesTest, AgreesWithWindresOnWinePrograms) {
  if (!fs::is_directory(kWineDir) || test::runCommand("i686-w64-mingw32-windres --version").exitCode != 0)
    GTEST_SKIP() << "Wine's PE files or windres missing";
  // Menus (normal and extended, numbered and named) and string tables.
  const char* files[] = {"notepad.exe", "regedit.exe", "wordpad.exe", "winefile.exe", "taskmgr.exe",
                         "winemine.exe", "shell32.dll", "comctl32.dll"};
  size_t menusSeen = 0, stringsSeen = 0;
  for (const char* name : files) {
    std::string path = std::string(kWineDir) + "/" + name;
    if (!fs::exists(path)) continue;
    // -J coff reads the PE image, and -O rc writes a resource script; windres's messages are
    // discarded.
    test::CommandResult rc = test::runCommand("i686-w64-mingw32-windres -J coff -O rc " + path + " 2>/dev/null");
    ASSERT_EQ(rc.exitCode, 0) << name;
    Menus expected = windresMenus(rc.out);
    Menus actual = ryxMenus(test::runRyx("menus " + path).out);
    EXPECT_EQ(actual.labels, expected.labels) << name;
    for (const std::string& label : expected.labels) {
      // operator[] gives an empty list for a menu that ryx left out, so the mismatch is reported
      // instead of failing to compare.
      EXPECT_EQ(actual.items[label], expected.items[label]) << name << ": " << label;
      menusSeen += expected.items[label].size();
    }
    std::string strings = windresStrings(rc.out);
    EXPECT_EQ(test::runRyx("strings " + path).out, strings) << name;
    stringsSeen += strings.size();
  }
  // These lower bounds keep the test from passing when most files were skipped at the existence
  // check or held nothing.
  EXPECT_GT(menusSeen, 100u);
  EXPECT_GT(stringsSeen, 1000u);
}

}  // namespace
}  // namespace ryx
