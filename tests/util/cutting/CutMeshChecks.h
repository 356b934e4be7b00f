//===- util/cutting/CutMeshChecks.h - What a cut mesh must satisfy --------===//
#ifndef VRD_TESTS_UTIL_CUTTING_CUTMESHCHECKS_H
#define VRD_TESTS_UTIL_CUTTING_CUTMESHCHECKS_H

#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/Mesh.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace cuttest {

/// The signed volume by the divergence sum over fan triangles.
inline double signedVolume(const util::Mesh& mesh) {
  double sum = 0.0;
  for (const util::MeshFace& face : mesh.mFaces) {
    const uint32_t n = face.getCornerCount();
    for (uint32_t i = 1; i + 1 < n; ++i) {
      const auto& a = mesh.mVertexCoords[face.mVertexIndices[0]];
      const auto& b = mesh.mVertexCoords[face.mVertexIndices[i]];
      const auto& c = mesh.mVertexCoords[face.mVertexIndices[i + 1]];
      sum += a.dot(b.cross(c));
    }
  }
  return sum / 6.0;
}

/// Every edge used twice, once each way (by vertex index).
inline ::testing::AssertionResult isClosed(const util::Mesh& mesh) {
  std::map<std::pair<uint32_t, uint32_t>, int> directed;
  for (const util::MeshFace& face : mesh.mFaces) {
    const uint32_t n = face.getCornerCount();
    for (uint32_t i = 0; i < n; ++i)
      ++directed[{face.mVertexIndices[i], face.mVertexIndices[(i + 1) % n]}];
  }
  for (const auto& [edge, count] : directed) {
    const auto back = directed.find({edge.second, edge.first});
    if (count != 1 || back == directed.end() || back->second != 1)
      return ::testing::AssertionFailure() << "edge " << edge.first << "-" << edge.second << " used " << count
                                           << " times, back " << (back == directed.end() ? 0 : back->second);
  }
  return ::testing::AssertionSuccess();
}

/// The area of the faces not listed as holes less that of the holes.
inline double netArea(const util::Mesh& mesh) {
  const util::FaceHoleMap holes(mesh.mHoles);
  double sum = 0.0;
  for (uint32_t f = 0; f < mesh.mFaces.size(); ++f) {
    const util::MeshFace& face = mesh.mFaces[f];
    const double a = util::computeFaceArea(mesh.mVertexCoords, face, face.mNormal);
    sum += holes.isHole(f) ? -a : a;
  }
  return sum;
}

} // namespace cuttest

#endif // VRD_TESTS_UTIL_CUTTING_CUTMESHCHECKS_H
