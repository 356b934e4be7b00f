//===- codecs/common/TextureOutputSettings.cpp - Options of texture writers ===//
#include "codecs/common/TextureOutputSettings.h"

#include "codecs/common/OptionReaders.h"
#include "codecs/common/OptionsUpdater.h"
#include "codecs/common/TextureExport.h"
#include "codecs/common/TextureOptionCatalogue.h"
#include "codecs/common/TextureOptionReaders.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"

namespace common {

namespace {
constexpr const wchar_t* DEFAULT_TEXTURE_NAME = L"texture.ext";
constexpr int SKIP_EXISTING = 1;
} // namespace

void readTextureOutputSettings(TextureOutputSettings& settings, vrd::Callbacks* callbacks,
                               const vrd::AttributeMap& options) {
  settings.callbacks = &toSimpleOutputCallbacks(callbacks);

  settings.textureName = readTextureName(options, DEFAULT_TEXTURE_NAME);
  settings.flipH = readTextureFlipH(options);

  settings.skipExisting = readExistingFiles(options) == SKIP_EXISTING;
}

std::optional<uint64_t> openTextureOutput(vrd::SimpleOutputCallbacks& callbacks, const std::wstring& encoderId,
                                          const std::wstring& name, bool skipExisting) {
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const uint64_t handle = callbacks.open(
      encoderId.c_str(), vrd::CT_TEXTURE, name.c_str(), vrd::SimpleOutputCallbacks::SE_NATIVE,
      skipExisting ? vrd::SimpleOutputCallbacks::IF_NOT_EXISTING : vrd::SimpleOutputCallbacks::REPLACE, &status);
  if (status == vrd::STATUS_FILE_ALREADY_EXISTS) {
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>("Must not overwrite, skipping write operation of '%s'.") %
        name;
    return std::nullopt;
  }
  if (status != vrd::STATUS_OK) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>(
        "Could not open texture file for writing at %1%; got error status: %2%") %
        name % common::getStatusDescription(status);
    throw vrdx::StatusException(status);
  }
  return handle;
}

void updateTextureNameOption(const vrd::AttributeMap& values, vrd::AttributeMapBuilder& builder) {
  OptionsUpdater updater(values, builder);
  if (auto name = updater.stringOption(getTextureNameKey())) {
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
