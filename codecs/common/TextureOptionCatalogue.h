//===- codecs/common/TextureOptionCatalogue.h - Options of the image encoders ===//
//
// The option vocabulary the image encoders share: keys, labels,
// descriptions and default names (each built on first use and answered as
// the same constant afterwards), the annotations of the encoder
// descriptions and the default option maps the factories write.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_COMMON_TEXTUREOPTIONCATALOGUE_H
#define VRD_CODECS_COMMON_TEXTUREOPTIONCATALOGUE_H

#include <string>

namespace vrd {
class AttributeMapBuilder;
}
namespace vrdx {
class EncodeOptionsAnnotator;
}

namespace common {

const std::wstring& getTextureNameKey();            ///< "textureName"
const std::wstring& getTextureNameLabel();          ///< "Texture Name"
const std::wstring& getTextureNameDescription();    ///< "Texture base name."
const std::wstring& getTextureMaxDimensionKey();    ///< "textureMaxDimension"
const std::wstring& getTextureScalingFactorKey();   ///< "textureScalingFactor"
const std::wstring& getTextureFixedDimensionsKey(); ///< "textureFixedDimensions"
const std::wstring& getTextureBase64Key();          ///< "textureBase64"
const std::wstring& getTextureFlipHKey();           ///< "textureFlipH"
const std::wstring& getTextureNameDefaultJPG();     ///< "texture.jpg" (JPEG, also with alpha)
const std::wstring& getTextureQualityKey();         ///< "textureQuality"
const std::wstring& getTextureQualityLabel();       ///< "JPG Quality"
const std::wstring& getTextureQualityDescription(); ///< "JPG image quality factor."
const std::wstring& getForceJFIFHeadersKey();       ///< "forceJFIFHeaders"
const std::wstring& getTextureNameDefaultPNG();     ///< "texture.png"
const std::wstring& getTextureCompressionKey();     ///< "textureCompression" (PNG level)
const std::wstring& getTextureNameDefaultTIF();     ///< "texture.tif"
const std::wstring& getTextureNameDefaultMEM();     ///< "texture.mem" (raw blobs)

// Each annotator sets label, description, order and group ("Texture
// Settings", group order 4, unless said otherwise), then its extra.

/// textureName, order 15100.
void annotateTextureName(vrdx::EncodeOptionsAnnotator& annotator);
/// textureMaxDimension, order 15110.
void annotateTextureMaxDimension(vrdx::EncodeOptionsAnnotator& annotator);
/// textureScalingFactor, order 15120, range 0.1 to 1.
void annotateTextureScalingFactor(vrdx::EncodeOptionsAnnotator& annotator);
/// textureFixedDimensions, order 15125, a 2D point.
void annotateTextureFixedDimensions(vrdx::EncodeOptionsAnnotator& annotator);
/// textureBase64, order 15130.
void annotateTextureBase64(vrdx::EncodeOptionsAnnotator& annotator);
/// textureFlipH, order 15140.
void annotateTextureFlipH(vrdx::EncodeOptionsAnnotator& annotator);
/// textureQuality, order 16100, range 0.1 to 1 (also used by encoders that
/// embed JPEG textures).
void annotateTextureQuality(vrdx::EncodeOptionsAnnotator& annotator);
/// existingFiles, order 7100, "Advanced Settings" with group order 5,
/// enumerants "OVERWRITE" and "SKIP".
void annotateTextureExistingFiles(vrdx::EncodeOptionsAnnotator& annotator);

/// textureMaxDimension, textureScalingFactor, textureFixedDimensions,
/// textureBase64 and textureFlipH, in this order: what every image encoder
/// but DXT annotates after textureName.
void annotateTextureSizeAndFlipOptions(vrdx::EncodeOptionsAnnotator& annotator);

/// The nine options of the JPEG encoders, textureName to existingFiles.
void annotateJPGEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator);
/// textureCompression only: "PNG Image Compression", order 17100, range 1
/// to 9. The PNG encoder annotates it between textureFlipH and
/// existingFiles.
void annotatePNGEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator);

// Default option maps. A refused write throws vrdx::StatusException with the
// builder's status, naming the key.

/// After textureName and textureMaxDimension: textureScalingFactor 1.0,
/// textureFixedDimensions [0, 0], textureBase64 false, textureFlipH false,
/// textureQuality 1.0, forceJFIFHeaders false, existingFiles "OVERWRITE".
void setJPGEncoderDefaultOptions(vrd::AttributeMapBuilder& builder);
/// After textureName: textureMaxDimension 0, textureScalingFactor 1.0,
/// textureFixedDimensions [0, 0], textureBase64 false, textureFlipH false,
/// textureCompression 6, existingFiles "OVERWRITE".
void setPNGEncoderDefaultOptions(vrd::AttributeMapBuilder& builder);
/// textureName "texture.tif", then as PNG without textureCompression.
void setTIFFEncoderDefaultOptions(vrd::AttributeMapBuilder& builder);
/// textureName "texture.mem", then as TIFF.
void setRAWEncoderDefaultOptions(vrd::AttributeMapBuilder& builder);

} // namespace common

#endif // VRD_CODECS_COMMON_TEXTUREOPTIONCATALOGUE_H
