// The import registry: every module and function that the image imports,
// plus those the tracer resolved at run time. It outlives the header model:
// a load or patch drops the file's entries and reads them again, while the
// tracer's entries and the two counters stay.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/image/imports.h"

namespace ryx {

class ByteReader;
class TImageInfo;

class TImportRegistry {
 public:
  // Modules are ordered by base, functions by value.
  const std::vector<TImportedModule>& modules() const { return modules_; }
  const std::vector<TImportedFunction>& functions() const { return functions_; }

  // Drops the file's entries and reads the import directory of `image` again
  // from the bytes it was parsed from.
  void readFrom(const TImageInfo& image, const ByteReader& file);

  uint32_t findOrAddModule(const std::string& name, bool tracerUsed);
  void addFunction(uint32_t value, uint32_t moduleBase, const std::string& name, bool fromFile);
  // The tracer's lookup of a procedure: an existing function of that name
  // from any module, else a new pseudo address in the module; 0 without one.
  uint32_t resolveImport(uint32_t moduleBase, const std::string& name);
  // Module and function names (each cut to its buffer) of the import with
  // that value; false when there is none or the image has no imports.
  bool importNameOf(const TImageInfo& image, uint32_t value, char* moduleOut, uint32_t moduleMax, char* nameOut,
                    uint32_t nameMax) const;
  // The same for the import address table slot at a memory address, read
  // from the file's bytes.
  bool importNameAt(const TImageInfo& image, const ByteReader& file, uint32_t address, char* moduleOut, uint32_t moduleMax, char* nameOut,
                    uint32_t nameMax) const;

 private:
  void purgeFileImports();

  uint32_t nextModuleBase_ = kFirstModuleBase;
  uint32_t nextImportAddress_ = kFirstImportAddress;
  std::vector<TImportedModule> modules_;
  // Module names to bases, for the first module of each name: a file with
  // many descriptors is read in linear time.
  std::unordered_map<std::string, uint32_t> moduleByName_;
  std::vector<TImportedFunction> functions_;
};

}  // namespace ryx
