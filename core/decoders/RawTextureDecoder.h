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
  /// Appends one texture over the stream's first width × height × bytes per
  /// pixel bytes; the size and format are the "width", "height" and "format"
  /// query items of the key's URI (resolved through \p resolveMap when it
  /// holds the key). Query values are read like std::stoi (its exceptions
  /// propagate), an unknown format throws std::invalid_argument "invalid pixel
  /// format". A zero byte count fails with status 15, a negative size, a count
  /// above 0xFFFFFFFF and a short stream with status 11, each after an error
  /// log line. On failure \p results is unchanged.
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
