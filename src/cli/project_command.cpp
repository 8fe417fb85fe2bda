// ryx project show P.ryx | save FILE OUT.ryx [--extreme] | resave P.ryx OUT.ryx
//
// show prints what a project file holds without loading its executable:
//   file: PATH
//   version: N
//   view: bits=N hex=N virtual=N strings=N
//   0x%08X TEXT                                  per name, in file order
//   registers: eax=%08X ... edi=%08X efl=%08X eip=%08X
//   breakpoint %08X                              per breakpoint
//   history KIND %08X HEX                        per entry, oldest first
//   jc TARGET SOURCE KIND
//   imp 0x%08X MODULEOFF NAMEOFF: OFF ...       IAT address, name offsets, uses
//   str ID TEXTOFF: OFF/KIND ...  and  menu ID TEXTOFF: OFF/KIND ...
// A damaged file prints what was read, then the loader's message, exit 1.
//
// save writes the project a window saves right after loading and scanning
// FILE; resave loads a project as the window does (its executable must be
// found) and saves it again with the stored top offset.
#include <cstdio>
#include <filesystem>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/loaded_document.h"
#include "cli/output_file.h"
#include "core/listing/listing_view.h"
#include "core/project/project_apply.h"
#include "core/settings/settings.h"
#include "core/tracer/fixed_regs.h"
#include "core/tracer/return_manager.h"
#include "core/util/file_checks.h"

namespace ryx::cli {
namespace {

const char kUsage[] =
    "usage: ryx project show P.ryx\n"
    "       ryx project save FILE OUT.ryx [--extreme]\n"
    "       ryx project resave P.ryx OUT.ryx\n";

int messageFailure(const TMessage& m) { return commandError("project", m.caption + " " + m.text); }

void warnIfNewer(const TProjectRead& r) {
  if (r.newerVersion()) {
    const TMessage m = newerProjectMessage();
    std::fprintf(stderr, "ryx project: %s %s\n", m.caption.c_str(), m.text.c_str());
  }
}

void printIdRefs(const char* label, const TIdRefs& table, const char* idFormat) {
  for (const TIdRef& r : table) {
    std::printf("%s ", label);
    std::printf(idFormat, r.id);
    std::printf(" %08X:", r.textOffset);
    for (const TMIntType& use : r.refs) std::printf(" %08X/%u", use.offset, unsigned(use.kind));
    std::printf("\n");
  }
}

void printContents(const TProjectContents& c) {
  const TProjectHeader& h = c.header;
  std::printf("file: %s\n", c.fileName.c_str());
  std::printf("version: %u\n", unsigned(h.version));
  std::printf("view: bits=%u hex=%u virtual=%u strings=%u\n", unsigned(h.bits), unsigned(h.hexMode),
              unsigned(h.virtualOffsets), unsigned(h.autoStrings));
  for (const auto& [address, text] : c.names) std::printf("0x%08X %s\n", address, text.c_str());
  if (!c.traceState.empty()) {
    TFixedRegs regs;
    regs.load(c.traceState.data(), c.traceState.size(), h.version);
    static const char* const kNames[8] = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"};
    std::printf("registers:");
    for (uint32_t r = 0; r < 8; ++r) std::printf(" %s=%08X", kNames[r], regs.reg(r));
    std::printf(" efl=%08X eip=%08X\n", regs.eflags(), regs.eip);
    for (const TBreakPoint& b : regs.breakPoints()) std::printf("breakpoint %08X\n", b.fileOffset);
  }
  if (!c.history.empty()) {
    TReturnManager history;
    history.load(c.history.data(), c.history.size());
    for (uint32_t i = 0; i < history.count(); ++i) {
      const ReturnEntry& e = history.entry(i);
      std::printf("history %d %08X %u\n", int(e.kind), e.fileOffset, e.hexMode);
    }
  }
  for (const TJCRef& r : c.jcRefs.records()) std::printf("jc %08X %08X %u\n", r.target, r.source, unsigned(r.kind));
  for (const TImpRef& r : c.impRefs) {
    std::printf("imp 0x%08X %08X %08X:", r.iatAddress, r.moduleNameOffset, r.nameOffset);
    for (TMInt site : r.refs) std::printf(" %08X", site);
    std::printf("\n");
  }
  printIdRefs("str", c.strRefs, "%u");
  printIdRefs("menu", c.menuRefs, "%d");
}

int show(const Args& args) {
  if (args.size() != 1 || args[0].rfind("--", 0) == 0) return usageError("project", "show takes P.ryx", kUsage);
  const TProjectRead r = readProjectFile(args[0]);
  if (r.error && r.error->fault == TProjectFault::Open) return messageFailure(projectErrorMessage(*r.error, args[0]));
  warnIfNewer(r);
  printContents(r.contents);
  return r.error ? messageFailure(projectErrorMessage(*r.error, args[0])) : 0;
}

int write(const TProjectContents& contents, const std::string& out) {
  const TProjectSaveFault fault = saveProjectFile(out, writeProject(contents), contents.fileName);
  return fault == TProjectSaveFault::None ? 0 : messageFailure(projectSaveMessage(fault, out));
}

// The path as the system's own full-path form writes it.
std::string fullPath(const std::string& path) {
  return std::filesystem::absolute(std::filesystem::path(path)).lexically_normal().string();
}

int save(const Args& args) {
  TArguments a;
  Args rest(args.begin(), args.end());
  std::string out;
  if (rest.size() >= 2 && rest[1].rfind("--", 0) != 0) {
    out = rest[1];
    rest.erase(rest.begin() + 1);
  }
  if (const char* error = a.split(rest, {"--extreme"}, {})) return usageError("project", error, kUsage);
  if (out.empty()) return usageError("project", "save takes FILE and OUT.ryx", kUsage);
  if (const char* error = checkOutput(a.file(), out)) return usageError("project", error, kUsage);
  std::unique_ptr<TDocument> document = loadDocument(a.file(), "project");
  if (!document) return 1;
  document->placeViewAfterLoad(TSettings());
  document->nameExports();
  document->runScan(TScanOptions{a.has("--extreme"), instructionSetOf(TSettings())}, TScanCallbacks{});
  return write(projectOf(*document, fullPath(a.file())), out);
}

int resave(const Args& args) {
  if (args.size() != 2 || args[0].rfind("--", 0) == 0 || args[1].rfind("--", 0) == 0)
    return usageError("project", "resave takes P.ryx and OUT.ryx", kUsage);
  if (const char* error = checkOutput(args[0], args[1])) return usageError("project", error, kUsage);
  const TProjectRead r = readProjectFile(args[0]);
  if (r.error && r.contents.sectionsStarted == 0) return messageFailure(projectErrorMessage(*r.error, args[0]));
  warnIfNewer(r);
  if (r.contents.fileNameTooLong) {
    const TMessage m = longFileNameMessage();
    std::fprintf(stderr, "ryx project: %s %s\n", m.caption.c_str(), m.text.c_str());
  }
  // Nobody can be asked here: network and device paths are not opened.
  const TExecutableChoice choice = chooseProjectExecutable(r.contents, "", canReadFile, TUnsafePath::Skip);
  if (choice.step != TExecutableStep::Load)
    return commandError("project", "cannot find the executable '" + r.contents.fileName + "'");
  if (isSameFile(choice.path, args[1])) return commandError("project", "OUT.ryx must not be the project's executable");
  std::unique_ptr<TDocument> document = loadDocument(choice.path, "project");
  if (!document) return 1;
  document->placeViewAfterLoad(TSettings());
  for (uint32_t command : projectViewCommands(r.contents.header, document->view))
    runViewCommand(document->view, command, document->image());
  applyProjectAnalysis(*document, r.contents);
  if (r.error) return messageFailure(projectErrorMessage(*r.error, args[0]));
  document->view.TopOffset = r.contents.header.topOffset;
  return write(projectOf(*document, choice.path), args[1]);
}

}  // namespace

int projectCommand(const Args& args) {
  const std::string sub = args.empty() ? "" : args[0];
  const Args rest(args.begin() + (args.empty() ? 0 : 1), args.end());
  if (sub == "show") return show(rest);
  if (sub == "save") return save(rest);
  if (sub == "resave") return resave(rest);
  return usageError("project", "show, save or resave", kUsage);
}

}  // namespace ryx::cli
