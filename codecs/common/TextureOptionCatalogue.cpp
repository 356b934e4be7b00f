//===- codecs/common/TextureOptionCatalogue.cpp - Options of the image encoders ===//
#include "codecs/common/TextureOptionCatalogue.h"

#include "codecs/common/Options.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/StatusException.h"
#include "vrdx/StringEnum.h"

#include <cstdint>

namespace common {

#define VRD_TEXTURE_OPTION_TEXT(function, text)                                                                        \
  const std::wstring& function() {                                                                                     \
    static const std::wstring value(text);                                                                             \
    return value;                                                                                                      \
  }

VRD_TEXTURE_OPTION_TEXT(getTextureNameKey, L"textureName")
VRD_TEXTURE_OPTION_TEXT(getTextureNameLabel, L"Texture Name")
VRD_TEXTURE_OPTION_TEXT(getTextureNameDescription, L"Texture base name.")
VRD_TEXTURE_OPTION_TEXT(getTextureMaxDimensionKey, L"textureMaxDimension")
VRD_TEXTURE_OPTION_TEXT(getTextureScalingFactorKey, L"textureScalingFactor")
VRD_TEXTURE_OPTION_TEXT(getTextureFixedDimensionsKey, L"textureFixedDimensions")
VRD_TEXTURE_OPTION_TEXT(getTextureBase64Key, L"textureBase64")
VRD_TEXTURE_OPTION_TEXT(getTextureFlipHKey, L"textureFlipH")
VRD_TEXTURE_OPTION_TEXT(getTextureNameDefaultJPG, L"texture.jpg")
VRD_TEXTURE_OPTION_TEXT(getTextureQualityKey, L"textureQuality")
VRD_TEXTURE_OPTION_TEXT(getTextureQualityLabel, L"JPG Quality")
VRD_TEXTURE_OPTION_TEXT(getTextureQualityDescription, L"JPG image quality factor.")
VRD_TEXTURE_OPTION_TEXT(getForceJFIFHeadersKey, L"forceJFIFHeaders")
VRD_TEXTURE_OPTION_TEXT(getTextureNameDefaultPNG, L"texture.png")
VRD_TEXTURE_OPTION_TEXT(getTextureCompressionKey, L"textureCompression")
VRD_TEXTURE_OPTION_TEXT(getTextureNameDefaultTIF, L"texture.tif")
VRD_TEXTURE_OPTION_TEXT(getTextureNameDefaultMEM, L"texture.mem")

#undef VRD_TEXTURE_OPTION_TEXT

namespace {

constexpr int TEXTURE_SETTINGS = 4;
constexpr int ADVANCED_SETTINGS = 5;
constexpr int OVERWRITE = 0;
constexpr int DEFAULT_PNG_COMPRESSION = 6;

void annotate(vrdx::EncodeOptionsAnnotator& annotator, const std::wstring& key, const std::wstring& label,
              const std::wstring& description, double order, int group = TEXTURE_SETTINGS) {
  options::annotateOption(annotator, key, label, description, order, group);
}

void checkWrite(vrd::Status status, const std::wstring& key) {
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status, "cannot write the default of option '" + util::toUTF8FromUTF16(key) + "'");
}

void writeDefault(vrd::AttributeMapBuilder& builder, const std::wstring& key, bool value) {
  checkWrite(builder.setBool(key.c_str(), value), key);
}

void writeDefault(vrd::AttributeMapBuilder& builder, const std::wstring& key, int32_t value) {
  checkWrite(builder.setInt(key.c_str(), value), key);
}

void writeDefault(vrd::AttributeMapBuilder& builder, const std::wstring& key, double value) {
  checkWrite(builder.setFloat(key.c_str(), value), key);
}

void writeDefault(vrd::AttributeMapBuilder& builder, const std::wstring& key, const std::wstring& value) {
  checkWrite(builder.setString(key.c_str(), value.c_str()), key);
}

void writeDefaultSize(vrd::AttributeMapBuilder& builder) {
  static const int32_t NO_FIXED_SIZE[2] = {0, 0};
  const std::wstring& key = getTextureFixedDimensionsKey();
  checkWrite(builder.setIntArray(key.c_str(), NO_FIXED_SIZE, 2), key);
}

void writeOverwriteExisting(vrd::AttributeMapBuilder& builder) {
  writeDefault(builder, options::existingFiles::key(), options::existingFiles::enumerants().getValueById(OVERWRITE));
}

// textureMaxDimension to textureFlipH of the PNG, TIFF and raw encoders.
void writeSizeAndFlipDefaults(vrd::AttributeMapBuilder& builder) {
  writeDefault(builder, getTextureMaxDimensionKey(), int32_t(0));
  writeDefault(builder, getTextureScalingFactorKey(), 1.0);
  writeDefaultSize(builder);
  writeDefault(builder, getTextureBase64Key(), false);
  writeDefault(builder, getTextureFlipHKey(), false);
}

} // namespace

void annotateTextureName(vrdx::EncodeOptionsAnnotator& annotator) {
  annotate(annotator, getTextureNameKey(), getTextureNameLabel(), getTextureNameDescription(), 15100.0);
}

void annotateTextureMaxDimension(vrdx::EncodeOptionsAnnotator& annotator) {
  annotate(annotator, getTextureMaxDimensionKey(), L"Maximum Size",
           L"Maximum size of texture resolution (0 = no limit).", 15110.0);
}

void annotateTextureScalingFactor(vrdx::EncodeOptionsAnnotator& annotator) {
  annotate(annotator, getTextureScalingFactorKey(), L"Scaling Factor", L"Texture scaling factor.", 15120.0);
  annotator.setRange(getTextureScalingFactorKey(), 0.1, 1.0);
}

void annotateTextureFixedDimensions(vrdx::EncodeOptionsAnnotator& annotator) {
  annotate(annotator, getTextureFixedDimensionsKey(), L"Fixed Size",
           L"Fixed texture width and height (priority over scaling option).", 15125.0);
  annotator.flagAsPoint2D(getTextureFixedDimensionsKey());
}

void annotateTextureBase64(vrdx::EncodeOptionsAnnotator& annotator) {
  annotate(annotator, getTextureBase64Key(), L"Base64 Encoding", L"Convert to Base64 after encoding.", 15130.0);
}

void annotateTextureFlipH(vrdx::EncodeOptionsAnnotator& annotator) {
  annotate(annotator, getTextureFlipHKey(), L"Flip Horizontally", L"Flip texture horizontally before encoding.",
           15140.0);
}

void annotateTextureQuality(vrdx::EncodeOptionsAnnotator& annotator) {
  annotate(annotator, getTextureQualityKey(), getTextureQualityLabel(), getTextureQualityDescription(), 16100.0);
  annotator.setRange(getTextureQualityKey(), 0.1, 1.0);
}

void annotateTextureExistingFiles(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = options::existingFiles::key();
  annotate(annotator, key, options::existingFiles::label(), options::existingFiles::description(), 7100.0,
           ADVANCED_SETTINGS);
  annotator.setEnumerants(key, options::existingFiles::enumerants());
}

void annotateTextureSizeAndFlipOptions(vrdx::EncodeOptionsAnnotator& annotator) {
  annotateTextureMaxDimension(annotator);
  annotateTextureScalingFactor(annotator);
  annotateTextureFixedDimensions(annotator);
  annotateTextureBase64(annotator);
  annotateTextureFlipH(annotator);
}

void annotateJPGEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator) {
  annotateTextureName(annotator);
  annotateTextureSizeAndFlipOptions(annotator);
  annotateTextureQuality(annotator);
  annotate(annotator, getForceJFIFHeadersKey(), L"Force JFIF Header creation",
           L"Creates a JFIF Header and removes any EXIF header.", 16200.0);
  annotateTextureExistingFiles(annotator);
}

void annotatePNGEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator) {
  annotate(annotator, getTextureCompressionKey(), L"PNG Image Compression", L"PNG texture compression.", 17100.0);
  annotator.setRange(getTextureCompressionKey(), 1.0, 9.0);
}

void setJPGEncoderDefaultOptions(vrd::AttributeMapBuilder& builder) {
  writeDefault(builder, getTextureScalingFactorKey(), 1.0);
  writeDefaultSize(builder);
  writeDefault(builder, getTextureBase64Key(), false);
  writeDefault(builder, getTextureFlipHKey(), false);
  writeDefault(builder, getTextureQualityKey(), 1.0);
  writeDefault(builder, getForceJFIFHeadersKey(), false);
  writeOverwriteExisting(builder);
}

void setPNGEncoderDefaultOptions(vrd::AttributeMapBuilder& builder) {
  writeSizeAndFlipDefaults(builder);
  writeDefault(builder, getTextureCompressionKey(), int32_t(DEFAULT_PNG_COMPRESSION));
  writeOverwriteExisting(builder);
}

void setTIFFEncoderDefaultOptions(vrd::AttributeMapBuilder& builder) {
  writeDefault(builder, getTextureNameKey(), getTextureNameDefaultTIF());
  writeSizeAndFlipDefaults(builder);
  writeOverwriteExisting(builder);
}

void setRAWEncoderDefaultOptions(vrd::AttributeMapBuilder& builder) {
  writeDefault(builder, getTextureNameKey(), getTextureNameDefaultMEM());
  writeSizeAndFlipDefaults(builder);
  writeOverwriteExisting(builder);
}

} // namespace common
