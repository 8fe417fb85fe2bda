// Any bytes as a project file: the reader never reads outside them, what it
// reads whole writes back to a file that reads the same and writes the same
// bytes again, and whatever it read goes into a document without harm.
// Records of version 229 and stack lengths of 0 keep whole files small enough
// for the fuzzer to reach every section.
#include <cstdint>
#include <cstdlib>

#include "core/document/document.h"
#include "core/project/project_apply.h"
#include "core/project/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryx;
  if (size > (1u << 20)) return 0;
  const TProjectRead r = readProject(data, size);
  if (!r.error) {
    const std::vector<uint8_t> bytes = writeProject(r.contents);
    const TProjectRead again = readProject(bytes.data(), bytes.size());
    if (again.error || again.contents.names != r.contents.names ||
        again.contents.jcRefs.records() != r.contents.jcRefs.records() || again.contents.impRefs != r.contents.impRefs ||
        again.contents.strRefs != r.contents.strRefs || again.contents.menuRefs != r.contents.menuRefs ||
        again.contents.traceState != r.contents.traceState || again.contents.history != r.contents.history)
      std::abort();
    if (writeProject(again.contents) != bytes) std::abort();
  }
  TDocument document;
  applyProjectAnalysis(document, r.contents);
  return 0;
}
