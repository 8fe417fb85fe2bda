/*
 * Loads a command's file into a new document and prints any failure or header note on stderr as
 * "ryx COMMAND: …". The two callback makers send scan and name-file reports to showMessage.
 */
#include "cli/loaded_document.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/document/status_texts.h"
#include "core/ui/prompt.h"

namespace ryx::cli {

std::unique_ptr<TDocument> loadDocument(const std::string& path, const char* command) {
  auto document = std::make_unique<TDocument>();
  const LoadError error = document->load(path);
  if (error == LoadError::Open) {
    // errno is read right after the failed load, before anything else can change it.
    std::fprintf(stderr, "ryx %s: cannot open %s: %s\n", command, path.c_str(), std::strerror(errno));
    return nullptr;
  }
  if (error != LoadError::None) {
    std::fprintf(stderr, "ryx %s: cannot load %s: %s\n", command, path.c_str(),
                 loadErrorText(error, path).text.c_str());
    return nullptr;
  }
  // A header note is only printed; the document is still returned.
  const std::string note = headerNoteText(document->image());
  if (!note.empty()) std::fprintf(stderr, "ryx %s: %s: %s\n", command, path.c_str(), note.c_str());
  return document;
}

TScanCallbacks reportingScanCallbacks() {
  TScanCallbacks callbacks;
  callbacks.Report = [](const TMessage& message) { showMessage(message); };
  return callbacks;
}

TNameFileCallbacks reportingNameFileCallbacks() {
  TNameFileCallbacks callbacks;
  callbacks.Report = [](const TMessage& message) { showMessage(message); };
  return callbacks;
}

}  // namespace ryx::cli
