//===- util/meshrepair/InconsistentFaces.cpp - Faces passing a vertex twice ===//
#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/mesh/FaceReplacements.h"
#include "util/mesh/SameMaterial.h"
#include "util/meshrepair/HoleRepair.h"

#include <algorithm>
#include <map>
#include <vector>

namespace util {

namespace {

// The corner positions of a face whose vertex occurs more than once, in
// corner order; empty when every vertex occurs once.
std::vector<uint32_t> repeatedCornerPositions(const MeshFace& face) {
  IndexList sorted = face.mVertexIndices;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
    return {};
  std::vector<uint32_t> positions;
  for (uint32_t i = 0; i < face.getCornerCount(); ++i) {
    const auto range = std::equal_range(sorted.begin(), sorted.end(), face.mVertexIndices[i]);
    if (range.second - range.first > 1)
      positions.push_back(i);
  }
  return positions;
}

size_t countFacesWithCorners(const std::vector<MeshFace>& faces) {
  return static_cast<size_t>(
      std::count_if(faces.begin(), faces.end(), [](const MeshFace& f) { return !f.mVertexIndices.empty(); }));
}

} // namespace

bool Mesh::fixInconsistentFaces(bool keepEmptyFaces, bool noSplit, IndexList* removed, bool noHoleCheck) {
  bool result = false;
  std::map<uint32_t, IndexList> splitFaces;
  for (size_t f = 0; f < mFaces.size(); ++f) {
    if (mFaces[f].mVertexIndices.empty())
      continue;
    result |= mFaces[f].removeRepeatedCorners();
    if (noSplit || mFaces[f].getCornerCount() <= 3)
      continue;
    const std::vector<uint32_t> positions = repeatedCornerPositions(mFaces[f]);
    if (positions.empty())
      continue;
    result = true;
    const MeshFace source = mFaces[f];
    const uint32_t n = source.getCornerCount();
    const size_t k = positions.size();
    const size_t firstNew = mFaces.size();
    for (size_t i = 0; i < k; ++i) {
      const uint32_t p = positions[i], q = positions[(i + 1) % k];
      const uint32_t r = p >= q ? q - p + n : q - p;
      if (r <= 2)
        continue;
      MeshFace piece;
      for (uint32_t c = p; c != q; c = (c + 1) % n)
        piece.appendCornerFrom(source, c, false);
      piece.mNormal = source.mNormal;
      piece.mNormalsPerEdge = source.mNormalsPerEdge;
      piece.mTagSet = source.mTagSet;
      computeFaceNormal(mVertexCoords, &piece, piece.mNormal);
      mFaces.push_back(std::move(piece));
    }
    const size_t appended = mFaces.size() - firstNew;
    if (appended == 1) {
      mFaces[f] = std::move(mFaces.back());
      mFaces.pop_back();
      continue;
    }
    mFaces[f].clear();
    if (!mHoles.empty()) {
      IndexList& pieces = splitFaces[static_cast<uint32_t>(f)];
      for (size_t g = firstNew; g < mFaces.size(); ++g)
        pieces.push_back(static_cast<uint32_t>(g));
    }
    if (!mMaterials.empty() && appended > 0) {
      const Material material = findFaceGroup(static_cast<uint32_t>(f));
      if (!sameOwnValues(material, mMaterials.back())) {
        mMaterials.push_back(material);
        mMaterialStarts.push_back(static_cast<uint32_t>(firstNew));
      }
    }
  }
  if (!splitFaces.empty()) {
    IndexList holes;
    buildFaceHoleMap(splitFaces, mHoles, mVertexCoords, mFaces, holes);
    mHoles = std::move(holes);
  }
  if (!noHoleCheck && !mHoles.empty()) {
    const size_t before = countFacesWithCorners(mFaces);
    removeHolesOutsideBoundary(mFaces, mVertexCoords, mHoles);
    result |= countFacesWithCorners(mFaces) != before;
  }
  if (!keepEmptyFaces)
    removeEmptyFaces(removed);
  invalidateCaches();
  return result;
}

void Mesh::buildFaceHoleMap(const std::map<uint32_t, IndexList>& standIns, const IndexList& holes,
                            const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces,
                            IndexList& out) {
  if (standIns.empty()) {
    if (&out != &holes)
      out = holes;
    return;
  }
  FaceReplacementResolver resolver(standIns);
  const FaceHoleMap old(holes);
  std::map<uint32_t, IndexList> holesOf;
  IndexList outers, pieces;
  for (const auto& entry : old.mHolesOf) {
    // Groups of faces the mesh does not have are dropped.
    if (entry.first >= faces.size())
      break;
    outers.clear();
    resolver.resolve(entry.first, outers);
    for (uint32_t hole : entry.second) {
      pieces.clear();
      resolver.resolve(hole, pieces);
      for (uint32_t e : pieces) {
        for (uint32_t o : outers) {
          // A hole straddling two pieces belongs to neither: a face is the
          // hole of at most one face.
          const bool listed =
              outers.size() == 1 || (isFaceInside(coords, faces, e, o) && !isFaceOutside(coords, faces, e, o));
          if (!listed)
            continue;
          IndexList& list = holesOf[o];
          if (std::find(list.begin(), list.end(), e) == list.end())
            list.push_back(e);
        }
      }
    }
  }
  FaceHoleMap::writeHoleList(holesOf, out);
}

} // namespace util
