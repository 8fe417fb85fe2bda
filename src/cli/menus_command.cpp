// ryx menus FILE: every menu resource in directory order as the menu viewer's
// text field shows it (first language), one empty line between resources;
// item texts in UTF-8, whole.
#include <cstdio>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/loaded_document.h"
#include "core/resources/menu_resources.h"
#include "core/resources/resource_texts.h"

namespace ryx::cli {

int menusCommand(const Args& args) {
  TArguments a;
  if (const char* error = a.split(args, {}, {})) return usageError("menus", error, "usage: ryx menus FILE\n");
  std::unique_ptr<TDocument> document = loadDocument(a.file(), "menus");
  if (!document) return 1;
  TBlockLock lock(document->block());
  TScanImage image(document->image(), lock.bytes());
  if (!image.isPE()) return 0;
  bool first = true;
  for (const TMenuResource& menu : listMenuResources(image).menus) {
    if (!first) std::printf("\n");
    first = false;
    for (const TMenuLine& line : menuScript(image, menu, utf8Text, 0, resource_texts::kNoMenuData))
      std::printf("%s\n", line.text.c_str());
  }
  return 0;
}

}  // namespace ryx::cli
