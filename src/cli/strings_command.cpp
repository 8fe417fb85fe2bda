// ryx strings FILE: every string of the string tables (first language of each
// block) as "ID: TEXT", the id in decimal and the text in UTF-8 with newline,
// carriage return and tab written as \n, \r and \t.
#include <cstdio>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/loaded_document.h"
#include "core/resources/menu_resources.h"
#include "core/resources/string_table.h"

namespace ryx::cli {
namespace {

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

}  // namespace

int stringsCommand(const Args& args) {
  TArguments a;
  if (const char* error = a.split(args, {}, {})) return usageError("strings", error, "usage: ryx strings FILE\n");
  std::unique_ptr<TDocument> document = loadDocument(a.file(), "strings");
  if (!document) return 1;
  TBlockLock lock(document->block());
  TScanImage image(document->image(), lock.bytes());
  if (!image.isPE()) return 0;
  for (const TResourceString& s : readStringTable(image).strings)
    std::printf("%u: %s\n", s.id, escaped(utf8FromUtf16(stringText(image, s))).c_str());
  return 0;
}

}  // namespace ryx::cli
