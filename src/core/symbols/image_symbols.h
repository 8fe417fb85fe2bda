// The annotations of symbol mode: what an operand number stands for in the
// loaded image — an import, a chain of jumps or pointers, a text, the
// string-table string it identifies, the user's name for the address. The
// decoder asks; this answers from the image model, the names store and the
// string table of the last scan, hands the annotation to the decoder's sink
// in pieces, and holds a snapshot of that table: take one per paint.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/disasm/symbol_source.h"

namespace ryx {

class TImageInfo;
class TImportRegistry;
class TCommentContainer;
class TRefTables;
struct TIdRef;

class TImageSymbols final : public TSymbolSource {
 public:
  // Characters an annotation holds at most.
  static constexpr uint32_t kNoteRoom = 400;

  // bytes: the file's bytes the image was parsed from (null: no
  // annotations). imports, names and tables may be null: then no import
  // names, no names, no string-table texts. The string table is the one
  // tables holds now (none while a scan builds it).
  TImageSymbols(const TImageInfo& image, const uint8_t* bytes, const TImportRegistry* imports,
                TCommentContainer* names, const TRefTables* tables);

  void symbolise(uint32_t value, IAnnotationSink& out, uint32_t size, bool memory, SymbolHint hint,
                 int32_t addressDelta) const override;
  void symboliseTarget(uint32_t value, IAnnotationSink& out, uint32_t size, bool memory, bool branch,
                       int32_t addressDelta) const override;

 private:
  class Writer;
  void annotate(uint32_t value, Writer& w, bool memory, bool thunk, SymbolHint hint, int32_t delta) const;
  bool importName(uint32_t value, Writer& w, bool memory) const;
  void jumpChain(uint32_t offset, Writer& w, int hops, int32_t delta) const;
  // False when the chain ended where the string-table string is to be tried.
  bool pointerChain(uint32_t value, Writer& w, int hops, SymbolHint hint) const;
  void text(uint32_t offset, Writer& w) const;
  // " -> " and a reference number; false when it did not fit.
  bool arrowTo(Writer& w, uint8_t kind, uint32_t value) const;
  void stringResource(uint32_t value, Writer& w) const;
  void name(uint32_t key, Writer& w) const;
  // The names store's key of an image offset.
  uint32_t keyOfOffset(uint32_t offset) const;

  const TImageInfo& image_;
  const uint8_t* bytes_;
  const TImportRegistry* imports_;
  TCommentContainer* names_;
  std::shared_ptr<const std::vector<TIdRef>> strings_;
};

}  // namespace ryx
