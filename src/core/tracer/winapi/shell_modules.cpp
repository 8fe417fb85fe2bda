// comctl32, shell32, shlwapi, ole32 and advapi32 as far as start-up needs
// them. The registry is empty: every key is missing.
#include "core/tracer/winapi/api_table.h"

#include <iterator>
#include <string>
#include <vector>

namespace ryx::winapi {
namespace {

// Returned by every registry open, create and query, since no key or value is ever found.
constexpr uint32_t kErrorFileNotFound = 2;
// StartServiceCtrlDispatcher fails with this code because the program was not started by a service
// manager.
constexpr uint32_t kErrorServiceConnect = 1063;  // not started as a service

void zero(TApiCall& c) { c.returns(0); }
void one(TApiCall& c) { c.returns(1); }
void noKey(TApiCall& c) { c.returns(kErrorFileNotFound); }

// Every folder id resolves to the same directory, written as wide text into arg 4 within 260
// units; 0 (S_OK) is returned whatever copyText reports.
void folderPath(TApiCall& c) {
  c.copyText(c.arg(4), 260, "C:\\users\\traced", true);
  c.returns(0);
}

// Splits at blanks outside double quotes, as the shell does; the pointers
// and the texts in one heap block each.
void commandLineToArgv(TApiCall& c) {
  std::string line, word;
  // At most 0x8000 units of the command line are read.
  c.wideText(c.arg(0), line, 0x8000);
  std::vector<std::string> words;
  bool quoted = false, inWord = false;
  for (char ch : line) {
    // A quote toggles quoting and is dropped but starts a word, so a lone "" gives an empty
    // argument. For example, a "b c" d gives a, "b c" and d. Only spaces separate words; tabs and
    // backslashes stay in the word.
    if (ch == '"') quoted = !quoted, inWord = true;
    else if (ch == ' ' && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += ch;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  // The array holds a pointer per word plus a null terminator; each word is its own wide text from
  // newWideText. A full heap returns 0.
  const uint32_t list = c.process.heap.allocate(uint32_t(4 * words.size() + 4));
  if (!list) return c.returns(0);
  for (size_t i = 0; i < words.size(); ++i) c.put32(list + 4 * uint32_t(i), c.newWideText(words[i]));
  c.put32(list + 4 * uint32_t(words.size()), 0);
  // The word count goes to arg 1.
  c.put32(c.arg(1), uint32_t(words.size()));
  c.returns(list);
}

const TApiFunction kComctl32[] = {
    {"CreateStatusWindowW", [](TApiCall& c) { c.returns(c.process.lastHandle += 4); }, "dwpd"},
    {"CreateToolbarEx", [](TApiCall& c) { c.returns(c.process.lastHandle += 4); }, "pdddpdpdddddd"},
    {"InitCommonControls", zero, ""},
    {"InitCommonControlsEx", one, "p"},
};

constexpr uint32_t kClassNotRegistered = 0x80040154;

// GetStockObject gives each index a fixed, distinct handle of 0x00100000 plus the index.
// SelectObject always reports that base value as the previous object.
const TApiFunction kGdi32[] = {
    {"GetStockObject", [](TApiCall& c) { c.returns(0x00100000 + c.arg(0)); }, "d"},
    {"GetDeviceCaps", [](TApiCall& c) { c.returns(c.arg(1) == 88 || c.arg(1) == 90 ? 96 : c.arg(1) == 12 ? 32 : 0); }, "pd"},
    {"CreateFontIndirectW", [](TApiCall& c) { c.returns(c.process.lastHandle += 4); }, "p"},
    {"CreateFontIndirectA", [](TApiCall& c) { c.returns(c.process.lastHandle += 4); }, "p"},
    {"CreateFontW", [](TApiCall& c) { c.returns(c.process.lastHandle += 4); }, "ddddddddddddw"},
    {"CreatePatternBrush", [](TApiCall& c) { c.returns(c.process.lastHandle += 4); }, "p"},
    {"CreateBitmap", [](TApiCall& c) { c.returns(c.process.lastHandle += 4); }, "ddddp"},
    {"CreateCompatibleDC", [](TApiCall& c) { c.returns(c.process.lastHandle += 4); }, "p"},
    {"SelectObject", [](TApiCall& c) { c.returns(0x00100000); }, "pp"},
    {"DeleteObject", one, "p"},
    // Objects keep no description: what is asked reads as zeros.
    {"GetObjectW", [](TApiCall& c) {
       constexpr uint32_t kLargest = 0x100;  // LOGFONTW and every smaller one fit
       const uint8_t blank[kLargest] = {};
       // The size is clamped to 0x100. The call returns the bytes written, or 0 for a null buffer,
       // a size of 0 or a failed write.
       const uint32_t size = c.arg(1) < kLargest ? c.arg(1) : kLargest;
       c.returns(c.arg(2) && size && c.write(c.arg(2), blank, size) ? size : 0);
     }, "pdp"},
    {"DeleteDC", one, "p"},
};

const TApiFunction kShell[] = {
    {"CommandLineToArgvW", commandLineToArgv, "wp"},
    // The shell's name space is not emulated: no desktop folder object.
    {"SHGetDesktopFolder", [](TApiCall& c) {
       c.put32(c.arg(0), 0);
       c.returns(0x80004001);  // not implemented
     }, "p"},
    // Starting other programs is refused, as CreateProcess is.
    {"ShellExecuteExW", [](TApiCall& c) {
       c.lastError(5);
       c.returns(0);
     }, "p"},
    {"PathSkipRootW", [](TApiCall& c) {
       std::string path;
       c.wideText(c.arg(0), path, 260);
       // Only the "X:\" form has a root to skip; the result lies 6 bytes, three wide units, past
       // the start. UNC and relative paths give 0.
       c.returns(path.size() >= 3 && path[1] == ':' && path[2] == '\\' ? c.arg(0) + 6 : 0);
     }, "w"},
    {"ShellAboutA", [](TApiCall& c) { c.waits(1); }, "pssp"},
    {"ShellAboutW", [](TApiCall& c) { c.waits(1); }, "pwwp"},
    {"ExtractIconA", zero, "psd"},
    {"ExtractIconW", zero, "pwd"},
    {"SHGetFolderPathW", folderPath, "pdpdp"},
    {"SHGetSpecialFolderPathW", [](TApiCall& c) { c.copyText(c.arg(1), 260, "C:\\users\\traced", true); c.returns(1); }, "ppdd"},
};

const TApiFunction kOle32[] = {
    {"CoInitialize", zero, "p"},
    {"CoInitializeEx", zero, "pd"},
    {"OleInitialize", zero, "p"},
    {"CoUninitialize", zero, ""},
    {"OleUninitialize", zero, ""},
    {"CoCreateInstance", [](TApiCall& c) {
       // The interface pointer is cleared before the failure is returned.
       c.put32(c.arg(4), 0);
       c.returns(kClassNotRegistered);
     }, "ppdpp"},
};

const TApiFunction kAdvapi32[] = {
    {"RegOpenKeyExA", noKey, "psddp"},
    {"RegOpenKeyExW", noKey, "pwddp"},
    {"RegOpenKeyA", noKey, "psp"},
    {"RegOpenKeyW", noKey, "pwp"},
    {"RegCreateKeyA", noKey, "psp"},
    {"RegCreateKeyW", noKey, "pwp"},
    {"RegCreateKeyExA", noKey, "psdpddppp"},
    {"RegCreateKeyExW", noKey, "pwdpddppp"},
    {"RegQueryValueExA", noKey, "pspppp"},
    {"RegQueryValueExW", noKey, "pwpppp"},
    {"RegCloseKey", zero, "p"},
    {"StartServiceCtrlDispatcherW", [](TApiCall& c) { c.lastError(kErrorServiceConnect); c.returns(0); }, "p"},
    {"StartServiceCtrlDispatcherA", [](TApiCall& c) { c.lastError(kErrorServiceConnect); c.returns(0); }, "p"},
};

}  // namespace

// Exported so the API table can look these handlers up by name.
const TApiGroup kGdi32Objects = {kGdi32, std::size(kGdi32)};
const TApiGroup kComctl32Controls = {kComctl32, std::size(kComctl32)};
const TApiGroup kShellFolders = {kShell, std::size(kShell)};
const TApiGroup kOle32Start = {kOle32, std::size(kOle32)};
const TApiGroup kAdvapi32Registry = {kAdvapi32, std::size(kAdvapi32)};

}  // namespace ryx::winapi
