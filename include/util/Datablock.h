//===- util/Datablock.h - An immutable block of bytes ---------------------===//
#ifndef UTIL_DATABLOCK_H
#define UTIL_DATABLOCK_H

#include "vrd/Export.h"

#include <cstdint>

namespace util {

/// A read-only byte block. Users read mData and mSize directly; the bytes stay
/// valid while the block lives. Subclasses decide who owns the bytes.
class VRD_API Datablock {
public:
  virtual ~Datablock();

  /// The first byte; null for an empty block.
  const uint8_t* mData = nullptr;
  /// The byte count.
  uint64_t mSize = 0;

protected:
  Datablock(const uint8_t* data, uint64_t size) : mData(data), mSize(size) {}
  Datablock(const Datablock&) = delete;
  Datablock& operator=(const Datablock&) = delete;
};

/// A block that owns an array allocated with new[] and frees it when
/// destroyed.
class VRD_API UInt8ArrayDatablock final : public Datablock {
public:
  /// Takes ownership of \p data (may be null when \p size is 0).
  UInt8ArrayDatablock(uint8_t* data, uint64_t size) : Datablock(data, size) {}
  ~UInt8ArrayDatablock() override;
};

} // namespace util

#endif // UTIL_DATABLOCK_H
