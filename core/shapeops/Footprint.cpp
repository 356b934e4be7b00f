//===- core/shapeops/Footprint.cpp - The footprint built-in --------------===//
//
// Replaces the geometry by the union of its faces projected along the scope's
// y axis onto y = 0. The work happens in a frame whose third coordinate is
// the scope's y, so that the projection drops that coordinate and the union
// runs on the first two. Faces of one mesh are merged across shared edges
// first, which keeps the number of polygons handed to the union small.
//
//===----------------------------------------------------------------------===//
#include "core/processor/Processor.h"
#include "core/shapeops/ShapeOpRow.h"
#include "core/shapes/Shape.h"
#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"
#include "util/MeshEdges.h"
#include "util/PointClustering.h"
#include "util/Shader.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "util/meshrepair/CoplanarMerge.h"
#include "util/polygon/PolygonSet.h"

#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ShapeOps {
namespace {

namespace bpu = util::BoostPolygonUtils;
using util::IndexList;
using util::MeshFace;
using util::Vector2;
using util::Vector3;

constexpr double kWeldDistance = 8e-4;
constexpr double kMinCornerAngle = 0.26;
constexpr double kCollinearDegrees = 0.2;

/// (x, y, z) -> (z, x, y): the scope's y becomes the third coordinate.
util::Matrix<double> toFootprintFrame() {
  util::Matrix<double> a;
  a.at(0, 0) = 0, a.at(1, 1) = 0, a.at(2, 2) = 0;
  a.at(0, 2) = 1, a.at(1, 0) = 1, a.at(2, 1) = 1;
  return a;
}

/// (x', y', z') -> (y', z', x').
util::Matrix<double> fromFootprintFrame() {
  util::Matrix<double> a;
  a.at(0, 0) = 0, a.at(1, 1) = 0, a.at(2, 2) = 0;
  a.at(0, 1) = 1, a.at(1, 2) = 1, a.at(2, 0) = 1;
  return a;
}

bool hasTwoEqualConsecutiveCorners(const MeshFace& face) {
  const IndexList& v = face.mVertexIndices;
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == v[(i + 1) % v.size()] && v.size() > 1)
      return true;
  return false;
}

/// Merges faces across shared edges until a pass merges nothing; records in
/// \p standIns which face took the place of a merged-away one.
void mergeAcrossSharedEdges(util::Mesh& work, const std::vector<bool>& selfIntersecting, const util::FaceHoleMap& holes,
                            std::map<uint32_t, IndexList>& standIns) {
  std::vector<MeshFace>& faces = work.mFaces;
  for (bool merged = true; merged;) {
    merged = false;
    const util::MeshEdgeMap edges(work, nullptr, 0, nullptr);
    for (const util::MeshEdge& edge : edges.mEdges) {
      if (edge.mFaceIndices.size() < 2)
        continue;
      const uint32_t si = edge.mFaceIndices[0], fi = edge.mFaceIndices[1];
      if (si == fi)
        continue;
      MeshFace& s = faces[si];
      MeshFace& f = faces[fi];
      if (s.mVertexIndices.empty() || f.mVertexIndices.empty())
        continue;
      if (s.mNormal.z * f.mNormal.z < 0.0 || selfIntersecting[si] || selfIntersecting[fi])
        continue;
      if (holes.isHole(si) != holes.isHole(fi))
        continue;
      const MeshFace savedS = s, savedF = f;
      util::mergeFacesWithSharedEdge(work.mVertexCoords, s, f, edge.mV0, nullptr);
      const bool sEmpty = s.mVertexIndices.empty(), fEmpty = f.mVertexIndices.empty();
      if (!sEmpty && !fEmpty)
        continue;
      const MeshFace& remaining = sEmpty ? f : s;
      if (hasTwoEqualConsecutiveCorners(remaining)) {
        s = savedS;
        f = savedF;
        continue;
      }
      standIns[fi].push_back(si);
      merged = true;
    }
  }
}

enum class MeshOutcome { kAdded, kUnionFailed };

/// Adds the projected faces of one mesh (already in the footprint frame) to
/// \p footprint.
MeshOutcome addMeshFootprint(const util::Mesh& mesh, const util::Matrix<double>& m, bpu::PolygonSet& footprint) {
  util::Mesh work(mesh.mName, mesh.mVertexCoords, mesh.mFaces);
  work.mHoles = mesh.mHoles;
  for (Vector3<double>& c : work.mVertexCoords) {
    Vector3<double> placed;
    m.transformPoint(placed, c);
    c = placed;
  }
  // A non-finite corner would otherwise only lose its faces in the normal
  // test below; the union cannot place it either.
  for (const MeshFace& face : work.mFaces)
    for (uint32_t v : face.mVertexIndices) {
      const Vector3<double>& c = work.mVertexCoords[v];
      if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
        return MeshOutcome::kUnionFailed;
    }
  util::mergeDuplicatePoints(work.mVertexCoords, work.mFaces);
  for (Vector3<double>& c : work.mVertexCoords)
    c.z = 0.0;

  const util::FaceHoleMap originalHoles(work.mHoles);
  std::vector<bool> selfIntersecting(work.mFaces.size(), false);
  for (uint32_t i = 0; i < work.mFaces.size(); ++i) {
    MeshFace& face = work.mFaces[i];
    if (face.mVertexIndices.empty())
      continue;
    // Vertical faces have no extent in the projection.
    if (!util::computeFaceNormal(work.mVertexCoords, &face, face.mNormal)) {
      face.clear();
      if (const IndexList* holes = originalHoles.getHoles(i))
        for (uint32_t h : *holes)
          work.mFaces[h].clear();
      continue;
    }
  }
  for (uint32_t i = 0; i < work.mFaces.size(); ++i) {
    const MeshFace& face = work.mFaces[i];
    selfIntersecting[i] = face.getCornerCount() > 3 && face.isSelfIntersecting(face.mNormal, work.mVertexCoords);
  }

  std::map<uint32_t, IndexList> standIns;
  mergeAcrossSharedEdges(work, selfIntersecting, originalHoles, standIns);
  IndexList rebuilt;
  util::Mesh::buildFaceHoleMap(standIns, work.mHoles, work.mVertexCoords, work.mFaces, rebuilt);
  const util::FaceHoleMap holes(rebuilt);

  auto ring = [&work](const MeshFace& face) {
    std::vector<Vector2<double>> points;
    points.reserve(face.mVertexIndices.size());
    for (uint32_t v : face.mVertexIndices)
      points.emplace_back(work.mVertexCoords[v].x, work.mVertexCoords[v].y);
    return points;
  };
  for (uint32_t i = 0; i < work.mFaces.size(); ++i) {
    const MeshFace& face = work.mFaces[i];
    if (face.mVertexIndices.empty() || holes.isHole(i))
      continue;
    std::vector<std::vector<Vector2<double>>> holeRings;
    if (const IndexList* list = holes.getHoles(i))
      for (uint32_t h : *list)
        if (!work.mFaces[h].mVertexIndices.empty())
          holeRings.push_back(ring(work.mFaces[h]));
    const std::unique_ptr<bpu::PolygonSet> set = bpu::toPolygonSet(ring(face), &holeRings);
    if (!set)
      return MeshOutcome::kUnionFailed;
    bool failed = false;
    bpu::PolygonSet united = bpu::booleanOp(footprint, *set, bpu::kUnion, bpu::kDefaultPerturbation, &failed);
    if (failed)
      return MeshOutcome::kUnionFailed;
    footprint = std::move(united);
  }
  return MeshOutcome::kAdded;
}

void footprint(Processor& p) {
  Shape& shape = *p.mShapeStack.top(true);
  // The shape's geometry counts as a new asset for tracking even when it is
  // kept below.
  const GeometryAssetProxyRef held = shape.mGeometry;
  shape.startGeometryTracking(true);
  const GeometryAssetProxy& proxy = *held;

  util::Matrix<double> m;
  util::multiplyMatrix4(m, toFootprintFrame(), proxy.computeScopeTransform(shape.mScopeSize));

  bpu::PolygonSet united;
  for (const util::Mesh* mesh : proxy.mMeshes) {
    if (mesh == nullptr)
      continue;
    if (!mesh->mLines.empty()) {
      p.reportError(L"Not supported on edges. Keeping original geometry.");
      return;
    }
    if (!mesh->mPoints.empty()) {
      p.reportError(L"Not supported on vertices. Keeping original geometry.");
      return;
    }
    if (addMeshFootprint(*mesh, m, united) == MeshOutcome::kUnionFailed) {
      // Going on would drop every face united so far.
      p.reportError(L"Footprint failed (polygon union). Keeping original geometry.");
      return;
    }
  }

  std::string name = "footprint";
  for (const util::Mesh* mesh : proxy.mMeshes)
    if (mesh != nullptr) {
      name = mesh->mName;
      break;
    }
  const util::Material material(util::Shader::getDefaultShader());
  std::unique_ptr<util::Mesh> flat = bpu::toMesh(name, material, united, 0.0);
  flat->removeShortEdges(kWeldDistance, nullptr, 0.0);
  flat->mergeVertices(kWeldDistance, 0, 0, false, nullptr, false, nullptr);
  flat->removeDegenerateCorners(kMinCornerAngle);
  flat->removeCollinearVertices(kCollinearDegrees, false, nullptr, false, false);
  if (flat->isEmpty()) {
    p.reportError(L"Geometry is empty. Keeping original geometry.");
    return;
  }
  auto placed = std::make_unique<util::Mesh>(*flat, fromFootprintFrame());
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("footprint", placed.release())));
  shape.fitScopeToGeometry(false);
}

const ShapeOpRow kFootprintRows[] = {
    VRD_SHAPE_OP_ROW("footprint", "", footprint(p)),
};

} // namespace

void installFootprintRows() {
  installRowTable(kFootprintRows, std::size(kFootprintRows));
}

} // namespace ShapeOps
