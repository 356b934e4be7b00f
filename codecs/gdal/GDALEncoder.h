//===- codecs/gdal/GDALEncoder.h - Textures encoded through the image library ===//
//
// The base of the texture encoders that write PNG, TIFF, raw pixel blobs and
// JPEG. It sizes and flips a texture as the options ask, lets the image
// library make the file in memory and writes it as bytes or as a base64 data
// URI. A texture decoded from a file of the very format asked for, which
// would come out unchanged, is written as the file's own bytes instead.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GDAL_GDALENCODER_H
#define VRD_CODECS_GDAL_GDALENCODER_H

#include "vrdx/TextureEncoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class AttributeMap;
class Callbacks;
} // namespace vrd

namespace vrdx {
class Content;
class Texture;
} // namespace vrdx

namespace GDAL {

/// The file kinds the image library makes for the encoders.
enum class GDALEncoderFormat { PNG = 1, TIFF = 2, RAW = 3 };

/// Width and height of an encoded texture.
struct TargetSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const TargetSize& other) const { return width == other.width && height == other.height; }
  bool operator!=(const TargetSize& other) const { return !(*this == other); }
};

/// The size a texture is encoded at: "textureFixedDimensions" when it holds
/// two sides above 0; else the texture's size times "textureScalingFactor"
/// (clamped to 0.1..1), or, when a side would exceed a "textureMaxDimension"
/// above 0, the texture's size scaled so that its larger side is that
/// maximum. A zero side logs a warning naming the texture's URI and answers
/// the texture's own size.
TargetSize computeTargetSize(const vrdx::Texture& texture, const vrd::AttributeMap& options);

/// Throws vrdx::StatusException 30 when \p size has more pixels than a
/// texture may have; checked in 64 bits before anything is allocated.
void checkTargetSize(const TargetSize& size);

/// Whether encoding would give the texture back as it was decoded: its own
/// size, and "textureFlipH" equal to the flip its URI asked of the decoder
/// (true for a texture without URI).
bool isTextureUnchanged(const vrdx::Texture& texture, const vrd::AttributeMap& options);

/// "textureName", else "texture.ext".
std::wstring getTextureName(const vrd::AttributeMap& options);

/// Bytes made by the image library; length 0 when it made none.
struct EncodedTexture {
  std::unique_ptr<uint8_t[]> bytes;
  size_t length = 0;
};

/// The texture as a file of \p format at the target size, its rows reversed
/// when "textureFlipH" is set. Throws std::invalid_argument "invalid pixel
/// format detected" for a pixel format the encoders do not know,
/// vrdx::StatusException 30 for a target size beyond the pixel limit and
/// std::runtime_error when the image library cannot read the pixels back.
EncodedTexture encodeTextureWithGDAL(const vrdx::Texture& texture, GDALEncoderFormat format,
                                     const vrd::AttributeMap& options);

/// The texture's first no-data value, or vrdx::Texture::METADATA_NODATAVALUE_NONE
/// when it has none: the value the float-to-byte mapping leaves out.
double firstNoDataValue(const vrdx::Texture& texture);

/// Maps float samples onto 0..255 between their smallest and largest values
/// other than \p noData; samples equal to \p noData become 0.
/// vrdx::Texture::METADATA_NODATAVALUE_NONE means there is no no-data value.
void normalizeFloatToByte(const float* samples, uint8_t* output, size_t count, double noData);

class GDALEncoder : public vrdx::TextureEncoder {
public:
  GDALEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~GDALEncoder() override;

  /// Whether the texture's source file may be written as it is.
  virtual bool canWriteSourceUnchanged(const vrdx::Texture& texture) const = 0;

protected:
  /// Each content must be a valid texture (vrdx::StatusException 30 stops at
  /// the first that is not); each is passed through or encoded.
  void encodeTextures(const std::vector<std::shared_ptr<vrdx::Content>>& contents, const std::wstring& encoderId,
                      GDALEncoderFormat format, const std::string& mimeType);
  /// Writes the bytes of the texture's URI; when they cannot be read or
  /// written, encodes the texture instead.
  void writeSourceUnchanged(const vrdx::Texture& texture, const std::wstring& encoderId, GDALEncoderFormat format,
                            const std::string& mimeType);
  /// Encodes the texture and writes it as bytes or, with "textureBase64", as
  /// a data URI. Nothing is written when the image library makes no file.
  void encodeTexture(const vrdx::Texture& texture, const std::wstring& encoderId, GDALEncoderFormat format,
                     const std::string& mimeType);
  /// Opens "textureName" and writes \p bytes, or with "textureBase64" their
  /// data URI of \p mimeType. A refused write logs an error and throws
  /// vrdx::StatusException with the callbacks' status.
  void writeTextureBytes(const uint8_t* bytes, size_t length, const std::wstring& encoderId,
                         const std::string& mimeType, bool base64);

  /// Whether \p texture would come out unchanged and its URI's extension is
  /// exactly (letter case included) one of \p extensions.
  bool isUnchangedSourceOf(const vrdx::Texture& texture, const std::vector<std::wstring>& extensions) const;

  /// The options, or an empty map when the encoder was made without any.
  const vrd::AttributeMap& options() const;
};

} // namespace GDAL

#endif // VRD_CODECS_GDAL_GDALENCODER_H
