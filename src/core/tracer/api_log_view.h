// The API log window's model: the trace's emulated calls in order, one row
// each, and the console's output.
// It reads the emulated process's record and keeps only how much of it the
// window already shows, so the history lives as long as the process: a
// trace reset or a load, which start a new process, empty the log.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/tracer/winapi/emulated_process.h"

namespace ryx {

// A call as one row of the list: its site, then the record's text
// (MODULE!NAME, the arguments with texts quoted, EAX after the call):
// "00401000  KERNEL32.dll!GetVersion() = 1DB10106".
std::string apiLogLine(const TApiCallRecord& call);
// The console's output for a multi-line text box: every line break, "\n",
// "\r\n" or a lone "\r", becomes "\r\n"; a zero byte shows as a blank.
std::string consoleBoxText(const std::string& console);

// What the window must do to catch up with the process.
struct TApiLogChange {
  bool restart = false;         // drop every shown row and the console text first
  size_t firstNewRow = 0;       // rows from here on are new
  size_t rowCount = 0;          // rows the log has now
  bool consoleChanged = false;  // the console's text differs from the one shown
};

// Follows one window's view of the log from refresh to refresh.
class TApiLogFeed {
 public:
  // `process` is null without an emulated trace (the setting off, or before
  // a load): the log is empty.
  TApiLogChange update(const TEmulatedProcess* process);

 private:
  const TEmulatedProcess* process_ = nullptr;
  size_t rows_ = 0;
  size_t consoleBytes_ = 0;
};

}  // namespace ryx
