//===- codecs/fbx/fbxio/SceneObjects.h - The objects of an FBX scene -------===//
#ifndef VRD_CODECS_FBX_FBXIO_SCENEOBJECTS_H
#define VRD_CODECS_FBX_FBXIO_SCENEOBJECTS_H

#include "codecs/fbx/fbxio/LayerElement.h"
#include "codecs/fbx/fbxio/Matrix.h"
#include "codecs/fbx/fbxio/PropertyTable.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fbxio {

/// Objects are known by their 64-bit id; 0 is the scene's root.
using ObjectId = int64_t;
inline constexpr ObjectId ROOT_ID = 0;

using Vec2 = std::array<double, 2>;

struct Material;

/// Node attribute classes: the FBX types mesh 4 and LOD group 18 keep
/// their numbers.
enum class AttributeType { Unknown = 0, Null = 1, Skeleton = 3, Mesh = 4, Camera = 7, Light = 8, LodGroup = 18 };

/// A Geometry of class Mesh.
struct Mesh {
  ObjectId id = 0;
  std::string name;
  PropertyTable properties;
  std::vector<Vec3> controlPoints;
  /// The control-point index of every polygon corner (the file's negative
  /// end markers decoded), in polygon order.
  std::vector<int32_t> polygonVertices;
  /// Where each polygon starts in polygonVertices, plus the end.
  std::vector<size_t> polygonStarts{0};
  std::vector<LayerElement<Vec3>> normals;
  std::vector<LayerElement<Vec2>> uvSets;
  std::vector<LayerElement<int32_t>> materials;
  std::vector<LayerElement<int32_t>> smoothing;
  std::vector<LayerElement<int32_t>> holes;

  size_t polygonCount() const { return polygonStarts.size() - 1; }
  size_t polygonSize(size_t polygon) const { return polygonStarts[polygon + 1] - polygonStarts[polygon]; }
  /// True when the first hole element marks the polygon.
  bool isHole(size_t polygon) const;
  /// Starts a polygon, appends a corner, ends it (building in code).
  void addPolygon(const std::vector<int32_t>& corners);
};

/// A NodeAttribute (Null, LodGroup, Skeleton, ...), or the mesh role of a
/// Geometry connected to a model.
struct NodeAttribute {
  ObjectId id = 0;
  std::string name;
  std::string typeName;
  AttributeType type = AttributeType::Unknown;
  PropertyTable properties;
  /// LOD group distances, "Thresholds|Level0" on.
  std::vector<double> thresholds;
};

/// A node of the scene graph.
struct Model {
  ObjectId id = 0;
  std::string name;
  /// The model's class text: "Mesh", "Null", "LimbNode", "LodGroup", ...
  std::string typeName;
  PropertyTable properties;
  Model* parent = nullptr;
  std::vector<Model*> children;
  /// Connected node attributes and meshes, in connection order: an entry is
  /// (type, id) with type Mesh for meshes.
  std::vector<std::pair<AttributeType, ObjectId>> attributes;
  std::vector<Material*> materials;
};

/// A texture connected to a material property ("DiffuseColor", ...).
struct TextureSlot {
  std::string property;
  ObjectId texture = 0;
};

/// A Lambert or Phong surface material.
struct Material {
  ObjectId id = 0;
  std::string name;
  /// "lambert" or "phong" (as written, compared without case).
  std::string shadingModel = "lambert";
  PropertyTable properties;
  std::vector<TextureSlot> textures;
};

struct Texture {
  ObjectId id = 0;
  std::string name;
  std::string fileName;
  std::string relativeFileName;
  PropertyTable properties;
  /// The Video connected to it, 0 for none.
  ObjectId video = 0;
};

/// Texture blend modes of layered textures, FBX numbering.
enum class BlendMode { Translucent = 0, Additive = 1, Modulate = 2, Modulate2 = 3, Over = 4, Normal = 5 };

struct LayeredTexture {
  ObjectId id = 0;
  std::string name;
  std::vector<int32_t> blendModes;
  std::vector<double> alphas;
  /// Source textures in connection order.
  std::vector<ObjectId> sources;
  PropertyTable properties;
};

/// A Video: the media behind a texture, with its bytes when embedded.
struct Video {
  ObjectId id = 0;
  std::string name;
  std::string fileName;
  std::string relativeFileName;
  std::string content;
  bool hasContent = false;
  PropertyTable properties;
};

struct AnimationStack {
  ObjectId id = 0;
  std::string name;
  PropertyTable properties;
};

struct AnimationLayer {
  ObjectId id = 0;
  std::string name;
  ObjectId stack = 0;
  PropertyTable properties;
};

/// FBXHeaderExtension's SceneInfo.
struct DocumentInfo {
  std::string name = "GlobalInfo";
  PropertyTable properties;
};

/// A connection, child to parent: OO between objects, OP to a property of
/// the parent.
struct Connection {
  bool toProperty = false;
  ObjectId child = 0;
  ObjectId parent = 0;
  std::string property;
};

} // namespace fbxio

#endif
