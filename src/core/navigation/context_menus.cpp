/*
 * Builds the listing's three context menus as lists of command and text, where an empty entry is a
 * separator. The byte menu grays each goto or dump entry whose conversion of the clicked word does
 * not land inside the file. It adds RVA and memory-address entries only for PE images, and
 * relocation entries only when the image has relocations.
 */
#include "core/navigation/context_menus.h"

#include "core/document/command_ids.h"
#include "core/navigation/goto_target.h"

namespace ryx {

std::vector<TContextEntry> addressColumnMenu() {
  return {{CM_FINDADDRESSREFS, "查找地址参考"}, {},
          {CM_DUMPCODE, "打开代码转释"},       {CM_DUMPDATA, "打开数据转释"}, {},
          {CM_TOGGLEBREAKPOINT, "切换中断点"}, {CM_SETNAME, "配置注释/标签名称..."}};
}

std::vector<TContextEntry> referenceMenu() {
  return {{CM_SEARCHREFVALUE, "查找参考值"}, {},
          {CM_GOTOCODE, "转到代码"},         {CM_GOTODATA, "转到数据"}, {},
          {CM_DUMPCODE, "打开代码转释"},     {CM_DUMPDATA, "打开数据转释"}, {},
          {CM_SETNAME, "配置注释/标签名称..."}};
}

std::vector<TContextEntry> byteMenu(const TImageInfo& image, uint32_t word, uint32_t fileSize, bool hasRelocations,
                                 bool relocated, bool traceHoldsRva, bool traceHoldsMemory) {
  const bool pe = image.isPE != 0;
  // Both conversions are worked out once and shared by the goto and dump entries below.
  const bool noRva = !wordLeadsIntoFile(image, word, kGotoRva, fileSize);
  const bool noMemory = !wordLeadsIntoFile(image, word, kGotoMemoryAddress, fileSize);
  std::vector<TContextEntry> m = {{CM_FINDADDRESSREFS, "查找地址参考"}, {CM_SEARCHVALUE, "查找 32-位值"}, {}};
  m.push_back({CM_GOTOFILEOFFSET, "转到文件偏移", !wordLeadsIntoFile(image, word, kGotoFileOffset, fileSize)});
  if (pe) {
    m.push_back({CM_GOTORVA, "转到 RVA", noRva});
    m.push_back({CM_GOTOMEMADDRESS, "转到内存地址", noMemory});
  }
  m.push_back({});
  m.push_back({CM_DUMPCODE, "在这里打开代码转释"});
  if (pe) {
    // A dump at the RVA stays enabled while a running trace holds that memory, even when the word
    // leads nowhere in the file.
    m.push_back({CM_DUMPCODERVA, "在RVA打开代码转释", noRva && !traceHoldsRva});
    m.push_back({CM_DUMPCODEMEM, "在内存地址打开代码转释", noMemory && !traceHoldsMemory});
    m.push_back({});
  }
  m.push_back({CM_DUMPDATA, "在这里打开数据转释"});
  if (pe) {
    m.push_back({CM_DUMPDATARVA, "在RVA打开数据转释", noRva && !traceHoldsRva});
    m.push_back({CM_DUMPDATAMEM, "在内存地址打开数据转释", noMemory && !traceHoldsMemory});
  }
  if (hasRelocations) {
    m.push_back({});
    // Both relocation entries gray together when the clicked byte does not start a relocated word.
    m.push_back({CM_GOTORELOCATION, "转到基址重定位", !relocated});
    m.push_back({CM_REMOVERELOCATION, "移除基址重定位", !relocated});
  }
  m.push_back({});
  m.push_back({CM_SETNAME, "配置注释/标签名称..."});
  return m;
}

}  // namespace ryx
