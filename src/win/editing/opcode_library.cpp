/*
 * Loads the assembler library by an absolute path built from a folder and looks up its 32-bit and
 * 16-bit entry points; assemble picks one per call, and the destructor frees the module.
 * ProgramFolder supplies that folder from the running executable's own path.
 */
#include "win/editing/opcode_library.h"

#include "core/editing/instruction_assembly.h"

namespace ryx::win {
namespace {

template <class T>
T Entry(HMODULE module, const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // Zero means failure and n == MAX_PATH means a truncated path; both give an empty folder, which
  // the constructor rejects as too short.
  if (n == 0 || n >= MAX_PATH) return L"";
  std::wstring folder(path, n);
  const size_t slash = folder.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"" : folder.substr(0, slash + 1);
}

TOpcodeLibrary::TOpcodeLibrary(const std::wstring& folder) {
  // Only a full path: a bare name would be looked up in the current directory too.
  if (folder.size() < 3 || (folder[1] != L':' && folder.compare(0, 2, L"\\\\") != 0)) return;
  std::wstring path = folder;
  if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
  for (const char* c = kAssemblerLibraryName; *c; ++c) path += wchar_t(*c);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  // With an absolute path, LOAD_WITH_ALTERED_SEARCH_PATH starts the search for the library's
  // dependencies in its own folder.
  module_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module_) return;
  entry_ = Entry<TEntry>(module_, kAssemblerEntry);
  entry16_ = Entry<TEntry>(module_, kAssemblerEntry16);
}

TOpcodeLibrary::~TOpcodeLibrary() {
  if (module_) FreeLibrary(module_);
}

uint32_t TOpcodeLibrary::assemble(uint8_t* code, const char* text, uint32_t address, bool code16) const {
  // A 16-bit request without an opcode16 entry falls back to the 32-bit entry; with no entry at
  // all, 0 reports nothing assembled.
  const TEntry entry = code16 && entry16_ ? entry16_ : entry_;
  return entry ? entry(code, text, address) : 0;
}

}  // namespace ryx::win
