// Any bytes: the import model, the export names, the reference scan (both
// modes) and the operand annotations read nothing outside the file block,
// and the tables keep their promises: sorted, every position inside the
// file, and the same as the literal search algorithm's.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "../tests/core/analysis/literal_scan.h"
#include "../tests/core/disasm/decode_helpers.h"
#include "core/analysis/check_scan.h"
#include "core/image/exports.h"
#include "core/image/image_info.h"
#include "fuzz_block.h"
#include "core/names/comment_container.h"
#include "core/image/import_registry.h"
#include "core/symbols/image_symbols.h"

// Parses the input as an image, reads its imports and export names, runs the reference scan and
// symbolises sample values, trapping whenever a table breaks its ordering or position rules. Bit 0
// of the first byte picks the scan mode, and the literal scan gets the same bit, so both must
// produce identical tables. The export names, imports and scan tables then feed the symboliser
// together.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryx;
  if (size > (1 << 16)) return 0;
  auto block = fuzzBlock(data, size);
  if (!block) return 0;
  TImageInfo m;
  m.parse(block->bytes(), uint32_t(size), "fuzz.exe");
  TImportRegistry imports;
  const ByteReader file(block->bytes(), uint32_t(size));
  imports.readFrom(m, file);
  const auto& functions = imports.functions();
  // Function values must not descend; equal neighbours are allowed.
  for (size_t i = 1; i < functions.size(); ++i)
    if (functions[i - 1].value > functions[i].value) __builtin_trap();
  for (const TImportedModule& mod : imports.modules())
    if (mod.name.size() > kImportNameMax) __builtin_trap();

  TCommentContainer names;
  for (const auto& [address, text] : exportedNames(m, file)) names.add(address, text.c_str(), TCommentContainer::kReplace);

  TRefTables tables;
  std::atomic<bool> stop{false};
  runCheckScan(m, block->bytes(), TScanOptions{size > 0 && (data[0] & 1)}, tables, {}, stop);
  const auto& jc = tables.JCRefs()->records();
  // Records sort by target, then by source on equal targets: target 5 with source 9 before target
  // 5 with source 2 traps.
  for (size_t i = 0; i < jc.size(); ++i) {
    if (jc[i].source >= size) __builtin_trap();
    if (i && (jc[i - 1].target > jc[i].target ||
              (jc[i - 1].target == jc[i].target && jc[i - 1].source > jc[i].source)))
      __builtin_trap();
  }
  // Only the last reference is compared with the size, which covers them all once the sort check
  // has passed.
  for (const TImpRef& r : *tables.ImpRefs())
    if (r.refs.empty() || !std::is_sorted(r.refs.begin(), r.refs.end()) || r.refs.back() >= size) __builtin_trap();
  for (const TIdRefs* t : {tables.StrRefs().get(), tables.MenuRefs().get()})
    for (size_t i = 0; i < t->size(); ++i) {
      const TIdRef& r = (*t)[i];
      // Ids may repeat but must not descend; only the last reference's offset is checked against
      // the size.
      if (r.refs.empty() || r.refs.back().offset >= size || (i && (*t)[i - 1].id > r.id)) __builtin_trap();
    }

  {
    // The inner scope releases the lock before symbolisation starts.
    TBlockLock lock(block.get());
    test::LiteralTables literal = test::LiteralScan(m, lock.bytes(), size > 0 && (data[0] & 1)).run();
    if (tables.JCRefs()->records() != literal.jc.records() || *tables.ImpRefs() != literal.imports ||
        *tables.StrRefs() != literal.strings || *tables.MenuRefs() != literal.menus)
      __builtin_trap();
  }

  TImageSymbols symbols(m, block->bytes(), &imports, &names, &tables);
  constexpr uint32_t kNoteSize = 120;
  // Every 97th offset with four bytes left becomes a value; its parity, remainder mod 3 and low 16
  // bits vary the other arguments, and each note must stay under 120 characters.
  for (size_t at = 0; at + 4 <= size; at += 97) {
    uint32_t v;
    std::memcpy(&v, data + at, 4);
    test::NoteText value, target;
    symbols.symbolise(v, value, kNoteSize, at & 1, SymbolHint(at % 3), 0);
    symbols.symboliseTarget(uint32_t(at), target, kNoteSize, false, true, int32_t(v & 0xFFFF));
    if (value.written.size() >= kNoteSize || target.written.size() >= kNoteSize) __builtin_trap();
  }
  return 0;
}
