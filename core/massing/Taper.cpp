//===- core/massing/Taper.cpp - A face made a pyramid ----------------------===//
//
// The pyramid is built with the absolute height in the shape's object
// frame and placed in the frame of the face normal; a negative height then
// mirrors it through the scope, which keeps every face turned outward.
//
//===----------------------------------------------------------------------===//
#include "core/massing/Taper.h"

#include "core/derivation/AutoTags.h"
#include "core/massing/RoofAutoTags.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "core/tracking/GTNode.h"
#include "core/tracking/MeshTracker.h"

#include "util/FaceHoleMap.h"
#include "util/GeometryUtils.h"
#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/MeshFace.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "util/mesh/MeshRemapper.h"

#include <cmath>
#include <memory>
#include <vector>

namespace massing {
namespace {

using util::FaceIndexLayers;
using util::Matrix;
using util::MeshFace;
using util::Vector2;
using util::Vector3;

/// The material of face \p face: its run's, or the mesh's own.
const util::Material& faceMaterial(const util::Mesh& mesh, uint32_t face) {
  // Every run is checked and the last one starting at or before the face wins, which relies on
  // ascending starts. With starts 0, 4 and 9, face 6 takes the second material. When no run
  // qualifies, the mesh's own material stays.
  const util::Material* material = &mesh.mMaterial;
  for (size_t k = 0; k < mesh.mMaterials.size() && k < mesh.mMaterialStarts.size(); ++k)
    if (mesh.mMaterialStarts[k] <= face)
      material = &mesh.mMaterials[k];
  return *material;
}

} // namespace

// The search ends at the first face that is not a hole, even when that face has too few corners,
// and does not go on to a better one. Callers therefore have to check both the result and mUsable.
// On false, out keeps its old content.
bool findFirstOuterFace(const GeometryAssetProxy& proxy, OuterFace& out) {
  for (size_t m = 0; m < proxy.mMeshes.size(); ++m) {
    const util::Mesh* mesh = proxy.mMeshes[m];
    if (mesh == nullptr)
      continue;
    const util::FaceHoleMap holes(mesh->mHoles);
    for (uint32_t f = 0; f < mesh->mFaces.size(); ++f)
      if (!holes.isHole(f)) {
        out = {m, f, mesh->mFaces[f].getCornerCount() > 2};
        return true;
      }
  }
  return false;
}

void taperFace(Processor& p, double height, size_t meshIndex, uint32_t faceIndex, bool pyramid) {
  Shape& shape = *p.mShapeStack.top(true);
  // This reference holds the old geometry while source and face point into it.
  const GeometryAssetProxyRef keep = shape.mGeometry;
  const util::Mesh& source = *keep->mMeshes[meshIndex];
  const MeshFace& face = source.mFaces[faceIndex];
  const uint32_t n = face.getCornerCount();

  // Corners are taken through the scope, size included, before the apex is placed. The height is
  // thus not stretched by the scope's size.
  Matrix<double> object;
  util::multiplyMatrix4(object, shape.getScopeMatrix(), keep->computeScopeTransform(shape.mScopeSize));
  Matrix<double> normals;
  // Normals need the cofactor matrix, because an uneven scale would tilt them off the face.
  // Scaling x by 2 turns the edge (1,-1,0) into (2,-1,0), and the normal (1,1,0) becomes (1,2,0),
  // still at right angles to it. The length changes as well, hence the normalize below.
  util::cofactorMatrix4(object, normals);
  Vector3<double> normal;
  normals.transformDirection(normal, face.mNormal);
  normal.normalize();

  // Vertex layout: the face's corners at 0 to n-1, the apex at n, and for a roof a second copy of
  // the corners from n+1. A square gives corners 0 to 3, apex 4 and bottom corners 5 to 8.
  std::vector<Vector3<double>> coords;
  coords.reserve(pyramid ? 2 * n + 1 : n + 1);
  Vector3<double> centre(0, 0, 0);
  for (uint32_t corner : face.mVertexIndices) {
    Vector3<double> point;
    object.transformPoint(point, source.mVertexCoords[corner]);
    coords.push_back(point);
    centre = centre + point;
  }
  // Until here centre is only the sum of the corners. The sign of the height is dropped and comes
  // back into play at the end.
  coords.push_back(centre * (1.0 / n) + normal * std::fabs(height));
  if (pyramid)
    for (uint32_t i = 0; i < n; ++i)
      coords.push_back(coords[i]);

  // The apex takes the mean of the face's coordinates in every set the face
  // uses, (0, 0) in the other sets that hold coordinates.
  std::vector<std::vector<Vector2<double>>> uvSets;
  std::vector<uint32_t> apexUV(FaceIndexLayers::kUVLayerCount, util::kNoIndex);
  if (!pyramid) {
    uvSets = source.mUVSets;
    for (uint32_t k = 0; k < uvSets.size() && k < FaceIndexLayers::kUVLayerCount; ++k) {
      if (uvSets[k].empty())
        continue;
      Vector2<double> mean(0, 0);
      if (face.mIndexLayers.hasLayer(k)) {
        for (uint32_t i = 0; i < n; ++i)
          mean = mean + uvSets[k][face.mIndexLayers.at(k, i)];
        mean = mean * (1.0 / n);
      }
      // The index is read before the push, so it names the new last entry. A set of four
      // coordinates puts the apex at index 4.
      apexUV[k] = static_cast<uint32_t>(uvSets[k].size());
      uvSets[k].push_back(mean);
    }
  }

  const std::vector<util::Tag>& autoTags = AutoTags::getNames().mTags;
  util::MeshRemapper remap(source.mTagSets, autoTags[pyramid ? kAutoTagRoof : kAutoTagTaper]);
  const util::Tag& bottomTag = autoTags[pyramid ? kAutoTagRoofBottom : kAutoTagTaperBottom];
  const util::Tag& sideTag = autoTags[pyramid ? kAutoTagRoofTop : kAutoTagTaperSide];

  std::vector<MeshFace> faces;
  faces.reserve(n + 1);
  util::IndexList corners;
  for (uint32_t i = 0; i < n; ++i)
    corners.push_back(pyramid ? n + 1 + i : i);
  MeshFace bottom;
  if (pyramid) {
    bottom = MeshFace(corners);
    remap.copyFaceAttributes(bottom, face);
  } else {
    // The copied face keeps its texture coordinate indices, since uvSets only grew at the end.
    // Vertices were renumbered, and the new mesh gets an empty normal list, so the old normal
    // indices must go.
    bottom = face;
    bottom.mVertexIndices = corners;
    bottom.mNormalIndices.clear();
    bottom.mNormalsPerEdge = 0;
    remap.remapFaceIndices(bottom);
  }
  bottom.mTagSet = remap.mTable.addTag(bottom.mTagSet, bottomTag);
  // The source face looks along the normal towards the apex, so the bottom has to be turned round
  // to look out of the solid.
  bottom.reverse();
  faces.push_back(std::move(bottom));

  // Tag set indices refer to the source mesh and are translated for the new table. An index
  // outside the remap counts as no tag set.
  const uint32_t sourceTagSet = face.mTagSet == util::kNoIndex || face.mTagSet >= remap.mRemap.size()
                                    ? util::kNoIndex
                                    : remap.mRemap[face.mTagSet];
  for (uint32_t j = 0; j < n; ++j) {
    // The last side wraps round to corner 0: a square gives (0,1,4), (1,2,4), (2,3,4) and (3,0,4).
    const uint32_t next = (j + 1) % n;
    MeshFace side(util::IndexList{j, next, n});
    if (pyramid) {
      side.mTagSet = sourceTagSet;
    } else {
      for (uint32_t k = 0; k < FaceIndexLayers::kUVLayerCount; ++k)
        if (face.mIndexLayers.hasLayer(k) && apexUV[k] != util::kNoIndex) {
          // The order must match the side's vertices: j, next, apex.
          const uint32_t values[3] = {face.mIndexLayers.at(k, j), face.mIndexLayers.at(k, next), apexUV[k]};
          side.mIndexLayers.setLayer(k, values, 3);
        }
      remap.copyFaceLayers(side, face, j, j, next);
    }
    if (pyramid) {
      side.mIndexLayers.removeLayer(FaceIndexLayers::kVertexTagLayer);
      side.mIndexLayers.removeLayer(FaceIndexLayers::kEdgeTagLayer);
    }
    side.mTagSet = remap.mTable.addTag(side.mTagSet, sideTag);
    faces.push_back(std::move(side));
  }

  // Size and position are put back after the geometry is swapped, so the fit starts from the old
  // scope with only the rotation changed.
  const Vector3<double> savedSize = shape.mScopeSize;
  const Vector3<double> savedPosition = shape.mScopePosition;
  Vector3<double> newRotation = shape.mScopeRotation;
  Matrix<double> frame;
  shape.computeDirectionFrame(normal, newRotation, &frame);

  std::unique_ptr<util::Mesh> result =
      pyramid ? std::make_unique<util::Mesh>(source.mName, coords, faces)
              : std::make_unique<util::Mesh>(source.mName, coords, std::vector<Vector3<double>>(), uvSets, faces,
                                             faceMaterial(source, faceIndex));
  result->mTagSets = remap.mTable;
  // The vertices are still in the object frame. The inverse moves them into the frame that belongs
  // to newRotation, which the scope takes over below.
  result->transform(util::invertMatrix4(frame));

  // Tracking is updated while the shape still has its old geometry, and the tracker reads the new
  // mesh before release() gives it up to the proxy.
  shape.updateTrackedVertices();
  if (shape.mGTNode && shape.mGTNode->mMeshTracker)
    MeshTracker::updateMesh(shape.mGTNode->mMeshTracker, 0, *result);
  shape.setGeometryProxy(GeometryAssetProxyRef(
      new GeometryAssetProxy(pyramid ? "pyramid roof" : "from taper", std::vector<util::Mesh*>{result.release()})));
  shape.mScopeSize = savedSize;
  shape.mScopePosition = savedPosition;
  shape.mScopeRotation = newRotation;
  shape.fitScopeToGeometry(false);
  // Negating the y size flips the pyramid to the other side of the face. A mirror also reverses
  // the winding, so the faces are reversed to compensate. A height of zero skips this and leaves
  // the apex in the face's plane.
  if (height < 0.0) {
    shape.mScopeSize.y = -shape.mScopeSize.y;
    GeometryAssetProxy::reverseFaces(shape.mGeometry);
  }
}

namespace {

// The warning path returns before anything is changed, so the shape keeps its geometry.
void taper(Processor& p, double height) {
  OuterFace outer;
  if (!findFirstOuterFace(*p.mShapeStack.top(true)->mGeometry, outer) || !outer.mUsable) {
    p.reportWarning(L"Taper failed (no faces).");
    return;
  }
  taperFace(p, height, outer.mMesh, outer.mFace, false);
}

} // namespace

void installTaperRows() {
  BuiltinDispatch::install("taper", "float",
                           [](Processor& p, BuiltinArguments& a, BuiltinResult&) { taper(p, a.f(0)); });
}

} // namespace massing
