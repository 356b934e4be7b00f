//===- vrd/MemoryOutputCallbacks.h - Outputs collected in memory ----------===//
#ifndef VRD_MEMORYOUTPUTCALLBACKS_H
#define VRD_MEMORYOUTPUTCALLBACKS_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrd/Object.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrd/Status.h"

#include <cstddef>
#include <cstdint>

namespace vrd {

/// Ready-made callbacks that collect every output as a memory block, read
/// back after generate. Blocks are numbered in the order they were opened; a
/// block index must be below getNumBlocks() (not checked). The pointers
/// answered stay valid until the callbacks are destroyed, the data pointer
/// only until the next write into its block. Released with destroy().
class VRD_API MemoryOutputCallbacks : public SimpleOutputCallbacks, public Object {
public:
  /// New callbacks owned by the caller, or null on failure.
  /// \p generateErrorLogName may be null or empty (no log).
  static MemoryOutputCallbacks* create(StringEncoding encoding = SE_UTF8, const wchar_t* generateErrorLogName = nullptr,
                                       Status* stat = nullptr);

  virtual size_t getNumBlocks() const = 0;
  /// The block's bytes, null when it holds none; \p size receives their
  /// number.
  virtual const uint8_t* getBlock(size_t blockIndex, size_t* size) const = 0;
  virtual const wchar_t* getBlockEncoderId(size_t blockIndex) const = 0;
  virtual ContentType getBlockContentType(size_t blockIndex) const = 0;
  /// The initial-shape indices given at close; null before close.
  virtual const size_t* getBlockInitialShapeIndices(size_t blockIndex) const = 0;
  virtual size_t getBlockInitialShapeIndexCount(size_t blockIndex) const = 0;
  virtual const wchar_t* getBlockName(size_t blockIndex) const = 0;

protected:
  MemoryOutputCallbacks() = default;
  MemoryOutputCallbacks(const MemoryOutputCallbacks&) : SimpleOutputCallbacks(), Object() {}
  MemoryOutputCallbacks& operator=(const MemoryOutputCallbacks&) { return *this; }
  ~MemoryOutputCallbacks() override;
};

} // namespace vrd

#endif // VRD_MEMORYOUTPUTCALLBACKS_H
