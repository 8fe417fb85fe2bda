/*
 * Runs the reference scan over a locked image and publishes its tables one at a time. runCheckScan
 * marks every table busy, and Scan fills them in phases: import uses, then jumps and calls (which
 * also add calls of import thunks), then string ids, then menu ids, checking for a stop between
 * phases. The phases share one set of opcode forms, one decode cache and one operand cache.
 * Afterwards any table still busy is published empty and the status shows a summary.
 */
#include "core/analysis/check_scan.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "core/analysis/code_phase.h"
#include "core/analysis/decode_cache.h"
#include "core/analysis/id_phase.h"
#include "core/analysis/import_phase.h"
#include "core/analysis/operand_cache.h"
#include "core/analysis/resource_ids.h"
#include "core/analysis/scan_image.h"
#include "core/image/image_info.h"
#include "core/util/memory_text.h"

namespace ryx {
namespace {

// The jump/call table is reserved for 6 % of the code's size.
uint32_t expectedReferences(const TScanImage& image) {
  uint64_t code = 0;
  for (const TScanSection& s : eachByteOnce(image.sections()))
    if (s.isCode() && s.rawPointer < image.size()) code += std::min<uint64_t>(s.rawSize, image.size() - s.rawPointer);
  // The multiplication runs in 64 bits before the cast; 50,000 code bytes give 2 * 50000 * 3 / 100
  // = 3000 entries.
  return uint32_t(2 * code * 3 / 100);
}

class Scan {
 public:
  Scan(const TScanImage& image, const TScanOptions& options, TRefTables& tables, const TScanControl& control)
      : image_(image),
        options_(options),
        tables_(tables),
        control_(control),
        strings_(image.headersFit() ? stringTableIds(image) : std::vector<TResourceId>()),
        menus_(image.headersFit() ? menuItemIds(image) : std::vector<TResourceId>()),
        forms_(options.set),
        lengths_(image, forms_),
        operands_(image, allIds(), forms_) {}

  void run() {
    if (!image_.isPE()) {
      // Without PE headers, the whole file from offset 0 is scanned as one code range, with no
      // import table to extend.
      codePhase(nullptr, {{0, 0, image_.size(), 0x20}});
      return;
    }
    // Nothing is published here, so runCheckScan's publishEmptyForBusy leaves every table empty.
    if (!image_.headersFit()) return;
    auto imports = std::make_shared<TImpRefs>(searchImportUses(image_, importSlots(image_), lengths_, control_));
    publishImports(imports);
    if (control_.stopped()) return;
    // The jump/call phase adds calls of import thunks to the imports: a new table.
    auto withThunkCalls = std::make_shared<TImpRefs>(*imports);
    codePhase(withThunkCalls.get(), eachByteOnce(image_.sections()));
    if (!(*withThunkCalls == *imports)) publishImports(withThunkCalls);
    if (control_.stopped()) return;
    idPhase(false);
    if (control_.stopped()) return;
    idPhase(true);
  }

 private:
  void publishImports(const std::shared_ptr<TImpRefs>& imports) {
    tables_.publish(std::shared_ptr<const TImpRefs>(imports));
    control_.tableReady(TRefTable::ImpRefs);
  }

  void codePhase(TImpRefs* imports, const std::vector<TScanSection>& sections) {
    TCodeScan scan(image_, options_.extreme, imports, forms_, control_);
    scan.references().reserve(image_.isPE() ? expectedReferences(image_) : 0);
    // Normal sweeps are chains of instructions that stepping back can join;
    // only the identifier searches step back.
    const bool noteSweeps = !options_.extreme && (!strings_.empty() || !menus_.empty());
    auto observe = [&](uint32_t pos) {
      if (noteSweeps) lengths_.noteSweep(pos);
    };
    for (const TScanSection& s : sections) {
      if (!s.isCode() || control_.stopped()) continue;
      scan.scan(s.rawPointer, s.rawSize, observe);
      // A section that runs past the end of the file gets no finished sweep.
      if (!options_.extreme && s.rawEnd() <= image_.size()) lengths_.sweepDone(s.rawPointer, uint32_t(s.rawEnd()));
    }
    // A stopped scan never publishes its partial jump/call table; it stays busy and is emptied at
    // the end.
    if (control_.stopped()) return;
    // The records are sorted before the table is published.
    scan.references().sort();
    tables_.publish(std::make_shared<const TJCRefContainer>(std::move(scan.references())));
    control_.tableReady(TRefTable::JCRefs);
  }

  void idPhase(bool menus) {
    auto found =
        std::make_shared<const TIdRefs>(searchIdUses(image_, menus ? menus_ : strings_, menus, lengths_, operands_, control_));
    // Results of a stopped search are dropped, so the table stays busy.
    if (control_.stopped()) return;
    if (menus) {
      tables_.publishMenus(found);
      control_.tableReady(TRefTable::MenuRefs);
    } else {
      tables_.publishStrings(found);
      control_.tableReady(TRefTable::StrRefs);
    }
  }

  const TScanImage& image_;
  const TScanOptions& options_;
  TRefTables& tables_;
  const TScanControl& control_;
  std::vector<TResourceId> allIds() const {
    std::vector<TResourceId> all(strings_);
    all.insert(all.end(), menus_.begin(), menus_.end());
    return all;
  }

  // Read before the phases: the jump/call phase keeps sweeps for them.
  std::vector<TResourceId> strings_, menus_;
  // Members initialize in declaration order: strings_ and menus_ are filled before operands_ calls
  // allIds(), and forms_ before lengths_ and operands_ use it.
  TOpcodeForms forms_;  // shared by all phases
  TDecodeCache lengths_;
  TOperandCache operands_;
};

}  // namespace

void runCheckScan(const TImageInfo& model, const TScanOptions& options, TRefTables& tables,
                  const TScanCallbacks& callbacks, const std::atomic<bool>& stop) {
  TScanControl control(callbacks, stop);
  // Marking every table busy first lets each early return or failure end with all of them
  // published, some possibly empty.
  tables.markAllBusy();
  control.gauges(true);
  TBlockLock lock(model.hImage);
  if (!lock.bytes()) {
    // The bytes could not be locked, so no phase runs and every table ends empty.
    control.report({"错误: 无法至锁定内存!!!", "CheckThread()", MsgIcon::Exclamation});
    tables.publishEmptyForBusy();
    control.gauges(false);
    return;
  }
  bool outOfMemory = false;
  try {
    TScanImage image(model, lock.bytes());
    Scan(image, options, tables, control).run();
  } catch (const std::bad_alloc&) {
    // The tables found so far stay; the others end empty.
    outOfMemory = true;
  }
  tables.publishEmptyForBusy();
  control.gauges(false);
  // A stopped scan sets no status; out of memory replaces the summary.
  if (outOfMemory) control.status(kOutOfMemoryText);
  else if (!control.stopped()) control.status(scanSummary(tables));
}

std::string scanSummary(const TRefTables& tables) {
  // A table that is still busy counts as empty.
  auto jc = tables.JCRefs();
  auto imports = tables.ImpRefs();
  size_t jumps = jc ? jc->count() : 0, importCount = imports ? imports->size() : 0;
  size_t importUses = 0, stringUses = 0, menuUses = 0;
  if (imports)
    for (const TImpRef& r : *imports) importUses += r.refs.size();
  if (auto strings = tables.StrRefs())
    for (const TIdRef& r : *strings) stringUses += r.refs.size();
  if (auto menus = tables.MenuRefs())
    for (const TIdRef& r : *menus) menuUses += r.refs.size();
  // With no jump, call or import use, this fixed text is returned even when string or menu uses
  // were found.
  if (jumps == 0 && importUses == 0) return "无代码参考发现于全部! 检查该部份' 代码标志!";
  char text[256];
  // The counts are passed as int to match %i.
  std::snprintf(text, sizeof text, "发现 %i 导入表, %i 导入参考, %i 跳转和调用参考, %i 字符串参考, %i 菜单项参考!",
                int(importCount), int(importUses), int(jumps), int(stringUses), int(menuUses));
  return text;
}

}  // namespace ryx
