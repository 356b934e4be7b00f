//===- codecs/common/TextureOutputSettings.cpp - Options of texture writers ===//
#include "codecs/common/TextureOutputSettings.h"

#include "codecs/common/OptionReaders.h"
#include "codecs/common/OptionsUpdater.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"

namespace common {

namespace {
const std::wstring& textureNameKey() {
  static const std::wstring key(L"textureName");
  return key;
}
constexpr const wchar_t* DEFAULT_TEXTURE_NAME = L"texture.ext";
constexpr int SKIP_EXISTING = 1;
} // namespace

void readTextureOutputSettings(TextureOutputSettings& settings, vrd::Callbacks* callbacks,
                               const vrd::AttributeMap& options) {
  settings.callbacks = &toSimpleOutputCallbacks(callbacks);

  vrd::Status status = vrd::STATUS_OK;
  const wchar_t* name = options.getString(textureNameKey().c_str(), &status);
  settings.textureName = status == vrd::STATUS_OK && name != nullptr ? name : DEFAULT_TEXTURE_NAME;

  status = vrd::STATUS_OK;
  const bool flip = options.getBool(L"textureFlipH", &status);
  settings.flipH = status == vrd::STATUS_OK && flip;

  settings.skipExisting = readExistingFiles(options) == SKIP_EXISTING;
}

void updateTextureNameOption(const vrd::AttributeMap& values, vrd::AttributeMapBuilder& builder) {
  OptionsUpdater updater(values, builder);
  if (auto name = updater.stringOption(textureNameKey())) {
    if (name->value().empty())
      name->value() = DEFAULT_TEXTURE_NAME;
  }
}

void DxtEncoderOptionsValidator::validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                                          vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                                          std::shared_ptr<vrdx::OptionStates>&) {
  if (options && optionsBuilder)
    updateTextureNameOption(*options, *optionsBuilder);
}

} // namespace common
