//===- codecs/usd/usdio/Asset.h - Bytes a resolver opens ------------------===//
//
// What a resolver hands back for reading: the whole content in memory.
// Readers ask for the buffer or copy ranges out of it; no asset is backed
// by an open file, so getFileUnsafe always answers none.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_ASSET_H
#define VRD_CODECS_USD_USDIO_ASSET_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace usdio {

class Asset {
public:
  virtual ~Asset() = default;
  virtual size_t getSize() const = 0;
  /// The whole content; null when there is none.
  virtual std::shared_ptr<const char> getBuffer() const = 0;
  /// Copies min(count, size − offset) bytes at \p offset into \p buffer and
  /// answers that number; 0 at or past the end.
  virtual size_t read(void* buffer, size_t count, size_t offset) const = 0;
  /// The file behind the asset and the content's offset in it: none here.
  virtual std::pair<FILE*, size_t> getFileUnsafe() const { return {nullptr, 0}; }
};

/// An immutable block of bytes.
class MemoryAsset final : public Asset {
public:
  explicit MemoryAsset(const std::vector<unsigned char>& bytes);
  explicit MemoryAsset(std::string_view bytes);
  size_t getSize() const override { return mSize; }
  std::shared_ptr<const char> getBuffer() const override { return mBuffer; }
  size_t read(void* buffer, size_t count, size_t offset) const override;

private:
  void assign(const void* data, size_t size);
  std::shared_ptr<const char> mBuffer;
  size_t mSize = 0;
};

/// Where a resolver writes a new asset.
class WritableAsset {
public:
  virtual ~WritableAsset() = default;
  /// Writes \p count bytes at \p offset; answers how many were written.
  virtual size_t write(const void* data, size_t count, size_t offset) = 0;
  /// Flushes and closes; false when anything written was lost.
  virtual bool close() = 0;
};

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_ASSET_H
