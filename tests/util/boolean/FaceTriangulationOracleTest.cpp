//===- tests/util/boolean/FaceTriangulationOracleTest.cpp - Against shapely ===//
#include "util/boolean/BoolMesh.h"

#include "CgalDelaunayOracle.h"
#include "support/PythonOracle.h"
#include "util/Mesh.h"
#include "util/predicates/Orientation.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Point2 = std::array<long long, 2>;

struct PolygonCase {
  std::vector<Point2> outer;
  std::vector<std::vector<Point2>> holes;
  std::vector<std::vector<Point2>> chains;
  struct EdgeSegment {
    uint32_t edge;
    Point2 onEdge, inside;
  };
  std::vector<EdgeSegment> edgeSegments;
};

std::string oracleScript() {
  std::ifstream in(std::string(VRD_TEST_SOURCE_DIR) + "/util/boolean/face_triangulation_cases.py");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<Point2> readPoints(std::istringstream& in) {
  size_t n = 0;
  in >> n;
  std::vector<Point2> points(n);
  for (Point2& p : points)
    in >> p[0] >> p[1];
  return points;
}

std::vector<PolygonCase> parseCases(const std::string& text) {
  std::vector<PolygonCase> cases;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    in.imbue(std::locale::classic());
    std::string word;
    in >> word;
    if (word == "case") {
      cases.emplace_back();
    } else if (word == "outer") {
      cases.back().outer = readPoints(in);
    } else if (word == "hole") {
      cases.back().holes.push_back(readPoints(in));
    } else if (word == "chain") {
      cases.back().chains.push_back(readPoints(in));
    } else if (word == "edgesegment") {
      PolygonCase::EdgeSegment s;
      in >> s.edge >> s.onEdge[0] >> s.onEdge[1] >> s.inside[0] >> s.inside[1];
      cases.back().edgeSegments.push_back(s);
    }
  }
  return cases;
}

// One polygon on a plane whose normal's dominant component is +-axis: the
// plane coordinates (u, v) go to axes axis + 1 and axis + 2, the dropped
// coordinate is (alpha u + beta v) / 8 (|slope| < 1, exact on the grid).
struct Placement {
  int axis;
  bool negative;
  long long alpha, beta;

  util::Vector3<double> scaled(const Point2& p) const {
    util::Vector3<double> out;
    out[axis] = double((alpha * p[0] + beta * p[1]) / 8 + 1000);
    out[(axis + 1) % 3] = double(p[0]);
    out[(axis + 2) % 3] = double(p[1]);
    return out;
  }
  std::array<double, 2> project(const util::Vector3<double>& p) const { return {p[(axis + 1) % 3], p[(axis + 2) % 3]}; }
};

struct Built {
  util::Mesh mesh;
  std::vector<uint32_t> outerVertices;
};

// The polygon as face 0 (holes after it in the hole list) and, last, a
// 3-corner face whose corners are collinear in every projection: handed to
// the triangulation it would fail.
Built buildMesh(const PolygonCase& c, const Placement& place) {
  std::vector<util::Vector3<double>> coords;
  auto addRing = [&](const std::vector<Point2>& ring) {
    util::IndexList corners;
    for (const Point2& p : ring) {
      corners.push_back(uint32_t(coords.size()));
      coords.push_back(place.scaled(p) * (1.0 / util::BoolMesh::kScale));
    }
    // A face along the negative axis runs the other way round.
    if (place.negative)
      std::reverse(corners.begin(), corners.end());
    return corners;
  };
  std::vector<util::MeshFace> faces;
  faces.emplace_back(addRing(c.outer));
  Built built{util::Mesh("case"), {}};
  for (uint32_t v = 0; v < c.outer.size(); ++v)
    built.outerVertices.push_back(v);
  util::IndexList holes;
  if (!c.holes.empty())
    holes.push_back(0);
  for (const auto& h : c.holes) {
    holes.push_back(uint32_t(faces.size()));
    faces.emplace_back(addRing(h));
  }
  if (!holes.empty())
    holes.push_back(util::kNoIndex);
  const uint32_t base = uint32_t(coords.size());
  for (int k = 0; k < 3; ++k)
    coords.emplace_back(5.0 + k, 5.0 + k, 5.0 + k);
  faces.emplace_back(util::IndexList{base, base + 1, base + 2});
  built.mesh = util::Mesh("case", coords, faces, holes);
  built.mesh.updateFaceNormals();
  return built;
}

// The points and segments of the case's curves, attached to the mesh.
void addCurves(const PolygonCase& c, const Placement& place, const std::vector<uint32_t>& outerVertices,
               util::BoolMesh& bm, std::vector<util::BooleanIntersectionPoint>& points,
               std::vector<util::BooleanIntersectionSegment>& segments) {
  auto addPoint = [&](const Point2& p, uint32_t kind, uint32_t element) {
    util::BooleanIntersectionPoint point;
    point.mKind[0] = kind;
    point.mElement[0] = element;
    point.mPosition = place.scaled(p);
    points.push_back(point);
    bm.attachPoint(kind, element, uint32_t(points.size() - 1));
    return uint32_t(points.size() - 1);
  };
  auto addSegment = [&](uint32_t a, uint32_t b) {
    util::BooleanIntersectionSegment s;
    s.mPointA = a;
    s.mPointB = b;
    s.mFace[0] = 0;
    segments.push_back(s);
    points[a].mSegments.push_back(uint32_t(segments.size() - 1));
    points[b].mSegments.push_back(uint32_t(segments.size() - 1));
  };
  for (const auto& chain : c.chains) {
    uint32_t previous = addPoint(chain[0], util::kBooleanFace, 0);
    for (size_t k = 1; k < chain.size(); ++k) {
      const uint32_t next = addPoint(chain[k], util::kBooleanFace, 0);
      addSegment(previous, next);
      previous = next;
    }
  }
  for (const auto& s : c.edgeSegments) {
    const uint32_t a = outerVertices[s.edge], b = outerVertices[(s.edge + 1) % outerVertices.size()];
    const int64_t edge = bm.findEdge(a, b);
    ASSERT_GE(edge, 0);
    const uint32_t onEdge = addPoint(s.onEdge, util::kBooleanEdge, uint32_t(edge));
    addSegment(onEdge, addPoint(s.inside, util::kBooleanFace, 0));
  }
}

// Test that random polygons with holes and interior constraint curves, on
// planes along every axis either way, are triangulated over exactly their
// area (shapely), with every constraint an edge of the triangles, no
// triangle outside or in a hole, every triangle turned like the face, the
// pieces following their face in the face order, and every free diagonal
// locally Delaunay (CGAL).
TEST(FaceTriangulationOracle, MatchesShapelyPolygons) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  const std::string script = oracleScript();
  const std::vector<PolygonCase> cases = parseCases(vrdtest::runPython(script + "\ngen()\n"));
  ASSERT_EQ(cases.size(), 60u);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> slope(-5, 5);
  std::string triangleText;
  size_t constraintEdges = 0, holes = 0;
  for (size_t index = 0; index < cases.size(); ++index) {
    SCOPED_TRACE("case " + std::to_string(index));
    const PolygonCase& c = cases[index];
    const Placement place{int(index % 3), (index / 3) % 2 == 1, slope(rng), slope(rng)};
    Built built = buildMesh(c, place);
    util::BoolMesh bm(built.mesh, 0);
    ASSERT_EQ(bm.mFaces.size(), 2u);
    for (util::BoolMesh::Face& f : bm.mFaces)
      f.mCandidate = true;
    std::vector<util::BooleanIntersectionPoint> points;
    std::vector<util::BooleanIntersectionSegment> segments;
    addCurves(c, place, built.outerVertices, bm, points, segments);
    ASSERT_TRUE(bm.insertIntersections(points, segments));
    holes += c.holes.size();

    // The pieces of face 0 follow it; the untouched triangle stays last.
    ASSERT_GE(bm.mFaceOrder.size(), 2u);
    EXPECT_EQ(bm.mFaceOrder.front(), 0u);
    EXPECT_EQ(bm.mFaceOrder.back(), 1u);
    for (size_t k = 1; k + 1 < bm.mFaceOrder.size(); ++k)
      EXPECT_EQ(bm.mFaceOrder[k], k + 1);
    EXPECT_EQ(bm.mFaces[1].mCorners.size(), 3u);

    util::Vector3<double> axisNormal;
    axisNormal[place.axis] = place.negative ? -1.0 : 1.0;
    for (uint32_t f = 0; f < bm.mFaces.size(); ++f) {
      if (f == 1)
        continue;
      const util::BoolMesh::Face& face = bm.mFaces[f];
      ASSERT_EQ(face.mCorners.size(), 3u);
      const util::Vector3<double>& a = bm.mVertices[face.mCorners[0]].mPosition;
      const util::Vector3<double>& b = bm.mVertices[face.mCorners[1]].mPosition;
      const util::Vector3<double>& cc = bm.mVertices[face.mCorners[2]].mPosition;
      EXPECT_GT((b - a).cross(cc - a).dot(axisNormal), 0.0) << "triangle " << f << " turned against the face";
      triangleText += "t " + std::to_string(index);
      for (const auto* p : {&a, &b, &cc}) {
        const auto q = place.project(*p);
        triangleText += ' ' + std::to_string((long long)q[0]) + ' ' + std::to_string((long long)q[1]);
      }
      triangleText += '\n';
    }

    // Boundary sides have one face, curves and diagonals one on each side.
    for (const util::BoolMesh::Edge& e : bm.mEdges) {
      if (e.mFaces.size() == 1 && e.mFaces[0] == 1)
        continue;
      if (e.mSource) {
        EXPECT_EQ(e.mFaces.size(), 1u);
        continue;
      }
      ASSERT_EQ(e.mFaces.size(), 2u) << (e.mOnIntersection ? "curve" : "diagonal");
      const auto s = place.project(bm.mVertices[e.mFirst].mPosition);
      const auto t = place.project(bm.mVertices[e.mSecond].mPosition);
      std::array<std::array<double, 2>, 2> opposite;
      for (int side = 0; side < 2; ++side)
        for (uint32_t v : bm.mFaces[e.mFaces[side]].mCorners)
          if (v != e.mFirst && v != e.mSecond)
            opposite[side] = place.project(bm.mVertices[v].mPosition);
      EXPECT_LT(util::orient2d(s.data(), t.data(), opposite[0].data()) *
                    util::orient2d(s.data(), t.data(), opposite[1].data()),
                0.0);
      if (e.mOnIntersection) {
        ++constraintEdges;
      } else {
        EXPECT_FALSE(vrdtest::cgalStrictlyInsideCircumcircle(s, t, opposite[0], opposite[1]))
            << "diagonal not locally Delaunay";
      }
    }
    // Every curve segment is an edge.
    for (const util::BooleanIntersectionSegment& s : segments) {
      const int64_t e = bm.findEdge(points[s.mPointA].mElement[0], points[s.mPointB].mElement[0]);
      ASSERT_GE(e, 0);
      EXPECT_TRUE(bm.mEdges[e].mOnIntersection);
    }
  }
  EXPECT_GT(constraintEdges, 100u);
  EXPECT_GT(holes, 40u);

  std::istringstream verdicts(vrdtest::runPython(script + "\ncheck()\n", triangleText));
  std::string line;
  for (size_t index = 0; std::getline(verdicts, line); ++index)
    EXPECT_EQ(line, "ok") << "case " << index;
}

} // namespace
