// Any bytes: the resource readers end, every string and menu text they
// report lies inside the file (menu texts inside their menu's data), and
// the menu scripts come out for every listed menu.

#include "core/image/scan_image.h"
#include "core/image/image_info.h"
#include "core/resources/menu_resources.h"
#include "core/resources/string_table.h"
#include "fuzz_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryx;
  auto block = fuzzBlock(data, size);
  if (!block) return 0;
  TImageInfo info;
  info.parse(block->bytes(), uint32_t(size), "fuzz.exe");
  TBlockLock lock(block.get());
  TScanImage image(info, lock.bytes());
  for (const TResourceString& s : readStringTable(image).strings) {
    if (uint64_t(s.lengthOffset) + 2 + 2ull * s.length > size) __builtin_trap();
    stringText(image, s);
  }
  for (const TMenuResource& m : listMenuResources(image).menus) {
    if (m.dataOffset && uint64_t(m.dataOffset) + m.dataSize > size) __builtin_trap();
    if (m.dataOffset) {
      for (const TMenuItem& item : readMenuTemplate(image, m.dataOffset, m.dataSize).items)
        if (item.textOffset < m.dataOffset || uint64_t(item.textOffset) + 2ull * item.textUnits > uint64_t(m.dataOffset) + m.dataSize)
          __builtin_trap();
    }
    menuScript(image, m, utf8Text, 75, "-");
  }
  return 0;
}
