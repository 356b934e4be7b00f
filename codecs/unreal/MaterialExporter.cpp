//===- codecs/unreal/MaterialExporter.cpp - One element per material ------===//
#include "codecs/unreal/MaterialExporter.h"

#include "codecs/unreal/BaseMaterialConverter.h"
#include "codecs/unreal/LandscapeMaterial.h"
#include "codecs/unreal/MasterMaterialConverter.h"
#include "codecs/unreal/PBRMaterialConverter.h"

#include "vrdx/Material.h"

#include <stdexcept>

namespace unreal {

namespace {

// Both the "MI_" and the "M_" names are drawn with this kind from the one material namespace, so a
// landscape material and a mesh material of the same source name still get different bare names.
constexpr uint32_t MATERIAL_NAME_KIND = 0;

} // namespace

// Materials are ordered by their value, not by their address, so two separate objects of which
// neither is less than the other share one key and thus one element.
bool MaterialKeyLess::operator()(const MaterialKey& a, const MaterialKey& b) const {
  if (a.second != b.second)
    return a.second < b.second;
  // True only when a is empty and b is not; two empty materials count as equal. This also keeps
  // the dereferences below away from an empty pointer.
  if (!a.first || !b.first)
    return !a.first && b.first;
  return *a.first < *b.first;
}

UnrealMaterialExporter::UnrealMaterialExporter(ds::TSharedRef<ds::IDatasmithScene> scene,
                                               std::shared_ptr<vrdx::NamePreparator> namePreparator,
                                               std::wstring baseName, std::wstring assetsPath,
                                               bool useUnrealBaseMaterials)
    : mScene(std::move(scene)), mNamePreparator(std::move(namePreparator)), mBaseName(std::move(baseName)),
      mUseUnrealBaseMaterials(useUnrealBaseMaterials), mAssetsPath(std::move(assetsPath)) {
  // The member is tested because the parameter has already been moved from.
  if (!mNamePreparator)
    throw std::invalid_argument("UnrealMaterialExporter: no name preparator");
  mMaterialNamespace = mNamePreparator->newNamespace();
  mTextureElementNamespace = mNamePreparator->newNamespace();
  mTextureFileNamespace = mNamePreparator->newNamespace();
}

// The blend mode is not part of the key, so the first request decides it: asking with 1 and later
// with 2 for the same material and channels gives the name of the element made with 1.
std::wstring UnrealMaterialExporter::getMaterialName(const std::shared_ptr<vrdx::Material>& material,
                                                     const ChannelSet& channels, bool hasAtlas, int blendMode) {
  if (hasAtlas)
    return exportMaterial(material, channels, hasAtlas, blendMode);
  // The stored key shares ownership of the material, which therefore lives as long as the map.
  // Because the map is ordered by content, a material must not change in a way that alters its
  // order once it is in here.
  MaterialKey key{material, channels};
  const auto found = mMaterialNames.find(key);
  if (found != mMaterialNames.end())
    return found->second.second;
  // Exporting comes before the insertion, so an exception leaves no entry and the next request
  // tries again.
  std::wstring name = exportMaterial(material, channels, hasAtlas, blendMode);
  mMaterialNames.emplace(std::move(key), std::make_pair(blendMode, name));
  return name;
}

// Uses the PBR converter whatever mUseUnrealBaseMaterials says, and only as the context handed to
// createLandscapeMaterial; convert is not called here. The shared mTextureNames lets it reuse
// texture elements that mesh materials have made. The material must not be empty, as it is
// dereferenced for its name.
std::wstring UnrealMaterialExporter::exportLandscapeMaterial(const std::shared_ptr<vrdx::Material>& material,
                                                             double sizeX, double sizeY) {
  const std::wstring name = elementName(*material, L"M_");
  auto converter = std::make_shared<UnrealPBRMaterialConverter>(mScene, &mTextureNames, mAssetsPath,
                                                                *mNamePreparator, mTextureElementNamespace,
                                                                mTextureFileNamespace);
  mScene->AddMaterial(createLandscapeMaterial(*converter, name, material, sizeX, sizeY));
  return name;
}

std::wstring UnrealMaterialExporter::elementName(const vrdx::Material& material, const wchar_t* prefix) const {
  return prefix + mNamePreparator->legalizedAndUniquified(material.name(), MATERIAL_NAME_KIND, mMaterialNamespace);
}

std::wstring UnrealMaterialExporter::exportMaterial(const std::shared_ptr<vrdx::Material>& material,
                                                    const ChannelSet& channels, bool hasAtlas, int blendMode) {
  const std::wstring name = elementName(*material, L"MI_");
  const std::wstring& shader = material->shader();
  const bool builtin = shader == L"PlenwickPBRShader" || shader == L"PlenwickShader";
  std::shared_ptr<AbstractUnrealMaterialConverter> converter;
  // The flag is tested first and overrides the shader name. With it set, "PlenwickShader" goes to
  // the base converter; without it, the same shader goes to the PBR converter and any other name
  // to the master converter.
  if (mUseUnrealBaseMaterials)
    converter = std::make_shared<UnrealBaseMaterialConverter>(mScene, &mTextureNames, mAssetsPath, *mNamePreparator,
                                                              mTextureElementNamespace, mTextureFileNamespace);
  else if (!builtin)
    converter = std::make_shared<UnrealMasterMaterialConverter>(
        mScene, &mTextureNames, mAssetsPath, *mNamePreparator, mTextureElementNamespace, mTextureFileNamespace);
  else
    converter = std::make_shared<UnrealPBRMaterialConverter>(mScene, &mTextureNames, mAssetsPath, *mNamePreparator,
                                                             mTextureElementNamespace, mTextureFileNamespace);
  // The element joins the scene only after convert has returned, so a conversion that throws adds
  // no material element.
  mScene->AddMaterial(converter->convert(material, channels, name, hasAtlas, blendMode));
  return name;
}

} // namespace unreal
