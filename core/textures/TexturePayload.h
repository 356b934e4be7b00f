//===- core/textures/TexturePayload.h - A texture's metadata record -------===//
#ifndef VRD_CORE_TEXTURES_TEXTUREPAYLOAD_H
#define VRD_CORE_TEXTURES_TEXTUREPAYLOAD_H

#include "util/Texture.h"
#include "vrdx/Attributable.h"
#include "vrdx/AttributableSetter.h"
#include "vrdx/Texture.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vrdx {

class URI;

namespace detail {

/// The metadata of one texture: its URI, the shared storage object, and the
/// text and array metadata converted once from the header and then answered
/// by reference. Read-only: every setter throws StatusException 25.
///
/// Over a missing or empty storage object (no header) the getters answer the
/// default header's values (sizes 0, format RGB8, zero digest).
class TexturePayload final : public Attributable, public AttributableSetter {
public:
  /// The URI is parsed from the storage object's name; an empty URI for an
  /// empty pointer.
  explicit TexturePayload(std::shared_ptr<const util::Texture> storage);
  /// A new util::SimpleTexture named with the URI's text over \p header and
  /// \p pixels (its digest is computed into the header). Throws
  /// std::invalid_argument "texture URI must be given" for an empty \p uri and
  /// the simple texture's errors; the buffers are freed on every path.
  TexturePayload(std::shared_ptr<URI> uri, std::unique_ptr<uint8_t[]> header, std::unique_ptr<uint8_t[]> pixels);
  ~TexturePayload() override;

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

  void setBool(const std::wstring& key, uint8_t value) override;
  void setInt(const std::wstring& key, int32_t value) override;
  void setFloat(const std::wstring& key, double value) override;
  void setString(const std::wstring& key, const std::wstring& value) override;
  void setBoolArray(const std::wstring& key, const std::vector<uint8_t>& values) override;
  void setIntArray(const std::wstring& key, const std::vector<int32_t>& values) override;
  void setFloatArray(const std::wstring& key, const std::vector<double>& values) override;
  void setStringArray(const std::wstring& key, const std::vector<std::wstring>& values) override;
  void setBlindData(const std::wstring& key, void* value) override;

  const std::shared_ptr<URI>& getURI() const { return mURI; }
  const std::shared_ptr<const util::Texture>& getStorage() const { return mStorage; }
  const std::wstring& getLabel() const { return mLabel; }

  /// The 1208 header bytes (the default header without storage).
  const uint8_t* getHeader() const;
  uint32_t getWidth() const;
  uint32_t getHeight() const;
  Texture::PixelFormat getFormat() const;
  /// width × height × bytes per pixel as unsigned 32-bit numbers.
  uint32_t getBufferSize() const;

private:
  const std::wstring& cachedText(std::wstring& field, size_t offset, size_t size) const;
  const std::vector<double>& cachedValues(std::vector<double>& field, size_t offset, size_t count) const;

  std::shared_ptr<URI> mURI;
  std::shared_ptr<const util::Texture> mStorage;
  std::wstring mLabel;
  mutable std::mutex mMutex;
  mutable std::wstring mFormatName;
  mutable std::wstring mUnit;
  mutable std::wstring mProjectionRef;
  mutable std::vector<double> mOffset;
  mutable std::vector<double> mScale;
  mutable std::vector<double> mNoDataValue;
  mutable std::vector<double> mGeoTransform;
};

} // namespace detail
} // namespace vrdx

#endif // VRD_CORE_TEXTURES_TEXTUREPAYLOAD_H
