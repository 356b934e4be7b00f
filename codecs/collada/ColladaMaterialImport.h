//===- codecs/collada/ColladaMaterialImport.h - Effects to materials ------===//
//
// Part of the COLLADA import writer: keeps the loaded materials, effects and
// images, turns each profile_COMMON effect into one material builder of the
// built-in shader (textures traced through sampler and image and resolved
// beside the document), and gives each placed mesh the materials and
// texture coordinates its instance binds.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_COLLADA_COLLADAMATERIALIMPORT_H
#define VRD_CODECS_COLLADA_COLLADAMATERIALIMPORT_H

#include "codecs/collada/ColladaImportRecords.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace COLLADAFW {
class Effect;
class Image;
class Material;
class Texture;
} // namespace COLLADAFW
namespace vrd {
class Cache;
}
namespace vrdx {
class Material;
class ResolveMap;
class MaterialBuilder;
class Texture;
} // namespace vrdx

namespace collada {

class ColladaMaterialImport {
public:
  /// \p warn appends a warning, \p warnOnce one that is given once per decode.
  ColladaMaterialImport(const std::wstring& key, const vrdx::ResolveMap* resolveMap, vrd::Cache* cache,
                        std::function<void(const std::wstring&)> warn, std::function<void(const std::wstring&)> warnOnce);
  ~ColladaMaterialImport();
  ColladaMaterialImport(const ColladaMaterialImport&) = delete;
  ColladaMaterialImport& operator=(const ColladaMaterialImport&) = delete;

  /// The loader's callbacks: the first object with an id wins.
  void storeMaterial(const COLLADAFW::Material& material);
  void storeEffect(const COLLADAFW::Effect& effect);
  void storeImage(const COLLADAFW::Image& image);

  /// Makes the builder of every stored effect; \p transparentZeroIsOpaque
  /// for the authoring tools that write alpha 0 for opaque.
  void processEffects(bool transparentZeroIsOpaque);

  /// Replaces the materials of \p copy, a placed mesh of \p record, by the
  /// ones \p bindings name (\p fallback where they name none) and adds the
  /// texture coordinates those materials use.
  void assignMaterials(vrdx::MeshBuilder& copy, const Bindings& bindings, const GeometryRecord& record,
                       const std::shared_ptr<vrdx::Material>& fallback);

  /// The texture and key that a texture reference of an effect names, with
  /// the effect's samplers. Throws std::out_of_range or
  /// std::invalid_argument for a broken chain, and what resolution throws.
  struct ResolvedTexture {
    std::shared_ptr<vrdx::Texture> texture;
    std::wstring key;
  };

private:
  struct EffectEntry;
  struct MaterialEntry;
  struct ImageEntry;

  void processEffect(EffectEntry& entry, bool transparentZeroIsOpaque);
  ResolvedTexture resolveEffectTexture(const COLLADAFW::Texture& texture, const COLLADAFW::Effect& effect);
  std::shared_ptr<vrdx::Texture> resolveKey(const std::wstring& key);

  std::wstring mKey;
  const vrdx::ResolveMap* mResolveMap;
  vrd::Cache* mCache;
  std::function<void(const std::wstring&)> mWarn;
  std::function<void(const std::wstring&)> mWarnOnce;
  std::map<COLLADAFW::UniqueId, std::unique_ptr<EffectEntry>> mEffects;
  std::map<COLLADAFW::UniqueId, std::unique_ptr<MaterialEntry>> mMaterials;
  std::map<COLLADAFW::UniqueId, std::unique_ptr<ImageEntry>> mImages;
};

} // namespace collada

#endif // VRD_CODECS_COLLADA_COLLADAMATERIALIMPORT_H
