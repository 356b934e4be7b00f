//===- codecs/common/TextureConversions.h - Textures made fit for export --===//
#ifndef VRD_CODECS_COMMON_TEXTURECONVERSIONS_H
#define VRD_CODECS_COMMON_TEXTURECONVERSIONS_H

#include "util/TexturePacker.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/Texture.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class AttributeMap;
}

namespace common {

using TexturePtr = std::shared_ptr<vrdx::Texture>;
using TextureArray = std::vector<TexturePtr>;

/// The size, format and name of a texture to be made. Callers fill width,
/// height and name; the channel packer sets the format.
struct TextureSetInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  vrdx::Texture::PixelFormat format = vrdx::Texture::RGBA8;
  std::wstring name;
};

/// One output channel: the byte of a pixel (row-major index).
using ChannelSource = std::function<uint8_t(uint32_t)>;

/// A texture in memory over \p buffer (width × height × bytes per pixel of
/// \p format), with a ".raw" memory URI and the "name" query when \p name is
/// not empty. The texture takes the buffer; \p buffer is null afterwards.
TexturePtr createRawTexture(std::unique_ptr<uint8_t[]>& buffer, uint32_t width, uint32_t height,
                            vrdx::Texture::PixelFormat format, const std::wstring& name);

/// A texture of \p channelCount bytes per pixel, byte j of pixel i being
/// sources[j](i). Throws std::invalid_argument when \p channelCount is not
/// the bytes per pixel of \p format.
TexturePtr createTextureFromSources(uint32_t width, uint32_t height, uint32_t channelCount,
                                    vrdx::Texture::PixelFormat format, const std::array<ChannelSource, 4>& sources,
                                    const std::wstring& name);

/// The texture itself when it has 8 bits per channel (or is null); else an
/// 8-bit copy: GREY16 scaled, FLOAT32 stretched from its smallest to its
/// largest value, both GREY8.
TexturePtr convertTo8Bit(const TexturePtr& texture);

/// Runs the raw-image encoder over the 8-bit form of \p texture into
/// \p callbacks, resized to the spec's width and height.
void encodeRawResized(vrd::SimpleOutputCallbacks* callbacks, const TexturePtr& texture, const TextureSetInfo& spec);

/// The texture itself when null or already of the spec's size; else an 8-bit
/// copy resized by the raw-image encoder (GREY8, RGB8 or RGBA8 by the
/// channel count). Throws std::runtime_error "scaled texture size mismatch"
/// for a spec with a zero side or an encoder output of the wrong size.
TexturePtr resizeTexture(const TextureSetInfo& spec, const TexturePtr& texture);

/// The largest width and height of the non-null textures, format RGBA8.
TextureSetInfo makeTextureSetInfo(const TextureArray& textures, const std::wstring& name);

/// An RGB8 texture of the spec's size whose channel k is channel k (or the
/// last one) of textures[k], or defaults[k] without it; RGBA8 with a fourth
/// texture, whose alpha (grey value, or luminance for RGB) becomes the alpha.
/// Sets the spec's format.
TexturePtr combineChannels(TextureSetInfo& spec, const TextureArray& textures, const std::array<uint8_t, 3>& defaults);
/// RGB from the diffuse texture, alpha from the opacity texture if any.
TexturePtr combineDiffuseOpacity(TextureSetInfo& spec, const TexturePtr& diffuse, const TexturePtr& opacity);
/// Red from the occlusion, green from the roughness, blue from the metallic
/// texture; 0, 255, 255 where one is missing.
TexturePtr combineOcclusionRoughnessMetallic(TextureSetInfo& spec, const TexturePtr& occlusion,
                                             const TexturePtr& roughness, const TexturePtr& metallic);

/// The first present, valid RGB8 or RGBA8 texture, else an empty pointer.
const TexturePtr& firstUsableTexture(const TextureArray& textures);

/// The validated raw-image encoder options that resize to \p size. Owned by
/// the caller (destroy()).
const vrd::AttributeMap* createFixedDimensionsOptions(const util::ITexturePacker::Dimension& size);

/// \p texture resized to \p size by the raw-image encoder, in its own pixel
/// format. A failure of that encoder (or its absence) is thrown as
/// vrdx::StatusException with its status and the text that the atlas needs
/// the codecs plug-in.
TexturePtr scaleTexture(const TexturePtr& texture, const util::ITexturePacker::Dimension& size);

/// The first three entries of \p values (as far as there are) raised to the
/// power 2.2; the rest of \p result stays as given.
std::array<double, 3> linearizeColors(const std::vector<double>& values, std::array<double, 3> result = {0, 0, 0});

/// Output callbacks that keep the last buffer written in memory; everything
/// else is refused or ignored. One output at a time.
class SingleWriteOutputCallbacks : public vrd::SimpleOutputCallbacks {
public:
  SingleWriteOutputCallbacks() = default;
  ~SingleWriteOutputCallbacks() override = default;

  /// The held buffer and its size; the caller takes it over.
  std::unique_ptr<uint8_t[]>& buffer() { return mBuffer; }
  uint64_t size() const { return mSize; }

  bool canSeek() override { return false; }
  uint64_t open(const wchar_t* encoderId, vrd::ContentType contentType, const wchar_t* name,
                StringEncoding encoding = SE_NATIVE, OpenMode openMode = REPLACE, vrd::Status* stat = nullptr) override;
  vrd::Status write(uint64_t handle, const uint8_t* data, size_t size) override;
  vrd::Status write(uint64_t handle, const wchar_t* text) override;
  vrd::Status seek(uint64_t handle, int64_t offset, SeekOrigin origin) override;
  int64_t tell(uint64_t handle, vrd::Status* stat = nullptr) override;
  vrd::Status close(uint64_t handle, const size_t* isIndices, size_t isIndicesCount) override;
  vrd::Status openSRLErrorOutput(const wchar_t* name) override;
  vrd::Status openSRLPrintOutput(const wchar_t* name) override;
  vrd::Status openSRLReportOutput(const wchar_t* name) override;
  vrd::Status closeSRLErrorOutput() override;
  vrd::Status closeSRLPrintOutput() override;
  vrd::Status closeSRLReportOutput() override;
  vrd::Status generateError(size_t isIndex, vrd::Status status, const wchar_t* message) override;
  vrd::Status assetError(size_t isIndex, int32_t level, const wchar_t* key, const wchar_t* uri,
                         const wchar_t* message) override;
  vrd::Status srlError(size_t isIndex, int32_t shapeID, vrd::SRLErrorLevel level, int32_t methodId, int32_t pc,
                       const wchar_t* message) override;
  vrd::Status srlPrint(size_t isIndex, int32_t shapeID, const wchar_t* text) override;
  vrd::Status srlReportBool(size_t isIndex, int32_t shapeID, const wchar_t* key, bool value) override;
  vrd::Status srlReportFloat(size_t isIndex, int32_t shapeID, const wchar_t* key, double value) override;
  vrd::Status srlReportString(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* value) override;
  vrd::Status attrBool(size_t isIndex, int32_t shapeID, const wchar_t* key, bool value) override;
  vrd::Status attrFloat(size_t isIndex, int32_t shapeID, const wchar_t* key, double value) override;
  vrd::Status attrString(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* value) override;
  vrd::Status attrBoolArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const bool* values, size_t count,
                            size_t nRows) override;
  vrd::Status attrFloatArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const double* values, size_t count,
                             size_t nRows) override;
  vrd::Status attrStringArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* const* values,
                              size_t count, size_t nRows) override;
  double srlGetCoord(size_t isIndex, CoordSelector selector, double x, double y, double z,
                     vrd::Status* stat = nullptr) override;
  Continuation progress(float percentageCompleted) override;

private:
  bool mOpen = false;
  uint64_t mSize = 0;
  std::unique_ptr<uint8_t[]> mBuffer;
};

} // namespace common

#endif // VRD_CODECS_COMMON_TEXTURECONVERSIONS_H
