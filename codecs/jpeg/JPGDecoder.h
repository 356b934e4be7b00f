//===- codecs/jpeg/JPGDecoder.h - JPEG files and JPGA blobs as textures ---===//
#ifndef VRD_CODECS_JPEG_JPGDECODER_H
#define VRD_CODECS_JPEG_JPGDECODER_H

#include "vrdx/TextureDecoder.h"

namespace jpeg {

/// Reads a JPEG file into a GREY8, RGB8 or RGBA8 texture with "noDataValue",
/// "unit" and, from a world file beside it, "geoTransform". A JPGA blob
/// (JPEG, zlib alpha plane, byte count) is read with its alpha plane when
/// the URI's "alphaMaskOffset" query gives the JPEG's byte count. Rows are
/// reversed unless the URI's "flipH" query is "false".
class JPGDecoder : public vrdx::TextureDecoder {
public:
  ~JPGDecoder() override;
  /// Appends one texture. A file the library cannot read appends
  /// "<key> is not a valid JPEG file and cannot be read.\n" to \p warnings
  /// and throws std::runtime_error; recoverable corruption appends
  /// "JPEG file is corrupt: <message>\n" and still delivers the texture.
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache* cache,
              const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings) override;
};

} // namespace jpeg

#endif // VRD_CODECS_JPEG_JPGDECODER_H
