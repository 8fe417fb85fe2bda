// ryx info FILE: the parsed image model, one "name: value" per line.
#include <cstdio>

#include "cli/commands.h"
#include "cli/loaded_document.h"

namespace ryx::cli {
namespace {

// Prints the fields in a fixed order, which scripts reading "name: value" lines depend on.
void printModel(const TImageInfo& m) {
  std::printf("fileName: %s\n", m.fileName.c_str());
  std::printf("fileSize: %u\n", m.fileSize);
  std::printf("isMZ: %u\n", m.isMZ);
  std::printf("isPE: %u\n", m.isPE);
  std::printf("dosHeaderSize: %u\n", m.dosHeaderSize);
  std::printf("peOffset: 0x%08X\n", m.peOffset);
  std::printf("imageBase: 0x%08X\n", m.imageBase);
  // When there is no entry point, the value printed is kNone in hex, as disasm tests it.
  std::printf("entryOffset: 0x%08X\n", m.entryOffset);
  std::printf("entryAddress: 0x%08X\n", m.entryAddress);
  std::printf("minRawPointer: 0x%08X\n", m.minRawPointer);
  std::printf("minVirtualAddress: 0x%08X\n", m.minVirtualAddress);
  std::printf("imageEnd: 0x%08X\n", m.imageEnd);
  std::printf("sectionCount: %u\n", unsigned(m.sectionCount));
  // Section lines come from the sections vector, not from the sectionCount printed above.
  for (size_t i = 0; i < m.sections.size(); ++i) {
    const TSection& s = m.sections[i];
    std::printf("section %zu: %s virtualAddress=0x%08X virtualSize=0x%08X rawPointer=0x%08X rawSize=0x%08X "
                "characteristics=0x%08X\n",
                i, s.name, s.virtualAddress, s.virtualSize, s.rawPointer, s.rawSize, s.characteristics);
  }
  std::printf("tlsCallbackCount: %u\n", m.tlsCallbackCount);
  // Indexes both callback arrays up to tlsCallbackCount, so each must hold that many entries.
  for (uint32_t i = 0; i < m.tlsCallbackCount; ++i)
    std::printf("tlsCallback %u: offset=0x%08X slot=0x%08X\n", i, m.tlsCallbackOffsets[i], m.tlsCallbackSlots[i]);
  std::printf("hasImports: %u\n", m.hasImports);
  std::printf("hasExports: %u\n", m.hasExports);
  // Relocations are tested as a truth value and printed as 0 or 1.
  std::printf("hasRelocations: %u\n", m.relocations ? 1u : 0u);
  std::printf("hasResourceMenus: %u\n", m.hasResourceMenus);
  std::printf("hasResourceStrings: %u\n", m.hasResourceStrings);
}

}  // namespace

int infoCommand(const Args& args) {
  // No TArguments parsing here, so a lone "--x" is taken as the path.
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: ryx info FILE\n");
    return 1;
  }
  // loadDocument has already printed why the load failed.
  std::unique_ptr<TDocument> document = loadDocument(args[0], "info");
  if (!document) return 1;
  printModel(document->image());
  return 0;
}

}  // namespace ryx::cli
