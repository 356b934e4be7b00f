//===- util/cutting/DistanceCut.cpp - Cutting a mesh along a distance field ===//
//
// One pass over the faces that existed before the cut, each cut on its own
// with one edge split map shared by all of them; the kept pieces stay in
// the mesh and the other side's pieces collect in a face vector of their
// own, dropped face by face unless the caller wants them. Hole lists, caps
// and the clean-up follow per side.
//
//===----------------------------------------------------------------------===//
#include "util/cutting/DistanceCut.h"

#include "util/FaceHoleMap.h"
#include "util/Mesh.h"
#include "util/cutting/CutVertices.h"
#include "util/cutting/CuttingTolerances.h"
#include "util/cutting/HoleSplitHelper.h"
#include "util/mesh/EdgeSplitTracker.h"
#include "util/mesh/MeshPartRecord.h"
#include "util/mesh/SameMaterial.h"

#include <boost/dynamic_bitset.hpp>

#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace util {

namespace {

/// Axis, plane and trim cuts count values this close to 0 as on the cut.
constexpr double kAxisCutTolerance = 0.0008;
/// Merging of the normals and uvs the cut created.
constexpr double kCutMergeTolerance = 1e-8;

bool usesUVSet(int32_t uvSet) {
  return uvSet >= 0 && uvSet < static_cast<int32_t>(FaceIndexLayers::kUVLayerCount);
}

/// \p out := the corner list the cut reads: the vertex indices, or the
/// face's values in uv layer \p uvSet (none when it lacks the layer).
void cutCorners(const MeshFace& face, int32_t uvSet, IndexList& out) {
  out.clear();
  if (!usesUVSet(uvSet)) {
    out.assign(face.mVertexIndices.begin(), face.mVertexIndices.end());
    return;
  }
  const uint32_t k = static_cast<uint32_t>(uvSet);
  if (face.mIndexLayers.hasLayer(k))
    for (uint32_t i = 0; i < face.mIndexLayers.mCount; ++i)
      out.push_back(face.mIndexLayers.at(k, i));
}

/// The first face the hole list does not name as a hole.
uint32_t firstRealFace(const Mesh& mesh) {
  const FaceHoleMap holes(mesh.mHoles);
  uint32_t f = 0;
  while (f < mesh.mFaces.size() && holes.isHole(f))
    ++f;
  return f;
}

struct CountsBeforeCut {
  uint32_t mVertices = 0;
  uint32_t mNormals = 0;
  std::array<uint32_t, Mesh::kUVSetCount> mUVs{};
};

CountsBeforeCut countsOf(const Mesh& mesh) {
  CountsBeforeCut counts;
  counts.mVertices = static_cast<uint32_t>(mesh.mVertexCoords.size());
  counts.mNormals = static_cast<uint32_t>(mesh.mVertexNormals.size());
  for (size_t k = 0; k < Mesh::kUVSetCount && k < mesh.mUVSets.size(); ++k)
    counts.mUVs[k] = static_cast<uint32_t>(mesh.mUVSets[k].size());
  return counts;
}

/// Empty faces, unused vertices (renumbering \p selection alike), tag
/// sets, then the normals and uvs the cut created merged and the unused
/// ones dropped.
void finalCleanUp(Mesh& mesh, const CountsBeforeCut& counts, boost::dynamic_bitset<uint32_t>* selection) {
  mesh.removeEmptyFaces();
  mesh.removeUnusedVertices(selection);
  mesh.removeUnusedTagSets();
  mesh.mergeNormals(kCutMergeTolerance, counts.mNormals);
  mesh.removeUnusedNormals();
  for (uint32_t k = 0; k < Mesh::kUVSetCount; ++k) {
    mesh.mergeUVs(k, kCutMergeTolerance, counts.mUVs[k]);
    mesh.removeUnusedUVs(k);
  }
  mesh.invalidateCaches();
}

/// Caps one side from \p changed and puts them first when the side lost
/// its first real face; the small faces go with \p cleanUp.
void closeSide(Mesh& mesh, const IndexList& changed, double tolerance, boost::dynamic_bitset<uint32_t>& onCut,
               MeshPartRecord* record, bool cap, bool capsFirst, bool cleanUp) {
  if (cap) {
    const size_t before = mesh.mFaces.size();
    mesh.addCapFaces(changed, tolerance, onCut, record);
    if (capsFirst && mesh.mFaces.size() > before)
      mesh.rotatePrimitives(mesh.mFaces.size() - before);
  }
  if (cleanUp)
    mesh.removeSmallFaces(kCapFaceMinArea, true);
}

/// The pieces of face \p face after its cut: itself when it kept corners,
/// then the kept faces from \p keptFirst to \p keptEnd; the other-side
/// positions from \p otherFirst to \p otherEnd.
void collectPieces(uint32_t face, bool keeps, uint32_t keptFirst, uint32_t keptEnd, uint32_t otherFirst,
                   uint32_t otherEnd, IndexList& kept, IndexList& other) {
  if (keeps)
    kept.push_back(face);
  appendIndexRange(kept, keptFirst, keptEnd);
  appendIndexRange(other, otherFirst, otherEnd);
}

/// Gives the faces appended from \p first the material of face \p face by
/// starting a run there unless the last run already has it.
void extendMaterialRun(Mesh& mesh, uint32_t face, uint32_t first) {
  const Material material = mesh.mMaterials[mesh.faceMaterialIndex(face)];
  if (!sameOwnValues(mesh.mMaterials.back(), material)) {
    mesh.mMaterials.push_back(material);
    mesh.mMaterialStarts.push_back(first);
  }
}

} // namespace

void computeUVDistances(const std::vector<Vector2<double>>& uvs, int component, double value, double tolerance,
                        std::vector<double>& out) {
  out.resize(uvs.size());
  for (size_t i = 0; i < uvs.size(); ++i) {
    const double d = value - (component == 0 ? uvs[i].x : uvs[i].y);
    out[i] = tolerance > std::fabs(d) ? 0.0 : d;
  }
}

void computePlaneDistances(Mesh& mesh, std::vector<double>& out, const std::array<double, 4>& plane, double tolerance) {
  const Vector3<double> n(plane[0], plane[1], plane[2]);
  out.resize(mesh.mVertexCoords.size());
  bool moved = false;
  for (size_t i = 0; i < mesh.mVertexCoords.size(); ++i) {
    Vector3<double>& p = mesh.mVertexCoords[i];
    const double f = n.x * p.x + n.y * p.y + n.z * p.z + plane[3];
    if (std::fabs(f) < tolerance) {
      if (f != 0.0) {
        p -= n * f;
        moved = true;
      }
      out[i] = 0.0;
    } else {
      out[i] = f;
    }
  }
  if (moved) {
    mesh.updateFaceNormals();
    mesh.invalidateCaches();
  }
}

void markOnCutVertices(uint32_t verticesBefore, uint32_t verticesAfter, const std::vector<double>& distances,
                       int32_t uvSet, const std::vector<MeshFace>& faces, boost::dynamic_bitset<uint32_t>& out) {
  out.resize(verticesBefore, false);
  if (!usesUVSet(uvSet)) {
    for (size_t i = 0; i < verticesBefore && i < distances.size(); ++i)
      out[i] = distances[i] == 0.0;
  } else {
    out.reset();
    const uint32_t k = static_cast<uint32_t>(uvSet);
    for (const MeshFace& face : faces) {
      if (!face.mIndexLayers.hasLayer(k))
        continue;
      for (uint32_t c = 0; c < face.getCornerCount() && c < face.mIndexLayers.mCount; ++c) {
        const uint32_t uv = face.mIndexLayers.at(k, c);
        const uint32_t v = face.mVertexIndices[c];
        if (uv < distances.size() && v < verticesBefore)
          out[v] = distances[uv] == 0.0;
      }
    }
  }
  out.resize(verticesAfter, true);
}

void appendIndexRange(IndexList& list, uint32_t first, uint32_t end) {
  for (uint32_t i = first; i < end; ++i)
    list.push_back(i);
}

bool Mesh::cutByDistances(const std::vector<double>& distances, bool cap, std::unique_ptr<Mesh>& other, bool keepOther,
                          MeshPartRecord* record, int32_t uvSet, double tolerance, bool cleanUp,
                          boost::dynamic_bitset<uint32_t>* onCutOut, uint64_t* keptGroups) {
  const CountsBeforeCut counts = countsOf(*this);
  const uint32_t faceCount = static_cast<uint32_t>(mFaces.size());
  std::optional<HoleSplitHelper> holeSplit;
  if (!mHoles.empty())
    holeSplit.emplace(mHoles);
  const uint32_t firstReal = cap ? firstRealFace(*this) : kNoIndex;

  EdgeSplitTracker splits;
  std::vector<MeshFace> otherFaces;
  std::vector<Material> otherMaterials;
  IndexList otherStarts;
  IndexList keptChanged, otherChanged;
  bool affected = false;
  bool keptLostFirst = false;
  bool otherGainedNoFirst = false;
  const bool trackChanges = holeSplit.has_value() || cap;

  IndexList corners;
  for (uint32_t c = 0; c < faceCount; ++c) {
    cutCorners(mFaces[c], uvSet, corners);
    const uint32_t facesBefore = static_cast<uint32_t>(mFaces.size());
    const uint32_t otherBefore = static_cast<uint32_t>(otherFaces.size());
    const bool touched = cutFace(c, corners, distances, otherFaces, &splits);
    const uint32_t facesAfter = static_cast<uint32_t>(mFaces.size());
    const uint32_t otherAfter = static_cast<uint32_t>(otherFaces.size());
    affected = affected || touched;
    const bool keeps = mFaces[c].getCornerCount() > 0;

    if (touched && trackChanges) {
      if (keeps)
        keptChanged.push_back(c);
      appendIndexRange(keptChanged, facesBefore, facesAfter);
      if (keepOther)
        appendIndexRange(otherChanged, otherBefore, otherAfter);
    }
    if (cap && c == firstReal) {
      keptLostFirst = !keeps;
      otherGainedNoFirst = keepOther && otherAfter == otherBefore;
    }
    if (holeSplit) {
      IndexList keptPieces, otherPieces;
      collectPieces(c, keeps, facesBefore, facesAfter, otherBefore, otherAfter, keptPieces, otherPieces);
      holeSplit->recordPieces(c, keptPieces, otherPieces);
    }
    if (!mMaterials.empty()) {
      const Material material = mMaterials[faceMaterialIndex(c)];
      if (facesAfter > facesBefore)
        extendMaterialRun(*this, c, facesBefore);
      if (keepOther && otherAfter > otherBefore &&
          (otherMaterials.empty() || !sameOwnValues(otherMaterials.back(), material))) {
        otherMaterials.push_back(material);
        otherStarts.push_back(otherBefore);
      }
    }
    // A trim never holds a second copy of what it removes.
    if (!keepOther)
      otherFaces.resize(otherBefore);
  }

  boost::dynamic_bitset<uint32_t> onCut;
  markOnCutVertices(counts.mVertices, static_cast<uint32_t>(mVertexCoords.size()), distances, uvSet, mFaces, onCut);

  if (record) {
    // Without per-vertex layers the mesh's vertices are the record's own:
    // the splits are copied unmapped.
    const bool hadLayers = !mVertexLayers.empty();
    if (!hadLayers)
      mVertexLayers.resize(1);
    registerCutVertices(*record, mVertexCoords, mVertexLayers[0], counts.mVertices);
    copySplitsToRecord(splits, hadLayers ? mVertexLayers[0] : IndexList(), *record);
  }

  if (keepOther) {
    boost::dynamic_bitset<uint32_t> otherOnCut = onCut;
    if (holeSplit) {
      holeSplit->remapHoleList(mVertexCoords, otherFaces, holeSplit->mPiecesOther, holeSplit->mOtherHoleList);
      holeSplit->splitHoleGroups(mVertexCoords, counts.mVertices, otherOnCut, otherFaces, otherChanged,
                                 holeSplit->mOtherHoleList, keptGroups);
    }
    // The other side's faces move into the new mesh; its arrays start as
    // copies of all of this mesh's.
    std::vector<Vector3<double>> coords = mVertexCoords;
    std::vector<Vector3<double>> normals = mVertexNormals;
    std::vector<std::vector<Vector2<double>>> uvSets = mUVSets;
    IndexList otherHoles = holeSplit ? holeSplit->mOtherHoleList : IndexList();
    other = createBySwapping(mName, coords, normals, uvSets, otherFaces, mMaterial, otherHoles);
    other->mTagSets = mTagSets;
    if (otherMaterials.size() == 1)
      other->setMaterial(otherMaterials.front());
    else if (!otherMaterials.empty())
      other->setMaterials(otherMaterials, otherStarts);
    other->mVertexLayers = mVertexLayers;
    if (affected)
      closeSide(*other, otherChanged, tolerance, otherOnCut, record, cap, otherGainedNoFirst, cleanUp);
    finalCleanUp(*other, counts, nullptr);
  }

  if (holeSplit) {
    holeSplit->remapHoleList(mVertexCoords, mFaces, holeSplit->mPiecesKept, holeSplit->mKeptHoleList);
    holeSplit->splitHoleGroups(mVertexCoords, counts.mVertices, onCut, mFaces, keptChanged, holeSplit->mKeptHoleList,
                               keptGroups);
    mHoles = holeSplit->mKeptHoleList;
  }
  if (affected)
    closeSide(*this, keptChanged, tolerance, onCut, record, cap, keptLostFirst, cleanUp);

  if (onCutOut) {
    if (onCutOut->size() < onCut.size())
      onCutOut->resize(onCut.size(), false);
    for (size_t i = 0; i < onCut.size(); ++i)
      if (onCut[i])
        onCutOut->set(i);
  }
  finalCleanUp(*this, counts, onCutOut);
  return affected;
}

void Mesh::splitByDistances(const std::vector<double>& distances, uint64_t* keptGroups) {
  if (!mLines.empty()) {
    splitLines(distances, nullptr, nullptr);
    return;
  }
  if (mFaces.empty() || !mPoints.empty())
    return;
  const uint32_t vertexCount = static_cast<uint32_t>(mVertexCoords.size());
  const uint32_t faceCount = static_cast<uint32_t>(mFaces.size());
  std::optional<HoleSplitHelper> holeSplit;
  if (!mHoles.empty())
    holeSplit.emplace(mHoles);

  EdgeSplitTracker splits;
  std::vector<MeshFace> otherFaces;
  IndexList keptChanged, otherChanged;
  IndexList corners;
  bool changed = false;
  for (uint32_t c = 0; c < faceCount; ++c) {
    const uint32_t facesBefore = static_cast<uint32_t>(mFaces.size());
    corners.assign(mFaces[c].mVertexIndices.begin(), mFaces[c].mVertexIndices.end());
    const bool touched = cutFace(c, corners, distances, otherFaces, &splits);
    const uint32_t keptEnd = static_cast<uint32_t>(mFaces.size());
    const bool keeps = mFaces[c].getCornerCount() > 0;
    changed = changed || touched || !keeps;
    for (MeshFace& face : otherFaces)
      mFaces.push_back(std::move(face));
    otherFaces.clear();
    const uint32_t otherEnd = static_cast<uint32_t>(mFaces.size());
    if (holeSplit) {
      IndexList keptPieces, otherPieces;
      collectPieces(c, keeps, facesBefore, keptEnd, keptEnd, otherEnd, keptPieces, otherPieces);
      if (touched) {
        keptChanged.insert(keptChanged.end(), keptPieces.begin(), keptPieces.end());
        otherChanged.insert(otherChanged.end(), otherPieces.begin(), otherPieces.end());
      }
      holeSplit->recordPieces(c, keptPieces, otherPieces);
    }
    if (!mMaterials.empty() && otherEnd > facesBefore)
      extendMaterialRun(*this, c, facesBefore);
  }

  if (holeSplit) {
    boost::dynamic_bitset<uint32_t> onCut;
    markOnCutVertices(vertexCount, static_cast<uint32_t>(mVertexCoords.size()), distances, kCutByVertices, mFaces,
                      onCut);
    holeSplit->remapHoleList(mVertexCoords, mFaces, holeSplit->mPiecesOther, holeSplit->mOtherHoleList);
    holeSplit->splitHoleGroups(mVertexCoords, vertexCount, onCut, mFaces, otherChanged, holeSplit->mOtherHoleList,
                               keptGroups);
    holeSplit->remapHoleList(mVertexCoords, mFaces, holeSplit->mPiecesKept, holeSplit->mKeptHoleList);
    holeSplit->splitHoleGroups(mVertexCoords, vertexCount, onCut, mFaces, keptChanged, holeSplit->mKeptHoleList,
                               keptGroups);
    mHoles = holeSplit->mKeptHoleList;
    mHoles.insert(mHoles.end(), holeSplit->mOtherHoleList.begin(), holeSplit->mOtherHoleList.end());
  }
  if (changed)
    removeEmptyFaces();
  invalidateCaches();
}

void Mesh::cutByAxisValue(int axis, double value, bool cap, std::unique_ptr<Mesh>& other, bool keepOther,
                          MeshPartRecord* record) {
  std::vector<double> distances(mVertexCoords.size());
  for (size_t i = 0; i < mVertexCoords.size(); ++i) {
    const Vector3<double>& p = mVertexCoords[i];
    const double d = value - (axis == 0 ? p.x : axis == 1 ? p.y : p.z);
    distances[i] = std::fabs(d) < kAxisCutTolerance ? 0.0 : d;
  }
  if (!mFaces.empty())
    cutByDistances(distances, cap, other, keepOther, record, kCutByVertices, kAxisCutTolerance, true, nullptr);
  else if (!mLines.empty())
    cutLines(distances, other, keepOther, record);
  else if (!mPoints.empty())
    cutPoints(distances, other, keepOther);
  else if (keepOther)
    other = std::make_unique<Mesh>(mName);
}

} // namespace util
