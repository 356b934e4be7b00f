//===- core/shapeops/Offset.cpp - The offset built-ins --------------------===//
//
// Every face is baked into final coordinates, turned into the plane of its
// normal and handed with its holes to the offset kernel. The kernel's border
// faces come ring by ring in ring order, which is what lets each ring be
// walked corner by corner alongside them to carry tags and tracker ids over.
// The selector form keeps the geometry, tracker and scope from before the
// call so that a selection which keeps nothing can put all of them back.
//
//===----------------------------------------------------------------------===//
#include "core/shapeops/Offset.h"

#include "core/components/KeepFaces.h"
#include "core/processor/ProcRunCache.h"
#include "core/processor/Processor.h"
#include "core/shapeops/ShapeOpRow.h"
#include "core/shapes/Shape.h"
#include "core/tracking/GTNode.h"
#include "core/tracking/MeshTracker.h"
#include "util/FaceHoleMap.h"
#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/MeshAttributeTransfer.h"
#include "util/RuntimeErrorST.h"
#include "util/StringConversion.h"
#include "util/mesh/FaceExtraction.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "util/mesh/MeshRemapper.h"
#include "util/skeleton/OffsetMesh.h"

#include <cmath>
#include <iterator>
#include <string>
#include <utility>

namespace ShapeOps {
namespace {

using util::IndexList;
using util::kNoIndex;
using util::MeshFace;
using util::Vector2;
using util::Vector3;

// Also the distance at which two points count as one: 8e-4 squared is the 6.4e-7 below. A smaller
// offset could not be told apart from the source corners.
constexpr double kMinDistance = 8e-4;
/// Ring corners and kernel vertices closer than 8e-4 in the plane are one.
constexpr double kMatchSquared = 6.4e-7;

// Vertex layer 0 carries the tracker ids, one per vertex; an empty layer means the mesh is not
// tracked.
bool hasLayer0(const util::Mesh& mesh) {
  return !mesh.mVertexLayers.empty() && !mesh.mVertexLayers[0].empty();
}

bool matches(const Vector2<double>& a, const Vector2<double>& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx * dx + dy * dy < kMatchSquared;
}

double squaredLength(const Vector2<double>& a, const Vector2<double>& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx * dx + dy * dy;
}

/// The transpose of the rotation part of \p frame, which undoes it.
util::Matrix<double> inverseRotation(const util::Matrix<double>& frame) {
  // Only the 3x3 block is read, so this undoes a pure rotation; a scale or translation in the
  // frame would not be reversed.
  util::Matrix<double> back;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      back.at(r, c) = frame.at(c, r);
  return back;
}

/// The kernel for the planar face \p planar; a kernel that throws is a
/// failed one.
std::unique_ptr<util::Mesh> runKernel(const util::Mesh& planar, double distance) {
  const util::FaceHoleMap holes(planar.mHoles);
  try {
    return cgal::createOffsetMesh(planar, holes, 0, distance);
  } catch (const util::RuntimeErrorST&) {
    return nullptr;
  }
}

/// Offsets face \p f of \p work (final coordinates) and appends the result
/// to \p out. Failures are reported and contribute nothing.
void offsetFace(Processor& p, const util::Mesh& work, const util::FaceHoleMap& holes, uint32_t f, double distance,
                bool vertexTracking, util::Mesh& out) {
  util::FaceExtraction extraction;
  const std::unique_ptr<util::Mesh> face = work.extractFaceAsMesh(holes, f, vertexTracking ? &extraction : nullptr);
  if (face == nullptr || face->mFaces.empty())
    return;
  // The transfer is set up from the face before it is turned into the plane, so it may only be
  // applied after the result has been turned back.
  util::MeshAttributeTransfer transfer(p.mRunCache->getOrCreateTriangulator(), *face, 0, distance > 0);
  transfer.mTransferFlags = util::MeshAttributeTransfer::kTransferUVs | util::MeshAttributeTransfer::kTransferNormals |
                            util::MeshAttributeTransfer::kTransferHeights;

  util::Matrix<double> frame;
  util::makeFrameFromNormal(frame, face->mFaces[0].mNormal, 0);
  util::Mesh planar(*face, frame);
  if (vertexTracking && !extraction.mVertexSources.empty() && hasLayer0(work)) {
    const IndexList& sources = extraction.mVertexSources.front();
    const IndexList& trackerIds = work.mVertexLayers[0];
    // Vertex j of the extracted face came from vertex sources[j] of work. With sources 4, 7 and
    // trackerIds[7] = 12, layer[1] becomes 12. Vertices without a usable source keep kNoIndex.
    IndexList layer(planar.mVertexCoords.size(), kNoIndex);
    for (size_t j = 0; j < layer.size() && j < sources.size(); ++j)
      if (sources[j] < trackerIds.size())
        layer[j] = trackerIds[sources[j]];
    planar.setVertexLayer(0, layer);
  }

  std::unique_ptr<util::Mesh> result = runKernel(planar, distance);
  if (result == nullptr) {
    p.reportWarning(L"offset operation failed (polygon is complex).");
    return;
  }
  // On failure this call has already reset result, so it must not be touched afterwards.
  if (!transferOffsetFaceData(result, planar, distance)) {
    p.reportWarning(L"offset operation failed.");
    return;
  }
  result = std::make_unique<util::Mesh>(*result, inverseRotation(frame));
  transfer.apply(result);
  out.append(*result, true, false);
}

bool hasMeshTracking(const Shape& shape) {
  return shape.mGTNode != nullptr && shape.mGTNode->mMeshTracker != nullptr;
}

void reportFailure(Processor& p) {
  p.reportWarning(util::toUTF16FromUTF8("Rule '" + p.getCurrentRuleName() + "': offset failed."));
}

void offsetRow(Processor& p, double distance) {
  Shape& shape = *p.mShapeStack.top(true);
  if (offset(p, shape, distance) == OFFSET_FAILED)
    reportFailure(p);
}

// Three outcomes need different handling: a failed offset is reported, one that is too small
// changes nothing and skips the selection, and only replaced geometry goes through keepFaces.
void offsetSelecting(Processor& p, double distance, int32_t selector) {
  Shape& shape = *p.mShapeStack.top(true);
  // keepFaces runs after the offset has refitted the scope: a selection that
  // keeps nothing puts the scope back as well, or the old geometry would be
  // stretched into the offset's box.
  const GeometryAssetProxyRef keptGeometry = shape.mGeometry;
  // Holding the pointer is enough to keep the old mesh map, because offset detaches the tracker
  // before it writes a new one.
  const MeshTrackerPtr keptTracker = hasMeshTracking(shape) ? shape.mGTNode->mMeshTracker : MeshTrackerPtr();
  const Vector3<double> keptPosition = shape.mScopePosition;
  const Vector3<double> keptSize = shape.mScopeSize;
  p.addLabelledShape(L"");
  const int32_t answer = offset(p, shape, distance);
  if (answer == OFFSET_FAILED) {
    reportFailure(p);
    return;
  }
  if (answer != OFFSET_REPLACED)
    return;
  if (!keepFaces(p, selector)) {
    shape.setGeometryProxy(keptGeometry);
    shape.mScopePosition = keptPosition;
    shape.mScopeSize = keptSize;
    if (shape.mGTNode != nullptr)
      shape.mGTNode->mMeshTracker = keptTracker;
  }
}

const ShapeOpRow kOffsetRows[] = {
    VRD_SHAPE_OP_ROW("offset", "float", offsetRow(p, a.f(0))),
    VRD_SHAPE_OP_ROW("offset", "float,OffsetSelector", offsetSelecting(p, a.f(0), a.i(1))),
};

} // namespace

// Drops z, which is only meaningful for points already turned into the plane of the face. Indices
// stay the same as in the input.
void toPoints2d(const std::vector<Vector3<double>>& points, std::vector<Vector2<double>>& out) {
  out.clear();
  out.reserve(points.size());
  for (const Vector3<double>& point : points)
    out.emplace_back(point.x, point.y);
}

// Each border face gives one ring edge through its first two vertices, and a ring ends when an
// edge returns to its first vertex. The edges (0,1), (1,2), (2,0) give the chain 0, 1, 2, so a
// closed chain has as many entries as the ring has border faces. transferOffsetFaceData relies on
// that to step through the faces. Rings are matched to source faces by position, and faces after
// the last ring are ignored.
void collectRingVertexChains(const std::vector<MeshFace>& result, const std::vector<MeshFace>& source,
                             bool reverseHoles, std::vector<IndexList>& chains) {
  chains.assign(source.size(), IndexList());
  size_t ring = 0;
  for (const MeshFace& face : result) {
    if (ring >= source.size())
      break;
    if (face.mVertexIndices.size() < 2)
      continue;
    uint32_t a = face.mVertexIndices[0];
    uint32_t b = face.mVertexIndices[1];
    // Turns the edges of hole rings around so that they link head to tail like those of the outer
    // ring; without the swap the closing test would not see the ring's end correctly.
    if (reverseHoles && ring > 0)
      std::swap(a, b);
    IndexList& chain = chains[ring];
    if (chain.empty()) {
      chain.push_back(a);
      chain.push_back(b);
    } else if (chain.front() == b) {
      ++ring;
    } else {
      chain.push_back(b);
    }
  }
}

// Carries tag sets and tracker ids from the source rings to the kernel's faces and vertices. With
// neither present it returns true and leaves result alone; on false, result is null.
bool transferOffsetFaceData(std::unique_ptr<util::Mesh>& result, const util::Mesh& source, double distance) {
  const bool trackerIds = hasLayer0(source);
  if (source.mTagSets.empty() && !trackerIds)
    return true;
  const auto fail = [&result] {
    result.reset();
    return false;
  };
  if (source.mFaces.empty())
    return fail();

  util::Mesh& kernel = *result;
  util::MeshRemapper tags(source.mTagSets);
  // The edits go to a copy, and a new mesh is built from it at the end.
  std::vector<MeshFace> faces = kernel.mFaces;
  std::vector<IndexList> chains;
  collectRingVertexChains(kernel.mFaces, source.mFaces, distance > 0, chains);
  std::vector<Vector2<double>> resultPoints, sourcePoints;
  toPoints2d(kernel.mVertexCoords, resultPoints);
  toPoints2d(source.mVertexCoords, sourcePoints);
  IndexList layer;
  if (trackerIds)
    layer.assign(kernel.mVertexCoords.size(), kNoIndex);

  const MeshFace& first = source.mFaces[0];
  // Index in faces of the current ring's first border face; it advances by the chain length after
  // each ring.
  size_t cursor = 0;
  for (size_t r = 0; r < source.mFaces.size(); ++r) {
    const MeshFace& ring = source.mFaces[r];
    const IndexList& chain = chains[r];
    const size_t t = chain.size();
    // A chain that never closed is one entry longer than the faces it used, so the last ring could
    // otherwise run past the list.
    if (cursor + t > faces.size())
      return fail();
    if (ring.hasIndexLayer10() || ring.hasIndexLayer11() || trackerIds) {
      const uint32_t m = static_cast<uint32_t>(ring.mVertexIndices.size());
      if (m == 0 || t == 0)
        return fail();
      const auto at = [&](uint32_t corner) { return sourcePoints[ring.mVertexIndices[corner]]; };
      // Finds the source corner lying on the chain's first vertex; the value m stands for not
      // found.
      uint32_t p0 = m;
      for (uint32_t c = 0; c < m && p0 == m; ++c)
        if (matches(at(c), resultPoints[chain[0]]))
          p0 = c;
      if (p0 == m)
        return fail();
      // For a positive distance the hole chains were collected with swapped edges, and their
      // source corners are walked in descending order.
      const bool backward = distance > 0 && r > 0;
      uint32_t v = p0;
      for (size_t u = 0; u < t; ++u) {
        const size_t n = (u + 1) % t;
        uint32_t e = p0;
        if (n != 0) {
          e = v;
          // Steps over source corners the kernel left out until one lies on the next chain vertex.
          // Coming back to p0 means that vertex has no source corner, and the transfer fails. The
          // last edge skips this search, since it ends at p0 by definition.
          do {
            e = backward ? (e + m - 1) % m : (e + 1) % m;
            if (e == p0)
              return fail();
          } while (!matches(at(e), resultPoints[chain[n]]));
        }
        // w to z always runs in the source's ascending order, whichever way the walk goes. Walking
        // backward with m = 4 from v = 0, the next corner is 3, so w = 3 and z = 0.
        const uint32_t w = backward ? e : v;
        const uint32_t z = backward ? v : e;
        uint32_t s = w;
        // One result edge can cover several source edges. If corner 2 was left out between 1 and 3
        // and the two edges measure 3 and 1, s becomes 1, the start of the longer one. On a tie
        // the first edge wins.
        if (z != (w + 1) % m && z != w) {
          double longest = -1;
          for (uint32_t k = w; k != z; k = (k + 1) % m) {
            const double length = squaredLength(at(k), at((k + 1) % m));
            if (length > longest) {
              longest = length;
              s = k;
            }
          }
        }
        // Only vertices on a chain receive an id; the others, such as those the offset created,
        // keep kNoIndex.
        if (trackerIds && chain[u] < layer.size()) {
          const uint32_t vertex = ring.mVertexIndices[v];
          layer[chain[u]] = vertex < source.mVertexLayers[0].size() ? source.mVertexLayers[0][vertex] : kNoIndex;
        }
        tags.copyFaceLayers(faces[cursor + u], ring, s, w, z, &first);
        v = e;
      }
    } else {
      // Without corner data to match, the border faces simply take the outer face's tag set and
      // lose any edge and vertex tag layers.
      for (size_t u = 0; u < t; ++u) {
        MeshFace& face = faces[cursor + u];
        face.mTagSet = first.mTagSet;
        face.mIndexLayers.removeLayer(util::FaceIndexLayers::kEdgeTagLayer);
        face.mIndexLayers.removeLayer(util::FaceIndexLayers::kVertexTagLayer);
      }
    }
    cursor += t;
  }
  if (first.mTagSet != kNoIndex) {
    const util::FaceHoleMap holes(kernel.mHoles);
    // The cursor now stands behind the border faces, so this loop reaches the remaining ones.
    for (size_t k = cursor; k < faces.size(); ++k) {
      if (holes.isHole(static_cast<uint32_t>(k)))
        continue;
      faces[k].mTagSet = first.mTagSet;
      faces[k].mIndexLayers.removeLayer(util::FaceIndexLayers::kEdgeTagLayer);
      faces[k].mIndexLayers.removeLayer(util::FaceIndexLayers::kVertexTagLayer);
    }
  }

  // kernel refers to the mesh owned by result, so everything needed from it is copied here before
  // the move below destroys it.
  auto rebuilt = std::make_unique<util::Mesh>(kernel.mName, kernel.mVertexCoords, kernel.mVertexNormals,
                                              kernel.mUVSets, faces, kernel.mMaterial, kernel.mHoles);
  rebuilt->mTagSets = tags.mTable;
  if (trackerIds)
    rebuilt->setVertexLayer(0, layer);
  result = std::move(rebuilt);
  return true;
}

int32_t offset(Processor& p, Shape& shape, double distance) {
  if (shape.isGeometryEmpty()) {
    p.reportWarning(L"offset operation failed (empty geometry).");
    return OFFSET_FAILED;
  }
  if (std::abs(distance) < kMinDistance)
    return OFFSET_TOO_SMALL;

  // Keeps the old proxy alive for the reference below, even after the shape has been given its new
  // geometry.
  const GeometryAssetProxyRef held = shape.mGeometry;
  const GeometryAssetProxy& proxy = *held;
  const util::Matrix<double> toFinal = proxy.computeScopeTransform(shape.mScopeSize);
  const bool meshTracking = hasMeshTracking(shape);
  const bool vertexTracking = meshTracking && shape.mGTNode->mMeshTracker->hasComponentTrackers();
  IndexList trackerMeshes;
  std::vector<std::unique_ptr<util::Mesh>> results;

  for (size_t i = 0; i < proxy.mMeshes.size(); ++i) {
    const util::Mesh* mesh = proxy.mMeshes[i];
    if (mesh == nullptr || mesh->mFaces.empty()) {
      p.reportWarning(L"offset operation failed (no faces found).");
      continue;
    }
    // Baking the scope size into the vertices makes distance count in final units, not in those of
    // the stored mesh.
    util::Mesh work(*mesh, toFinal);
    p.reportHoleRepairs(work);
    auto out = std::make_unique<util::Mesh>(mesh->mName);
    const util::FaceHoleMap holes(work.mHoles);
    for (uint32_t f = 0; f < work.mFaces.size(); ++f) {
      const size_t corners = work.mFaces[f].mVertexIndices.size();
      if (corners < 3) {
        p.reportWarning(L"offset operation failed (invalid Polygon - only " + std::to_wstring(corners) +
                        L" vertices).");
        continue;
      }
      // Holes are extracted together with the face that contains them, so handling them here would
      // offset them twice. The corner check comes first, so a hole with too few corners is still
      // reported.
      if (holes.isHole(f))
        continue;
      offsetFace(p, work, holes, f, distance, vertexTracking, *out);
    }
    if (out->mFaces.empty() && out->mLines.empty() && out->mPoints.empty())
      continue;
    // Meshes without output are dropped, which shifts the later ones forward. If mesh 1 of three
    // vanishes, the map 5, 6, 7 must become 5, 7; old positions beyond the map get kNoIndex.
    if (meshTracking) {
      const IndexList& map = shape.mGTNode->mMeshTracker->mCurrent2TrackerMeshIndexMap;
      trackerMeshes.push_back(i < map.size() ? map[i] : kNoIndex);
    }
    // Uses i, the mesh's old position, which is valid because the tracker's map is replaced only
    // after the loop.
    if (vertexTracking)
      MeshTracker::updateMesh(shape.mGTNode->mMeshTracker, i, *out);
    results.push_back(std::move(out));
  }
  // The shape still has its old geometry and scope here, so callers need not restore them after
  // OFFSET_FAILED.
  if (results.empty())
    return OFFSET_FAILED;

  std::vector<util::Mesh*> meshes;
  for (std::unique_ptr<util::Mesh>& mesh : results)
    meshes.push_back(mesh.release());
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("Offset Polygons", meshes)));
  shape.fitScopeToGeometry(false);
  if (meshTracking && shape.mGTNode->mMeshTracker != nullptr) {
    // Detaching first leaves the old map untouched for other holders of the tracker, among them
    // the copy kept by offsetSelecting.
    MeshTracker::detach(shape.mGTNode->mMeshTracker);
    shape.mGTNode->mMeshTracker->mCurrent2TrackerMeshIndexMap = trackerMeshes;
  }
  return OFFSET_REPLACED;
}

void installOffsetRows() {
  installRowTable(kOffsetRows, std::size(kOffsetRows));
}

} // namespace ShapeOps
