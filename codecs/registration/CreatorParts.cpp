//===- codecs/registration/CreatorParts.cpp - What the descriptions' creator writes ===//
#include "codecs/registration/CreatorParts.h"

#include "codecs/common/Options.h"
#include "codecs/common/TextureOptionCatalogue.h"
#include "codecs/registration/TextureOptionKeys.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/StatusException.h"

#include <stdexcept>
#include <string>

namespace codecs {

namespace opts = common::options;

// --- writing defaults: a failed write is an error, not a missing default --

static void checkWrite(vrd::Status status, const std::wstring& key) {
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status, "cannot write the default of option '" + util::toUTF8FromUTF16(key) + "'");
}

static void writeBool(vrd::AttributeMapBuilder& options, const std::wstring& key, bool value) {
  checkWrite(options.setBool(key.c_str(), value), key);
}

static void writeInt(vrd::AttributeMapBuilder& options, const std::wstring& key, int32_t value) {
  checkWrite(options.setInt(key.c_str(), value), key);
}

static void writeFloat(vrd::AttributeMapBuilder& options, const std::wstring& key, double value) {
  checkWrite(options.setFloat(key.c_str(), value), key);
}

static void writeString(vrd::AttributeMapBuilder& options, const std::wstring& key, const wchar_t* value) {
  checkWrite(options.setString(key.c_str(), value), key);
}

// Enumerated options hold the value text of one enumerant.
static void writeEnumerant(vrd::AttributeMapBuilder& options, const std::wstring& key,
                           const vrdx::StringEnum& enumerants, int id) {
  writeString(options, key, enumerants.getCValueById(id));
}

// --- annotations ----------------------------------------------------------

static constexpr int GENERAL_SETTINGS = 0;
static constexpr int OVERWRITE = 0;
static constexpr int LERC_V1 = 0;

static void annotateHiddenGeneral(vrdx::EncodeOptionsAnnotator& annotator, const std::wstring& key,
                                  const std::wstring& label, const std::wstring& description, double order) {
  opts::annotateOption(annotator, key, label, description, order, GENERAL_SETTINGS);
  annotator.flagAsHidden(key);
}

static void annotateApplicationNameAndVersion(vrdx::EncodeOptionsAnnotator& annotator) {
  annotateHiddenGeneral(annotator, opts::applicationName::key(), opts::applicationName::label(),
                        opts::applicationName::description(), 0.101);
  annotateHiddenGeneral(annotator, opts::applicationVersion::key(), opts::applicationVersion::label(),
                        opts::applicationVersion::description(), 0.102);
}

// --- the geometry encoders --------------------------------------------------

static void writeApplicationNameAndVersion(vrd::AttributeMapBuilder& options) {
  writeString(options, opts::applicationName::key(), opts::applicationName::defaultValue().c_str());
  writeString(options, opts::applicationVersion::key(), opts::applicationVersion::defaultValue().c_str());
}

static void writeOBJDefaults(vrd::AttributeMapBuilder& options) {
  writeBool(options, opts::errorFallback::key(), true);
  writeApplicationNameAndVersion(options);
  writeString(options, opts::applicationString::key(), opts::applicationString::defaultValue().c_str());
}

static void annotateWithErrorFallback(vrdx::EncodeOptionsAnnotator& annotator) {
  opts::annotateErrorFallback(annotator);
  annotateApplicationNameAndVersion(annotator);
}

static void writeMTLDefaults(vrd::AttributeMapBuilder& options) {
  writeString(options, opts::baseName::key(), L"vrd_mtl_encoder");
  writeBool(options, opts::collectTextures::key(), true);
  writeEnumerant(options, opts::existingFiles::key(), opts::existingFiles::enumerants(), OVERWRITE);
  writeBool(options, opts::writeLog::key(), false);
}

static void annotateMTL(vrdx::EncodeOptionsAnnotator& annotator) {
  opts::annotateOption(annotator, opts::baseName::key(), opts::baseName::label(), opts::baseName::description(), 1010.0,
                       GENERAL_SETTINGS);
}

static void writeGLTFDefaults(vrd::AttributeMapBuilder& options) {
  writeBool(options, opts::errorFallback::key(), true);
}

// "applicationString" and "author" are written by the glTF format's part.
static void annotateGLTF(vrdx::EncodeOptionsAnnotator& annotator) {
  opts::annotateErrorFallback(annotator);
  annotateHiddenGeneral(annotator, opts::applicationString::key(), opts::applicationString::label(),
                        opts::applicationString::description(), 0.103);
  annotateHiddenGeneral(annotator, opts::author::key(), opts::author::label(), opts::author::description(), 0.11);
}

static void writeColladaDefaults(vrd::AttributeMapBuilder& options) {
  writeBool(options, opts::errorFallback::key(), true);
  writeApplicationNameAndVersion(options);
}

static void writeI3SDefaults(vrd::AttributeMapBuilder& options) {
  writeOBJDefaults(options);
  writeString(options, opts::applicationVendor::key(), opts::applicationVendor::defaultValue().c_str());
}

// --- the texture encoders ---------------------------------------------------

static void writeJPGDefaults(vrd::AttributeMapBuilder& options) {
  writeString(options, common::getTextureNameKey(), common::getTextureNameDefaultJPG().c_str());
  writeInt(options, common::getTextureMaxDimensionKey(), 0);
}

static void writePNGDefaults(vrd::AttributeMapBuilder& options) {
  writeString(options, common::getTextureNameKey(), common::getTextureNameDefaultPNG().c_str());
}

// The DXT encoder keeps the shared keys, labels and orders with a default
// name of its own.
static const std::wstring& dxtTextureNameDefault() {
  static const std::wstring value(L"texture.ext");
  return value;
}

static void writeDxtDefaults(vrd::AttributeMapBuilder& options) {
  writeString(options, common::getTextureNameKey(), dxtTextureNameDefault().c_str());
  writeBool(options, common::getTextureFlipHKey(), false);
  writeEnumerant(options, opts::existingFiles::key(), opts::existingFiles::enumerants(), OVERWRITE);
}

static void annotateDxt(vrdx::EncodeOptionsAnnotator& annotator) {
  common::annotateTextureName(annotator);
  common::annotateTextureFlipH(annotator);
  common::annotateTextureExistingFiles(annotator);
}

static void writeLercDefaults(vrd::AttributeMapBuilder& options) {
  writeString(options, getLercTextureNameKey(), getLercTextureNameDefault().c_str());
  // The error bound is a single-precision value widened to double.
  writeFloat(options, getTextureMaxErrorKey(), static_cast<double>(0.1f));
  writeBool(options, getLercTextureFlipHKey(), false);
  writeEnumerant(options, getLercVersionKey(), getLercVersionEnum(), LERC_V1);
  writeEnumerant(options, opts::existingFiles::key(), opts::existingFiles::enumerants(), OVERWRITE);
}

// --- by position ------------------------------------------------------------

const CreatorPart& creatorPart(int position) {
  static const CreatorPart NONE = {nullptr, nullptr};
  static const CreatorPart OBJ = {&writeOBJDefaults, &annotateWithErrorFallback};
  static const CreatorPart MTL = {&writeMTLDefaults, &annotateMTL};
  static const CreatorPart GLTF = {&writeGLTFDefaults, &annotateGLTF};
  static const CreatorPart COLLADA = {&writeColladaDefaults, &annotateWithErrorFallback};
  static const CreatorPart I3S = {&writeI3SDefaults, &annotateWithErrorFallback};
  static const CreatorPart SHAPE_BUFFER = {&writeApplicationNameAndVersion, &annotateApplicationNameAndVersion};
  static const CreatorPart JPG = {&writeJPGDefaults, nullptr};
  static const CreatorPart PNG = {&writePNGDefaults, &common::annotateTextureName};
  static const CreatorPart TIFF_OR_RAW = {nullptr, &common::annotateTextureName};
  static const CreatorPart DXT = {&writeDxtDefaults, &annotateDxt};
  static const CreatorPart LERC = {&writeLercDefaults, nullptr};
  switch (position) {
  case 2: return NONE;
  case 5: return OBJ;
  case 6: return MTL;
  case 9:
  case 21: return JPG;
  case 10: return PNG;
  case 11:
  case 12: return TIFF_OR_RAW;
  case 14: return GLTF;
  case 18: return SHAPE_BUFFER;
  case 23: return COLLADA;
  case 24: return DXT;
  case 25: return LERC;
  case 27: return I3S;
  default: throw std::invalid_argument("factory table row " + std::to_string(position) + " is no encoder");
  }
}

} // namespace codecs
