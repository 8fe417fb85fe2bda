/*
 * Formats the API log window's rows and console text. It also tracks how much of an emulated
 * process's log and console a window already shows, so each refresh reports the new rows, whether
 * the console changed, or that everything must be redrawn.
 */
#include "core/tracer/api_log_view.h"

#include <cstdio>

namespace ryx {

std::string apiLogLine(const TApiCallRecord& call) {
  char site[16];
  // Eight hex digits and two spaces plus the terminator fit in 16 bytes.
  std::snprintf(site, sizeof site, "%08X  ", call.site);
  return site + call.text;
}

std::string consoleBoxText(const std::string& console) {
  std::string out;
  out.reserve(console.size() + console.size() / 16);
  for (size_t i = 0; i < console.size(); ++i) {
    const char c = console[i];
    if (c == '\r') {
      // A "\r\n" pair consumes both bytes, so it gives one line break, not two.
      if (i + 1 < console.size() && console[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c ? c : ' ';
    }
  }
  return out;
}

TApiLogChange TApiLogFeed::update(const TEmulatedProcess* process) {
  TApiLogChange change;
  const size_t rows = process ? process->log.size() : 0;
  const size_t consoleBytes = process ? process->console.size() : 0;
  // Another process, or a record that shrank: a new trace began.
  change.restart = process != process_ || rows < rows_ || consoleBytes < consoleBytes_;
  if (change.restart) {
    rows_ = 0;
    consoleBytes_ = 0;
  }
  change.firstNewRow = rows_;
  change.rowCount = rows;
  // Only sizes are compared; after a restart the shown size is 0, so any non-empty console counts
  // as changed.
  change.consoleChanged = consoleBytes != consoleBytes_;
  process_ = process;
  rows_ = rows;
  consoleBytes_ = consoleBytes;
  return change;
}

}  // namespace ryx
