//===- codecs/lerc/LercEncoderOptions.cpp - Options of the LERC encoder ---===//
#include "codecs/lerc/LercEncoderOptions.h"

#include "codecs/common/OptionReaders.h"
#include "codecs/common/Options.h"
#include "codecs/common/TextureOptionCatalogue.h"
#include "codecs/registration/TextureOptionKeys.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/StatusException.h"
#include "vrdx/StringEnum.h"

#include <cmath>

namespace lerc {

namespace opts = common::options;

namespace {

// Supplies the LERC encoder's settings in three steps: annotating the options, normalising the
// name and version entries, and reading an attribute map into LercEncoderOptions. Reading starts
// from defaults and replaces them with values that were fetched successfully. The reader and the
// validator share getLercVersionId, so both interpret the version in the same way.
constexpr int LERC_V2 = 1;
constexpr int SKIP = 1;
constexpr int TEXTURE_SETTINGS = 4;

// The default error bound is the single-precision 0.1, widened.
constexpr double kDefaultMaxError = static_cast<double>(0.1f);

} // namespace

int getLercVersionId(const vrd::AttributeMap& options) {
  return common::readEnumOption(options, codecs::getLercVersionKey(), codecs::getLercVersionEnum(), 0);
}

LercEncoderOptions readLercEncoderOptions(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) {
  LercEncoderOptions result;
  // Set before the null check on options, because the encoder dereferences this pointer even when
  // no options are given.
  result.callbacks = &common::toSimpleOutputCallbacks(callbacks);
  result.textureName = codecs::getLercTextureNameDefault();
  // Widening keeps the rounding of the float, so the default is about 0.10000000149 rather than
  // the double 0.1.
  result.maxError = kDefaultMaxError;
  // Without options the version, flip and existing-file settings keep the values
  // LercEncoderOptions is constructed with.
  if (options == nullptr)
    return result;
  vrd::Status status = vrd::STATUS_OK;
  const wchar_t* name = options->getString(codecs::getLercTextureNameKey().c_str(), &status);
  if (status == vrd::STATUS_OK && name != nullptr)
    result.textureName = name;
  // The status is reset before each getter so that a failure on one key cannot be mistaken for a
  // failure on the next.
  status = vrd::STATUS_OK;
  // A failed read keeps the default bound. The test below is written as a negated comparison
  // because NaN fails every comparison: 0 passes, while -0.5 and NaN both throw.
  const double maxError = options->getFloat(codecs::getTextureMaxErrorKey().c_str(), &status);
  if (status == vrd::STATUS_OK)
    result.maxError = maxError;
  // A negative or NaN bound has no quantization step; no blob can honour it.
  if (!(result.maxError >= 0))
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE, "textureMaxError must not be negative");
  result.useLerc2 = getLercVersionId(*options) == LERC_V2;
  status = vrd::STATUS_OK;
  const bool flipH = options->getBool(codecs::getLercTextureFlipHKey().c_str(), &status);
  // A flip key that cannot be read counts as false, whatever value the getter returned.
  result.flipH = status == vrd::STATUS_OK && flipH;
  result.skipExisting = common::readExistingFiles(*options) == SKIP;
  return result;
}

// The LERC keys equal the other image encoders' in text, so the shared
// annotations of name, flip and existing files apply.
void annotateLercEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator) {
  common::annotateTextureName(annotator);
  opts::annotateOption(annotator, codecs::getTextureMaxErrorKey(), L"Encoding Error", L"Maximum encoding error.",
                       15200.0, TEXTURE_SETTINGS);
  common::annotateTextureFlipH(annotator);
  opts::annotateOption(annotator, codecs::getLercVersionKey(), L"Lerc Version", L"Set the version of lerc to create.",
                       15300.0, TEXTURE_SETTINGS);
  annotator.setEnumerants(codecs::getLercVersionKey(), codecs::getLercVersionEnum());
  common::annotateTextureExistingFiles(annotator);
}

void LercEncoderOptionsValidator::validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                                           vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                                           std::shared_ptr<vrdx::OptionStates>& /*states*/) {
  const std::wstring& nameKey = codecs::getLercTextureNameKey();
  vrd::Status status = vrd::STATUS_OK;
  // A name that is absent or not a string is not written to the builder here; the reader then
  // falls back to its default.
  if (options->getType(nameKey.c_str(), &status) == vrd::Attributable::PT_STRING && status == vrd::STATUS_OK) {
    const wchar_t* name = options->getString(nameKey.c_str(), &status);
    // A null or empty string is replaced by the default name. The reader makes no such check for
    // empty names, so it depends on this step.
    const bool empty = name == nullptr || *name == L'\0';
    optionsBuilder->setString(nameKey.c_str(), empty ? codecs::getLercTextureNameDefault().c_str() : name);
  }
  // The version is written back even when the caller did not set it, as the text of one of two
  // ids: 1 stays 1, and any other id becomes 0.
  optionsBuilder->setString(codecs::getLercVersionKey().c_str(),
                            codecs::getLercVersionEnum().getCValueById(getLercVersionId(*options) == LERC_V2 ? 1 : 0));
}

} // namespace lerc
