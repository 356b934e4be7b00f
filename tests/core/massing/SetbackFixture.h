//===- tests/core/massing/SetbackFixture.h - Faces for the setback kernel -===//
#ifndef VRD_TESTS_CORE_MASSING_SETBACKFIXTURE_H
#define VRD_TESTS_CORE_MASSING_SETBACKFIXTURE_H

#include "core/massing/SetbackFace.h"

#include "util/FaceHoleMap.h"
#include "util/Mesh.h"
#include "util/MeshFace.h"
#include "util/Triangulator.h"
#include "util/polygon/PolygonSet.h"

#include <cmath>
#include <memory>
#include <vector>

namespace massingtest {

using P2 = util::Vector2<double>;
using Ring2 = std::vector<P2>;

/// The square of side 10 at the origin.
inline const Ring2 kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

/// A mesh of one face over \p outline (z = 0, counter-clockwise seen from
/// +z) with \p holes (clockwise) as its holes.
inline std::unique_ptr<util::Mesh> flatFace(const Ring2& outline, const std::vector<Ring2>& holes = {}) {
  std::vector<util::Vector3<double>> coords;
  std::vector<util::MeshFace> faces;
  auto addRing = [&](const Ring2& ring) {
    util::IndexList corners;
    for (const P2& p : ring) {
      corners.push_back(static_cast<uint32_t>(coords.size()));
      coords.emplace_back(p.x, p.y, 0.0);
    }
    faces.emplace_back(corners);
  };
  addRing(outline);
  util::IndexList holeList;
  if (!holes.empty()) {
    holeList.push_back(0);
    for (const Ring2& hole : holes) {
      holeList.push_back(static_cast<uint32_t>(faces.size()));
      addRing(hole);
    }
    holeList.push_back(util::kNoIndex);
  }
  auto mesh = std::make_unique<util::Mesh>("face", coords, faces, holeList);
  mesh->updateFaceNormals();
  return mesh;
}

/// The kernel over face 0 of its own mesh.
struct Setback {
  explicit Setback(std::unique_ptr<util::Mesh> m, size_t groups = 1, int32_t firstEdge = 0)
      : mesh(std::move(m)), holes(mesh->mHoles) {
    face = std::make_unique<massing::SetbackFace>(*mesh, holes, 0, firstEdge, groups, triangulator);
  }

  /// Group \p group takes the edges \p edges (no gap absorption).
  void take(size_t group, const std::vector<uint32_t>& edges) {
    face->selectEdges(group, massing::kSetbackSelectorAll, 0.0, -1.0, [&](uint32_t e) {
      for (uint32_t k : edges)
        if (k == e)
          return true;
      return false;
    });
  }

  /// Distances per face-local edge, then the strips.
  void run(const std::vector<double>& distances, bool mitre = false, double defaultDistance = 0.0) {
    massing::SetbackParams params;
    params.mDistances = distances;
    params.mDefaultDistance = defaultDistance;
    face->computeDistances(params, 0.0);
    face->computeStrips(mitre);
  }

  std::unique_ptr<util::Mesh> mesh;
  util::FaceHoleMap holes;
  util::Triangulator triangulator;
  std::unique_ptr<massing::SetbackFace> face;
};

inline double setArea(const util::BoostPolygonUtils::PolygonSet& set) {
  return util::polygonSetArea(set) * util::BoostPolygonUtils::kGridAreaToUnits;
}

inline double perimeter(const Ring2& ring) {
  double sum = 0.0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const P2 d = ring[(i + 1) % ring.size()] - ring[i];
    sum += std::sqrt(d.x * d.x + d.y * d.y);
  }
  return sum;
}

/// The area tolerance of results on the 1/8192 grid.
inline double gridTolerance(double perimeterLength) { return perimeterLength * 2.0 / 8192.0; }

} // namespace massingtest

#endif // VRD_TESTS_CORE_MASSING_SETBACKFIXTURE_H
