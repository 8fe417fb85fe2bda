// A flat image for engine tests: file offset = RVA, image base 0x400000,
// code placed at kCode, data at kData; a recorder that logs what the engine
// reports to the trace visualisation.
#pragma once
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/tracer/fixed_regs.h"
#include "core/tracer/return_manager.h"
#include "core/tracer/trace_target.h"
#include "core/ui/prompt.h"

namespace ryx::test {

// Offsets equal RVAs inside the image. rvaToOffset and offsetToAddress give 0xFFFFFFFF from
// fileBytes on, so tests shrink fileBytes to push code past the file's end.
class TFlatTarget : public ITraceTarget {
 public:
  static constexpr uint32_t kBase = 0x400000;
  static constexpr uint32_t kSize = 0x3000;
  static constexpr uint32_t kCode = 0x1000;
  static constexpr uint32_t kData = 0x2000;
  // stackBase = kBase + kSize + 0x400000
  static constexpr uint32_t kStackBase = 0x803000;

  // The byte vector is 16 bytes longer than kSize, while fileSize reports only fileBytes.
  TFlatTarget() : bytes(kSize + 16, 0) {}

  // Places code at kCode and points the context's EIP at it.
  void setCode(TFixedRegs& regs, std::vector<uint8_t> code) {
    // Copies into place without growing bytes, so code must fit between kCode and the vector's
    // end; bytes after it keep what earlier cases left there.
    std::memcpy(bytes.data() + kCode, code.data(), code.size());
    regs.eip = kBase + kCode;
  }
  // Runs one instruction through executeCommand on the raw byte vector with a fresh
  // TPromptQuestions; breakpoints are skipped unless the caller passes false.
  int step(TFixedRegs& regs, bool ignoreBreakPoints = true) {
    TPromptQuestions questions;
    return regs.executeCommand(*this, bytes.data(), ignoreBreakPoints, questions);
  }
  uint32_t dword(uint32_t offset) const {
    uint32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
  }
  void setDword(uint32_t offset, uint32_t v) { std::memcpy(bytes.data() + offset, &v, 4); }

  uint32_t imageBase() const override { return kBase; }
  uint32_t imageEnd() const override { return kSize; }
  uint32_t fileSize() const override { return fileBytes; }
  uint32_t rvaToOffset(uint32_t rva) const override { return rva < fileBytes ? rva : 0xFFFFFFFF; }
  uint32_t headerOffset(uint32_t) const override { return 0xFFFFFFFF; }
  uint32_t offsetToAddress(uint32_t offset) const override {
    return offset < fileBytes ? offset + kBase : 0xFFFFFFFF;
  }
  uint32_t entryAddress() const override { return entry; }
  uint16_t dosCS() const override { return 0x1234; }
  uint32_t tlsCallbackCount() const override { return uint32_t(tls.size()); }
  uint32_t tlsCallbackOffset(uint32_t i) const override { return tls[i]; }
  // TLS slot i is at 0x2F00 + 4 * i.
  uint32_t tlsCallbackSlot(uint32_t i) const override { return 0x2F00 + 4 * i; }
  bool isDll() const override { return dll; }
  bool importNameAt(const uint8_t*, uint32_t address, std::string& module, std::string& function) const override {
    auto it = imports.find(address);
    if (it == imports.end()) return false;
    module = it->second.first;
    function = it->second.second;
    return true;
  }
  bool importNameOf(uint32_t value, std::string& module, std::string& function) const override {
    auto it = importValues.find(value);
    if (it == importValues.end()) return false;
    module = it->second.first;
    function = it->second.second;
    return true;
  }
  // Both import helpers log each name they are asked for. findOrAddModule always hands back the
  // base 0xD0121000, and resolveImport answers 0xD0131000 only under that base and 0 otherwise.
  uint32_t findOrAddModule(const std::string& name) override {
    modulesAsked.push_back(name);
    return 0xD0121000;
  }
  uint32_t resolveImport(uint32_t moduleBase, const std::string& name) override {
    modulesAsked.push_back(name);
    return moduleBase == 0xD0121000 ? 0xD0131000 : 0;
  }
  bool sixteenBit() const override { return sixteen; }
  TReturnManager* history() override { return &returns; }
  void fileChanged() override { ++changes; }

  std::vector<uint8_t> bytes;
  uint32_t fileBytes = kSize;
  uint32_t entry = kBase + kCode;
  std::vector<uint32_t> tls;
  std::map<uint32_t, std::pair<std::string, std::string>> imports;       // by slot address
  std::map<uint32_t, std::pair<std::string, std::string>> importValues;  // by the value a slot holds
  std::vector<std::string> modulesAsked;
  bool sixteen = false;
  bool dll = false;
  TReturnManager returns;
  int changes = 0;
};

struct TAccess {
  uint32_t offset;
  bool isWrite;
  uint32_t width;
  bool operator==(const TAccess& o) const { return offset == o.offset && isWrite == o.isWrite && width == o.width; }
};

class TRecorder : public ITraceRecorder {
 public:
  void incExecuted(uint32_t offset, uint32_t length) override { executed.push_back({offset, length}); }
  void setMemoryAccessed(uint32_t offset, bool isWrite, uint32_t width) override {
    accesses.push_back({offset, isWrite, width});
  }
  // True when any recorded write offset falls in [offset, offset + length). Because w - offset is
  // unsigned, writes below offset wrap high and fail the test. The third argument is ignored.
  bool wasWrittenOrRead(uint32_t offset, uint32_t length, uint32_t) const override {
    for (uint32_t w : written)
      if (w >= offset && w - offset < length) return true;
    return false;
  }
  std::vector<std::pair<uint32_t, uint32_t>> executed;
  std::vector<TAccess> accesses;
  std::vector<uint32_t> written;
};

}  // namespace ryx::test
