// The file a save writes before it takes the target's name: created new, with
// an unpredictable name in the target's folder, so it never opens anything
// that was already there (a file, or a link leading elsewhere). Until it has
// replaced the target, it is removed when it goes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace ryx {

class TNewFile {
 public:
  explicit TNewFile(const std::string& target);
  ~TNewFile();
  TNewFile(const TNewFile&) = delete;
  TNewFile& operator=(const TNewFile&) = delete;

  bool created() const { return handle_ >= 0; }
  // All the bytes, or false.
  bool write(const uint8_t* data, size_t length);
  // Pushes the bytes to the disk and closes the file; it takes the access
  // rights of the file at `rightsFrom` when there is one.
  bool finish(const std::string& rightsFrom);
  // Gives the finished file the target's name, replacing the file there.
  bool replaceTarget();

 private:
  std::string target_;
  std::string path_;
  int handle_ = -1;
  bool onDisk_ = false;  // the file is there under path_, to be removed
};

// Gives `from` the name `to` in one step, replacing a file of that name.
bool renameOver(const std::string& from, const std::string& to);

}  // namespace ryx
