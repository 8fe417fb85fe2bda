#include "core/document/document.h"

#include <atomic>
#include <cstring>

#include "core/document/view_modes.h"
#include "core/image/exports.h"

namespace ryx {
namespace {

std::string baseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TDocument::TDocument() = default;

TDocument::~TDocument() { stopScan(); }

LoadError TDocument::load(const std::string& path) {
  unload();
  TLoadedFile file = readFileIntoBlock(path);
  if (file.error != LoadError::None) return file.error;
  path_ = path;
  block_ = std::move(file.block);
  fileSize_ = file.size;
  view.FileSize = fileSize_;
  rebuild();
  return LoadError::None;
}

void TDocument::unload() {
  stopScan();
  block_.reset();
  fileSize_ = 0;
  path_.clear();
  names_.clear();
  // Nothing of this file's scan may show over the next one.
  refTables_.markAllBusy();
  refTables_.publishEmptyForBusy();
  FileChanged = ProjectChanged = false;
  ProjectFileName.clear();
  view.CursorState = view.FileSize = view.TopOffset = 0;
  view.TracePosition = -1;
  rebuild();
}

void TDocument::rebuild() {
  image_.parse(block_.get(), fileSize_, baseName(path_));
  imports_.readFrom(image_);
  TBlockLock lock(block_.get());
  relocationMarks_ = lock.bytes() && image_.relocations ? std::make_unique<TRelocationMarks>(image_, lock.bytes())
                                                        : nullptr;
}

bool TDocument::ChangeMemory(uint32_t offset, const uint8_t* bytes, uint32_t count) {
  if (!block_ || !bytes || count == 0 || offset > fileSize_ || count > fileSize_ - offset) return false;
  stopScan();
  {
    TBlockLock lock(block_.get());
    if (!lock.bytes()) return false;
    std::memmove(lock.bytes() + offset, bytes, count);
  }
  rebuild();
  FileChanged = true;
  for (const TBytesChanged& observer : bytesChanged_) observer(offset, count);
  return true;
}

void TDocument::nameExports() {
  for (const auto& [address, text] : exportedNames(image_)) names_.add(address, text.c_str(), TCommentContainer::kReplace);
}

void TDocument::setScanCallbacks(TScanCallbacks callbacks) {
  stopScan();
  scan_.reset();
  scanCallbacks_ = std::move(callbacks);
}

void TDocument::startScan(const TScanOptions& options) {
  if (!block_) return;
  if (!scan_) scan_ = std::make_unique<TCheckThread>(refTables_, scanCallbacks_);
  scan_->StartCheckThread(image_, options);
}

void TDocument::stopScan() {
  if (scan_) scan_->StopCheckThread();
}

void TDocument::runScan(const TScanOptions& options, const TScanCallbacks& callbacks) {
  stopScan();
  std::atomic<bool> stop{false};
  runCheckScan(image_, options, refTables_, callbacks, stop);
}

void TDocument::placeViewAfterLoad(const TSettings& settings) {
  view.JustLoaded = true;
  view.TracePosition = int32_t(traceStartAfterLoad(image_, settings));
  view.TopOffset = topOffsetAfterLoad(image_, settings);
  const TListingView after = viewAfterLoad(image_, listingViewOf(view, false, true));
  view.Bits = after.bits;
  view.VirtualOffsets = after.virtualOffsets;
}

TLineSources TDocument::lineSources(const uint8_t* bytes) const {
  TLineSources src;
  src.image = bytes;
  src.fileSize = fileSize_;
  src.info = &image_;
  src.relocations = relocationMarks();
  return src;
}

}  // namespace ryx
