// objdump's instruction listing (-d -M intel), one record per instruction
// line: its address, length and text. The agreement tests compare the
// decoder with it.
#pragma once
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ryx::test {

inline const char* const kObjdump = "i686-w64-mingw32-objdump";

struct ObjdumpInstruction {
  uint32_t address;
  uint32_t length;
  std::string text;
};

inline bool haveObjdump() {
  return std::system((std::string(kObjdump) + " --version > /dev/null 2>&1").c_str()) == 0;
}

// `options` go before the file name: "-d" for a PE file, "-D -b binary -m
// i386" for a flat binary.
inline std::vector<ObjdumpInstruction> runObjdump(const std::string& path, const std::string& options = "-d") {
  std::vector<ObjdumpInstruction> out;
  std::string command = std::string(kObjdump) + " " + options + " -M intel --insn-width=16 '" + path + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe.get())) {
    // " 7b601009:\t83 ec 0c      \tsub    esp,0xc"
    char* colon = std::strstr(line, ":\t");
    if (!colon) continue;
    char* end = nullptr;
    uint32_t address = uint32_t(std::strtoul(line, &end, 16));
    if (end != colon) continue;
    char* bytes = colon + 2;
    char* tab = std::strchr(bytes, '\t');
    uint32_t length = 0;
    for (char* p = bytes; *p && p != tab; ++p)
      if (std::isxdigit(static_cast<unsigned char>(p[0])) && std::isxdigit(static_cast<unsigned char>(p[1]))) {
        ++length;
        ++p;
      }
    if (!tab) {  // continuation of an instruction longer than the byte column
      if (!out.empty()) out.back().length += length;
      continue;
    }
    std::string text(tab + 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    out.push_back({address, length, text});
  }
  return out;
}

}  // namespace ryx::test
