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
///
/// open never fails and ignores the open mode; its encoder id and name must
/// not be null. A write beyond the end first fills the gap with zeros; seek
/// may go beyond the end and answers 12 for a position below 0; a write that
/// cannot get the memory it needs answers 2. UTF-16 text blocks have no
/// byte-order mark. close stores the initial-shape indices and keeps the
/// block. Every handle given to write, seek, tell and close must come from
/// open. open is safe on any thread; one block is written by one thread at a
/// time.
class VRD_API MemoryOutputCallbacks : public SimpleOutputCallbacks, public Object {
public:
  /// New callbacks owned by the caller; \p stat (may be null) receives 0.
  /// \p encoding applies to the rule outputs and the generate-error log.
  /// \p generateErrorLogName may be null or empty (no log); otherwise the log
  /// is block 0, with the encoder id "(none)" and content type 0.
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
