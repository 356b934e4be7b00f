//===- support/ObjFaceMeasures.h - Faces read back from OBJ, measured -----===//
//
// The end-to-end building tests read the generated OBJ back with libassimp
// and measure each face (area, Newell normal, extent in y) and the closed
// shells they form.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_OBJFACEMEASURES_H
#define VRD_TESTS_SUPPORT_OBJFACEMEASURES_H

#include <assimp/vector3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace objtest {

struct Vec {
  double x, y, z;
};

inline Vec operator-(const Vec& a, const Vec& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec cross(const Vec& a, const Vec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double dot(const Vec& a, const Vec& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

/// One face as read: its corners, its area and unit normal (Newell), and
/// its extent in y.
struct Face {
  std::vector<Vec> mCorners;
  double mArea = 0.0;
  Vec mNormal{0, 0, 0};
  double mLowY = 1e300, mHighY = -1e300;
};

inline Face measured(const std::vector<aiVector3D>& corners) {
  Face face;
  for (const aiVector3D& c : corners)
    face.mCorners.push_back({c.x, c.y, c.z});
  Vec sum{0, 0, 0};
  for (size_t k = 0; k < face.mCorners.size(); ++k) {
    const Vec& a = face.mCorners[k];
    const Vec& b = face.mCorners[(k + 1) % face.mCorners.size()];
    const Vec c = cross(a, b);
    sum = {sum.x + c.x, sum.y + c.y, sum.z + c.z};
    face.mLowY = std::min(face.mLowY, a.y);
    face.mHighY = std::max(face.mHighY, a.y);
  }
  const double length = std::sqrt(dot(sum, sum));
  face.mArea = 0.5 * length;
  if (length > 0)
    face.mNormal = {sum.x / length, sum.y / length, sum.z / length};
  return face;
}

inline std::vector<Face> allFaces(const std::vector<std::vector<Face>>& meshes) {
  std::vector<Face> out;
  for (const std::vector<Face>& mesh : meshes)
    out.insert(out.end(), mesh.begin(), mesh.end());
  return out;
}

/// The corners welded within 1e-5: every directed edge must appear once and
/// its reverse once (a closed, consistently turned shell); answers the
/// signed volume by the divergence theorem, fanned from each face's first
/// corner, or NaN when the shell is not closed.
inline double closedShellVolume(const std::vector<Face>& faces) {
  std::vector<Vec> welded;
  auto id = [&welded](const Vec& p) {
    for (size_t i = 0; i < welded.size(); ++i) {
      const Vec d = welded[i] - p;
      if (std::fabs(d.x) <= 1e-5 && std::fabs(d.y) <= 1e-5 && std::fabs(d.z) <= 1e-5)
        return i;
    }
    welded.push_back(p);
    return welded.size() - 1;
  };
  std::map<std::pair<size_t, size_t>, int> directed;
  double volume = 0.0;
  for (const Face& face : faces) {
    const size_t n = face.mCorners.size();
    for (size_t k = 0; k < n; ++k)
      ++directed[{id(face.mCorners[k]), id(face.mCorners[(k + 1) % n])}];
    for (size_t k = 1; k + 1 < n; ++k)
      volume += dot(face.mCorners[0], cross(face.mCorners[k], face.mCorners[k + 1])) / 6.0;
  }
  for (const auto& [edge, count] : directed) {
    const auto reverse = directed.find({edge.second, edge.first});
    if (count != 1 || reverse == directed.end() || reverse->second != 1) {
      ADD_FAILURE() << "edge " << edge.first << "-" << edge.second << " used " << count << " times, reversed "
                    << (reverse == directed.end() ? 0 : reverse->second);
      return std::nan("");
    }
  }
  return volume;
}

} // namespace objtest

#endif // VRD_TESTS_SUPPORT_OBJFACEMEASURES_H
