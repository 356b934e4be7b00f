//===- codecs/common/TextureOptionsValidator.cpp - Validators of the image encoders ===//
#include "codecs/common/TextureOptionsValidator.h"

#include "codecs/common/OptionsUpdater.h"
#include "codecs/common/TextureOptionCatalogue.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"

#include <algorithm>

namespace common {

TextureOptionsValidator::TextureOptionsValidator(const vrdx::FileExtensions& extensions) : mExtensions(extensions) {}

TextureOptionsValidator::~TextureOptionsValidator() = default;

// Each handle writes its value back when it ends, so every block below
// writes its key before the next one is read.
void normalizeTextureOptions(const vrd::AttributeMap& options, vrd::AttributeMapBuilder& builder,
                             const std::wstring& defaultName) {
  OptionsUpdater updater(options, builder);
  if (auto name = updater.stringOption(getTextureNameKey())) {
    if (name->value().empty())
      name->value() = defaultName;
  }
  // Handles write their value back unchanged when nothing corrects it.
  updater.floatOption(getTextureScalingFactorKey());
  if (auto maxDimension = updater.intOption(getTextureMaxDimensionKey()))
    maxDimension->value() = std::max(maxDimension->value(), 0);
  if (auto fixed = updater.intArrayOption(getTextureFixedDimensionsKey())) {
    std::vector<int32_t>& size = fixed->value();
    if (size.size() == 2) {
      for (int32_t& side : size)
        side = std::max(side, 0);
    } else {
      size.assign(2, 0);
    }
  }
}

namespace {

// Validation may be asked with nothing to validate or nowhere to write.
bool canValidate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                 const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& builder) {
  return options && builder;
}

} // namespace

void JPGEncoderOptionsValidator::validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                                          vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                                          std::shared_ptr<vrdx::OptionStates>& /*states*/) {
  if (!canValidate(options, optionsBuilder))
    return;
  normalizeTextureOptions(*options, *optionsBuilder, getTextureNameDefaultJPG());
  OptionsUpdater(*options, *optionsBuilder).floatOption(getTextureQualityKey());
}

void PNGEncoderOptionsValidator::validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                                          vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                                          std::shared_ptr<vrdx::OptionStates>& /*states*/) {
  if (!canValidate(options, optionsBuilder))
    return;
  normalizeTextureOptions(*options, *optionsBuilder, getTextureNameDefaultPNG());
  OptionsUpdater(*options, *optionsBuilder).intOption(getTextureCompressionKey());
}

void TIFFEncoderOptionsValidator::validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                                           vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                                           std::shared_ptr<vrdx::OptionStates>& /*states*/) {
  if (canValidate(options, optionsBuilder))
    normalizeTextureOptions(*options, *optionsBuilder, getTextureNameDefaultTIF());
}

void RAWEncoderOptionsValidator::validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                                          vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                                          std::shared_ptr<vrdx::OptionStates>& /*states*/) {
  if (canValidate(options, optionsBuilder))
    normalizeTextureOptions(*options, *optionsBuilder, getTextureNameDefaultMEM());
}

} // namespace common
