/*
 * Keeps a bounded ring of jump-back entries (kind, file offset, hex mode), adds to it, cuts it
 * back to a chosen entry, and formats entries for display. addReturn grows the ring until
 * kCapacity, then overwrites the oldest entry. findReturn and removeReturnsDownto only shrink
 * count_, which drops the newest entries. save and load carry the live entries as a two-byte
 * header followed by 12 bytes per entry, and each change ends with changed().
 */
#include "core/tracer/return_manager.h"

#include <cstdio>

#include "core/util/byte_reader.h"
#include "core/util/byte_writer.h"

namespace ryx {
namespace {

const char* const kKindLabels[] = {"调用", "跳转", "转到", "搜索", "区段", "输入表", "输出表", "菜单", "字符串", "RET"};
}  // namespace

void TReturnManager::addReturn(int32_t kind, uint32_t fileOffset) {
  ReturnEntry e;
  e.kind = kind;
  // A fileOffset of 0xFFFFFFFF means the view's current top offset, but only when a view is
  // attached.
  e.fileOffset = fileOffset == 0xFFFFFFFFu && view_ ? view_->topOffset() : fileOffset;
  e.hexMode = view_ && view_->hexMode() ? 1 : 0;
  // Until the ring is full, each entry goes after the newest one; once full, the oldest slot at
  // head_ is overwritten and head_ advances, so only the last kCapacity entries are kept.
  if (count_ < kCapacity) {
    entries_[(head_ + count_) % kCapacity] = e;
    ++count_;
  } else {
    entries_[head_] = e;
    head_ = uint8_t((head_ + 1) % kCapacity);
  }
  changed();
}

bool TReturnManager::findReturn(uint32_t fileOffset) {
  // The search runs newest first, and a match at index j cuts the history to j entries, dropping
  // the match and everything newer.
  for (uint32_t j = count_; j-- > 0;) {
    if (entry(j).fileOffset != fileOffset) continue;
    count_ = uint8_t(j);
    changed();
    return true;
  }
  return false;
}

TResult<ReturnEntry> TReturnManager::removeReturnsDownto(uint32_t i) {
  // i counts back from the newest entry: with count_ 5 and i 1, j is 3, so entries 3 and 4 are
  // dropped and entry 3 is returned.
  if (i < count_) {
    uint32_t j = count_ - i - 1;
    count_ = uint8_t(j);
    changed();
    return {entry(j), std::nullopt};
  }
  // An out-of-range index empties the whole history and returns the message with the entry at
  // head_.
  count_ = 0;
  changed();
  return {entries_[head_], TMessage{"索引超出界线!", "TReturnManager::removeReturnsDownto()", MsgIcon::Exclamation}};
}

void TReturnManager::clear() {
  count_ = 0;
  changed();
}

std::string TReturnManager::getRetString(uint32_t i) const {
  const ReturnEntry& e = entry(i);
  uint32_t address = view_ ? view_->displayAddress(e.fileOffset) : e.fileOffset;
  char separator = view_ && view_->virtualOffsets() ? ':' : ' ';
  char text[64];
  // Kinds 0 to 9 index kKindLabels; any other kind prints with the unknown label.
  if (e.kind >= 0 && e.kind < 10)
    std::snprintf(text, sizeof text, "%s:\t%c%.8X", kKindLabels[e.kind], separator, address);
  else
    std::snprintf(text, sizeof text, "未知:   \t%c%.8X", separator, address);
  return text;
}

TResult<std::string> TReturnManager::getLastRetString(uint32_t bufferSize) const {
  if (bufferSize < 25) return {{}, TMessage{"字符串太小??", "TReturnManager::getLastRetString()", MsgIcon::Exclamation}};
  return {count_ ? getRetString(count_ - 1u) : "没有可用的返回", std::nullopt};
}

std::vector<std::string> TReturnManager::listLines() const {
  std::vector<std::string> lines;
  // Lines are listed newest first.
  for (uint32_t i = count_; i-- > 0;) lines.push_back(getRetString(i));
  return lines;
}

// The live entries are written oldest first with head 0, so a history that
// has wrapped reloads as it was shown.
void TReturnManager::save(std::vector<uint8_t>& out) const {
  out.push_back(count_);
  out.push_back(0);
  for (uint32_t i = 0; i < count_; ++i) {
    appendU32(out, uint32_t(entry(i).kind));
    appendU32(out, entry(i).fileOffset);
    appendU32(out, entry(i).hexMode);
  }
}

std::optional<size_t> TReturnManager::load(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  uint8_t count = 0, head = 0;
  if (!in.u8(0, count) || !in.u8(1, head)) return std::nullopt;
  // An oversized count is clamped and an out-of-range head is reset to 0 instead of being refused;
  // only a buffer that is too short fails.
  if (count > kCapacity) count = kCapacity;
  if (head >= kCapacity) head = 0;
  if (!in.has(2, 12ull * count)) return std::nullopt;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t kind = 0;
    in.u32(2 + 12 * i, kind);
    entries_[i].kind = int32_t(kind);
    in.u32(2 + 12 * i + 4, entries_[i].fileOffset);
    in.u32(2 + 12 * i + 8, entries_[i].hexMode);
  }
  count_ = count;
  head_ = head;
  changed();
  // The bytes consumed are the two header bytes plus 12 per entry, for example 38 for three
  // entries.
  return 2 + 12 * size_t(count);
}

}  // namespace ryx
