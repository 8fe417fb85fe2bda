// Settings-file access in the Windows profile ("INI") format: integer reads
// with a default and string writes, sections and keys matched without regard
// to case. The file is read on every call and rewritten on every write, as
// the system's profile functions behave, so outside edits are seen at once.
#pragma once
#include <cstdint>
#include <string>

namespace ryx {

class IProfile {
 public:
  virtual ~IProfile() = default;
  // The key's value as a decimal integer (leading blanks and a sign allowed,
  // parsing stops at the first non-digit, no digits read as 0); the default
  // when the file, section or key is missing or the value is empty.
  virtual int32_t getInt(const std::string& section, const std::string& key, int32_t def) const = 0;
  // Whether the key exists (with any value).
  virtual bool hasKey(const std::string& section, const std::string& key) const = 0;
  // Sets the key, creating the file, the section and the key as needed;
  // false when the file cannot be written.
  virtual bool writeString(const std::string& section, const std::string& key, const std::string& value) = 0;

  bool writeInt(const std::string& section, const std::string& key, int64_t value) {
    return writeString(section, key, std::to_string(value));
  }
};

class TProfileFile : public IProfile {
 public:
  explicit TProfileFile(std::string path) : path_(std::move(path)) {}
  int32_t getInt(const std::string& section, const std::string& key, int32_t def) const override;
  bool hasKey(const std::string& section, const std::string& key) const override;
  bool writeString(const std::string& section, const std::string& key, const std::string& value) override;
  const std::string& path() const { return path_; }

 private:
  bool lookup(const std::string& section, const std::string& key, std::string& value) const;
  std::string path_;
};

}  // namespace ryx
