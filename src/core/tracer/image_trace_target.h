// The tracer's view of a parsed image and its import registry: the one place
// that knows how the image model names its facts.
#pragma once
#include "core/image/image_info.h"
#include "core/image/import_registry.h"
#include "core/tracer/trace_target.h"

namespace ryx {

// Adapts a TImageInfo and TImportRegistry to ITraceTarget. It keeps references to both, so they
// must outlive it, and adds two flags of its own: 16-bit mode and whether the guest wrote to the
// file.
class TImageTraceTarget : public ITraceTarget {
 public:
  // history may be null; history() then returns null.
  TImageTraceTarget(const TImageInfo& image, TImportRegistry& imports, TReturnManager* history = nullptr)
      : image_(image), imports_(imports), history_(history) {}

  // Set by the owner; the target itself only reports it through sixteenBit().
  void setSixteenBit(bool on) { sixteenBit_ = on; }
  // Whether the guest has written to the file's bytes since the last clear.
  bool changed() const { return changed_; }
  void clearChanged() { changed_ = false; }

  uint32_t imageBase() const override { return image_.imageBase; }
  uint32_t imageEnd() const override { return image_.imageEnd; }
  uint32_t fileSize() const override { return image_.fileSize; }
  uint32_t rvaToOffset(uint32_t rva) const override { return image_.rvaToOffset(rva, true); }
  uint32_t headerOffset(uint32_t rva) const override;
  uint32_t offsetToAddress(uint32_t offset) const override { return image_.offsetToAddress(offset); }
  uint32_t entryAddress() const override { return image_.entryAddress; }
  uint16_t dosCS() const override { return image_.dosCS; }
  uint32_t tlsCallbackCount() const override { return image_.tlsCallbackCount; }
  // The index is not checked: i must be below tlsCallbackCount().
  uint32_t tlsCallbackOffset(uint32_t i) const override { return image_.tlsCallbackOffsets[i]; }
  uint32_t tlsCallbackSlot(uint32_t i) const override { return image_.tlsCallbackSlots[i]; }
  bool isDll() const override;
  bool importNameAt(const uint8_t* fileBytes, uint32_t address, std::string& module,
                    std::string& function) const override;
  bool importNameOf(uint32_t value, std::string& module, std::string& function) const override;
  uint32_t findOrAddModule(const std::string& name) override { return imports_.findOrAddModule(name, true); }
  uint32_t resolveImport(uint32_t moduleBase, const std::string& name) override {
    return imports_.resolveImport(moduleBase, name);
  }
  bool sixteenBit() const override { return sixteenBit_; }
  TReturnManager* history() override { return history_; }
  // Set when the guest writes to the file's bytes and kept until clearChanged, so the owner can
  // poll changed() after a run.
  void fileChanged() override { changed_ = true; }

 private:
  const TImageInfo& image_;
  TImportRegistry& imports_;
  TReturnManager* history_;
  bool sixteenBit_ = false;
  bool changed_ = false;
};

}  // namespace ryx
