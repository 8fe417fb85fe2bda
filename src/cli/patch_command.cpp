// ryx patch FILE --at OFF --hex "B8 01 00 00 00" --out OUT: changes the bytes
// at OFF through the program's one byte-change operation and writes the
// result to OUT as the window's save does (no backup); FILE is never touched.
#include <vector>

#include "cli/commands.h"
#include "cli/arguments.h"
#include "cli/loaded_document.h"
#include "cli/output_file.h"
#include "core/editing/hex_bytes.h"
#include "core/document/undo_history.h"
#include "core/ui/prompt.h"

namespace ryx::cli {
namespace {

constexpr const char* kUsage = "usage: ryx patch FILE --at OFF --hex \"HEX BYTES\" --out OUT\n";

struct Options {
  std::string file, out;
  uint32_t at = 0;
  std::vector<uint8_t> bytes;
};

// Null on success, else the message.
const char* parseOptions(const Args& args, Options& o) {
  TArguments a;
  const char* error = a.split(args, {}, {"--at", "--hex", "--out"});
  if (error) return error;
  if (!a.has("--at") || !a.has("--hex") || !a.has("--out")) return "--at, --hex and --out are needed";
  if ((error = a.number("--at", o.at))) return error;
  if (!parseHexBytes(a.value("--hex"), o.bytes)) return "--hex takes hex digit pairs";
  o.file = a.file();
  o.out = a.value("--out");
  return checkOutput(o.file, o.out);
}

}  // namespace

int patchCommand(const Args& args) {
  Options o;
  if (const char* error = parseOptions(args, o)) return usageError("patch", error, kUsage);
  std::unique_ptr<TDocument> document = loadDocument(o.file, "patch");
  if (!document) return 1;
  if (!document->ChangeMemory(o.at, o.bytes.data(), uint32_t(o.bytes.size())))
    return messageError("patch", {kInvalidChangeText, kInvalidChangeCaption, MsgIcon::Exclamation});
  return saveExitCode("patch", document->save(o.out, false, true));
}

}  // namespace ryx::cli
