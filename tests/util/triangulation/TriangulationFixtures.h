//===- tests/util/triangulation/TriangulationFixtures.h - Shared helpers --===//
#ifndef VRD_TESTS_UTIL_TRIANGULATION_TRIANGULATIONFIXTURES_H
#define VRD_TESTS_UTIL_TRIANGULATION_TRIANGULATIONFIXTURES_H

#include "util/Mesh.h"
#include "util/console/StandardError.h"

#include <cmath>
#include <string>
#include <vector>

namespace vrdtest {

using Points = std::vector<util::Vector3<double>>;

/// One outer face over \p outline and one hole face per entry of \p holes
/// (given in the outline's turning sense; stored reversed), with the hole
/// list and the face normals.
inline util::Mesh faceWithHoles(const Points& outline, const std::vector<Points>& holes) {
  Points coords = outline;
  std::vector<util::MeshFace> faces(1);
  for (uint32_t i = 0; i < outline.size(); ++i)
    faces[0].mVertexIndices.push_back(i);
  util::IndexList holeList;
  if (!holes.empty())
    holeList.push_back(0);
  for (const Points& hole : holes) {
    util::MeshFace face;
    for (size_t i = hole.size(); i-- > 0;) {
      face.mVertexIndices.push_back(static_cast<uint32_t>(coords.size()));
      coords.push_back(hole[i]);
    }
    holeList.push_back(static_cast<uint32_t>(faces.size()));
    faces.push_back(face);
  }
  if (!holes.empty())
    holeList.push_back(util::kNoIndex);
  util::Mesh mesh("polygon", coords, faces, holeList);
  mesh.updateFaceNormals();
  return mesh;
}

inline Points square(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

inline double triangleArea(const util::Vector3<double>& a, const util::Vector3<double>& b,
                           const util::Vector3<double>& c) {
  return 0.5 * (b - a).cross(c - a).length();
}

/// The summed area of the faces: half the length of each face's vector
/// area, right for planar simple polygons of any shape.
inline double summedArea(const util::Mesh& mesh) {
  double sum = 0.0;
  for (const util::MeshFace& face : mesh.mFaces) {
    util::Vector3<double> twice;
    const size_t n = face.mVertexIndices.size();
    for (size_t i = 0; i < n; ++i)
      twice += mesh.mVertexCoords[face.mVertexIndices[i]].cross(mesh.mVertexCoords[face.mVertexIndices[(i + 1) % n]]);
    sum += 0.5 * twice.length();
  }
  return sum;
}

/// Collects the lines written to the standard error stream while it lives.
class StandardErrorCapture {
public:
  StandardErrorCapture()
      : mPrevious(util::setStandardErrorWriter([this](std::string_view line) { mLines.emplace_back(line); })) {}
  ~StandardErrorCapture() { util::setStandardErrorWriter(mPrevious); }
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

  const std::vector<std::string>& lines() const { return mLines; }

private:
  std::vector<std::string> mLines;
  util::StandardErrorWriter mPrevious;
};

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_TRIANGULATION_TRIANGULATIONFIXTURES_H
