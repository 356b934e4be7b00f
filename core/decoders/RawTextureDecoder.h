//===- core/decoders/RawTextureDecoder.h - Raw pixel buffers to textures --===//
#ifndef VRD_CORE_DECODERS_RAWTEXTUREDECODER_H
#define VRD_CORE_DECODERS_RAWTEXTUREDECODER_H

#include "core/decoders/BuiltinDecoderFactory.h"
#include "vrdx/TextureDecoder.h"

namespace vrdx {

/// Reads uncompressed pixel buffers (size and pixel format in the URI's query)
/// into textures. Stateless.
class RawTextureDecoder final : public TextureDecoder {
public:
  ~RawTextureDecoder() override;
  /// Not available until the texture model exists: always throws
  /// StatusException 1 "Unspecified error. not implemented: raw texture
  /// decoding" and leaves \p results untouched.
  void decode(std::vector<std::shared_ptr<Content>>& results, std::istream& stream, vrd::Cache* cache,
              const std::wstring& key, const ResolveMap* resolveMap, std::wstring& warnings) override;
};

/// The factory of RawTextureDecoder: id "com.ostrell.vrd.core.RawTextureDecoder",
/// extension ".raw".
class RawTextureDecoderFactory final : public BuiltinDecoderFactory {
public:
  RawTextureDecoderFactory();
  ~RawTextureDecoderFactory() override;

  /// A new RawTextureDecoder owned by the caller.
  Extension* create() const override;
};

} // namespace vrdx

#endif // VRD_CORE_DECODERS_RAWTEXTUREDECODER_H
