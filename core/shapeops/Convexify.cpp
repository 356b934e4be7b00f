//===- core/shapeops/Convexify.cpp - Convex faces without holes -----------===//
//
// Splits every concave face and every face with holes into convex faces
// without holes. Each such face becomes a planar region in the frame of its
// normal and is cut by the convex decomposition, which writes the vertices
// its cuts create straight into the lists of the mesh being built; the
// T-junctions those cuts leave in neighbouring faces are closed afterwards
// through the decomposition's edge split tracker. The work happens in scope
// coordinates, so the result refits the scope without moving the geometry.
//
//===----------------------------------------------------------------------===//
#include "core/processor/Processor.h"
#include "core/shapeops/ShapeOpRow.h"
#include "core/shapes/Shape.h"
#include "core/tracking/GTNode.h"
#include "core/tracking/MeshTracker.h"
#include "util/FaceHoleMap.h"
#include "util/GeometryUtils.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "util/polygon/ConvexDecomposition.h"
#include "util/polygon/TrackingStore.h"

#include <cfloat>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace ShapeOps {
namespace {

namespace pu = util::Polygon2DUtils;
using util::IndexList;
using util::kNoIndex;
using util::MeshFace;
using util::Vector2;
using util::Vector3;

constexpr double kMinFaceArea = 1e-6;

bool isTracking(const Shape& shape) {
  return shape.mGTNode != nullptr && shape.mGTNode->hasComponentTracker();
}

/// The corners of \p face in the plane of \p frame (z dropped).
std::shared_ptr<util::Polygon2d> planarRing(const util::Mesh& mesh, const MeshFace& face,
                                            const util::Matrix<double>& frame) {
  std::vector<Vector2<double>> points;
  points.reserve(face.mVertexIndices.size());
  for (uint32_t v : face.mVertexIndices) {
    Vector3<double> p;
    frame.transformPoint(p, mesh.mVertexCoords[v]);
    points.emplace_back(p.x, p.y);
  }
  return std::make_shared<util::Polygon2d>(std::move(points), face);
}

/// The faces, hole list and material runs of one mesh in the making.
struct NewFaces {
  std::vector<MeshFace> mFaces;
  IndexList mHoles;
  std::vector<util::Material> mMaterials;
  IndexList mMaterialStarts;

  /// Appends \p face as a face of source face \p source's material run.
  uint32_t append(const util::Mesh& from, uint32_t source, MeshFace face) {
    if (!from.mMaterialStarts.empty()) {
      const util::Material& material = from.mMaterials[from.faceMaterialIndex(source)];
      if (mMaterials.empty() || !(mMaterials.back() == material)) {
        mMaterials.push_back(material);
        mMaterialStarts.push_back(static_cast<uint32_t>(mFaces.size()));
      }
    }
    mFaces.push_back(std::move(face));
    return static_cast<uint32_t>(mFaces.size() - 1);
  }

  /// Appends an outer face and its holes as one hole group.
  void appendWithHoles(const util::Mesh& from, uint32_t source, MeshFace outer, std::vector<MeshFace> holes) {
    const uint32_t o = append(from, source, std::move(outer));
    if (holes.empty())
      return;
    mHoles.push_back(o);
    for (MeshFace& hole : holes)
      mHoles.push_back(append(from, source, std::move(hole)));
    mHoles.push_back(kNoIndex);
  }
};

/// A corner that repeats a vertex of an earlier corner of its face gets a
/// vertex of its own: the later steps take a face passing a vertex twice for
/// an inconsistent one.
void separateRepeatedCorners(std::vector<MeshFace>& faces, std::vector<Vector3<double>>& coords) {
  std::unordered_set<uint32_t> seen;
  for (MeshFace& face : faces) {
    seen.clear();
    for (uint32_t& v : face.mVertexIndices)
      if (!seen.insert(v).second) {
        coords.push_back(coords[v]);
        v = static_cast<uint32_t>(coords.size() - 1);
      }
  }
}

/// Closes the T-junctions the cuts left: every face still using a cut edge
/// gets the cut's vertices. Answers whether the vertices were renumbered.
bool insertSplitVertices(pu::TrackingStore& store, std::vector<MeshFace>& faces) {
  EdgeSplitTracker& tracker = store.mEdgeSplitTracker;
  if (tracker.mSplitEdges.empty())
    return false;
  std::vector<uint32_t> remap;
  const bool renumbered = tracker.mergeCoincidentSplits(store.mCoordinates, remap);
  if (renumbered)
    for (MeshFace& face : faces)
      for (uint32_t& v : face.mVertexIndices)
        if (v < remap.size())
          v = remap[v];
  const EdgeFamilyGraph graph = tracker.buildEdgeFamilies();
  EdgeFamilyLists lists;
  for (const uint32_t root : graph.mRoots)
    tracker.collectFamilySplits(root, lists[root]);
  tracker.splitFaces(graph, lists, faces, store.mNormals, store.mUVSets);
  return renumbered;
}

/// Decomposes every concave or holed face of \p copy (the mesh in scope
/// coordinates). Answers false when a face could not be decomposed; that
/// face is kept as it was.
bool convexifyMesh(Processor& p, Shape& shape, size_t meshIndex, const util::Mesh& copy, double limit, bool tracking,
                   std::unique_ptr<util::Mesh>& result) {
  bool succeeded = true;
  pu::TrackingStore store;
  store.mCoordinates = copy.mVertexCoords;
  store.mNormals = copy.mVertexNormals;
  store.mUVSets = copy.mUVSets;
  const util::FaceHoleMap holes(copy.mHoles);
  NewFaces built;

  for (uint32_t o = 0; o < copy.mFaces.size(); ++o) {
    const MeshFace& face = copy.mFaces[o];
    if (holes.isHole(o))
      continue;
    if (face.getCornerCount() < 3) {
      p.reportWarning(L"splitToConvexPolys() failed (invalid Polygon - only " + std::to_wstring(face.getCornerCount()) +
                      L" vertices).");
      continue;
    }
    const IndexList* holeFaces = holes.getHoles(o);
    if (holeFaces == nullptr && !copy.hasReflexCorner(face)) {
      built.append(copy, o, face);
      continue;
    }
    util::Matrix<double> frame;
    util::makeFrameFromNormal(frame, face.mNormal, 0);
    auto region = std::make_shared<pu::Polygon2dWithHoles>();
    region->mOuter = planarRing(copy, face, frame);
    if (holeFaces != nullptr)
      for (uint32_t h : *holeFaces)
        region->mHoles.push_back(planarRing(copy, copy.mFaces[h], frame));
    pu::RegionList pieces;
    if (!pu::decomposeConvex(region, limit, pieces, &store)) {
      p.reportWarning(L"splitToConvexPolys() failed on face " + std::to_wstring(o) + L".");
      succeeded = false;
      // Dropping the face would lose geometry the rule never asked to lose.
      std::vector<MeshFace> kept;
      if (holeFaces != nullptr)
        for (uint32_t h : *holeFaces)
          kept.push_back(copy.mFaces[h]);
      built.appendWithHoles(copy, o, face, std::move(kept));
      continue;
    }
    for (const std::shared_ptr<pu::Polygon2dWithHoles>& piece : pieces) {
      std::vector<MeshFace> pieceHoles;
      for (const std::shared_ptr<util::Polygon2d>& hole : piece->mHoles)
        pieceHoles.push_back(*hole->mSourceFace);
      built.appendWithHoles(copy, o, *piece->mOuter->mSourceFace, std::move(pieceHoles));
    }
  }

  const bool renumbered = insertSplitVertices(store, built.mFaces);
  separateRepeatedCorners(built.mFaces, store.mCoordinates);

  const util::Material& material = built.mMaterials.size() == 1 ? built.mMaterials.front() : copy.mMaterial;
  result = std::make_unique<util::Mesh>(copy.mName, store.mCoordinates, store.mNormals, store.mUVSets, built.mFaces,
                                        material, built.mHoles);
  if (built.mMaterials.size() > 1)
    result->setMaterials(built.mMaterials, built.mMaterialStarts);
  result->mTagSets = copy.mTagSets;

  if (tracking) {
    IndexList layer = copy.mVertexLayers.empty() ? IndexList() : copy.mVertexLayers[0];
    layer.resize(result->mVertexCoords.size(), kNoIndex);
    result->setVertexLayer(0, layer);
    if (isTracking(shape)) {
      MeshTracker::updateMesh(shape.mGTNode->mMeshTracker, meshIndex, *result);
      MeshTracker::recordEdgeSplits(shape.mGTNode->mMeshTracker, meshIndex, *result, store.mEdgeSplitTracker);
    }
  }

  result->updateFaceNormals();
  if (renumbered)
    result->removeUnusedVertices();
  result->removeSmallFaces(kMinFaceArea, false);
  return succeeded;
}

} // namespace

bool splitToConvexPolys(Processor& p, Shape& shape, double limit) {
  if (!shape.isConcave() && shape.countHoles() == 0)
    return true;
  const GeometryAssetProxyRef held = shape.mGeometry;
  const GeometryAssetProxy& proxy = *held;
  bool anyFaces = false;
  for (const util::Mesh* mesh : proxy.mMeshes)
    anyFaces = anyFaces || (mesh != nullptr && !mesh->mFaces.empty());
  if (!anyFaces) {
    p.reportWarning(L"splitToConvexPolys() failed (no faces).");
    return false;
  }
  const bool tracking = isTracking(shape);
  const util::Matrix<double> toScope = proxy.computeScopeTransform(shape.mScopeSize);

  bool succeeded = true;
  std::vector<util::Mesh*> meshes;
  for (size_t i = 0; i < proxy.mMeshes.size(); ++i) {
    const util::Mesh* mesh = proxy.mMeshes[i];
    // Meshes of lines or points only have nothing to split and are dropped.
    if (mesh == nullptr || mesh->mFaces.empty())
      continue;
    const util::Mesh copy(*mesh, toScope);
    std::unique_ptr<util::Mesh> result;
    succeeded = convexifyMesh(p, shape, i, copy, limit, tracking, result) && succeeded;
    meshes.push_back(result.release());
  }
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("SplitToConvex", meshes)));
  shape.fitScopeToGeometry(false);
  return succeeded;
}

namespace {

void convexify(Processor& p, double limit) {
  splitToConvexPolys(p, *p.mShapeStack.top(true), limit);
}

const ShapeOpRow kConvexifyRows[] = {
    VRD_SHAPE_OP_ROW("convexify", "", convexify(p, FLT_MAX)),
    VRD_SHAPE_OP_ROW("convexify", "float", convexify(p, a.f(0))),
};

} // namespace

void installConvexifyRows() {
  installRowTable(kConvexifyRows, std::size(kConvexifyRows));
}

} // namespace ShapeOps
