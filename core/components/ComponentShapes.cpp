//===- core/components/ComponentShapes.cpp - Shapes made of components ---===//
//
// The child shapes of single components, of groups and of face edges. The
// sources are copies in the parent's scope frame, so the new geometry is
// first expressed in the parent's scope and then either fitted there or
// re-based on the component by the alignment kernels, which carry it into
// object space with the parent's pivot and scope transform.
//
//===----------------------------------------------------------------------===//
#include "core/components/ComponentShapes.h"

#include "core/components/Component.h"
#include "core/components/ComponentMeshes.h"
#include "core/components/ComponentSource.h"
#include "core/shapes/Shape.h"
#include "core/shapes/TrimPlanes.h"
#include "util/GeometryUtils.h"
#include "util/RuntimeErrorST.h"
#include "util/mesh/FaceExtraction.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <utility>

namespace {

constexpr const char* kSingleProxyName = "from component split";
constexpr const char* kGroupProxyName = "from comp split";
constexpr const char* kEdgeProxyName = "from setback";
constexpr const char* kNoCorners = "createShape(): face with 0 vertices!";
/// The axes of the alignment kernels: the component's normal becomes z.
constexpr int32_t kZUp = 2;

/// The parent's scope frame into object space.
util::Matrix<double> objectTransform(const Shape& parent) {
  util::Matrix<double> transform;
  util::multiplyMatrix4(transform, parent.getPivotMatrix(), parent.getScopeMatrix());
  return transform;
}

std::unique_ptr<Shape> newChild(Shape& parent) {
  auto child = std::make_unique<Shape>(parent, true);
  child->clearTrimPlanes();
  return child;
}

void setMeshes(Shape& shape, const char* name, std::vector<util::Mesh*> meshes) {
  auto* proxy = new GeometryAssetProxy(name, meshes);
  // Nobody else can see the new proxy yet: re-basing it on the component
  // may change it in place instead of copying its meshes first.
  proxy->mCopyOnWrite = false;
  shape.setGeometryProxy(GeometryAssetProxyRef(proxy));
}

/// The face form of the scope alignment: face 0, edge 0, z up.
void alignToFirstFace(Shape& shape, const util::Matrix<double>& transform) {
  shape.alignScopeToGeometry(kZUp, 0, 0, 0, util::Matrix<double>(), transform);
}

/// Tracking of a point or line record: its vertices, its own index when it
/// is one of the source's \p count records, and layer 0 numbering them.
void trackRecord(util::FaceExtraction& tracking, const SingleComponent& component, size_t count, util::Mesh& mesh) {
  const util::MeshFace& record = component.getFace();
  tracking.mVertexSources.push_back(record.mVertexIndices);
  tracking.mFaceSources.emplace_back();
  if (component.mIndex < count)
    tracking.mFaceSources.back().push_back(component.mIndex);
  util::IndexList layer(mesh.mVertexCoords.size());
  for (uint32_t i = 0; i < layer.size(); ++i)
    layer[i] = i;
  mesh.setVertexLayer(0, layer);
}

/// A face that is a record of its own, not of the source's face list.
std::unique_ptr<util::Mesh> ownFaceMesh(const util::Mesh& source, const util::MeshFace& face) {
  auto mesh = std::make_unique<util::Mesh>(source.mName, source.mVertexCoords, source.mVertexNormals, source.mUVSets,
                                           std::vector<util::MeshFace>{face}, source.mMaterial, util::IndexList());
  mesh->mTagSets = source.mTagSets;
  mesh->removeUnusedVertices();
  return mesh;
}

} // namespace

std::unique_ptr<Shape> SingleComponent::createShape(Shape& parent, bool align, double trimPlaneSize,
                                                    util::FaceExtraction* tracking) {
  const util::MeshFace& face = getFace();
  // Only alignment and trim planes need the object transform.
  const util::Matrix<double> O =
      align || trimPlaneSize > 0.0 ? objectTransform(parent) : util::Matrix<double>();
  std::unique_ptr<Shape> child = newChild(parent);
  if (tracking != nullptr) {
    tracking->reset();
    tracking->mMeshIndices.push_back(mSource->mMeshIndex);
  }
  const util::Mesh& source = *mSource->mMesh;
  switch (face.getCornerCount()) {
  case 0:
    throw util::RuntimeErrorST(kNoCorners);
  case 1: {
    if (align)
      child->alignToPointRecord(source.mVertexCoords, O, face, false, kZUp, mDirection.get());
    std::unique_ptr<util::Mesh> mesh = source.extractPointAsMesh(face, align);
    if (tracking != nullptr)
      trackRecord(*tracking, *this, source.mPoints.size(), *mesh);
    setMeshes(*child, kSingleProxyName, {mesh.release()});
    break;
  }
  case 2: {
    if (align)
      child->alignToEdgeRecord(source.mVertexCoords, O, face, kZUp);
    std::unique_ptr<util::Mesh> mesh = source.extractLineAsMesh(face, align);
    if (tracking != nullptr)
      trackRecord(*tracking, *this, source.mLines.size(), *mesh);
    setMeshes(*child, kSingleProxyName, {mesh.release()});
    break;
  }
  default: {
    const bool listed = mIndex < source.mFaces.size();
    std::unique_ptr<util::Mesh> mesh =
        listed ? source.extractFaceAsMesh(mSource->getHoleMap(), mIndex, tracking) : ownFaceMesh(source, face);
    setMeshes(*child, kSingleProxyName, {mesh.release()});
    if (align)
      alignToFirstFace(*child, O);
    // The edge map is made only for trim planes that will be made.
    if (listed && trimPlaneSize > 0.0)
      TrimPlanes::createTrimPlanes(*child, source, mSource->getEdgeMap(), O, mIndex, trimPlaneSize);
    break;
  }
  }
  if (!align)
    child->fitScopeToGeometry(false);
  return child;
}

std::unique_ptr<Shape> GroupedComponent::createShape(Shape& parent, bool align, double, util::FaceExtraction* tracking) {
  std::vector<SingleComponent*> singles;
  flattenComponents(*this, singles);
  std::unique_ptr<Shape> child = newChild(parent);
  std::vector<std::unique_ptr<util::Mesh>> built;
  buildComponentMeshes(singles, built, tracking);
  std::vector<util::Mesh*> meshes;
  meshes.reserve(built.size());
  for (std::unique_ptr<util::Mesh>& mesh : built)
    meshes.push_back(mesh.release());
  setMeshes(*child, kGroupProxyName, std::move(meshes));
  if (align)
    alignToFirstFace(*child, objectTransform(parent));
  else
    child->fitScopeToGeometry(false);
  return child;
}

std::unique_ptr<Shape> createSetbackEdgeShape(const FaceEdgeRef& edge, Shape& parent) {
  std::unique_ptr<Shape> child = newChild(parent);
  const util::Mesh& source = *edge.mSource->mMesh;
  const util::MeshFace& face = source.mFaces[edge.mFace];
  const uint32_t n = face.getCornerCount();
  const util::Vector3<double>& P = source.mVertexCoords[face.mVertexIndices[edge.mCorner]];
  const util::Vector3<double>& Q = source.mVertexCoords[face.mVertexIndices[(edge.mCorner + 1) % n]];
  util::Vector3<double> outward = (Q - P).cross(face.mNormal);
  double length = 0.0;
  if (!outward.normalize(length))
    outward = util::Vector3<double>(0.0, 1.0, 0.0);
  const std::vector<util::MeshFace> lines{util::MeshFace(0u, 1u, outward)};
  auto* mesh = new util::Mesh(source.mName, std::vector<util::Vector3<double>>{P, Q}, lines,
                              std::vector<util::MeshFace>(), util::Material(util::Shader::getDefaultShader()));
  setMeshes(*child, kEdgeProxyName, {mesh});
  child->fitScopeToGeometry(false);
  return child;
}
