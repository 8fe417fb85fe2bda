/*
 * Supports the listing tests by driving the listing window and the command-line program side by
 * side. PaintedRows forces a repaint at once and reads the screen rows back with their markup
 * stripped. RyxLines starts ryx.exe from the test program's own folder, sends its stdout and
 * stderr into one pipe, and splits what it collects into lines. ListOptionsOf turns the window's
 * view state into "ryx list" options, so the two outputs can be compared row for row. Click, Key
 * and VScroll send input and then pump the harness, so the effects are done before the caller
 * checks them.
 */
#include "listing_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/listing/coloured_runs.h"
#include "core/settings/settings.h"

namespace ryx::test {
namespace {

// ryx.exe is built beside the test program.
std::string RyxPath() {
  char path[MAX_PATH];
  // Everything up to and including the last backslash is kept, so a module at "C:\b\tests.exe"
  // gives "C:\b\ryx.exe".
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n);
  return s.substr(0, s.find_last_of('\\') + 1) + "ryx.exe";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // One trailing '\r' is dropped from each line, and text after the last '\n' is not returned, so
  // "a\r\nb" yields only "a".
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::vector<std::string> PaintedRows(AppHarness& h) {
  // UpdateWindow runs the pending WM_PAINT at once, so the screen rows read below are the ones
  // just painted.
  InvalidateRect(h.doc().GetHandle(), nullptr, TRUE);
  UpdateWindow(h.doc().GetHandle());
  const TListingScreen& s = h.doc().Listing().Screen();
  std::vector<std::string> rows;
  for (uint32_t i = 0; i < s.RowCount; ++i) {
    // The row is copied so that stripMarkup edits the copy rather than the listing's own screen.
    TListingRow row = s.Rows[i];
    stripMarkup(row.text);
    rows.push_back(row.text);
  }
  return rows;
}

std::vector<std::string> RyxList(const std::string& file, const std::string& options) {
  return RyxLines("list \"" + file + "\" " + options);
}

std::vector<std::string> RyxLines(const std::string& arguments) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &sa, 0)) return {"no pipe"};
  // The read end is made non-inheritable so that the child inherits only the write end.
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = si.hStdError = write;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi = {};
  std::string command = "\"" + RyxPath() + "\" " + arguments;
  // CreateProcessA may write into the command-line buffer, so it gets the string's own storage
  // rather than a constant.
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
    CloseHandle(read);
    CloseHandle(write);
    return {"cannot start " + command};
  }
  // Closing the parent's copy of the write end leaves the child as its only holder, so ReadFile
  // fails or reads zero bytes once the child exits instead of blocking.
  CloseHandle(write);
  std::string out;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got) out.append(buffer, got);
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(read);
  return Lines(out);
}

std::string ListOptionsOf(win::TDWin& doc) {
  char range[64];
  std::snprintf(range, sizeof range, "--from 0x%X --lines %u", doc.View().TopOffset, doc.Listing().Screen().RowCount);
  std::string options = range;
  if (doc.View().HexMode) options += " --hex";
  options += doc.View().Bits == 16 ? " --bits 16" : " --bits 32";
  if (!doc.View().VirtualOffsets) options += " --offsets";
  if (doc.View().AutoStrings) options += " --strings";
  if (doc.App().Settings().MarkBasedRelocations) options += " --relocs";
  if (doc.ScanMode()) options += " --extreme";
  // The columns are the paint width counted in whole cells, so 800 pixels at 8-pixel cells gives
  // 100. A zero CharWidth skips the option rather than dividing by it.
  if (doc.Listing().CharWidth() > 0) options += " --columns " + std::to_string(doc.Listing().Screen().PaintWidth / uint32_t(doc.Listing().CharWidth()));
  return options;
}

void Click(AppHarness& h, win::TButtonGadget* button) {
  button->LButtonDown({0, 0});
  button->LButtonUp({0, 0}, true);
  h.pump();
}

void Key(AppHarness& h, WPARAM key) {
  PostMessageW(h.doc().GetHandle(), WM_KEYDOWN, key, 0);
  h.pump();
}

void VScroll(AppHarness& h, WORD request, WORD thumb) {
  SendMessageW(h.doc().GetHandle(), WM_VSCROLL, MAKEWPARAM(request, thumb), 0);
  h.pump();
}

int ScrollMax(AppHarness& h) {
  int lo = 0, hi = 0;
  GetScrollRange(h.doc().GetHandle(), SB_VERT, &lo, &hi);
  return hi;
}

ScrollInfoBound::ScrollInfoBound() : libraries_(win::BindRuntimeFunctions()) {}
ScrollInfoBound::~ScrollInfoBound() { win::FreeRuntimeLibraries(libraries_); }

}  // namespace ryx::test
