//===- codecs/fbx/fbxio/Scene.h - An FBX scene of objects by id ------------===//
#ifndef VRD_CODECS_FBX_FBXIO_SCENE_H
#define VRD_CODECS_FBX_FBXIO_SCENE_H

#include "codecs/fbx/fbxio/SceneObjects.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace fbxio {

/// The axis system of GlobalSettings: each axis 0 (X), 1 (Y) or 2 (Z) with a
/// sign. The default is Y up, Z front, X right: right-handed, no change.
struct AxisSystem {
  int upAxis = 1, upSign = 1;
  int frontAxis = 2, frontSign = 1;
  int coordAxis = 0, coordSign = 1;
};

/// A whole scene: the root model (id 0), the objects by id, the
/// connections, document information, global settings and the templates of
/// Definitions. Owns every object; pointers into it stay valid while it
/// lives.
class Scene {
public:
  Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Model& root() { return *mRoot; }
  const Model& root() const { return *mRoot; }

  Model& addModel(ObjectId id, const std::string& name, const std::string& typeName);
  Mesh& addMesh(ObjectId id, const std::string& name);
  NodeAttribute& addNodeAttribute(ObjectId id, const std::string& name, const std::string& typeName);
  Material& addMaterial(ObjectId id, const std::string& name, const std::string& shadingModel);
  Texture& addTexture(ObjectId id, const std::string& name);
  LayeredTexture& addLayeredTexture(ObjectId id, const std::string& name);
  Video& addVideo(ObjectId id, const std::string& name);
  AnimationStack& addAnimationStack(ObjectId id, const std::string& name);
  AnimationLayer& addAnimationLayer(ObjectId id, const std::string& name);

  /// Parents a model (cycles and second parents refused: false, warning).
  bool setParent(Model& child, Model& parent);
  /// Connects a mesh or attribute to a model, and a material.
  void attach(Model& model, AttributeType type, ObjectId attribute);

  const Model* model(ObjectId id) const;
  Model* model(ObjectId id);
  const Mesh* mesh(ObjectId id) const;
  const NodeAttribute* nodeAttribute(ObjectId id) const;
  const Material* material(ObjectId id) const;
  const Texture* texture(ObjectId id) const;
  const LayeredTexture* layeredTexture(ObjectId id) const;
  const Video* video(ObjectId id) const;

  const std::vector<std::unique_ptr<Model>>& models() const { return mModels; }
  const std::vector<std::unique_ptr<Mesh>>& meshes() const { return mMeshes; }
  const std::vector<std::unique_ptr<NodeAttribute>>& nodeAttributes() const { return mNodeAttributes; }
  const std::vector<std::unique_ptr<Material>>& materials() const { return mMaterials; }
  const std::vector<std::unique_ptr<Texture>>& textures() const { return mTextures; }
  const std::vector<std::unique_ptr<LayeredTexture>>& layeredTextures() const { return mLayeredTextures; }
  const std::vector<std::unique_ptr<Video>>& videos() const { return mVideos; }
  const std::vector<std::unique_ptr<AnimationStack>>& animationStacks() const { return mStacks; }
  const std::vector<std::unique_ptr<AnimationLayer>>& animationLayers() const { return mLayers; }
  Mesh* mutableMesh(ObjectId id);
  Material* mutableMaterial(ObjectId id);
  Texture* mutableTexture(ObjectId id);
  LayeredTexture* mutableLayeredTexture(ObjectId id);

  std::vector<Connection>& connections() { return mConnections; }
  const std::vector<Connection>& connections() const { return mConnections; }

  DocumentInfo& documentInfo() { return mDocumentInfo; }
  const DocumentInfo& documentInfo() const { return mDocumentInfo; }
  /// GlobalSettings' Properties70.
  PropertyTable& globalSettings() { return mGlobalSettings; }
  const PropertyTable& globalSettings() const { return mGlobalSettings; }

  /// The template of Definitions for an object type ("Model", ...), made
  /// on first use.
  PropertyTable& propertyTemplate(const std::string& objectType);
  const std::map<std::string, std::unique_ptr<PropertyTable>>& propertyTemplates() const { return mTemplates; }

  AxisSystem axisSystem() const;
  /// Centimetres per unit of the file (GlobalSettings' UnitScaleFactor, 1 by
  /// default).
  double unitScaleFactor() const;

  /// Scales the root's children so one unit becomes a metre, and records
  /// UnitScaleFactor 100. Nothing changes when it already is 100.
  void convertToMetres();
  /// Re-orients the root's children into Y up, Z front, X right (mirroring
  /// a left-handed system) and records those axes. Nothing changes when the
  /// scene already uses them.
  void convertToYUpRightHanded();
  /// What the conversions so far apply to the root's children.
  const Matrix& rootConversion() const { return mRootConversion; }

  /// The default-pose global transform of a model: its local transform
  /// (translation, rotation offset and pivot, pre-rotation, rotation in its
  /// order, inverted post-rotation, scaling offset and pivot, scaling)
  /// composed with its ancestors' by its inherit type (0 RrSs, 1 RSrs,
  /// 2 Rrs). The root's is rootConversion().
  Matrix globalTransform(const Model& model) const;
  /// The geometric translation, rotation and scaling of the model, applied
  /// to its own geometry only.
  Matrix geometricTransform(const Model& model) const;
  /// globalTransform × geometricTransform: where the model's mesh vertices go.
  Matrix geometryToWorld(const Model& model) const;

  /// Non-fatal findings while reading or converting.
  std::vector<std::string>& warnings() { return mWarnings; }
  const std::vector<std::string>& warnings() const { return mWarnings; }

private:
  struct Pose {
    Matrix global;
    Matrix rotation;
    Matrix scale;
  };
  Pose pose(const Model& model) const;

  std::vector<std::unique_ptr<Model>> mModels;
  Model* mRoot;
  std::vector<std::unique_ptr<Mesh>> mMeshes;
  std::vector<std::unique_ptr<NodeAttribute>> mNodeAttributes;
  std::vector<std::unique_ptr<Material>> mMaterials;
  std::vector<std::unique_ptr<Texture>> mTextures;
  std::vector<std::unique_ptr<LayeredTexture>> mLayeredTextures;
  std::vector<std::unique_ptr<Video>> mVideos;
  std::vector<std::unique_ptr<AnimationStack>> mStacks;
  std::vector<std::unique_ptr<AnimationLayer>> mLayers;
  std::unordered_map<ObjectId, Model*> mModelsById;
  std::unordered_map<ObjectId, Mesh*> mMeshesById;
  std::unordered_map<ObjectId, NodeAttribute*> mAttributesById;
  std::unordered_map<ObjectId, Material*> mMaterialsById;
  std::unordered_map<ObjectId, Texture*> mTexturesById;
  std::unordered_map<ObjectId, LayeredTexture*> mLayeredById;
  std::unordered_map<ObjectId, Video*> mVideosById;
  std::vector<Connection> mConnections;
  DocumentInfo mDocumentInfo;
  PropertyTable mGlobalSettings;
  std::map<std::string, std::unique_ptr<PropertyTable>> mTemplates;
  Matrix mRootConversion;
  std::vector<std::string> mWarnings;
};

} // namespace fbxio

#endif
