//===- util/cutting/FaceSplitOracleTest.cpp - Face splits against shapely --===//
//
// Random simple polygons, concave, clockwise or counter-clockwise (as hole
// outlines run), with corners placed exactly on the cut line and runs of
// corners along it, cut by cutFace and splitFace; shapely intersects each
// with the two half-planes.
//
//===----------------------------------------------------------------------===//
#include "support/MeshChecks.h"
#include "support/PythonOracle.h"
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/mesh/EdgeSplitTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

namespace {

const char* const kShapelyHalfPlanes = R"PY(
import sys
from shapely.geometry import Polygon

out = []
for line in sys.stdin:
    v = [float(x) for x in line.split()]
    if not v:
        continue
    n = int(v[0])
    pts = [(v[1 + 2 * i], v[2 + 2 * i]) for i in range(n)]
    nx, ny, c = v[1 + 2 * n:4 + 2 * n]
    poly = Polygon(pts)
    if not poly.is_valid:
        raise SystemExit("invalid polygon: %r" % (pts,))
    # The half-plane nx x + ny y + c >= 0 as a large rectangle.
    p0 = (-c * nx, -c * ny)
    ux, uy = -ny, nx
    big = 1e4
    def box(s):
        return Polygon([(p0[0] - big * ux, p0[1] - big * uy), (p0[0] + big * ux, p0[1] + big * uy),
                        (p0[0] + big * ux + s * big * nx, p0[1] + big * uy + s * big * ny),
                        (p0[0] - big * ux + s * big * nx, p0[1] - big * uy + s * big * ny)])
    out.append("%r %r %r" % (poly.area, poly.intersection(box(1)).area, poly.intersection(box(-1)).area))
print("\n".join(out))
)PY";

struct Case {
  /// The polygon in its plane (z = 0), as shapely gets it.
  std::vector<util::Vector3<double>> coords;
  /// The same corners turned into a plane of 3D (or left in z = 0).
  std::vector<util::Vector3<double>> placed;
  std::vector<double> distances;
  double nx = 0, ny = 0, c = 0;
  /// The line's normal turned with the corners.
  util::Vector3<double> normal;
};

/// Rodrigues' rotation of \p p about the unit \p axis by \p angle.
util::Vector3<double> rotate(const util::Vector3<double>& p, const util::Vector3<double>& axis, double angle) {
  const double cosine = std::cos(angle), sine = std::sin(angle);
  return p * cosine + axis.cross(p) * sine + axis * (axis.dot(p) * (1.0 - cosine));
}

/// A star-shaped polygon around the origin (simple by construction) or an
/// x-monotone comb, cut by v = c0 in its own frame, with the corners whose
/// ray meets the line in range (star) or whose tooth is chosen (comb)
/// placed on the line; then turned and moved as a whole.
Case makeCase(std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<std::pair<double, double>> local;
  std::vector<bool> onLine;
  const double c0 = unit(random) * 1.2 - 0.6;
  const bool comb = unit(random) < 0.35;
  const int n = 3 + static_cast<int>(unit(random) * (comb ? 35 : 38));
  if (comb) {
    const double snap = unit(random) * 0.5;
    const double line = 0.1 + 0.8 * unit(random);
    for (int i = 0; i < n; ++i) {
      const bool on = unit(random) < snap;
      local.emplace_back(static_cast<double>(i) / n, on ? line : 0.1 + 0.9 * unit(random));
      onLine.push_back(on);
    }
    local.emplace_back(1.0, -0.2);
    local.emplace_back(0.0, -0.2);
    onLine.push_back(false);
    onLine.push_back(false);
    for (auto& p : local)
      p.second -= line - c0;
  } else {
    // Gaps between neighbouring rays below pi keep the origin inside, so
    // the outline is simple.
    std::vector<double> angles;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
      angles.push_back(sum);
      sum += 0.6 + 0.4 * unit(random);
    }
    const double start = unit(random) * 6.283185307179586;
    for (double& a : angles)
      a = start + a / sum * 6.283185307179586;
    const double snap = unit(random) < 0.6 ? unit(random) : 0.0;
    for (const double a : angles) {
      double r = 0.3 + 0.7 * unit(random);
      const double s = std::sin(a);
      bool on = false;
      if (std::fabs(s) > 1e-3 && unit(random) < snap) {
        const double reach = c0 / s;
        if (reach > 0.3 && reach < 1.2) {
          r = reach;
          on = true;
        }
      }
      local.emplace_back(r * std::cos(a), on ? c0 : r * s);
      onLine.push_back(on);
    }
  }
  if (unit(random) < 0.5) {
    std::reverse(local.begin(), local.end());
    std::reverse(onLine.begin(), onLine.end());
  }
  const double phi = unit(random) * 6.283185307179586;
  const double ox = unit(random) * 20 - 10, oy = unit(random) * 20 - 10;
  Case out;
  out.nx = -std::sin(phi);
  out.ny = std::cos(phi);
  out.c = -(out.nx * ox + out.ny * oy) - c0;
  for (size_t i = 0; i < local.size(); ++i) {
    const double u = local[i].first, v = local[i].second;
    const util::Vector3<double> p(std::cos(phi) * u - std::sin(phi) * v + ox,
                                  std::sin(phi) * u + std::cos(phi) * v + oy, 0.0);
    out.coords.push_back(p);
    out.distances.push_back(onLine[i] ? 0.0 : out.nx * p.x + out.ny * p.y + out.c);
  }
  // Half the polygons are turned out of the plane z = 0: the distances,
  // areas and the line stay as they are.
  util::Vector3<double> axis(unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5);
  const double angle = unit(random) < 0.5 ? 0.0 : unit(random) * 3.0;
  axis.normalize();
  for (const util::Vector3<double>& p : out.coords)
    out.placed.push_back(rotate(p, axis, angle));
  out.normal = rotate(util::Vector3<double>(out.nx, out.ny, 0.0), axis, angle);
  return out;
}

util::Vector2<double> uvField(const util::Vector3<double>& p) {
  return util::Vector2<double>(0.75 * p.x - 1.25 * p.y + 0.5 * p.z + 3.0, -0.5 * p.x + 2.0 * p.y - 0.25 * p.z - 1.0);
}

/// One face over the case's corners with a linear uv field in set 0 and a
/// tag set.
util::Mesh caseMesh(const Case& c) {
  util::IndexList corners;
  for (uint32_t i = 0; i < c.coords.size(); ++i)
    corners.push_back(i);
  util::Mesh mesh("case", c.placed, util::MeshFace(corners));
  mesh.updateFaceNormals();
  util::MeshFace& face = mesh.mFaces[0];
  std::vector<uint32_t> uvIndices;
  for (uint32_t i = 0; i < c.coords.size(); ++i) {
    uvIndices.push_back(i);
    mesh.mUVSets[0].push_back(uvField(c.placed[i]));
  }
  face.mIndexLayers.setLayer(0, uvIndices.data(), static_cast<uint32_t>(uvIndices.size()));
  face.mTagSet = mesh.mTagSets.addTag(util::kNoIndex, util::Tag{1, 42});
  return mesh;
}

double signedDistance(const Case& c, const util::Mesh& mesh, uint32_t v) {
  if (v < c.distances.size())
    return c.distances[v];
  const util::Vector3<double>& p = mesh.mVertexCoords[v];
  return c.normal.dot(p) + c.c;
}

/// Checks the pieces of one side: at least 3 corners, every corner on the
/// side, the uv field at new corners, the tag set; answers their area.
double checkPieces(const Case& c, const util::Mesh& mesh, const std::vector<const util::MeshFace*>& pieces, bool kept,
                   uint32_t tagSet) {
  double area = 0;
  for (const util::MeshFace* piece : pieces) {
    EXPECT_GE(piece->getCornerCount(), 3u);
    EXPECT_EQ(piece->mTagSet, tagSet);
    for (uint32_t k = 0; k < piece->getCornerCount(); ++k) {
      const uint32_t v = piece->mVertexIndices[k];
      const double d = signedDistance(c, mesh, v);
      if (kept)
        EXPECT_GE(d, -1e-9) << "kept corner " << k;
      else
        EXPECT_LE(d, 1e-9) << "other-side corner " << k;
      if (v >= c.coords.size()) {
        const util::Vector2<double> expected = uvField(mesh.mVertexCoords[v]);
        const util::Vector2<double>& uv = mesh.mUVSets[0][piece->mIndexLayers.at(0, k)];
        EXPECT_NEAR(uv.x, expected.x, 1e-12);
        EXPECT_NEAR(uv.y, expected.y, 1e-12);
      }
    }
    area += util::computeFaceArea(mesh.mVertexCoords, *piece, piece->mNormal);
  }
  return area;
}

// Test the pieces of random concave polygons against shapely's half-plane
// intersections: the areas of each side, every piece on its side, at least
// 3 corners, the uv field reproduced at new corners, tags copied; through
// cutFace (pieces by side) and splitFace (kept pieces first).
TEST(FaceSplitOracle, RandomPolygonsMatchShapely) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937 random(110);
  std::vector<Case> cases;
  std::string input;
  for (int i = 0; i < 400; ++i) {
    cases.push_back(makeCase(random));
    const Case& c = cases.back();
    input += std::to_string(c.coords.size()) + " ";
    for (const util::Vector3<double>& p : c.coords)
      vrdtest::appendOracleNumbers(input, std::vector<double>{p.x, p.y});
    vrdtest::appendOracleNumbers(input, std::vector<double>{c.nx, c.ny, c.c});
    input += "\n";
  }
  const std::vector<double> answers = vrdtest::parseOracleNumbers(vrdtest::runPython(kShapelyHalfPlanes, input));
  ASSERT_EQ(answers.size(), 3 * cases.size());
  int split = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const Case& c = cases[i];
    const double total = answers[3 * i], keptArea = answers[3 * i + 1], otherArea = answers[3 * i + 2];
    const double tolerance = 1e-9 * total;

    util::Mesh mesh = caseMesh(c);
    const uint32_t tagSet = mesh.mFaces[0].mTagSet;
    EdgeSplitTracker splits;
    std::vector<util::MeshFace> other;
    mesh.cutFace(0, mesh.mFaces[0].mVertexIndices, c.distances, other, &splits);
    std::vector<const util::MeshFace*> keptPieces, otherPieces;
    for (const util::MeshFace& f : mesh.mFaces)
      if (f.getCornerCount() > 0)
        keptPieces.push_back(&f);
    for (const util::MeshFace& f : other)
      otherPieces.push_back(&f);
    split += keptPieces.size() + otherPieces.size() > 1;
    EXPECT_NEAR(checkPieces(c, mesh, keptPieces, true, tagSet), keptArea, tolerance);
    EXPECT_NEAR(checkPieces(c, mesh, otherPieces, false, tagSet), otherArea, tolerance);
    EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));

    util::Mesh listed = caseMesh(c);
    std::vector<util::MeshFace> out;
    listed.splitFace(listed.mFaces[0], c.distances, out);
    size_t firstOther = 0;
    while (firstOther < out.size() &&
           std::all_of(out[firstOther].mVertexIndices.begin(), out[firstOther].mVertexIndices.end(),
                       [&](uint32_t v) { return signedDistance(c, listed, v) >= -1e-9; }))
      ++firstOther;
    std::vector<const util::MeshFace*> listedKept, listedOther;
    for (size_t k = 0; k < out.size(); ++k)
      (k < firstOther ? listedKept : listedOther).push_back(&out[k]);
    EXPECT_NEAR(checkPieces(c, listed, listedKept, true, tagSet), keptArea, tolerance);
    EXPECT_NEAR(checkPieces(c, listed, listedOther, false, tagSet), otherArea, tolerance);
  }
  // Most cases really split.
  EXPECT_GT(split, 250);
}

} // namespace
