// Writing a file without ever leaving a truncated or half-written file where
// the user's file was: the new content goes into a new file of its own in the
// same folder (new_file.h), is flushed to the disk, and only then takes the
// target's name. With backups on, the previous file becomes the ".bak" file
// by renaming. Every file the program writes goes this way. Failures come
// back as values; the window shows them.
#pragma once
#include <cstdint>
#include <string>

#include "core/saving/save_message.h"
#include "core/saving/save_plan.h"

namespace ryx {

// The backup's name: everything from the file name's last dot replaced by
// ".bak", or ".bak" appended when the name has no dot (a dot in a folder name
// does not count).
std::string backupName(const std::string& fileName);
// The same rule for any extension (with its dot): ".map", ".def".
std::string withExtension(const std::string& fileName, const std::string& extension);

enum class SaveError : uint8_t {
  None,
  Create,   // the temporary file could not be created
  Write,    // a write or the flush failed; `position` and `length` tell which
  Backup,   // the previous file could not become the backup; nothing changed
  Replace,  // the new file could not take the target's name, or the name is a
            // folder, pipe or device, never replaced; nothing changed
};

struct TSaveResult {
  SaveError error = SaveError::None;
  uint64_t position = 0;  // Write: the output position reached
  uint64_t length = 0;    // Write: the failed write's length
  std::string backupName; // Backup: the name the previous file should have had
  bool ok() const { return error == SaveError::None; }
};

// Writes the plan's bytes to `path`; with `backup` the existing file becomes
// its backup. On any failure the file at `path` (and an existing backup when
// no new one was made) is as it was, and no temporary file is left behind.
TSaveResult writePlan(const std::string& path, const TSavePlan& plan, const uint8_t* image, uint64_t imageSize,
                      bool backup);

// The message of a failed save, as the save of the unchanged layout shows it.
TSaveMessage saveFileMessage(const TSaveResult& r, const std::string& path);
// The same for the enlarged save, whose write message names the position.
TSaveMessage saveEnlargedMessage(const TSaveResult& r, const std::string& path);
// The question asked when the backup could not be made: save without one?
TSaveMessage backupQuestion(const TSaveResult& r);

}  // namespace ryx
