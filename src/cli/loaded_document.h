// The file of a command line, loaded into a document; failures are printed
// on stderr.
#pragma once
#include <memory>
#include <string>

#include "core/document/document.h"

namespace ryx::cli {

// Null after printing "ryx COMMAND: cannot ..." when the file cannot be read.
std::unique_ptr<TDocument> loadDocument(const std::string& path, const char* command);

// Scan callbacks that print what the scan reports on stderr.
TScanCallbacks reportingScanCallbacks();
// Name-file callbacks that print an import's refusals on stderr.
TNameFileCallbacks reportingNameFileCallbacks();

}  // namespace ryx::cli
