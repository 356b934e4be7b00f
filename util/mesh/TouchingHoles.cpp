//===- util/mesh/TouchingHoles.cpp - Holes that meet at a vertex ----------===//
#include "util/mesh/TouchingHoles.h"
#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/mesh/MeshTolerances.h"

#include <boost/dynamic_bitset.hpp>

#include <vector>

namespace util {

// Separates holes that touch their outer face or one another at a single vertex.
// separateTouchingHoles labels the face corners that must leave the vertex, gives each label one
// new vertex and has nudgeCornerInward shift it into the first face of that label. The original
// vertex stays where it is, so faces left on it keep their shape.
void nudgeCornerInward(std::vector<Vector3<double>>& coords, MeshFace& face, uint32_t corner) {
  const IndexList& corners = face.mVertexIndices;
  const uint32_t n = face.getCornerCount();
  Vector3<double>& P = coords[corners[corner]];
  const Vector3<double>& A = coords[corners[(corner + n - 1) % n]];
  const Vector3<double>& B = coords[corners[(corner + 1) % n]];
  const Vector3<double>& N = face.mNormal;
  // Both vectors point to the left of their edge, seen against N. For A (0, 1), P (0, 0), B (1, 0)
  // and N along +z they are (0, 1) and (1, 0), so P moves along the diagonal.
  Vector3<double> d1 = N.cross(B - P), d2 = N.cross(P - A);
  d1.normalize();
  d2.normalize();
  Vector3<double> D = d1 + d2;
  // The two normals cancel when the edges fold back on each other; the corner then slides along
  // the edge to B.
  if (!D.normalize()) {
    D = B - P;
    D.normalize();
  }
  P = P + D * kHoleCornerNudge;
  computeFaceNormal(coords, &face, face.mNormal);
}

void Mesh::separateTouchingHoles(boost::dynamic_bitset<uint32_t>* selection) {
  if (mHoles.empty())
    return;
  const FaceHoleMap holes(mHoles);
  const size_t n = mVertexCoords.size();
  VertexRecordMap users(n);
  for (uint32_t f = 0; f < mFaces.size(); ++f)
    for (uint32_t v : mFaces[f].mVertexIndices)
      users[v].push_back(f);
  std::vector<uint32_t> outerOf(mFaces.size(), kNoIndex);
  for (const auto& entry : holes.mOuterOf)
    if (entry.first < outerOf.size())
      outerOf[entry.first] = entry.second;

  std::vector<uint32_t> labels;
  for (uint32_t v = 0; v < n; ++v) {
    const IndexList& F = users[v];
    if (F.size() < 2)
      continue;
    auto listed = [&](uint32_t face) {
      for (uint32_t g : F)
        if (g == face)
          return true;
      return false;
    };
    // Every hole meeting its own outer face here gets a label of its own;
    // of the other holes all but the first do.
    labels.assign(F.size(), 0);
    // Label 0 stays on v. With outer face 0 and holes 1 and 2, users {0, 1, 2} label both holes,
    // while users {1, 2} label only hole 2.
    uint32_t count = 0;
    bool firstOther = true;
    for (size_t i = 0; i < F.size(); ++i) {
      const uint32_t outer = outerOf[F[i]];
      if (outer == kNoIndex)
        continue;
      if (listed(outer))
        labels[i] = ++count;
      else if (firstOther)
        firstOther = false;
      else
        labels[i] = ++count;
    }
    if (count == 0)
      continue;
    // A face filling part of a hole along two edges through v goes with it.
    for (size_t i = 0; i < F.size(); ++i) {
      if (outerOf[F[i]] != kNoIndex)
        continue;
      for (size_t j = 0; j < F.size(); ++j) {
        if (j == i || outerOf[F[j]] == kNoIndex || labels[j] == 0 || outerOf[F[j]] == F[i])
          continue;
        if (MeshFace::findSharedRun(mFaces[F[i]], mFaces[F[j]], v).mLength >= 3) {
          labels[i] = labels[j];
          break;
        }
      }
    }
    for (uint32_t label = 1; label <= count; ++label) {
      uint32_t copy = kNoIndex;
      for (size_t i = 0; i < F.size(); ++i) {
        if (labels[i] != label)
          continue;
        MeshFace& face = mFaces[F[i]];
        uint32_t corner = 0;
        // Ends because users lists a face once per corner at v, and each pass reassigns one of
        // them.
        while (face.mVertexIndices[corner] != v)
          ++corner;
        if (copy == kNoIndex) {
          // Copied by value, since a reference into mVertexCoords could dangle once addVertex
          // grows it.
          const Vector3<double> p = mVertexCoords[v];
          copy = addVertex(p);
          // Must come before the nudge, which moves whatever vertex this corner names.
          face.mVertexIndices[corner] = copy;
          if (selection) {
            // A vertex past the end of the selection counts as unselected.
            const bool bit = v < selection->size() && selection->test(v);
            selection->resize(mVertexCoords.size());
            (*selection)[copy] = bit;
          }
          nudgeCornerInward(mVertexCoords, face, corner);
        } else {
          face.mVertexIndices[corner] = copy;
          computeFaceNormal(mVertexCoords, &face, face.mNormal);
        }
      }
    }
  }
  invalidateCaches();
}

} // namespace util
