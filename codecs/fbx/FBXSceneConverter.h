//===- codecs/fbx/FBXSceneConverter.h - FBX scenes into geometry -----------===//
#ifndef VRD_CODECS_FBX_FBXSCENECONVERTER_H
#define VRD_CODECS_FBX_FBXSCENECONVERTER_H

#include "codecs/fbx/fbxio/Scene.h"

#include "vrdx/Content.h"
#include "vrdx/Material.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/URI.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vrd {
class Cache;
}

namespace fbx {

/// Turns an imported scene (already in metres and Y up) into one geometry:
/// every mesh converted once, one instance per model that uses it, with the
/// model's transform and material slots. Problems that do not stop the
/// conversion are collected in warnings.
class FBXSceneConverter {
public:
  FBXSceneConverter(const std::wstring& key, const vrdx::ResolveMap* resolveMap, vrd::Cache* cache,
                    std::set<std::string> embeddedNames, double unitFactor);

  /// Walks the scene from its root; false only when an exception was
  /// caught (what was built so far stays).
  bool processScene(const fbxio::Scene& scene);
  /// Appends one geometry made of a mesh per instance.
  void compileAssets(std::vector<std::shared_ptr<vrdx::Content>>& results);

  const std::vector<std::wstring>& warnings() const { return mWarnings; }
  /// Adds a warning before the conversion's own (the reader's findings).
  void addWarning(const std::wstring& text) { mWarnings.push_back(text); }

  /// For tests: called at every node before it is handled; may throw.
  void setNodeHook(std::function<void(const fbxio::Model&)> hook) { mNodeHook = std::move(hook); }
  /// For tests: called before each material conversion; may throw.
  void setMaterialHook(std::function<void(const fbxio::Material&)> hook) { mMaterialHook = std::move(hook); }

  /// Models nest at most this deep in the walk.
  static constexpr size_t MAX_NODE_DEPTH = 256;

private:
  struct MeshInfo {
    std::shared_ptr<vrdx::MeshBuilder> builder;
    int32_t materialCount = 0;
    bool hasFacesWithoutMaterial = false;
  };
  struct MeshInstance {
    fbxio::ObjectId meshId = 0;
    std::vector<double> transform;
    std::map<int32_t, fbxio::ObjectId> materialSlots;
  };

  bool handleNode(const fbxio::Model& node, size_t depth);
  bool handleMesh(const fbxio::Model& node, const fbxio::Mesh& mesh);
  bool handleMaterial(const fbxio::Material& material);
  void buildMesh(const fbxio::Mesh& mesh);
  std::vector<std::set<int32_t>> uvSlotTable(const fbxio::Mesh& mesh, const fbxio::Model* node0) const;
  const fbxio::Model* firstModelOf(fbxio::ObjectId meshId) const;
  void assignMaterials(vrdx::MeshBuilder& builder, const MeshInfo& info, const MeshInstance& instance);

  const fbxio::Scene* mScene = nullptr;
  std::map<fbxio::ObjectId, MeshInfo> mMeshInfos;
  std::vector<MeshInstance> mInstances;
  std::map<fbxio::ObjectId, std::shared_ptr<vrdx::Material>> mMaterials;
  std::shared_ptr<vrdx::Material> mDefaultMaterial;
  std::wstring mKey;
  std::shared_ptr<vrdx::URI> mURI;
  const vrdx::ResolveMap* mResolveMap;
  vrd::Cache* mCache;
  std::vector<std::wstring> mWarnings;
  std::set<std::string> mEmbeddedNames;
  double mUnitFactor;
  std::set<const fbxio::Model*> mVisited;
  std::function<void(const fbxio::Model&)> mNodeHook;
  std::function<void(const fbxio::Material&)> mMaterialHook;
};

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXSCENECONVERTER_H
