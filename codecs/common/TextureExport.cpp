//===- codecs/common/TextureExport.cpp - Writing textures beside models ---===//
#include "codecs/common/TextureExport.h"

#include "codecs/common/OptionReaders.h"
#include "util/PathContainment.h"
#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/ContentType.h"
#include "vrd/EncoderInfo.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/Content.h"
#include "vrdx/Encoder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"
#include "vrdx/VRDUtils.h"

#include <limits>
#include <stdexcept>
#include <vector>

namespace common {

namespace {

constexpr uint32_t FILE_NAME_ENTITY = 5;
constexpr int SKIP_EXISTING = 1;

using EncoderInfoPtr = vrdx::VRDUtils::ObjectPtr<vrd::EncoderInfo>;
using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;
using BuilderPtr = vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>;

const std::wstring& keyTextureName() {
  static const std::wstring key = L"textureName";
  return key;
}

void requireValid(const std::shared_ptr<vrdx::Texture>& texture) {
  if (!texture || !texture->isValid())
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE);
}

std::wstring extensionsOf(const std::wstring& encoderId) {
  const EncoderInfoPtr info(vrdx::ExtensionManager::instance().createEncoderInfo(encoderId));
  const wchar_t* extensions = info->getExtensions();
  return extensions != nullptr ? std::wstring(extensions) : std::wstring();
}

bool listsExtension(const std::wstring& extensions, const std::wstring& extension) {
  return extensions.find(extension + L";") != std::wstring::npos;
}

void logOpenFailure(const std::wstring& name, vrd::Status status) {
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>(
      "Could not open texture file for writing at %1%; got error status: %2%") %
      name % common::getStatusDescription(status);
}

// A name that is absolute or climbs out of the output location would write
// beside or above it.
bool isContained(const std::wstring& name) {
  if (!name.empty() && (name.front() == L'/' || name.front() == L'\\'))
    return false;
  return util::joinContained(std::filesystem::path(), std::wstring_view(name)).has_value();
}

} // namespace

namespace textureEncoderIds {
const std::wstring& jpg() {
  static const std::wstring id = L"com.ostrell.vrd.codecs.JPGEncoder";
  return id;
}
const std::wstring& png() {
  static const std::wstring id = L"com.ostrell.vrd.codecs.PNGEncoder";
  return id;
}
const std::wstring& tiff() {
  static const std::wstring id = L"com.ostrell.vrd.codecs.TIFFEncoder";
  return id;
}
const std::wstring& dxt() {
  static const std::wstring id = L"com.ostrell.vrd.codecs.DxtEncoder";
  return id;
}
const std::wstring& jpga() {
  static const std::wstring id = L"com.ostrell.vrd.codecs.JPGAEncoder";
  return id;
}
const std::wstring& raw() {
  static const std::wstring id = L"com.ostrell.vrd.codecs.RAWEncoder";
  return id;
}
} // namespace textureEncoderIds

std::wstring getStatusDescription(vrd::Status status) {
  return util::toUTF16FromOSNarrow(vrd::getStatusDescription(status));
}

const std::wstring& getTextureEncoderId(TextureFormat format) {
  switch (format) {
  case 1: return textureEncoderIds::jpg();
  case 2: return textureEncoderIds::png();
  case 3: return textureEncoderIds::tiff();
  case 4: return textureEncoderIds::dxt();
  default: throw std::invalid_argument("unsupported format");
  }
}

std::wstring chooseTextureEncoder(const std::shared_ptr<vrdx::Texture>& texture) {
  if (!texture)
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE);
  const std::wstring& extension = texture->getURI()->getExtension();
  if (!extension.empty()) {
    auto& manager = vrdx::ExtensionManager::instance();
    std::vector<std::wstring> ids;
    manager.listEncoderIds(ids);
    for (auto it = ids.begin(); it != ids.end(); ++it)
      if (*it == textureEncoderIds::jpga()) {
        ids.erase(it);
        break;
      }
    std::wstring best;
    double bestMerit = std::numeric_limits<double>::lowest();
    for (const std::wstring& id : ids) {
      const EncoderInfoPtr info(manager.createEncoderInfo(id));
      if (info->getType() != vrd::CT_TEXTURE)
        continue;
      const wchar_t* extensions = info->getExtensions();
      if (extensions == nullptr || !listsExtension(extensions, extension))
        continue;
      const double merit = info->getMerit();
      if (merit > bestMerit) {
        best = id;
        bestMerit = merit;
      }
    }
    if (!best.empty())
      return best;
  }
  if (extension == L".png")
    return textureEncoderIds::png();
  const auto format = texture->getFormat();
  if (format == vrdx::Texture::RGB8 || format == vrdx::Texture::GREY8)
    return textureEncoderIds::jpg();
  return textureEncoderIds::png();
}

std::wstring getTextureExtension(const std::wstring& encoderId, const std::wstring& extension) {
  const std::wstring extensions = extensionsOf(encoderId);
  // An empty extension would match any list (";" alone): a texture without
  // one is written with the encoder's first.
  if (!extension.empty() && listsExtension(extensions, extension))
    return extension;
  return extensions.substr(0, extensions.find(L';'));
}

std::wstring replaceFileExtension(const std::wstring& name, const std::wstring& extension) {
  const size_t slash = name.find_last_of(L"/\\");
  const size_t fileStart = slash == std::wstring::npos ? 0 : slash + 1;
  const size_t dot = name.rfind(L'.');
  const size_t stemEnd = dot != std::wstring::npos && dot >= fileStart ? dot : name.size();
  return L"/" + name.substr(0, stemEnd) + extension;
}

std::wstring getTextureBaseName(const std::shared_ptr<vrdx::URI>& uri, const std::wstring& prefix) {
  std::wstring base = uri->getQueryValue(vrdx::URI::QUERY_TEXTURE_NAME);
  if (base.empty())
    base = uri->getBaseName();
  if (uri->getScheme() == vrdx::URI::SCHEME_MEMORY && !prefix.empty())
    return prefix + L"_" + base;
  return base;
}

std::wstring getTextureFileName(const std::shared_ptr<vrdx::Texture>& texture, const std::wstring& prefix) {
  requireValid(texture);
  const auto uri = texture->getURI();
  return getTextureBaseName(uri, prefix) + uri->getExtension();
}

const vrd::AttributeMap* createTextureEncoderOptions(const std::wstring& encoderId, const std::wstring& textureName,
                                                     int existingFiles) {
  BuilderPtr builder(vrd::AttributeMapBuilder::create());
  (void)builder->setString(keyTextureName().c_str(), textureName.c_str());
  (void)builder->setBool(L"textureFlipH", true);
  (void)builder->setString(L"existingFiles", existingFiles == SKIP_EXISTING ? L"SKIP" : L"OVERWRITE");
  const EncoderInfoPtr info(vrdx::ExtensionManager::instance().createEncoderInfo(encoderId));
  const MapPtr options(builder->createAttributeMapAndReset());
  const vrd::AttributeMap* validated = nullptr;
  const vrd::Status status = info->createValidatedOptionsAndStates(options.get(), &validated, nullptr);
  if (status != vrd::STATUS_OK || validated == nullptr) {
    if (validated != nullptr)
      validated->destroy();
    throw vrdx::StatusException(status != vrd::STATUS_OK ? status : vrd::STATUS_ILLEGAL_VALUE);
  }
  return validated;
}

std::wstring writeTextureFile(const std::shared_ptr<vrdx::Texture>& texture, const std::wstring& encoderId,
                              vrd::SimpleOutputCallbacks* callbacks, const std::wstring& fileName, int existingFiles) {
  requireValid(texture);
  if (!isContained(fileName)) {
    logOpenFailure(fileName, vrd::STATUS_COULD_NOT_OPEN_FILE);
    throw vrdx::StatusException(vrd::STATUS_COULD_NOT_OPEN_FILE);
  }
  const MapPtr options(createTextureEncoderOptions(encoderId, fileName, existingFiles));
  {
    const std::shared_ptr<vrdx::Encoder> encoder =
        vrdx::ExtensionManager::instance().createEncoder(encoderId, options.get(), callbacks);
    encoder->encode(std::vector<std::shared_ptr<vrdx::Content>>{texture});
  }
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const wchar_t* written = options->getString(keyTextureName().c_str(), &status);
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status);
  if (written == nullptr)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  return written;
}

std::wstring writeTexture(const std::shared_ptr<vrdx::Texture>& texture, vrd::SimpleOutputCallbacks* callbacks,
                          const vrdx::NamePreparator& namePreparator,
                          const vrdx::NamePreparator::NamespaceInfoPtr& nameSpace, const std::wstring& prefix,
                          int existingFiles, TextureFormat& format) {
  requireValid(texture);
  const std::wstring encoderId = format != 0 ? getTextureEncoderId(format) : chooseTextureEncoder(texture);
  const std::wstring fileName = getTextureFileName(texture, prefix);
  const std::wstring extension = getTextureExtension(encoderId, texture->getURI()->getExtension());
  const std::wstring name = replaceFileExtension(fileName, extension).substr(1);
  const std::wstring unique = namePreparator.legalizedAndUniquified(name, FILE_NAME_ENTITY, nameSpace);
  return writeTextureFile(texture, encoderId, callbacks, unique, existingFiles);
}

ScopedTextureEntity::ScopedTextureEntity(vrd::SimpleOutputCallbacks* callbacks, const std::wstring& encoderId,
                                         const std::wstring& name, const vrd::AttributeMap* options)
    : mCallbacks(callbacks) {
  const auto openMode = options != nullptr && readExistingFiles(*options) == SKIP_EXISTING
                            ? vrd::SimpleOutputCallbacks::IF_NOT_EXISTING
                            : vrd::SimpleOutputCallbacks::REPLACE;
  // Callbacks that never set the status count as failed.
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  mHandle = mCallbacks->open(encoderId.c_str(), vrd::CT_TEXTURE, name.c_str(), vrd::SimpleOutputCallbacks::SE_NATIVE,
                             openMode, &status);
  if (openMode == vrd::SimpleOutputCallbacks::IF_NOT_EXISTING && status == vrd::STATUS_FILE_ALREADY_EXISTS) {
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
        "Texture %1% already exists and open mode is set to IF_NOT_EXISTING, refusing to overwrite.") %
        name;
    return;
  }
  if (status != vrd::STATUS_OK) {
    logOpenFailure(name, status);
    throw vrdx::StatusException(status);
  }
  mOpen = true;
}

ScopedTextureEntity::~ScopedTextureEntity() {
  if (!mOpen)
    return;
  const vrd::Status status = mCallbacks->close(mHandle, nullptr, 0);
  if (status != vrd::STATUS_OK)
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>(
        "Could not close entity with handle %1%; got error status: %2%") %
        mHandle % common::getStatusDescription(status);
}

} // namespace common
