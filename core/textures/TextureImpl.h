//===- core/textures/TextureImpl.h - The implementation of vrdx::Texture --===//
#ifndef VRD_CORE_TEXTURES_TEXTUREIMPL_H
#define VRD_CORE_TEXTURES_TEXTUREIMPL_H

#include "core/textures/TexturePayload.h"
#include "util/Datablock.h"
#include "util/Texture.h"
#include "vrdx/Texture.h"

#include <memory>
#include <mutex>

namespace vrdx {

/// Every vrdx::Texture of the system. Owns its payload and, from the first
/// getBuffer on, one pixel block of the storage object (for a cached texture
/// that pins the pixels until the texture goes).
class TextureImpl final : public Texture {
public:
  explicit TextureImpl(std::unique_ptr<detail::TexturePayload> payload);
  explicit TextureImpl(std::shared_ptr<const util::Texture> storage);
  ~TextureImpl() override;

  const std::vector<std::wstring>& getKeys() const override;
  bool hasKey(const std::wstring& key) const override;
  uint8_t getType(const std::wstring& key) const override;
  uint8_t getBool(const std::wstring& key) const override;
  int32_t getInt(const std::wstring& key) const override;
  double getFloat(const std::wstring& key) const override;
  const std::wstring& getString(const std::wstring& key) const override;
  const std::vector<uint8_t>& getBoolArray(const std::wstring& key) const override;
  const std::vector<int32_t>& getIntArray(const std::wstring& key) const override;
  const std::vector<double>& getFloatArray(const std::wstring& key) const override;
  const std::vector<std::wstring>& getStringArray(const std::wstring& key) const override;
  void* getBlindData(const std::wstring& key) const override;

  std::shared_ptr<URI> getURI() const override;
  bool isValid() const override;
  /// Null when the storage has no pixels.
  const uint8_t* getBuffer() const override;
  size_t getBufferSize() const override;
  uint32_t getWidth() const override;
  uint32_t getHeight() const override;
  PixelFormat getFormat() const override;
  const std::wstring& getLabel() const override;

  /// Equal when \p other is a TextureImpl over the same storage object.
  bool operator==(const ComparableContent& other) const override;
  bool equals(const ComparableContent& other) const override;
  bool operator!=(const ComparableContent& other) const override;
  /// Orders by the storage object's address. Throws std::bad_cast when
  /// \p other is not a texture.
  bool operator<(const ComparableContent& other) const override;

  /// The storage object, for core code that keeps textures without wrappers.
  const std::shared_ptr<const util::Texture>& getStorage() const { return mPayload->getStorage(); }

private:
  std::unique_ptr<detail::TexturePayload> mPayload;
  mutable std::mutex mMutex;
  mutable std::shared_ptr<const util::Datablock> mPixels;
};

/// A texture over a new util::SimpleTexture made of \p header (1208 bytes)
/// and \p pixels; see TexturePayload for the errors.
std::shared_ptr<TextureImpl> makeTextureFromPixels(const std::shared_ptr<URI>& uri, std::unique_ptr<uint8_t[]> header,
                                                   std::unique_ptr<uint8_t[]> pixels);

} // namespace vrdx

#endif // VRD_CORE_TEXTURES_TEXTUREIMPL_H
