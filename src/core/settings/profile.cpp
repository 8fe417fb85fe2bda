/*
 * Reads and writes the INI-format settings file line by line. Every lookup reads the whole file
 * through readLines and scans it with sectionName and keyValue, matching names with sameName.
 * writeString reads the file the same way, replaces or inserts one line, and writes the whole text
 * back through writePlan. A missing file reads as empty, so reads return their defaults and the
 * first write creates the file.
 */
#include "core/settings/profile.h"

#include <cctype>
#include <optional>
#include <sstream>
#include <vector>

#include "core/saving/file_save.h"
#include "core/util/file_read.h"

namespace ryx {
namespace {

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// Case is ignored only through tolower on each byte, so "general" matches "General".
bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::vector<std::string> readLines(const std::string& path) {
  std::vector<std::string> lines;
  const std::optional<std::vector<uint8_t>> bytes = readRegularFile(path);
  // A missing or unreadable file gives no lines.
  if (!bytes) return lines;
  std::istringstream in(std::string(bytes->begin(), bytes->end()));
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// "[name]" -> name; "" for other lines.
bool sectionName(const std::string& line, std::string& name) {
  std::string t = trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  size_t close = t.find(']');
  // Without a closing bracket the name runs to the end of the line, so "[Colors" names Colors.
  name = trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

// "key = value" -> key, value; false for comments and lines without "=".
bool keyValue(const std::string& line, std::string& key, std::string& value) {
  std::string t = trim(line);
  if (t.empty() || t[0] == ';') return false;
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = trim(t.substr(0, eq));
  value = trim(t.substr(eq + 1));
  // One pair of matching quotes around the value is removed: "abc" in double quotes gives abc,
  // while a value opened by ' and closed by " stays as it is.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return true;
}

int32_t parseDecimal(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint32_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + uint32_t(s[i++] - '0');
  return int32_t(negative ? 0u - v : v);
}

}  // namespace

bool TProfileFile::lookup(const std::string& section, const std::string& key, std::string& value) const {
  bool inSection = false;
  for (const std::string& line : readLines(path_)) {
    std::string name, k;
    if (sectionName(line, name)) {
      // Each header resets the state, so a section name that appears twice is searched in both
      // places; the first matching key wins.
      inSection = sameName(name, section);
    } else if (inSection && keyValue(line, k, value) && sameName(k, key)) {
      return true;
    }
  }
  return false;
}

int32_t TProfileFile::getInt(const std::string& section, const std::string& key, int32_t def) const {
  std::string value;
  // An empty value, as in "Font_size=", reads as the default rather than as 0.
  if (!lookup(section, key, value) || value.empty()) return def;
  return parseDecimal(value);
}

bool TProfileFile::hasKey(const std::string& section, const std::string& key) const {
  std::string value;
  return lookup(section, key, value);
}

bool TProfileFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
  std::vector<std::string> lines = readLines(path_);
  std::string entry = key + "=" + value;
  bool inSection = false, done = false;
  size_t insertAt = std::string::npos;  // behind the section's last key
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    std::string name, k, v;
    if (sectionName(lines[i], name)) {
      // Only the first block of a matching section is edited; the scan ends at the next header.
      if (inSection) break;
      inSection = sameName(name, section);
      if (inSection) insertAt = i + 1;
    } else if (inSection && keyValue(lines[i], k, v)) {
      if (sameName(k, key)) {
        lines[i] = entry;
        done = true;
      }
      // insertAt follows the last key line, so blank lines and comments that close the section
      // stay below a new key.
      insertAt = i + 1;
    }
  }
  if (!done) {
    if (insertAt != std::string::npos) {
      lines.insert(lines.begin() + long(insertAt), entry);
    } else {
      // With no such section, the section and the key are appended at the end of the file.
      lines.push_back("[" + section + "]");
      lines.push_back(entry);
    }
  }
  std::ostringstream text;
  // Lines read from a CRLF file still end in '\r' and only get "\n"; the others get "\r\n", so
  // every written line ends in CRLF.
  for (const std::string& line : lines) text << line << (line.empty() || line.back() != '\r' ? "\r\n" : "\n");
  const std::string bytes = text.str();
  // The text replaces the whole file; the result is whether writePlan reports success.
  return writePlan(path_, wholeImagePlan(uint32_t(bytes.size())), reinterpret_cast<const uint8_t*>(bytes.data()),
                   bytes.size(), false)
      .ok();
}

}  // namespace ryx
