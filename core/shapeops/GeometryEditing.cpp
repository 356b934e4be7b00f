//===- core/shapeops/GeometryEditing.cpp - Geometry-editing built-ins ----===//
//
// Reduction, rectification, reset, the normal edits, hole and tag deletion
// and the Euler-angle difference. Geometry other shapes share is never
// edited: the edits go to a baked copy or to a detached proxy.
//
//===----------------------------------------------------------------------===//
#include "core/builtins/EulerAngleDifference.h"
#include "core/derivation/DerivationContext.h"
#include "core/derivation/TagUtils.h"
#include "core/processor/Processor.h"
#include "core/shapeops/ShapeOpRow.h"
#include "core/shapes/Shape.h"
#include "util/GeometryUtils.h"
#include "util/MeshEdges.h"
#include "util/Rectify.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>

namespace ShapeOps {
namespace {

/// Values of the rule language's NormalsMode.
enum NormalsMode : int32_t { NORMALS_HARD = 0, NORMALS_SOFT = 1, NORMALS_AUTO = 2, NORMALS_CONFORM = 3 };
/// Values of TagQueryComponentSelector.
enum TagQueryComponent : int32_t { QUERY_VERTICES = 0, QUERY_EDGES = 1, QUERY_FACES = 2, QUERY_ALL = 3 };

// Both angles end up in computeVertexNormals by way of softenNormals: setNormals passes 180 for
// the soft mode and 30 for the auto mode, while the softenNormals built-in passes the rule's own
// angle.
constexpr double kSoftAngle = 180.0;
constexpr double kAutoAngle = 30.0;

/// The shape's geometry with its coordinates in scope space.
std::unique_ptr<GeometryAssetProxy> bakedCopy(const Shape& shape) {
  // The transform depends on the current scope size, so a copy has to be baked before
  // fitScopeToGeometry or any other change of the scope.
  return GeometryAssetProxy::transformedCopy(*shape.mGeometry,
                                             shape.mGeometry->computeScopeTransform(shape.mScopeSize));
}

// Ownership moves from the unique_ptr to the shape's reference, so the caller's copy is null
// afterwards. The scope stays as it was; callers whose edit changes the extent call
// fitScopeToGeometry next.
void install(Shape& shape, std::unique_ptr<GeometryAssetProxy> proxy) {
  shape.setGeometryProxy(GeometryAssetProxyRef(proxy.release()));
}

// Null mesh entries are skipped, and a proxy without meshes answers false.
bool anyMesh(const GeometryAssetProxy& proxy, bool (*test)(const util::Mesh&)) {
  return std::any_of(proxy.mMeshes.begin(), proxy.mMeshes.end(),
                     [test](const util::Mesh* mesh) { return mesh != nullptr && test(*mesh); });
}

// Edits the meshes in place, so the proxy must already be a baked copy or detached; otherwise the
// change would show in other shapes that share it.
template <typename Edit> void forEachMesh(GeometryAssetProxy& proxy, Edit edit) {
  for (util::Mesh* mesh : proxy.mMeshes)
    if (mesh != nullptr)
      edit(*mesh);
}

bool hasTagTable(const util::Mesh& mesh) {
  return !mesh.mTagSets.empty();
}
bool hasHoles(const util::Mesh& mesh) {
  return !mesh.mHoles.empty();
}

void reduceGeometry(Processor& p, double fraction) {
  Shape& shape = *p.mShapeStack.top(true);
  // Done while the shape still holds the geometry that is about to be replaced, as in deleteHoles.
  shape.updateTrackedVertices();
  std::unique_ptr<GeometryAssetProxy> copy = bakedCopy(shape);
  // NaN reduces nothing.
  const double x = std::isnan(fraction) ? 0.0 : std::min(1.0, std::max(0.0, fraction));
  // Read from the old geometry, since install below replaces it.
  const bool tagged = anyMesh(*shape.mGeometry, hasTagTable);
  // A fraction of 1.7 arrives here as 1 and -0.2 as 0. When nothing was removed and there were no
  // tags either, the copy is dropped and the shape keeps its proxy and scope.
  if (copy->reduceGeometry(x) != 0) {
    install(shape, std::move(copy));
    shape.fitScopeToGeometry(false);
  } else if (tagged) {
    // Nothing went, but the tags did: the copy is the same geometry untagged.
    install(shape, std::move(copy));
  }
}

void rectify(Processor& p, double angle) {
  // Written as a negated comparison so that NaN returns here too, along with zero and negative
  // angles.
  if (!(angle > 0.0))
    return;
  Shape& shape = *p.mShapeStack.top(true);
  std::unique_ptr<GeometryAssetProxy> copy = bakedCopy(shape);
  forEachMesh(*copy, [angle](util::Mesh& mesh) {
    if (mesh.mFaces.empty())
      return;
    {
      // The edge map describes the mesh as it was before rectifying; the block ends its life
      // before the normals and holes are redone.
      const util::MeshEdgeMap edges(mesh, nullptr, 0, nullptr);
      util::rectifyMesh(mesh.mVertexCoords, mesh.mFaces, edges, angle);
    }
    // Rectifying works directly on the coordinate and face lists, so the face normals and cached
    // data must be renewed afterwards.
    mesh.updateFaceNormals();
    mesh.invalidateCaches();
    uint64_t illegal = 0, removed = 0, inverted = 0;
    // The three counts are output parameters nobody reads here.
    mesh.fixHoles(illegal, removed, inverted, false, true);
  });
  install(shape, std::move(copy));
  shape.fitScopeToGeometry(false);
}

void resetGeometry(Processor& p) {
  Shape& shape = *p.mShapeStack.top(true);
  const Shape* initial = p.mDerivationContext ? p.mDerivationContext->mRootShape.get() : nullptr;
  if (initial == nullptr) {
    p.reportWarning(L"resetGeometry(): no initial shape to reset to.");
    return;
  }
  shape.startGeometryTracking(false);
  // This is the initial shape's own proxy, not a baked copy, which is one reason the in-place
  // edits in this file detach first.
  shape.setGeometryProxy(initial->mGeometry);
  shape.mTrimPlanes.clear();
  // The scope size enters computeScopeTransform, so the initial geometry needs the initial scope
  // with it; under the current size it would come out scaled differently.
  shape.mScopeSize = initial->mScopeSize;
  shape.mScopePosition = initial->mScopePosition;
  shape.mScopeRotation = initial->mScopeRotation;
  shape.mPivotPosition = initial->mPivotPosition;
  shape.mPivotOrientation = initial->mPivotOrientation;
}

void reverseNormals(Processor& p) {
  GeometryAssetProxy::reverseFaces(p.mShapeStack.top(true)->mGeometry);
}

void softenNormals(Shape& shape, double angle) {
  // Only normals change, so a detached proxy is enough: no coordinates are baked and the scope
  // needs no refit.
  GeometryAssetProxy::detach(shape.mGeometry);
  forEachMesh(*shape.mGeometry, [angle](util::Mesh& mesh) { mesh.computeVertexNormals(angle); });
}

void conformNormals(Processor& p, Shape& shape) {
  // A default matrix is the identity, so without a derivation context the placement is the
  // tracking transform alone.
  util::Matrix<double> world;
  if (p.mDerivationContext) {
    const double* o = p.mDerivationContext->mOriginOrientation;
    util::rotationMatrixXYZ(world, o[0], o[1], o[2]);
  }
  GeometryAssetProxy::detach(shape.mGeometry);
  util::Matrix<double> placement;
  // The tracking transform applies to a point first and the origin's rotation second.
  util::multiplyMatrix4(placement, world, shape.computeTrackingTransform());
  forEachMesh(*shape.mGeometry, [&placement](util::Mesh& mesh) { mesh.orientFacesOutward(placement); });
}

void setNormals(Processor& p, int32_t mode) {
  Shape& shape = *p.mShapeStack.top(true);
  switch (mode) {
  case NORMALS_HARD:
    GeometryAssetProxy::detach(shape.mGeometry);
    forEachMesh(*shape.mGeometry, [](util::Mesh& mesh) {
      mesh.removeNormals();
      mesh.invalidateCaches();
    });
    return;
  case NORMALS_SOFT: softenNormals(shape, kSoftAngle); return;
  case NORMALS_AUTO: softenNormals(shape, kAutoAngle); return;
  case NORMALS_CONFORM: conformNormals(p, shape); return;
  // An unknown mode returns before any detach, leaving the geometry shared and unchanged.
  default: return;
  }
}

void deleteHoles(Processor& p) {
  Shape& shape = *p.mShapeStack.top(true);
  const GeometryAssetProxyRef held = shape.mGeometry;
  // Tested before baking, so a shape without geometry or holes keeps its proxy and its scope
  // exactly as they are.
  if (!held || !anyMesh(*held, hasHoles))
    return;
  std::unique_ptr<GeometryAssetProxy> copy = bakedCopy(shape);
  forEachMesh(*copy, [](util::Mesh& mesh) { mesh.deleteHoles(); });
  shape.updateTrackedVertices();
  install(shape, std::move(copy));
  shape.fitScopeToGeometry(false);
}

void deleteAllTags(Processor& p) {
  Shape& shape = *p.mShapeStack.top(true);
  // Asked before detaching, so that an untagged shape goes on sharing its geometry.
  if (!anyMesh(*shape.mGeometry, hasTagTable))
    return;
  GeometryAssetProxy::detach(shape.mGeometry);
  forEachMesh(*shape.mGeometry, [](util::Mesh& mesh) {
    if (hasTagTable(mesh))
      mesh.clearTags();
  });
}

/// The mesh kernel's deletion target of a TagQueryComponentSelector value.
int deletionTarget(int32_t component) {
  // The two numberings run in opposite directions: vertices 0 become 3, edges 1 become 2 and faces
  // 2 become 1. QUERY_ALL and unknown values both give 0.
  switch (component) {
  case QUERY_VERTICES: return 3;
  case QUERY_EDGES: return 2;
  case QUERY_FACES: return 1;
  default: return 0;
  }
}

void deleteTags(Processor& p, const std::wstring& text, int32_t component) {
  util::TagQuery query;
  std::wstring warning;
  // A warning does not stop the deletion; it is reported and the query goes on as it was filled.
  TagUtils::filterTagQuery(p.mDerivationContext->getAutoTags(), text, query, &warning);
  if (!warning.empty())
    p.reportWarning(warning);
  Shape& shape = *p.mShapeStack.top(true);
  // Looks at the query alone, not at the component, so a match on some other component still leads
  // to a detach.
  if (!shape.mGeometry->hasTags(&query))
    return;
  GeometryAssetProxy::detach(shape.mGeometry);
  const int target = deletionTarget(component);
  forEachMesh(*shape.mGeometry, [&query, target](util::Mesh& mesh) { mesh.deleteTags(query, target); });
}

double eulerAngleDiff(BuiltinArguments& a) {
  // Arguments 0 to 2 are the first set of angles, 3 to 5 the second, and 6 picks the one component
  // returned.
  const util::Vector3<double> difference = GC::eulerAngleDifference(util::Vector3<double>(a.f(0), a.f(1), a.f(2)),
                                                                    util::Vector3<double>(a.f(3), a.f(4), a.f(5)));
  const int32_t axis = a.i(6);
  // CoordSelector x, y, z; another value has no component to answer.
  return axis >= 0 && axis <= 2 ? difference[size_t(axis)] : 0.0;
}

// A null argument reads as an empty string. That string is static because the function returns a
// reference, which a local one would not outlive.
const std::wstring& text(BuiltinArguments& a, size_t k) {
  static const std::wstring empty;
  const auto value = a.as<std::wstring>(k);
  return value ? *value : empty;
}

// Overloads such as the three deleteTags rows differ only in the signature text, and the indices
// passed to a must follow the order of the types in it. Most rows work on the shape;
// eulerAngleDiff instead writes its answer to result.
const ShapeOpRow kGeometryEditingRows[] = {
    VRD_SHAPE_OP_ROW("reduceGeometry", "float", reduceGeometry(p, a.f(0))),
    VRD_SHAPE_OP_ROW("rectify", "float", rectify(p, a.f(0))),
    VRD_SHAPE_OP_ROW("resetGeometry", "", resetGeometry(p)),
    VRD_SHAPE_OP_ROW("reverseNormals", "", reverseNormals(p)),
    VRD_SHAPE_OP_ROW("setNormals", "NormalsMode", setNormals(p, a.i(0))),
    VRD_SHAPE_OP_ROW("softenNormals", "float", softenNormals(*p.mShapeStack.top(true), a.f(0))),
    VRD_SHAPE_OP_ROW("deleteHoles", "", deleteHoles(p)),
    VRD_SHAPE_OP_ROW("deleteTags", "", deleteAllTags(p)),
    VRD_SHAPE_OP_ROW("deleteTags", "string", deleteTags(p, text(a, 0), QUERY_ALL)),
    VRD_SHAPE_OP_ROW("deleteTags", "string,TagQueryComponentSelector", deleteTags(p, text(a, 0), a.i(1))),
    VRD_SHAPE_OP_ROW("eulerAngleDiff", "float,float,float,float,float,float,CoordSelector",
                     result.mFloat = eulerAngleDiff(a)),
};

} // namespace

// The table and its handlers are local to this file, so they become reachable only through this
// call.
void installGeometryEditingRows() {
  installRowTable(kGeometryEditingRows, std::size(kGeometryEditingRows));
}

} // namespace ShapeOps
