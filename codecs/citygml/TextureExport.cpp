//===- codecs/citygml/TextureExport.cpp - Materials as appearance members -===//
#include "codecs/citygml/TextureExport.h"

#include "codecs/citygml/AppearanceMembers.h"
#include "codecs/citygml/Document.h"
#include "codecs/common/TextureExport.h"

#include "vrd/EncoderInfo.h"
#include "vrd/Status.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"
#include "vrdx/VRDUtils.h"

#include <string_view>

namespace gml {

namespace {

constexpr uint32_t FILE_NAME_KIND = 5;
constexpr wchar_t APPEARANCE_PREFIX[] = L"app";

void requireValid(const std::shared_ptr<vrdx::Texture>& texture) {
  if (!texture || !texture->isValid())
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE);
}

std::wstring listedExtensions(const std::wstring& encoderId) {
  const vrdx::VRDUtils::ObjectPtr<vrd::EncoderInfo> info(
      vrdx::ExtensionManager::instance().createEncoderInfo(encoderId));
  if (!info)
    throw vrdx::StatusException(vrd::STATUS_ENCODER_NOT_FOUND);
  const wchar_t* extensions = info->getExtensions();
  return extensions != nullptr ? std::wstring(extensions) : std::wstring();
}

std::shared_ptr<AppearanceMemberNode> scanMembers(const Document& document,
                                                  const std::shared_ptr<vrdx::Material>& material) {
  for (const std::shared_ptr<AppearanceMemberNode>& member : document.mAppearanceMembers)
    if (member->matches(material))
      return member;
  return nullptr;
}

std::shared_ptr<AppearanceMemberNode> added(Document& document, const std::shared_ptr<vrdx::Material>& material,
                                            std::shared_ptr<AppearanceMemberNode> member) {
  document.mAppearanceMembers.push_back(member);
  document.mMemberIndex.insert(material, member);
  document.mNamespacePrefixes.insert(APPEARANCE_PREFIX);
  return member;
}

} // namespace

bool holdsOnlyDefaults(const std::shared_ptr<vrdx::Material>& material) {
  const vrdx::Material& defaults = *defaultMaterial();
  if (*material == defaults)
    return true;
  // The encode preparator names every material and keeps values it was
  // given as its own, so a material of defaults rarely compares equal: what
  // a member would write decides, the name left out.
  static const BasicMaterialAppearanceMemberNode written(defaultMaterial());
  const BasicMaterialAppearanceMemberNode candidate(material);
  return candidate.mDiffuseColor == written.mDiffuseColor && candidate.mEmissiveColor == written.mEmissiveColor &&
         candidate.mSpecularColor == written.mSpecularColor && candidate.mShininess == written.mShininess &&
         candidate.mTransparency == written.mTransparency && candidate.mAmbientIntensity == written.mAmbientIntensity;
}

const std::shared_ptr<vrdx::Material>& defaultMaterial() {
  static const std::shared_ptr<vrdx::Material> material = vrdx::MaterialBuilder().createSharedAndReset();
  return material;
}

std::shared_ptr<AppearanceMemberNode> appearanceMemberFor(Document& document,
                                                          const std::shared_ptr<vrdx::Material>& material,
                                                          MemberSearch search) {
  if (!material)
    return nullptr;
  std::shared_ptr<AppearanceMemberNode> found =
      search == MemberSearch::Indexed ? document.mMemberIndex.find(material) : scanMembers(document, material);
  if (found)
    return found;
  if (const std::shared_ptr<vrdx::Texture> texture = firstValidDiffuseTexture(*material)) {
    const std::wstring name =
        exportTexture(texture, document.mCallbacks, document.mNamePreparator, document.mTextureNamespace);
    return added(document, material, std::make_shared<TextureAppearanceMemberNode>(material->name(), texture, name));
  }
  if (holdsOnlyDefaults(material))
    return nullptr;
  return added(document, material, std::make_shared<BasicMaterialAppearanceMemberNode>(material));
}

std::wstring textureEncoderFor(const vrdx::Texture& texture) {
  const std::shared_ptr<vrdx::URI> uri = texture.getURI();
  if (uri && uri->getExtension() == L".png")
    return PNG_ENCODER_ID;
  const vrdx::Texture::PixelFormat format = texture.getFormat();
  if (format == vrdx::Texture::RGB8 || format == vrdx::Texture::GREY8)
    return JPG_ENCODER_ID;
  return PNG_ENCODER_ID;
}

std::wstring exportTexture(const std::shared_ptr<vrdx::Texture>& texture, vrd::SimpleOutputCallbacks* callbacks,
                           const vrdx::NamePreparator& namePreparator,
                           const vrdx::NamePreparator::NamespaceInfoPtr& nameSpace) {
  requireValid(texture);
  const std::shared_ptr<vrdx::URI> uri = texture->getURI();
  const std::wstring encoderId = textureEncoderFor(*texture);
  const std::wstring extension = chooseTextureExtension(encoderId, uri ? uri->getExtension() : std::wstring());
  const std::wstring path = textureFileName(uri ? uri->getBaseName() : std::wstring(), extension);
  // Legalized too: a name from a URI may hold ":" or "?", which a file
  // name and the document's reference to it cannot.
  const std::wstring unique = namePreparator.legalizedAndUniquified(path, FILE_NAME_KIND, nameSpace);
  return writeTexture(texture, encoderId, callbacks, unique);
}

std::wstring chooseTextureExtension(const std::wstring& encoderId, const std::wstring& extension) {
  const std::wstring listed = listedExtensions(encoderId);
  const std::wstring_view all(listed);
  std::wstring_view first;
  bool haveFirst = false;
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find(L';', start);
    if (end == std::wstring_view::npos)
      end = all.size();
    const std::wstring_view item = all.substr(start, end - start);
    if (!haveFirst) {
      first = item;
      haveFirst = true;
    }
    if (!extension.empty() && item == extension)
      return extension;
    start = end + 1;
  }
  return std::wstring(first);
}

std::wstring textureFileName(const std::wstring& baseName, const std::wstring& extension) {
  return common::replaceFileExtension(baseName, extension).substr(1);
}

const vrd::AttributeMap* textureEncoderOptions(const std::wstring& encoderId, const std::wstring& textureName) {
  return common::createTextureEncoderOptions(encoderId, textureName, 0);
}

std::wstring writeTexture(const std::shared_ptr<vrdx::Texture>& texture, const std::wstring& encoderId,
                          vrd::SimpleOutputCallbacks* callbacks, const std::wstring& textureName) {
  requireValid(texture);
  return common::writeTextureFile(texture, encoderId, callbacks, textureName, 0);
}

} // namespace gml
