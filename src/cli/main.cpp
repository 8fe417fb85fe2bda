// ryx: prints what the disassembler shows, for scripts and tests.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "cli/commands.h"

namespace {

// One table row per subcommand. usage is the line shown in the general help, not the command's own
// message.
struct Command {
  const char* name;
  int (*run)(const ryx::cli::Args&);
  const char* usage;
};

// Lookup and help both follow this order; the first exact name match wins.
const Command kCommands[] = {
    {"info", ryx::cli::infoCommand, "ryx info FILE              the parsed image model"},
    {"disasm", ryx::cli::disasmCommand, "ryx disasm FILE [--bits 16|32] [--from OFF] [--to OFF | --count N] [--classic]"},
    {"list", ryx::cli::listCommand,
     "ryx list FILE [--from OFF] [--lines N | --to OFF] [--hex] [--bits 16|32] [--offsets] [--strings] [--relocs] [--classic]"},
    {"imports", ryx::cli::importsCommand, "ryx imports FILE           modules and functions of the import model"},
    {"exports", ryx::cli::exportsCommand, "ryx exports FILE           names stored for the exported functions"},
    {"refs", ryx::cli::refsCommand, "ryx refs FILE [--extreme] [--classic]  the reference scan's summary and tables"},
    {"trace", ryx::cli::traceCommand, "ryx trace FILE [--steps N] [--entry | --tls N] [--break OFF]... [--yes]"},
    {"enlarge", ryx::cli::enlargeCommand, "ryx enlarge FILE OUT       FILE with every section enlarged, written to OUT"},
    {"patch", ryx::cli::patchCommand, "ryx patch FILE --at OFF --hex \"HEX BYTES\" --out OUT"},
    {"search", ryx::cli::searchCommand,
     "ryx search FILE [--type hex|dec|bytes|ascii|unicode] PHRASE [--case] [--back] [--from OFF] [--all] [--classic]"},
    {"project", ryx::cli::projectCommand, "ryx project show P.ryx | save FILE OUT.ryx [--extreme] | resave P.ryx OUT.ryx"},
    {"relocs", ryx::cli::relocsCommand, "ryx relocs FILE            every base-relocation entry: RVA and type"},
    {"asm", ryx::cli::asmCommand, "ryx asm TEXT [--at ADDR] [--bits 16|32]  the bytes of one instruction"},
    {"menus", ryx::cli::menusCommand, "ryx menus FILE             every menu resource as resource-script text"},
    {"strings", ryx::cli::stringsCommand, "ryx strings FILE           every string of the string tables: ID: TEXT"},
};

// Prints every command's usage line on stderr and returns exit code 1.
int usage() {
  std::fprintf(stderr, "usage:\n");
  for (const Command& c : kCommands) std::fprintf(stderr, "  %s\n", c.usage);
  return 1;
}

}  // namespace

// The first argument picks the command, and the rest go to it.
int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // A write past the file-size limit then fails like a full disk, with the
  // save's message, instead of ending the program silently.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  if (argc < 2) return usage();
  for (const Command& c : kCommands)
    if (std::strcmp(argv[1], c.name) == 0) return c.run(ryx::cli::Args(argv + 2, argv + argc));
  // An unknown name prints the full usage after the message and exits with 1.
  std::fprintf(stderr, "ryx: unknown command '%s'\n", argv[1]);
  return usage();
}
