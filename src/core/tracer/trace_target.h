// What the tracer needs from the document and its image model: the address
// conversions, the start points, the import model for emulated kernel32
// calls, the view's mode and history, and a note when the guest changed the
// file's bytes. One narrow seam, so the tracer does not depend on how the
// document stores these.
#pragma once
#include <cstdint>
#include <string>

namespace ryx {

class TReturnManager;

class ITraceTarget {
 public:
  virtual ~ITraceTarget() = default;

  virtual uint32_t imageBase() const = 0;
  // Highest section virtual address plus virtual size.
  virtual uint32_t imageEnd() const = 0;
  virtual uint32_t fileSize() const = 0;
  // File offset of an RVA, headers allowed; 0xFFFFFFFF for none.
  virtual uint32_t rvaToOffset(uint32_t rva) const = 0;
  // File offset of a header byte the loader maps at the image base, up to
  // the first section's RVA and the first raw data, for an RVA that
  // rvaToOffset leaves out (a section without raw data hides the headers
  // there); 0xFFFFFFFF for none.
  virtual uint32_t headerOffset(uint32_t rva) const = 0;
  // Memory address of a file offset; 0xFFFFFFFF for none.
  virtual uint32_t offsetToAddress(uint32_t offset) const = 0;

  // Memory address of the entry point, 0xFFFFFFFF without one.
  virtual uint32_t entryAddress() const = 0;
  virtual uint16_t dosCS() const = 0;
  virtual uint32_t tlsCallbackCount() const = 0;
  // File offset of callback i and of the table slot recorded with it.
  virtual uint32_t tlsCallbackOffset(uint32_t i) const = 0;
  virtual uint32_t tlsCallbackSlot(uint32_t i) const = 0;
  // The file header marks the image as a DLL.
  virtual bool isDll() const = 0;

  // Module and function of the import whose value is stored in the import
  // slot at a memory address of the file's bytes; false when there is none.
  virtual bool importNameAt(const uint8_t* fileBytes, uint32_t address, std::string& module,
                            std::string& function) const = 0;
  // The same for an import's value itself (what a slot holds).
  virtual bool importNameOf(uint32_t value, std::string& module, std::string& function) const = 0;
  // Pseudo module base for a module name, registering a new one.
  virtual uint32_t findOrAddModule(const std::string& name) = 0;
  // Pseudo procedure address of a function of a module; 0 without one.
  virtual uint32_t resolveImport(uint32_t moduleBase, const std::string& name) = 0;

  // The document shows 16-bit code: default operand and address size 2.
  virtual bool sixteenBit() const = 0;
  // The history that traced calls, jumps and returns go to; may be null.
  virtual TReturnManager* history() = 0;
  // The guest wrote to the file's bytes (outside the undo history).
  virtual void fileChanged() = 0;
};

// The trace visualisation's record of executed and accessed bytes.
class ITraceRecorder {
 public:
  virtual ~ITraceRecorder() = default;
  virtual void incExecuted(uint32_t fileOffset, uint32_t length) = 0;
  virtual void setMemoryAccessed(uint32_t fileOffset, bool isWrite, uint32_t width) = 0;
  // Whether any byte of [fileOffset, fileOffset + length) carries a bit of mask.
  virtual bool wasWrittenOrRead(uint32_t fileOffset, uint32_t length, uint32_t mask) const = 0;
};

}  // namespace ryx
