//===- util/Texture.h - The storage object behind a texture ---------------===//
#ifndef UTIL_TEXTURE_H
#define UTIL_TEXTURE_H

#include "util/Datablock.h"
#include "vrd/Export.h"

#include <memory>
#include <string>

namespace util {

/// Holds a texture's info header (util::TextureInfoHeader) and gives its
/// pixel bytes. Storage objects never change after construction and are shared
/// read-only between threads, texture wrappers, materials and the cache.
class VRD_API Texture {
public:
  /// The pixel block (width × height × bytes per pixel bytes); an empty
  /// pointer for a storage object without pixels. May throw when the bytes
  /// live elsewhere and cannot be found.
  virtual std::shared_ptr<const Datablock> getData() const = 0;
  virtual ~Texture();

  /// The texture's URI text.
  const std::wstring& getName() const { return mName; }
  bool isValid() const { return mValid; }
  /// The 1208-byte info header; an empty pointer for the empty texture.
  const std::shared_ptr<const Datablock>& getInfo() const { return mInfo; }

protected:
  Texture() = default;
  Texture(std::wstring name, bool valid, std::shared_ptr<const Datablock> info)
      : mName(std::move(name)), mValid(valid), mInfo(std::move(info)) {}
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  std::wstring mName;
  bool mValid = false;
  std::shared_ptr<const Datablock> mInfo;
};

} // namespace util

#endif // UTIL_TEXTURE_H
