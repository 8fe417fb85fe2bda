// The loaded file and everything derived from its bytes: one object that the
// window and ryx both build, load and read.
//
// Owns: the file block (the bytes plus 16 zero bytes), the header model
// (image()), the import registry (imports(): the file's imports and the
// tracer's), the relocation marks, the names store (names(), with its own
// lock), the reference tables with the scan that fills them, and the view
// state (view).
//
// Patching: every byte change goes through
//   bool ChangeMemory(uint32_t offset, const uint8_t* bytes, uint32_t count);
// which copies count bytes over the file at offset (false, and nothing
// changes, when the range leaves the file), records the bytes it replaced in
// the undo history, rebuilds what derives from the bytes by the same path a
// load takes, marks the file changed and raises one "bytes changed" event.
// Undo and Redo restore one byte each the same way. A running scan is
// stopped first, since it read the old bytes, and starts again over the new
// ones, so its tables never stay half-built.
//
// Saving writes the bytes back (or re-laid-out with enlarged sections)
// without ever leaving a half-written file; a successful save clears
// FileChanged and keeps or discards the history as asked.
//
// Tracing: the document owns the trace (trace()), started again by every
// placeViewAfterLoad. traceStep runs one instruction: a guest write to the
// file's bytes marks the file changed without entering the undo history, its
// questions (modified code, a returning TLS callback) go to the caller's
// answerer, and TracePosition follows EIP (-1 outside the file). The header
// model is not re-parsed while a trace runs: traceStopped does that once the
// guest wrote, and ends the "ignore modified code" answer of the run.
//
// Observing: onBytesChanged(observer) adds a function that every successful
// ChangeMemory calls with its offset and count, on the caller's thread,
// after the rebuild.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/analysis/check_thread.h"
#include "core/document/document_trace.h"
#include "core/document/file_loader.h"
#include "core/document/listing_context.h"
#include "core/document/view_state.h"
#include "core/editing/undo_history.h"
#include "core/image/file_block.h"
#include "core/image/image_info.h"
#include "core/image/import_registry.h"
#include "core/listing/relocation_marks.h"
#include "core/project/comment_container.h"
#include "core/project/name_file_thread.h"
#include "core/saving/save_outcome.h"
#include "core/saving/save_plan.h"
#include "core/settings/settings.h"

namespace ryx {

class TDocument {
 public:
  using TBytesChanged = std::function<void(uint32_t offset, uint32_t count)>;

  TDocument();
  ~TDocument();
  TDocument(const TDocument&) = delete;
  TDocument& operator=(const TDocument&) = delete;

  // Reads the file at path. What was loaded goes first; on failure nothing
  // stays loaded and the error tells why.
  LoadError load(const std::string& path);
  // Drops the file: its scan stops, its names, tables and view go.
  void unload();
  bool loaded() const { return block_ != nullptr; }

  TFileBlock* block() const { return block_.get(); }
  uint32_t fileSize() const { return fileSize_; }

  bool ChangeMemory(uint32_t offset, const uint8_t* bytes, uint32_t count);
  // The newest applied byte reverted, or the oldest undone one applied again.
  TUndoStep Undo();
  TUndoStep Redo();
  const TUndoHistory& history() const { return history_; }
  // Writes the file to path, with `backup` keeping the old file as its
  // ".bak"; or with every section enlarged (refused images write nothing).
  TSaveOutcome save(const std::string& path, bool backup, bool keepUndo);
  TSaveOutcome saveEnlarged(const std::string& path, bool backup, bool keepUndo);
  void onBytesChanged(TBytesChanged observer) { bytesChanged_.push_back(std::move(observer)); }

  const TImageInfo& image() const { return image_; }
  TImportRegistry& imports() { return imports_; }
  const TImportRegistry& imports() const { return imports_; }
  // Null when the image has no relocations to mark.
  const TRelocationMarks* relocationMarks() const {
    return relocationMarks_ && !relocationMarks_->empty() ? relocationMarks_.get() : nullptr;
  }
  // The file offset of the relocation entry that covers the byte at a file
  // offset (the context menu's "go to the entry"); kNone when none does.
  uint32_t relocationEntryOffset(uint32_t offset) const;
  // Turns that entry into a type-0 filler through ChangeMemory, so Undo
  // brings it back; false when no entry covers the byte.
  bool removeRelocation(uint32_t offset);
  TCommentContainer& names() { return names_; }
  // Every exported function becomes a name (after a load, unless a project
  // brings its own names).
  void nameExports();

  // Names from a map or def file: in its loader thread (false while one of
  // that kind runs, or without a file), or in the calling thread until it
  // ends. Conflicts go to `ask`. The loaders stop before the file unloads;
  // `whileStopping` runs while a stop waits for them (see TNameFileThread).
  bool startNameImport(TNameFileKind kind, const std::string& path, TConflictHandler ask,
                       TNameFileCallbacks callbacks);
  TNameFileResult importNames(TNameFileKind kind, const std::string& path, TConflictHandler ask,
                              const TNameFileCallbacks& callbacks);
  void stopNameImports();
  bool nameImportRunning(TNameFileKind kind) const { return loader(kind).running(); }
  bool nameImportStopping() const { return mapLoader_.stopping() || defLoader_.stopping(); }
  void setNameImportStopPump(std::function<void()> whileStopping) { whileStopping_ = std::move(whileStopping); }

  // The reference scan: in its own thread, reporting through the callbacks
  // set last; or in the calling thread until it ends.
  TRefTables& refTables() { return refTables_; }
  const TRefTables& refTables() const { return refTables_; }
  void setScanCallbacks(TScanCallbacks callbacks);
  void startScan(const TScanOptions& options);
  void stopScan();
  bool scanRunning() const { return scan_ && scan_->running(); }
  void runScan(const TScanOptions& options, const TScanCallbacks& callbacks);

  // Where the view stands after a load: the tracer's start and the top the
  // listing shows it from, the decoding width and the address kind.
  void placeViewAfterLoad(const TSettings& settings);
  TDocumentTrace& trace() { return trace_; }
  const TDocumentTrace& trace() const { return trace_; }
  // The trace reset command: the trace starts again as the settings say,
  // with a fresh record of traced bytes, and TracePosition follows it.
  void traceReset(const TSettings& settings);
  // The trace's result code (fixed_regs.h).
  int traceStep(bool ignoreBreakPoints, IQuestions& questions);
  // After a refused step: offers the guest's own exception handler and, when
  // the user agrees, continues the trace at it (true). continuous: the
  // question of the continuous trace.
  bool traceException(int result, bool continuous, IQuestions& questions);
  void traceStopped();
  // Points TracePosition at the guest EIP's file offset (-1 outside the file).
  void followTrace();
  // A double click on a line's address: the line becomes the trace position
  // and the guest goes on from it; the same line again clears the position
  // (the guest's EIP then stays where it was).
  void toggleTraceLine(uint32_t offset);

  // What every listing reads now: the locked bytes with their annotations
  // and, when shown, the tracer's marks (listing_context.h).
  TListingContext listing(TTraceMarks trace = TTraceMarks::Shown) { return TListingContext(*this, trace); }

  TViewState view;
  bool FileChanged = false;     // bytes differ from the file last loaded or saved
  bool ProjectChanged = false;  // names changed since the load
  // The project named for loading or saving; cleared by every load.
  std::string ProjectFileName;

 private:
  // Stops a running scan while the bytes change and starts it again, with
  // the same options, when it goes out of scope.
  class TScanPause {
   public:
    explicit TScanPause(TDocument& document);
    ~TScanPause();
    TScanPause(const TScanPause&) = delete;
    TScanPause& operator=(const TScanPause&) = delete;

   private:
    TDocument& document_;
    bool running_;
  };

  // Everything derived from the bytes, after a load or a patch.
  void rebuild();
  // After the bytes from offset on changed: rebuild, follow the history's
  // changed mark, tell the observers.
  void bytesChanged(uint32_t offset, uint32_t count);
  TUndoStep historyStep(bool redo);
  TSaveOutcome saved(const TSavePlan& plan, const std::string& path, bool backup, bool keepUndo,
                     bool enlarged);

  TNameFileThread& loader(TNameFileKind kind) { return kind == TNameFileKind::Map ? mapLoader_ : defLoader_; }
  const TNameFileThread& loader(TNameFileKind kind) const {
    return kind == TNameFileKind::Map ? mapLoader_ : defLoader_;
  }

  std::string path_;
  std::unique_ptr<TFileBlock> block_;
  uint32_t fileSize_ = 0;
  TImageInfo image_;
  TImportRegistry imports_;
  std::unique_ptr<TRelocationMarks> relocationMarks_;
  TDocumentTrace trace_{image_, imports_};
  bool traceWrote_ = false;     // the guest changed bytes since the load or save
  bool traceUnparsed_ = false;  // ...and the header model has not seen them yet
  TCommentContainer names_{50, 100};
  TNameFileThread mapLoader_{TNameFileKind::Map};
  TNameFileThread defLoader_{TNameFileKind::Def};
  std::function<void()> whileStopping_;
  TRefTables refTables_;
  TScanCallbacks scanCallbacks_;
  TScanOptions scanOptions_;  // of the last scan started
  std::unique_ptr<TCheckThread> scan_;
  std::vector<TBytesChanged> bytesChanged_;
  TUndoHistory history_;
};

}  // namespace ryx
