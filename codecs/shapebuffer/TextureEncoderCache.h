//===- codecs/shapebuffer/TextureEncoderCache.h - Encoded textures, encoded once ===//
//
// Shape buffers embed JPEG (with an alpha plane where the texture has one).
// The shape-buffer encoder does not encode images itself: it runs the
// plug-in's JPGA texture encoder into memory and keeps the results here, so
// that a texture used by many materials, features and initial shapes is
// encoded once. At most 50 entries, the least recently used one evicted.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_SHAPEBUFFER_TEXTUREENCODERCACHE_H
#define VRD_CODECS_SHAPEBUFFER_TEXTUREENCODERCACHE_H

#include "vrd/AttributeMap.h"
#include "vrdx/VRDUtils.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {
class Texture;
}

namespace shapebuffer {

/// The encoded bytes of one texture. The bytes are shared: evicting the
/// entry leaves them alive for every holder.
struct EncodedTexture {
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  uint64_t size = 0;
  /// The MD5 digest of the pixels encoded (zero when unknown).
  std::array<uint8_t, 16> digest{};
};

/// Hands out the encoded bytes of textures.
class TextureSource {
public:
  virtual ~TextureSource();
  /// The entry of \p texture; valid until the next call. Throws what the
  /// encoding throws.
  virtual const EncodedTexture& encode(const std::shared_ptr<vrdx::Texture>& texture) = 0;
};

/// The least-recently-used store, keyed by URI text.
class TextureEncoderCache : public TextureSource {
public:
  static constexpr size_t CAPACITY = 50;

  TextureEncoderCache();
  ~TextureEncoderCache() override;

  /// Stores \p entry under \p key as the most recently used entry, in the
  /// slot of \p key or, with all slots taken, in the least recently used
  /// one; answers the stored entry.
  const EncodedTexture& insert(const std::wstring& key, EncodedTexture entry);
  /// The entry of \p key made the most recently used, or null.
  const EncodedTexture* find(const std::wstring& key);
  size_t size() const { return mIndex.size(); }

private:
  struct Slot {
    std::wstring key;
    EncodedTexture entry;
  };
  using Recency = std::list<Slot>;
  /// Most recently used first.
  Recency mRecency;
  std::map<std::wstring, Recency::iterator> mIndex;
};

/// The cache over the JPGA encoder, validated once with the shape-buffer
/// encoder's options (textureFlipH false, forceJFIFHeaders true).
class JPEGEncoderCache : public TextureEncoderCache {
public:
  /// Throws vrdx::StatusException 20 "Could not create EncoderInfo for
  /// dependent encoder com.ostrell.vrd.codecs.JPGAEncoder" when the JPGA
  /// encoder is not registered. \p options (may be null) are not kept.
  explicit JPEGEncoderCache(const vrd::AttributeMap* options);
  ~JPEGEncoderCache() override;

  /// Encodes \p texture unless an entry of its URI with its pixels' digest
  /// is cached (another digest under the same URI text is another texture:
  /// memory URIs reuse freed addresses). A run that writes no block caches
  /// an empty entry. Throws vrdx::StatusException 20 "Could not create
  /// dependent Encoder …" when the encoder cannot be made, and what the
  /// encoder throws.
  const EncodedTexture& encode(const std::shared_ptr<vrdx::Texture>& texture) override;

  /// The options the JPGA encoder runs with.
  const vrd::AttributeMap& getDependentOptions() const { return *mDependentOptions; }

private:
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> mDependentOptions;
};

/// "com.ostrell.vrd.codecs.JPGAEncoder".
const std::wstring& jpgaEncoderId();

} // namespace shapebuffer

#endif // VRD_CODECS_SHAPEBUFFER_TEXTUREENCODERCACHE_H
