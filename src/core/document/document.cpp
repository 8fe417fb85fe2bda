/*
 * Holds one loaded file and everything derived from its bytes. load reads the file into a block,
 * and rebuild then re-parses the header model, the import registry and the relocation marks from
 * those bytes. Every patch, undo and redo changes the bytes through the history under the block
 * lock, inside a TScanPause, and then bytesChanged rebuilds and notifies the observers. A save
 * writes a plan of the locked bytes, and only a success marks the history saved. Tracing steps the
 * guest over the locked bytes, and followTrace keeps view.TracePosition in step with EIP.
 */
#include "core/document/document.h"

#include <atomic>
#include <cstring>
#include <new>

#include "core/document/view_modes.h"
#include "core/image/exports.h"
#include "core/saving/enlarged_layout.h"
#include "core/saving/file_save.h"

namespace ryx {
namespace {

// Keeps the part after the last '/' or '\\', so "C:\\dir/a.exe" gives "a.exe"; a path with neither
// separator comes back whole.
std::string baseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TDocument::TDocument() = default;

TDocument::~TDocument() {
  // The loader threads write into names_ and the scan reads the block, so both stop before any
  // member is destroyed.
  stopNameImports();
  stopScan();
}

LoadError TDocument::load(const std::string& path) {
  // Unloading first means a failed load below leaves no file loaded.
  unload();
  try {
    TLoadedFile file = readFileIntoBlock(path);
    if (file.error != LoadError::None) return file.error;
    path_ = path;
    block_ = std::move(file.block);
    fileSize_ = file.size;
    // view.FileSize is set before rebuild so the view and the models agree on the size.
    view.FileSize = fileSize_;
    rebuild();
  } catch (const std::bad_alloc&) {
    // What a hostile file makes the models read may not fit: no file then.
    unload();
    return LoadError::Allocate;
  }
  return LoadError::None;
}

void TDocument::unload() {
  // The threads stop before block_.reset(), because the scan reads the block's bytes and the
  // loaders fill names_.
  stopNameImports();
  stopScan();
  block_.reset();
  fileSize_ = 0;
  path_.clear();
  names_.clear();
  // Nothing of this file's scan may show over the next one.
  refTables_.markAllBusy();
  refTables_.publishEmptyForBusy();
  FileChanged = ProjectChanged = false;
  traceWrote_ = traceUnparsed_ = false;
  trace_.regs().clearBreakPoints();
  trace_.dropRecord();
  history_.reset();
  ProjectFileName.clear();
  view.CursorState = view.FileSize = view.TopOffset = 0;
  // -1 is the same "no position" that followTrace writes when EIP leaves the file.
  view.TracePosition = -1;
  // With a null block and size 0, rebuild parses the models from no bytes and sets
  // relocationMarks_ to null.
  rebuild();
}

void TDocument::rebuild() {
  const uint8_t* bytes = block_ ? block_->bytes() : nullptr;
  image_.parse(bytes, fileSize_, baseName(path_));
  imports_.readFrom(image_, ByteReader(bytes, fileSize_));
  // Marks exist only when there are bytes and the image reports relocations; otherwise null, which
  // relocationMarks() also returns.
  relocationMarks_ = bytes && image_.relocations ? std::make_unique<TRelocationMarks>(image_, bytes) : nullptr;
}

bool TDocument::startNameImport(TNameFileKind kind, const std::string& path, TConflictHandler ask,
                                TNameFileCallbacks callbacks) {
  if (!loaded()) return false;
  return loader(kind).start(path, nameTargetOf(image_, fileBytes()), names_, std::move(ask), std::move(callbacks));
}

TNameFileResult TDocument::importNames(TNameFileKind kind, const std::string& path, TConflictHandler ask,
                                       const TNameFileCallbacks& callbacks) {
  // The import runs in the calling thread, and this stop flag is never set, so it always runs to
  // its end.
  const std::atomic<bool> never{false};
  return importNameFile(kind, path, nameTargetOf(image_, fileBytes()), names_, std::move(ask), callbacks, never);
}

void TDocument::stopNameImports() {
  // Each stop runs the whileStopping_ pump while it waits for its thread.
  mapLoader_.stop(whileStopping_);
  defLoader_.stop(whileStopping_);
}

uint32_t TDocument::relocationEntryOffset(uint32_t offset) const {
  const TRelocationMarks* marks = relocationMarks();
  // The marks are looked up by RVA, so the offset is converted first; with no marks, or an offset
  // outside the image, the result is kNone.
  const uint32_t rva = marks ? image_.offsetToRva(offset) : kNone;
  return rva == kNone ? kNone : marks->entryOffset(rva);
}

bool TDocument::removeRelocation(uint32_t offset) {
  const uint32_t entry = relocationEntryOffset(offset);
  // The entry's second byte (entry + 1) is read and rewritten, so it must lie inside the file.
  if (entry == kNone || entry >= fileSize_ - 1) return false;
  uint8_t high = 0;
  {
    TBlockLock lock(block_.get());
    if (!lock.bytes()) return false;
    // The read happens in its own scope so the lock is released before ChangeMemory takes it
    // again.
    high = lock.bytes()[entry + 1];
  }
  // The type lives in the entry's upper four bits; the page offset stays.
  high &= 0x0F;
  // Going through ChangeMemory puts the change in the undo history and raises the bytes-changed
  // event.
  return ChangeMemory(entry + 1, &high, 1);
}

// running_ is captured before stopScan, since scanRunning() is false afterwards.
TDocument::TScanPause::TScanPause(TDocument& document) : document_(document), running_(document.scanRunning()) {
  document_.stopScan();
}

TDocument::TScanPause::~TScanPause() {
  // The scan restarts with scanOptions_, which the last startScan stored.
  if (running_) document_.startScan(document_.scanOptions_);
}

bool TDocument::ChangeMemory(uint32_t offset, const uint8_t* bytes, uint32_t count) {
  // The check is written as count > fileSize_ - offset so offset + count cannot overflow: with
  // size 100, offset 98 and count 3, 3 > 2 is rejected; offset == size passes the first test but
  // fails this one.
  if (!block_ || !bytes || count == 0 || offset > fileSize_ || count > fileSize_ - offset) return false;
  // The pause ends when the function returns, after bytesChanged, so the scan restarts over the
  // rebuilt image.
  TScanPause pause(*this);
  {
    TBlockLock lock(block_.get());
    if (!lock.bytes()) return false;
    // The new bytes may come from the file itself.
    std::vector<uint8_t> copy(bytes, bytes + count);
    if (history_.change(lock.bytes(), fileSize_, offset, copy.data(), int32_t(count)) != ChangeResult::Done)
      return false;
  }
  // This runs after the lock scope closes; rebuild and the observers read the bytes themselves.
  bytesChanged(offset, count);
  return true;
}

TUndoStep TDocument::Undo() { return historyStep(false); }

TUndoStep TDocument::Redo() { return historyStep(true); }

TUndoStep TDocument::historyStep(bool redo) {
  // Without a file or a step to take, a default TUndoStep comes back and nothing changes.
  if (!block_ || !(redo ? history_.canRedo() : history_.canUndo())) return {};
  TScanPause pause(*this);
  TUndoStep step;
  {
    TBlockLock lock(block_.get());
    step = redo ? history_.redo(lock.bytes(), fileSize_) : history_.undo(lock.bytes(), fileSize_);
  }
  // Each undo or redo step changes the one byte at fileOffset.
  if (step.done) bytesChanged(step.fileOffset, 1);
  return step;
}

void TDocument::bytesChanged(uint32_t offset, uint32_t count) {
  rebuild();
  // The file stays changed if the history says so or if the guest wrote bytes since the last load
  // or save.
  FileChanged = history_.fileChanged() || traceWrote_;
  for (const TBytesChanged& observer : bytesChanged_) observer(offset, count);
}

TSaveOutcome TDocument::save(const std::string& path, bool backup, bool keepUndo) {
  return saved(wholeImagePlan(fileSize_), path, backup, keepUndo, false);
}

TSaveOutcome TDocument::saveEnlarged(const std::string& path, bool backup, bool keepUndo) {
  TEnlargedLayout layout;
  {
    TBlockLock lock(block_.get());
    layout = enlargedLayout(lock.bytes(), fileSize_, image_);
  }
  // A refused layout writes nothing and returns its refusal message.
  if (layout.refused) return {false, false, layout.refusal};
  return saved(layout.plan, path, backup, keepUndo, true);
}

TSaveOutcome TDocument::saved(const TSavePlan& plan, const std::string& path, bool backup, bool keepUndo,
                              bool enlarged) {
  // Without a file, the result is an error message and nothing is written.
  if (!block_) return {false, false, {"应该保存什么???", "文件未被打开;)", MsgIcon::Exclamation}};
  TSaveResult r;
  {
    TBlockLock lock(block_.get());
    r = writePlan(path, plan, lock.bytes(), fileSize_, backup);
  }
  // A failed backup returns true in the second field, asking the caller a question rather than
  // reporting a failure.
  if (r.error == SaveError::Backup) return {false, true, backupQuestion(r)};
  if (!r.ok()) return {false, false, enlarged ? saveEnlargedMessage(r, path) : saveFileMessage(r, path)};
  // The history is marked saved only after a complete write.
  history_.saved(keepUndo);
  FileChanged = traceWrote_ = false;
  return {true, false, {}};
}

void TDocument::nameExports() {
  // kReplace makes an export's name overwrite any name already at its address.
  for (const auto& [address, text] : exportedNames(image_, fileBytes())) names_.add(address, text.c_str(), TCommentContainer::kReplace);
}

void TDocument::setScanCallbacks(TScanCallbacks callbacks) {
  // The thread is dropped, not just stopped, because scan_ is built with scanCallbacks_; the next
  // startScan then makes one with the new callbacks.
  stopScan();
  scan_.reset();
  scanCallbacks_ = std::move(callbacks);
}

void TDocument::startScan(const TScanOptions& options) {
  if (!block_) return;
  // The options are stored so a TScanPause can restart the scan exactly as it was started.
  scanOptions_ = options;
  if (!scan_) scan_ = std::make_unique<TCheckThread>(refTables_, scanCallbacks_);
  scan_->StartCheckThread(image_, block_->bytes(), options);
}

void TDocument::stopScan() {
  if (scan_) scan_->StopCheckThread();
}

void TDocument::runScan(const TScanOptions& options, const TScanCallbacks& callbacks) {
  stopScan();
  // This stop flag is never set, so the scan runs in the calling thread until it ends.
  std::atomic<bool> stop{false};
  runCheckScan(image_, block_ ? block_->bytes() : nullptr, options, refTables_, callbacks, stop);
}

void TDocument::placeViewAfterLoad(const TSettings& settings) {
  view.JustLoaded = true;
  view.TracePosition = int32_t(traceStartAfterLoad(image_, settings));
  view.TopOffset = topOffsetAfterLoad(image_, settings);
  const TListingView after = viewAfterLoad(image_, listingViewOf(view, false, true));
  view.Bits = after.bits;
  view.VirtualOffsets = after.virtualOffsets;
  // The sixteen-bit flag comes from the width viewAfterLoad just chose.
  trace_.reset(settings.Start_tracer_at_TLS_callback != 0, view.Bits == 16, settings.Emulate_API != 0);
}

void TDocument::traceReset(const TSettings& settings) {
  // restart keeps the jump history; only reset clears it.
  trace_.restart(settings.Start_tracer_at_TLS_callback != 0, settings.Emulate_API != 0);
  view.JustLoaded = false;
  followTrace();
}

int TDocument::traceStep(bool ignoreBreakPoints, IQuestions& questions) {
  if (!block_) return kTraceEipOutside;
  int result;
  {
    TBlockLock lock(block_.get());
    // The listing's 16/32-bit mode as it is now, not as the load chose it.
    result = trace_.step(lock.bytes(), view.Bits == 16, ignoreBreakPoints, questions);
  }
  // Guest writes mark the file changed but bypass the undo history; the re-parse waits for
  // traceStopped.
  if (trace_.takeFileWrites()) FileChanged = traceWrote_ = traceUnparsed_ = true;
  followTrace();
  return result;
}

bool TDocument::traceException(int result, bool continuous, IQuestions& questions) {
  if (!block_) return false;
  bool dispatched;
  {
    TBlockLock lock(block_.get());
    dispatched = trace_.offerException(result, continuous, lock.bytes(), questions);
  }
  followTrace();
  return dispatched;
}

void TDocument::followTrace() {
  const uint32_t position = trace_.position();
  view.TracePosition = position == kNone ? -1 : int32_t(position);
}

void TDocument::toggleTraceLine(uint32_t offset) {
  if (!block_ || offset >= fileSize_) return;
  // Choosing the same line again only clears the position; EIP stays where it was.
  if (view.TracePosition == int32_t(offset)) {
    view.TracePosition = -1;
    return;
  }
  view.TracePosition = int32_t(offset);
  const uint32_t address = image_.offsetToAddress(offset);
  // An offset with no address still becomes the position, but EIP does not move.
  if (address != kNone) trace_.regs().eip = address;
}

void TDocument::traceStopped() {
  // "Ignore until the trace stops" ends here.
  trace_.regs().smcIgnore = 0;
  // A re-parse is needed only when the guest wrote since the last one.
  if (!traceUnparsed_) return;
  traceUnparsed_ = false;
  // The scan is paused over the rebuild and restarts over the new model.
  TScanPause pause(*this);
  rebuild();
}

}  // namespace ryx
