// The reference scan exactly as its searches are described: the import
// address search scans the code once per slot (and per thunk found), the
// identifier search once per identifier, stepping back from every hit with
// previousInstruction. Minutes on a large DLL; kept here only to check that
// the fast scan's tables are the same.
#pragma once
#include <cstdio>
#include <cstring>
#include <set>

#include "core/analysis/code_phase.h"
#include "core/analysis/dword_index.h"
#include "core/analysis/id_phase.h"
#include "core/analysis/import_phase.h"
#include "core/analysis/resource_ids.h"
#include "core/disasm/decoder.h"
#include "core/image/image_info.h"
#include "core/util/hex_digits.h"

namespace ryx::test {

// Holds the scan's results. Records reach jc through codeScan's add, and run sorts them once all
// code is scanned. Each import or identifier entry appears only when it has at least one
// reference.
struct LiteralTables {
  TJCRefContainer jc;
  TImpRefs imports;
  TIdRefs strings, menus;
};

// The byte-by-byte scan. model_ is held by reference, so the model must outlive the scan, and so
// must the bytes that image_ reads.
class LiteralScan {
 public:
  // When extreme is set, codeScan decodes at every byte offset instead of stepping from one
  // instruction to the next.
  LiteralScan(const TImageInfo& model, const uint8_t* bytes, bool extreme)
      : model_(model), image_(model, bytes), extreme_(extreme) {}

  // Imports are searched before code on purpose. codeScan files a call or jump under an import
  // only when that import's sorted refs already hold the target, which are the thunk offsets that
  // searchAddress found. A non-PE image is scanned as code from offset 0 and fills only jc.
  LiteralTables run() {
    LiteralTables t;
    if (!image_.isPE()) {
      codeScan(t, 0, image_.size());
      t.jc.sort();
      return t;
    }
    // When the headers do not fit, every table comes back empty.
    if (!image_.headersFit()) return t;
    for (const TImportSlot& slot : importSlots(image_)) {
      TImpRef ref{slot.iatAddress, slot.moduleNameOffset, slot.nameOffset, {}};
      // Each slot gets its own visited set, so a thunk chain that leads back to an address already
      // searched stops there.
      std::set<uint32_t> visited;
      searchAddress(slot.iatAddress, ref, visited);
      std::sort(ref.refs.begin(), ref.refs.end());
      if (!ref.refs.empty()) t.imports.push_back(std::move(ref));
    }
    // Using eachByteOnce means overlapping code sections are not decoded twice, which would
    // otherwise add duplicate jc records.
    for (const TScanSection& s : eachByteOnce(image_.sections()))
      if (s.isCode()) codeScan(t, s.rawPointer, s.rawSize);
    t.jc.sort();
    for (const TResourceId& id : stringTableIds(image_)) searchId(id, false, t.strings);
    for (const TResourceId& id : menuItemIds(image_)) searchId(id, true, t.menus);
    sortById(t.strings);
    sortById(t.menus);
    return t;
  }

 private:
  // Gives the start of the instruction before offset, found by stepping back one instruction in
  // the Classic set.
  uint32_t previous(uint32_t offset) const { return previousInstruction(offset, 1, false, TInstructionSet::Classic, model_); }

  // The target as the text writes it: behind the mnemonic, its blanks and the
  // two marker bytes, up to 8 hex digits ended by a blank, the end, or a ":"
  // as the fifth character (a far jump's selector).
  static uint32_t textTarget(const char* text) {
    const char* p = text;
    while (*p && *p != ' ') ++p;
    while (*p == ' ') ++p;
    for (int i = 0; i < 2 && *p; ++i) ++p;
    uint32_t value = 0;
    // The digits stop at the first non-hex character, after eight digits, or at a ":" in the fifth
    // place. For example, "1234:5678" yields 0x1234.
    for (int i = 0; i < 8 && p[i] && p[i] != ' ' && !(i == 4 && p[i] == ':'); ++i) {
      int d = hexDigitValue(p[i]);
      if (d < 0) break;
      value = value * 16 + uint32_t(d);
    }
    return value;
  }

  // An E8 first byte always counts as a reference. Otherwise only text starting with "j" counts,
  // and then only if the first byte is not FF and not one of the segment-override or size prefixes
  // 26, 2E, 36, 3E, 64, 65, 66 or 67.
  static bool isCodeReference(uint8_t b, const char* text) {
    if (b == 0xE8) return true;
    if (text[0] != 'j') return false;
    for (uint8_t prefix : {0xFF, 0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67})
      if (b == prefix) return false;
    return true;
  }

  void codeScan(LiteralTables& t, uint32_t start, uint32_t length) {
    // The sum is taken in 64 bits so that start plus length cannot wrap. A range that ends past
    // the image adds nothing.
    if (uint64_t(start) + length > image_.size()) return;
    const uint8_t* bytes = image_.bytes();
    for (uint64_t pos = start; pos < uint64_t(start) + length;) {
      uint32_t at = uint32_t(pos);
      // If offset 0x400 is shown as 0x401000, then delta is 0x400 − 0x401000. A shown target of
      // 0x401010 plus delta gives back file offset 0x410.
      int32_t delta = int32_t(at - model_.displayAddress(at, image_.isPE()));
      const uint8_t* p = bytes + at;
      char text[90] = "";
      decodeInstruction(p, DISASM_PLAIN, bytes, delta, text, sizeof text, false, TInstructionSet::Classic);
      if (isCodeReference(bytes[at], text)) {
        uint32_t target = textTarget(text) + uint32_t(delta);
        for (TImpRef& r : t.imports)  // the first import that holds the target, searched linearly
          if (std::find(r.refs.begin(), r.refs.end(), target) != r.refs.end()) {
            r.refs.insert(std::upper_bound(r.refs.begin(), r.refs.end(), at), at);
            break;
          }
        t.jc.add({target, at, 1});
      }
      // decodeInstruction has moved p past the instruction, so without extreme the next position
      // is the end of that instruction.
      pos = extreme_ ? pos + 1 : uint64_t(p - bytes);
    }
  }

  // Four bytes equal to address are handled in one of three ways. A hit in the first two bytes of
  // a section is recorded at the hit itself. A hit behind FF 25 records the jump's offset and then
  // searches that thunk's own shown address into the same ref. Any other hit records the
  // instruction before it.
  void searchAddress(uint32_t address, TImpRef& ref, std::set<uint32_t>& visited) {
    if (!visited.insert(address).second) return;
    const uint8_t* bytes = image_.bytes();
    for (const TScanSection& s : importSearchSections(image_))
      for (uint64_t h = s.rawPointer; h + 4 <= s.rawEnd(); ++h) {
        if (loadU32(bytes + h) != address) continue;
        if (h - s.rawPointer < 2) {
          ref.refs.push_back(uint32_t(h));
        } else if (bytes[h - 2] == 0xFF && bytes[h - 1] == 0x25) {
          ref.refs.push_back(uint32_t(h - 2));
          searchAddress(model_.displayAddress(uint32_t(h - 2), true), ref, visited);
        } else {
          ref.refs.push_back(previous(uint32_t(h)));
        }
      }
  }

  // Only the first two letters are compared. For example, "shr" gives 1, "test" gives 2, and "mov"
  // gives 0.
  static uint8_t kindOf(const char* m) {
    for (const char* p : {"ad", "di", "id", "im", "mu", "rc", "ro", "sa", "sh", "su"})
      if (!std::strncmp(m, p, 2)) return 1;
    for (const char* p : {"an", "or", "te", "xo"})
      if (!std::strncmp(m, p, 2)) return 2;
    return 0;
  }

  // A match must follow a comma or blank, or the bytes 1F 01 after one. For example, id 0x1234 is
  // sought as "00001234", while 0x65 is also sought as "65" when it is followed by a blank or the
  // end of the text.
  static bool isOperand(const char* text, uint32_t id) {
    char id8[16], id2[8];
    std::snprintf(id8, sizeof id8, "%.8X", id);
    std::snprintf(id2, sizeof id2, "%.2X", id & 0xFF);
    auto sep = [](char c) { return c == ',' || c == ' '; };
    for (size_t i = 3; i < 82 && i < std::strlen(text); ++i) {
      bool placed = sep(text[i - 1]) || (text[i - 2] == 0x1F && text[i - 1] == 1 && sep(text[i - 3]));
      if (!placed) continue;
      if (!std::strncmp(text + i, id8, 8)) return true;
      if (id < 0x80 && !std::strncmp(text + i, id2, 2) && (text[i + 2] == ' ' || text[i + 2] == 0)) return true;
    }
    return false;
  }

  // An id below 0x80 is sought as a single byte, and any other id as four bytes. Each hit is
  // stepped back to its instruction, and compares, jumps, and for menus "db" lines are skipped.
  void searchId(const TResourceId& id, bool menus, TIdRefs& out) {
    TIdRef ref{id.id, id.textOffset, {}};
    const uint8_t* bytes = image_.bytes();
    for (const TScanSection& s : idSearchSections(image_))
      for (uint64_t h = s.rawPointer; h < s.rawEnd(); ++h) {
        bool hit = id.id < 0x80 ? bytes[h] == id.id : h + 4 <= s.rawEnd() && loadU32(bytes + h) == id.id;
        if (!hit) continue;
        uint32_t c = previous(uint32_t(h));
        // A hit whose instruction starts at or before the last recorded one is dropped. This keeps
        // refs strictly ascending, so two hits inside one instruction give a single entry.
        if (c >= image_.size() || (!ref.refs.empty() && c <= ref.refs.back().offset)) continue;
        const uint8_t* p = bytes + c;
        char text[90] = "";
        decodeInstruction(p, DISASM_PLAIN, bytes, 0, text, sizeof text, false, TInstructionSet::Classic);
        if (!std::strncmp(text, "cm", 2) || text[0] == 'j' || (menus && !std::strncmp(text, "db", 2))) continue;
        if (isOperand(text, id.id)) ref.refs.push_back({c, kindOf(text)});
      }
    if (!ref.refs.empty()) out.push_back(std::move(ref));
  }

  const TImageInfo& model_;
  TScanImage image_;
  bool extreme_;
};

}  // namespace ryx::test
