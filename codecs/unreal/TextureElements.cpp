//===- codecs/unreal/TextureElements.cpp - Texture files and their elements ===//
#include "codecs/unreal/TextureElements.h"

#include "codecs/unreal/MaterialConverter.h"
#include "codecs/unreal/TextureWriting.h"
#include "codecs/unreal/ds/SceneFactory.h"

#include "util/StringConversion.h"

#include "vrd/FileOutputCallbacks.h"
#include "vrd/LogLevel.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"
#include "vrdx/VRDUtils.h"

#include <atomic>
#include <filesystem>

namespace unreal {

namespace {

// Entity kinds of the name preparator.
constexpr uint32_t TEXTURE_ELEMENT_KIND = 4;
constexpr uint32_t TEXTURE_FILE_KIND = 5;

constexpr uint8_t NORMAL_MAP_MODE = 3;
constexpr uint8_t DATA_COLOR_SPACE = 2;

// Narrows the library call to the AssetCallbacksFactory signature, so that it can be the default
// factory and be swapped out.
vrd::FileOutputCallbacks* createFileCallbacks(const wchar_t* folder, vrd::Status* status) {
  return vrd::FileOutputCallbacks::create(folder, vrd::SimpleOutputCallbacks::SE_NATIVE, nullptr, status);
}

// The function-local static is initialised on first use, whatever the order of static
// initialisation. Being atomic, the pointer can be replaced while another thread loads it.
std::atomic<AssetCallbacksFactory>& callbacksFactory() {
  static std::atomic<AssetCallbacksFactory> factory{&createFileCallbacks};
  return factory;
}

std::filesystem::path osPath(const std::wstring& path) {
  return std::filesystem::path(util::toOSNarrowFromUTF16(path));
}

// The file written for a texture that is not a file of its own.
std::wstring writeMemoryTexture(const AbstractUnrealMaterialConverter& converter,
                                const std::shared_ptr<vrdx::Texture>& texture) {
  vrd::Status status = vrd::STATUS_OK;
  const vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> callbacks(
      callbacksFactory().load()(converter.getAssetsPath().c_str(), &status));
  // A null object counts as failure even when the status says OK. The exception then carries
  // STATUS_UNSPECIFIED_ERROR, so it never reports success as its cause.
  if (!callbacks || status != vrd::STATUS_OK) {
    vrdx::LogFormatter(vrd::LOG_ERROR, std::string("cannot create callback object for writing asset files"));
    throw vrdx::StatusException(status != vrd::STATUS_OK ? status : vrd::STATUS_UNSPECIFIED_ERROR);
  }
  return writeTexture(texture, callbacks.get(), converter.getNamePreparator(), converter.getTextureFileNamespace(),
                      L"", 0);
}

std::wstring withoutLastExtension(const std::wstring& name) {
  const std::size_t dot = name.rfind(L'.');
  // Cuts at the last dot only: "a.b.png" becomes "a.b". A name whose only dot comes first, such as
  // ".raw", is kept whole, as cutting it would leave nothing.
  return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

uint8_t textureModeOfRole(const std::wstring& role) {
  return role == L"NormalMap" ? NORMAL_MAP_MODE : 0;
}

std::wstring AbstractUnrealMaterialConverter::exportTexture(const std::shared_ptr<vrdx::Texture>& texture,
                                                            const std::wstring& role, uint8_t direct, uint8_t flag) {
  const uint8_t mode = textureModeOfRole(role);
  if (direct != 0)
    return writeTextureElement(*this, role, mode, flag, texture);
  // The mode is part of the key, so a texture used both as a normal map and as a colour map gets
  // two elements.
  TextureKey key(mode, texture);
  const auto found = mTextureNames->find(key);
  if (found != mTextureNames->end())
    return found->second;
  std::wstring name = writeTextureElement(*this, role, mode, flag, texture);
  // Stored only after the write has succeeded; if it throws, no name is cached and the next call
  // tries again.
  mTextureNames->emplace(std::move(key), name);
  return name;
}

std::wstring writeTextureElement(AbstractUnrealMaterialConverter& converter, const std::wstring& role, uint8_t mode,
                                 uint8_t flag, const std::shared_ptr<vrdx::Texture>& texture) {
  const std::wstring& folder = converter.getAssetsPath();
  const std::filesystem::path folderPath = osPath(folder);
  // One level only: a missing parent is the caller's mistake, not ours to
  // make up.
  if (!std::filesystem::exists(folderPath))
    std::filesystem::create_directory(folderPath);

  std::wstring fileName;
  // A null texture or one without a URI ends up in the memory branch below, together with URIs
  // that are not file paths.
  const std::shared_ptr<vrdx::URI> uri = texture ? texture->getURI() : nullptr;
  if (uri && uri->isFilePath()) {
    // Source files from different folders can share a name; making it unique in the file namespace
    // keeps one copy from replacing the other.
    fileName = converter.getNamePreparator().legalizedAndUniquified(uri->getBaseName() + uri->getExtension(),
                                                                    TEXTURE_FILE_KIND,
                                                                    converter.getTextureFileNamespace());
    std::filesystem::copy_file(osPath(uri->getPath()), folderPath / osPath(fileName),
                               std::filesystem::copy_options::overwrite_existing);
  } else {
    fileName = writeMemoryTexture(converter, texture);
  }

  std::wstring fullPath = folder;
  // The separator is added only when needed, and not to an empty folder, which would turn a
  // relative path into an absolute one. "C:\out" and "a.png" give "C:/out/a.png" after the loop
  // below.
  if (!fullPath.empty() && fullPath.back() != L'/' && fullPath.back() != L'\\')
    fullPath += L'/';
  fullPath += fileName;
  for (wchar_t& c : fullPath)
    if (c == L'\\')
      c = L'/';

  // Unique file names are not enough here: "brick.png" and "brick.jpg" both lead to "T_brick", so
  // the element name is made unique again in its own namespace.
  const std::wstring elementName = converter.getNamePreparator().legalizedAndUniquified(
      L"T_" + withoutLastExtension(fileName), TEXTURE_ELEMENT_KIND, converter.getTextureElementNamespace());
  auto element = ds::FDatasmithSceneFactory::CreateTexture(elementName.c_str());
  element->SetFile(fullPath.c_str());
  element->SetTextureMode(mode);
  element->SetFirstFlagSetting(flag != 0);
  element->SetSecondFlagSetting(flag != 0);
  // These maps hold factors rather than colours. For other roles the colour space is left as the
  // factory created it.
  if (role == L"RoughnessMap" || role == L"MetallicMap" || role == L"OcclusionMap")
    element->SetColorSpace(DATA_COLOR_SPACE);
  converter.getScene()->AddTexture(element);
  return elementName;
}

// Null is replaced by the default before it is stored, so writeMemoryTexture() can call the loaded
// pointer without a check. Passing the returned factory back in restores the earlier state.
AssetCallbacksFactory setAssetCallbacksFactory(AssetCallbacksFactory factory) {
  return callbacksFactory().exchange(factory != nullptr ? factory : &createFileCallbacks);
}

} // namespace unreal
