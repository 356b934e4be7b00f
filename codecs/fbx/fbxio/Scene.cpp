//===- codecs/fbx/fbxio/Scene.cpp - An FBX scene of objects by id ----------===//
#include "codecs/fbx/fbxio/Scene.h"

#include <cmath>

namespace fbxio {

namespace {

// Builds a graph of objects that the scene owns and computes where its models end up in world
// space. The add methods create objects through one helper, which ties each to the property
// template of its kind; setParent() then links models into a cycle-free tree. The unit and axis
// conversions leave the models alone: they accumulate in the root conversion matrix and rewrite
// the global settings to match. pose() starts from that matrix and works down the parent chain, so
// its results reflect the conversions made before the call.
constexpr double CENTIMETRES_PER_METRE = 100.0;

// The unique_ptr keeps the object's address fixed while the list grows, so the returned reference,
// the index and the parent links stay valid. For a duplicate id, emplace() leaves the first object
// in the index; the new one is still listed and returned, but lookups by that id find the first.
template <typename T>
T& addObject(std::vector<std::unique_ptr<T>>& list, std::unordered_map<ObjectId, T*>* byId, ObjectId id,
             const std::string& name, PropertyTable& defaults) {
  auto object = std::make_unique<T>();
  object->id = id;
  object->name = name;
  object->properties.setDefaults(&defaults);
  T& ref = *object;
  list.push_back(std::move(object));
  if (byId != nullptr)
    byId->emplace(id, &ref);
  return ref;
}

template <typename T> T* lookUp(const std::unordered_map<ObjectId, T*>& byId, ObjectId id) {
  auto it = byId.find(id);
  return it == byId.end() ? nullptr : it->second;
}

// An axis outside 0 to 2 falls back to X, and a sign of zero counts as positive. Axis 2 with sign
// -1 gives (0, 0, -1).
Vec3 axisVector(int axis, int sign) {
  Vec3 v{0, 0, 0};
  v[static_cast<size_t>(axis >= 0 && axis < 3 ? axis : 0)] = sign < 0 ? -1.0 : 1.0;
  return v;
}

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

} // namespace

// The lookup gets both the polygon's index and the index of its first corner. No hole element, or
// no flag for this polygon, means it is not a hole.
bool Mesh::isHole(size_t polygon) const {
  if (holes.empty())
    return false;
  const std::optional<int32_t> flag = holes[0].at(polygon, polygonStarts[polygon], -1);
  return flag.has_value() && *flag != 0;
}

// Each end offset doubles as the next polygon's start, which relies on the leading 0: adding a
// quad and then a triangle turns {0} into {0, 4, 7}.
void Mesh::addPolygon(const std::vector<int32_t>& corners) {
  polygonVertices.insert(polygonVertices.end(), corners.begin(), corners.end());
  polygonStarts.push_back(polygonVertices.size());
}

// The root is created like other models, so it appears in models() and is found under id 0;
// setParent() and pose() recognise it by pointer.
Scene::Scene() {
  mRoot = &addObject(mModels, &mModelsById, ROOT_ID, "RootNode", propertyTemplate("Model"));
  mRoot->typeName = "Null";
  mGlobalSettings.setDefaults(&propertyTemplate("GlobalSettings"));
}

Model& Scene::addModel(ObjectId id, const std::string& name, const std::string& typeName) {
  Model& model = addObject(mModels, &mModelsById, id, name, propertyTemplate("Model"));
  model.typeName = typeName;
  return model;
}

Mesh& Scene::addMesh(ObjectId id, const std::string& name) {
  return addObject(mMeshes, &mMeshesById, id, name, propertyTemplate("Geometry"));
}

// A type name not matched below leaves type at Unknown, while typeName still keeps the text.
NodeAttribute& Scene::addNodeAttribute(ObjectId id, const std::string& name, const std::string& typeName) {
  NodeAttribute& attribute = addObject(mNodeAttributes, &mAttributesById, id, name, propertyTemplate("NodeAttribute"));
  attribute.typeName = typeName;
  if (typeName == "LodGroup")
    attribute.type = AttributeType::LodGroup;
  else if (typeName == "Null")
    attribute.type = AttributeType::Null;
  else if (typeName == "LimbNode" || typeName == "Root")
    attribute.type = AttributeType::Skeleton;
  else if (typeName == "Camera")
    attribute.type = AttributeType::Camera;
  else if (typeName == "Light")
    attribute.type = AttributeType::Light;
  return attribute;
}

Material& Scene::addMaterial(ObjectId id, const std::string& name, const std::string& shadingModel) {
  Material& material = addObject(mMaterials, &mMaterialsById, id, name, propertyTemplate("Material"));
  material.shadingModel = shadingModel;
  return material;
}

Texture& Scene::addTexture(ObjectId id, const std::string& name) {
  return addObject(mTextures, &mTexturesById, id, name, propertyTemplate("Texture"));
}

LayeredTexture& Scene::addLayeredTexture(ObjectId id, const std::string& name) {
  return addObject(mLayeredTextures, &mLayeredById, id, name, propertyTemplate("LayeredTexture"));
}

Video& Scene::addVideo(ObjectId id, const std::string& name) {
  return addObject(mVideos, &mVideosById, id, name, propertyTemplate("Video"));
}

AnimationStack& Scene::addAnimationStack(ObjectId id, const std::string& name) {
  return addObject<AnimationStack>(mStacks, nullptr, id, name, propertyTemplate("AnimationStack"));
}

AnimationLayer& Scene::addAnimationLayer(ObjectId id, const std::string& name) {
  return addObject<AnimationLayer>(mLayers, nullptr, id, name, propertyTemplate("AnimationLayer"));
}

// The checks come before any change, so a refused call leaves both models as they were and adds
// one warning.
bool Scene::setParent(Model& child, Model& parent) {
  if (&child == mRoot) {
    mWarnings.push_back("the root cannot have a parent");
    return false;
  }
  if (child.parent != nullptr) {
    mWarnings.push_back("model " + std::to_string(child.id) + " has a second parent " + std::to_string(parent.id) +
                        "; kept under " + std::to_string(child.parent->id));
    return false;
  }
  // The chain above the new parent is cycle-free by construction; its
  // length is bounded by the number of models.
  size_t steps = 0;
  // Walking up from the new parent meets the child exactly when the link would close a loop, which
  // includes a model parented to itself.
  for (const Model* up = &parent; up != nullptr && steps <= mModels.size(); up = up->parent, ++steps)
    if (up == &child) {
      mWarnings.push_back("parenting model " + std::to_string(child.id) + " under " + std::to_string(parent.id) +
                          " would close a cycle; skipped");
      return false;
    }
  child.parent = &parent;
  parent.children.push_back(&child);
  return true;
}

void Scene::attach(Model& model, AttributeType type, ObjectId attribute) {
  model.attributes.emplace_back(type, attribute);
}

const Model* Scene::model(ObjectId id) const {
  return lookUp(mModelsById, id);
}
Model* Scene::model(ObjectId id) {
  return lookUp(mModelsById, id);
}
const Mesh* Scene::mesh(ObjectId id) const {
  return lookUp(mMeshesById, id);
}
const NodeAttribute* Scene::nodeAttribute(ObjectId id) const {
  return lookUp(mAttributesById, id);
}
const Material* Scene::material(ObjectId id) const {
  return lookUp(mMaterialsById, id);
}
const Texture* Scene::texture(ObjectId id) const {
  return lookUp(mTexturesById, id);
}
const LayeredTexture* Scene::layeredTexture(ObjectId id) const {
  return lookUp(mLayeredById, id);
}
const Video* Scene::video(ObjectId id) const {
  return lookUp(mVideosById, id);
}
Mesh* Scene::mutableMesh(ObjectId id) {
  return lookUp(mMeshesById, id);
}
Material* Scene::mutableMaterial(ObjectId id) {
  return lookUp(mMaterialsById, id);
}
Texture* Scene::mutableTexture(ObjectId id) {
  return lookUp(mTexturesById, id);
}
LayeredTexture* Scene::mutableLayeredTexture(ObjectId id) {
  return lookUp(mLayeredById, id);
}

// The table sits behind a unique_ptr so that the defaults pointers held by objects stay valid as
// the map grows. Entries added to a template later therefore still reach objects created earlier.
PropertyTable& Scene::propertyTemplate(const std::string& objectType) {
  std::unique_ptr<PropertyTable>& table = mTemplates[objectType];
  if (!table)
    table = std::make_unique<PropertyTable>();
  return *table;
}

AxisSystem Scene::axisSystem() const {
  AxisSystem axes;
  axes.upAxis = static_cast<int>(mGlobalSettings.integer("UpAxis", 1));
  axes.upSign = static_cast<int>(mGlobalSettings.integer("UpAxisSign", 1));
  axes.frontAxis = static_cast<int>(mGlobalSettings.integer("FrontAxis", 2));
  axes.frontSign = static_cast<int>(mGlobalSettings.integer("FrontAxisSign", 1));
  axes.coordAxis = static_cast<int>(mGlobalSettings.integer("CoordAxis", 0));
  axes.coordSign = static_cast<int>(mGlobalSettings.integer("CoordAxisSign", 1));
  return axes;
}

double Scene::unitScaleFactor() const {
  const double factor = mGlobalSettings.number("UnitScaleFactor", 1.0);
  return std::isfinite(factor) && factor > 0 ? factor : 1.0;
}

// The factor is metres per unit: a unit of 1 cm gives 0.01, one of 2.54 cm gives 0.0254.
// Multiplying on the left applies it after earlier conversions, and the recorded 100 makes a
// second call do nothing.
void Scene::convertToMetres() {
  const double factor = unitScaleFactor() / CENTIMETRES_PER_METRE;
  if (factor == 1.0)
    return;
  mRootConversion = Matrix::scaling({factor, factor, factor}) * mRootConversion;
  mGlobalSettings.setNumber("UnitScaleFactor", "double", CENTIMETRES_PER_METRE);
}

// The rows of the matrix are the right, up and front vectors, so each output coordinate is the
// point's component along one of them. With Z up, -Y front and X right, the point (1, 2, 3)
// becomes (1, 3, -2).
void Scene::convertToYUpRightHanded() {
  const AxisSystem axes = axisSystem();
  const Vec3 right = axisVector(axes.coordAxis, axes.coordSign);
  const Vec3 up = axisVector(axes.upAxis, axes.upSign);
  Vec3 front = axisVector(axes.frontAxis, axes.frontSign);
  // Axes that repeat leave the front to the right-handed completion.
  if (axes.frontAxis == axes.upAxis || axes.frontAxis == axes.coordAxis || axes.frontAxis < 0 || axes.frontAxis > 2)
    front = cross(right, up);
  Matrix change;
  for (int column = 0; column < 3; ++column) {
    change.at(0, column) = right[static_cast<size_t>(column)];
    change.at(1, column) = up[static_cast<size_t>(column)];
    change.at(2, column) = front[static_cast<size_t>(column)];
  }
  // Exact comparison works here because the axis vectors and their cross product hold just 0, 1
  // and -1.
  bool identity = true;
  for (int i = 0; i < 16; ++i)
    identity = identity && change.m[static_cast<size_t>(i)] == Matrix().m[static_cast<size_t>(i)];
  if (identity)
    return;
  mRootConversion = change * mRootConversion;
  mGlobalSettings.setInteger("UpAxis", "int", 1);
  mGlobalSettings.setInteger("UpAxisSign", "int", 1);
  mGlobalSettings.setInteger("FrontAxis", "int", 2);
  mGlobalSettings.setInteger("FrontAxisSign", "int", 1);
  mGlobalSettings.setInteger("CoordAxis", "int", 0);
  mGlobalSettings.setInteger("CoordAxisSign", "int", 1);
}

// Carries three matrices down the chain: the global transform, the accumulated rotation and the
// remaining scale, kept so that rotation * scale equals the global linear part. The inherit types
// need the two separately. For the root the chain is empty and the result is the root conversion.
Scene::Pose Scene::pose(const Model& model) const {
  // The chain from the root down to the model; parents were set without
  // cycles, so the walk ends.
  std::vector<const Model*> chain;
  for (const Model* m = &model; m != nullptr && m != mRoot && chain.size() <= mModels.size(); m = m->parent)
    chain.push_back(m);
  Pose parent;
  parent.global = mRootConversion;
  // The cube root of the absolute determinant is the uniform scale of the root conversion: 0.01
  // per axis has determinant 0.000001 and gives 0.01 back. Dropping the sign leaves any mirroring
  // in the rotation part.
  double rootScale =
      std::cbrt(std::abs(mRootConversion.at(0, 0) * (mRootConversion.at(1, 1) * mRootConversion.at(2, 2) -
                                                     mRootConversion.at(1, 2) * mRootConversion.at(2, 1)) -
                         mRootConversion.at(0, 1) * (mRootConversion.at(1, 0) * mRootConversion.at(2, 2) -
                                                     mRootConversion.at(1, 2) * mRootConversion.at(2, 0)) +
                         mRootConversion.at(0, 2) * (mRootConversion.at(1, 0) * mRootConversion.at(2, 1) -
                                                     mRootConversion.at(1, 1) * mRootConversion.at(2, 0))));
  if (rootScale == 0 || !std::isfinite(rootScale))
    rootScale = 1;
  parent.scale = Matrix::scaling({rootScale, rootScale, rootScale});
  parent.rotation = Matrix::scaling({1 / rootScale, 1 / rootScale, 1 / rootScale}) * mRootConversion.linearPart();
  Matrix parentLocalScale;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const PropertyTable& p = (*it)->properties;
    const Vec3 zero{0, 0, 0};
    const int order = static_cast<int>(p.integer("RotationOrder", 0));
    const Matrix t = Matrix::translation(p.vector("Lcl Translation", zero));
    const Matrix rOffset = Matrix::translation(p.vector("RotationOffset", zero));
    const Matrix rPivot = Matrix::translation(p.vector("RotationPivot", zero));
    const Matrix rPre = Matrix::rotation(p.vector("PreRotation", zero));
    const Matrix r = Matrix::rotation(p.vector("Lcl Rotation", zero), order);
    const Matrix rPost = Matrix::rotation(p.vector("PostRotation", zero));
    const Matrix sOffset = Matrix::translation(p.vector("ScalingOffset", zero));
    const Matrix sPivot = Matrix::translation(p.vector("ScalingPivot", zero));
    const Matrix s = Matrix::scaling(p.vector("Lcl Scaling", {1, 1, 1}));
    const Matrix rLocal = rPre * r * rPost.inverseAffine();
    // Read right to left: scaling about its pivot, then rotation about its pivot, then
    // translation. Just the translation part of this product is used below; the linear part is
    // rebuilt according to the inherit type.
    const Matrix local =
        t * rOffset * rPivot * rLocal * rPivot.inverseAffine() * sOffset * sPivot * s * sPivot.inverseAffine();
    Matrix linear;
    switch (p.integer("InheritType", 0)) {
    case 1: // RSrs
      linear = parent.rotation * parent.scale * rLocal * s;
      break;
    case 2: // Rrs: the parent's own scaling is not inherited
      // Dividing out the parent's own scaling leaves that of the ancestors above it: with uniform
      // scales of 3 on the grandparent and 2 on the parent, 6 / 2 leaves 3.
      linear = parent.rotation * rLocal * parent.scale * parentLocalScale.inverseAffine() * s;
      break;
    default: // RrSs
      linear = parent.rotation * rLocal * parent.scale * s;
      break;
    }
    Pose next;
    next.global = linear;
    // The position goes through the parent's full transform whatever the inherit type, which
    // affects just the linear part.
    const Vec3 origin = parent.global.transformPoint(local.translationPart());
    next.global.m[12] = origin[0];
    next.global.m[13] = origin[1];
    next.global.m[14] = origin[2];
    next.rotation = parent.rotation * rLocal;
    next.scale = next.rotation.inverseAffine() * linear;
    parent = next;
    parentLocalScale = s;
  }
  return parent;
}

Matrix Scene::globalTransform(const Model& model) const {
  return pose(model).global;
}

// Scales first, then rotates, then translates. pose() reads none of these properties, so children
// do not inherit them.
Matrix Scene::geometricTransform(const Model& model) const {
  const PropertyTable& p = model.properties;
  return Matrix::translation(p.vector("GeometricTranslation", {0, 0, 0})) *
         Matrix::rotation(p.vector("GeometricRotation", {0, 0, 0})) *
         Matrix::scaling(p.vector("GeometricScaling", {1, 1, 1}));
}

Matrix Scene::geometryToWorld(const Model& model) const {
  return globalTransform(model) * geometricTransform(model);
}

} // namespace fbxio
