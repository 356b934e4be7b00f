//===- tests/core/splits/SplitAreaTest.cpp - cutting planar geometry ------===//
//
// splitArea on a processor's current shape with patterns built node by
// node; the children are recorded as their successor sees them. Areas are
// measured on the placed child geometry, so the way back through the plane
// frame and the scope is part of every check.
//
//===----------------------------------------------------------------------===//
#include "core/splits/SplitArea.h"
#include "core/splits/SplitNode.h"

#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "support/MeshFixtures.h"
#include "SplitTestSupport.h"

#include "util/Mesh.h"
#include "util/poly2d/Polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace splittest;

namespace {

std::vector<Child> splitAreaOf(SplitFixture& run, int axis, bool adjust, GC::SSplitNode& pattern) {
  std::vector<Child> children;
  splits::splitArea(run.processor(), axis, adjust, pattern, recorder(children));
  return children;
}

/// Area of the faces (holes subtracted) of the placed meshes.
double placedArea(const Child& child) {
  double area = 0.0;
  for (const util::Mesh& mesh : child.mPlaced)
    area += mesh.getArea();
  return area;
}

/// A w x d footprint in the xz plane facing +y, optionally with a square
/// hole of side h centred in it.
util::Mesh footprint(double w, double d, double h = 0.0) {
  std::vector<Vec> coords{{0, 0, 0}, {0, 0, d}, {w, 0, d}, {w, 0, 0}};
  std::vector<util::IndexList> faces{{0, 1, 2, 3}};
  util::IndexList holes;
  if (h > 0.0) {
    const double x0 = (w - h) / 2, z0 = (d - h) / 2;
    coords.insert(coords.end(), {{x0, 0, z0}, {x0 + h, 0, z0}, {x0 + h, 0, z0 + h}, {x0, 0, z0 + h}});
    faces.push_back({4, 5, 6, 7});
    holes = {0, 1, util::kNoIndex};
  }
  return vrdtest::meshOf(coords, faces, holes);
}

void setGeometry(Shape& shape, const util::Mesh& mesh, const Vec& size) {
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("input", new util::Mesh(mesh))));
  shape.mScopeSize = size;
}

} // namespace

// Test the 20 x 10 footprint cut along x into 50, 50 and the rest: three
// children of areas 50, 50 and 100, numbered 0-2 of 3, running leaves 0-2.
// noAdjust tiles the parent's scope along x (0-5, 5-10, 10-20, the last
// ending at the parent's size); adjust fits each child's scope to its part.
TEST(SplitArea, FootprintInThreeParts) {
  for (const bool adjust : {false, true}) {
    SCOPED_TRACE(adjust ? "adjust" : "noAdjust");
    SplitFixture run;
    setGeometry(run.shape(), footprint(20, 10), Vec(20, 0, 10));
    const auto pattern = sized(std::vector<PartSpec>{fixed(50), fixed(50), floating(1)});
    const std::vector<Child> children = splitAreaOf(run, 0, adjust, *pattern);
    EXPECT_TRUE(run.messages().empty());
    ASSERT_EQ(children.size(), 3u);
    const double areas[] = {50, 50, 100}, starts[] = {0, 5, 10}, widths[] = {5, 5, 10};
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(placedArea(children[i]), areas[i], 1e-9);
      EXPECT_EQ(children[i].mSplitIndex, static_cast<int32_t>(i));
      EXPECT_EQ(children[i].mSplitTotal, 3);
      EXPECT_EQ(children[i].mOpSeq, static_cast<int32_t>(i));
      EXPECT_EQ(children[i].mProxyName, "from splitArea");
      EXPECT_NEAR(children[i].mScopePosition.x, starts[i], 1e-9);
      EXPECT_NEAR(children[i].mScopeSize.x, widths[i], 1e-9);
      EXPECT_NEAR(children[i].mScopeSize.z, 10, 1e-9);
      const util::BoundingBox box = children[i].placedBox();
      EXPECT_NEAR(box[0], starts[i], 1e-9);
      EXPECT_NEAR(box[3], starts[i] + widths[i], 1e-9);
      expectScopeIsBox(children[i], 1e-9);
    }
    // The parent is left as it was.
    EXPECT_EQ(run.shape().mGeometry->mName, "input");
  }
}

// Test a mirrored scope (size -20 along x, the geometry placed over
// [-20, 0]): with noAdjust the children's sizes are -5 and -15 and they
// tile the parent from its origin; with adjust each child sits where its
// part was placed in the parent.
TEST(SplitArea, MirroredScope) {
  for (const bool adjust : {false, true}) {
    SCOPED_TRACE(adjust ? "adjust" : "noAdjust");
    SplitFixture run;
    setGeometry(run.shape(), footprint(20, 10), Vec(-20, 0, 10));
    const auto pattern = sized(std::vector<PartSpec>{fixed(50), floating(1)});
    const std::vector<Child> children = splitAreaOf(run, 0, adjust, *pattern);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_NEAR(placedArea(children[0]), 50, 1e-9);
    EXPECT_NEAR(placedArea(children[1]), 150, 1e-9);
    EXPECT_NEAR(children[0].placedBox()[0], -5, 1e-9);
    EXPECT_NEAR(children[0].placedBox()[3], 0, 1e-9);
    EXPECT_NEAR(children[1].placedBox()[0], -20, 1e-9);
    EXPECT_NEAR(children[1].placedBox()[3], -5, 1e-9);
    if (!adjust) {
      EXPECT_NEAR(children[0].mScopeSize.x, -5, 1e-9);
      EXPECT_NEAR(children[1].mScopeSize.x, -15, 1e-9);
      EXPECT_NEAR(children[1].mScopePosition.x, -5, 1e-9);
    }
  }
}

// Test the refusals: line and point records, an axis within 30 degrees of
// the normal, geometry of two faces at 90 degrees; each derives nothing and
// warns once. An axis against the normal is not refused.
TEST(SplitArea, Refusals) {
  util::Mesh lines = footprint(20, 10);
  lines.mLines.emplace_back(0, 1, Vec(0, 1, 0));
  util::Mesh points = footprint(20, 10);
  points.mPoints.emplace_back(0, Vec(0, 1, 0));
  const util::Mesh fold = vrdtest::meshOf({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {10, 10, 10}, {10, 10, 0}},
                                          {{0, 1, 2, 3}, {3, 2, 4, 5}});
  const struct Case {
    const char* name;
    util::Mesh mesh;
    int axis;
    const wchar_t* warning;
  } cases[] = {
      {"edges", lines, 0, L"splitArea  operation is not supported on edges, aborting execution of operation."},
      {"vertices", points, 0, L"splitArea  operation is not supported on vertices, aborting execution of operation."},
      {"along the normal", footprint(20, 10), 1,
       L"splitArea operation failed: split direction too close to surface normal."},
      {"non-planar", fold, 0, L"splitArea operation failed: multi-face geometry is too non-planar."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SplitFixture run;
    setGeometry(run.shape(), c.mesh, Vec(20, 10, 10));
    const auto pattern = sized(std::vector<PartSpec>{fixed(50), floating(1)});
    EXPECT_TRUE(splitAreaOf(run, c.axis, true, *pattern).empty());
    EXPECT_EQ(run.messages(), std::vector<std::wstring>{c.warning});
  }
  // Facing -y, the y axis points against the normal: the guard lets it
  // through and only the projection onto the plane is degenerate.
  util::Mesh down = footprint(20, 10);
  down.mFaces[0].reverse();
  SplitFixture run;
  setGeometry(run.shape(), down, Vec(20, 0, 10));
  const auto pattern = sized(std::vector<PartSpec>{fixed(50), floating(1)});
  splitAreaOf(run, 1, true, *pattern);
  for (const std::wstring& m : run.messages())
    EXPECT_EQ(m.find(L"too close to surface normal"), std::wstring::npos);
}

// Test validation: a self-crossing single face is reported at once; two
// faces sharing an edge overlap as polygons until the shrink retries
// separate them, and then split with areas off by no more than the inset.
TEST(SplitArea, Validation) {
  {
    SplitFixture run;
    const util::Mesh bowtie = vrdtest::meshOf({{0, 0, 0}, {10, 0, 10}, {10, 0, 0}, {0, 0, 10}}, {{0, 1, 2, 3}});
    setGeometry(run.shape(), bowtie, Vec(10, 0, 10));
    const auto pattern = sized(std::vector<PartSpec>{fixed(10), floating(1)});
    EXPECT_TRUE(splitAreaOf(run, 0, true, *pattern).empty());
    ASSERT_EQ(run.messages().size(), 1u);
    EXPECT_EQ(run.messages()[0].rfind(L"splitArea operation: input ", 0), 0u);
  }
  SplitFixture run;
  const util::Mesh pair = vrdtest::meshOf({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {20, 0, 10}, {20, 0, 0}},
                                          {{0, 1, 2, 3}, {3, 2, 4, 5}});
  setGeometry(run.shape(), pair, Vec(20, 0, 10));
  const auto pattern = sized(std::vector<PartSpec>{fixed(150), floating(1)});
  const std::vector<Child> children = splitAreaOf(run, 0, true, *pattern);
  EXPECT_TRUE(run.messages().empty());
  ASSERT_EQ(children.size(), 2u);
  EXPECT_NEAR(placedArea(children[0]), 150, 1e-9);
  EXPECT_NEAR(placedArea(children[1]), 50, 1e-3);
  // The first part spans both source faces.
  std::size_t faces = 0;
  for (const util::Mesh& mesh : children[0].mPlaced)
    faces += mesh.mFaces.size();
  EXPECT_EQ(faces, 2u);
}

// Test the leaves: a leaf of size 5e-7 is warned about and dropped, the rest
// are numbered over the kept parts; leaves short of the total leave the
// rest without a child; more leaves than the width derive nothing.
TEST(SplitArea, Leaves) {
  {
    SplitFixture run;
    setGeometry(run.shape(), footprint(20, 10), Vec(20, 0, 10));
    const auto pattern = sized(std::vector<PartSpec>{fixed(50), fixed(5e-7), floating(1)});
    const std::vector<Child> children = splitAreaOf(run, 0, false, *pattern);
    EXPECT_EQ(run.messages(), std::vector<std::wstring>{L"splitArea : leaf 1 has size 5e-07, too small, ignored."});
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[1].mSplitIndex, 1);
    EXPECT_EQ(children[1].mSplitTotal, 2);
    EXPECT_EQ(children[1].mOpSeq, 2);
    EXPECT_NEAR(placedArea(children[1]), 150, 1e-9);
  }
  {
    SplitFixture run;
    setGeometry(run.shape(), footprint(20, 10), Vec(20, 0, 10));
    const auto pattern = sized(std::vector<PartSpec>{fixed(30), fixed(30)});
    const std::vector<Child> children = splitAreaOf(run, 0, false, *pattern);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_NEAR(placedArea(children[0]), 30, 1e-9);
    EXPECT_NEAR(placedArea(children[1]), 30, 1e-9);
    // The last child ends at the parent's size: the rest is not cut off
    // from its scope, only from its geometry.
    EXPECT_NEAR(children[1].mScopePosition.x + children[1].mScopeSize.x, 20, 1e-9);
  }
  {
    SplitFixture run;
    setGeometry(run.shape(), footprint(20, 10), Vec(20, 0, 10));
    const auto pattern = sized(std::vector<PartSpec>{fixed(100), fixed(100 - 1e-7)});
    const std::vector<Child> children = splitAreaOf(run, 0, false, *pattern);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_NEAR(placedArea(children[1]), 100, 1e-9);
  }
  EnvironmentSettings settings;
  settings.maxDerivationWidth = 2;
  SplitFixture run(settings);
  setGeometry(run.shape(), footprint(20, 10), Vec(20, 0, 10));
  const auto pattern = sized(std::vector<PartSpec>{fixed(10), fixed(10), floating(1)});
  EXPECT_TRUE(splitAreaOf(run, 0, false, *pattern).empty());
  EXPECT_EQ(run.messages(), std::vector<std::wstring>{L"splitArea  results in more shapes (3) than maximum "
                                                      L"derivation width (2), aborting execution of operation."});
}

// Test a face with a hole: the part across the hole comes back as an outer
// face with a hole face and a hole group, areas count the hole out.
TEST(SplitArea, FaceWithHole) {
  SplitFixture run;
  setGeometry(run.shape(), footprint(20, 10, 4), Vec(20, 0, 10));
  const auto pattern = sized(std::vector<PartSpec>{fixed(40), fixed(104), floating(1)});
  const std::vector<Child> children = splitAreaOf(run, 0, true, *pattern);
  EXPECT_TRUE(run.messages().empty());
  ASSERT_EQ(children.size(), 3u);
  EXPECT_NEAR(placedArea(children[0]), 40, 1e-9);
  EXPECT_NEAR(placedArea(children[1]), 104, 1e-9);
  EXPECT_NEAR(placedArea(children[2]), 40, 1e-9);
  const util::Mesh& middle = children[1].mPlaced.at(0);
  ASSERT_EQ(middle.mFaces.size(), 2u);
  EXPECT_EQ(middle.mHoles, (util::IndexList{0, 1, util::kNoIndex}));
  EXPECT_NEAR(children[1].mScopeSize.x, 12, 1e-9);
}

// Test the columns carried through the cut: uv set 0 is u = x / 20,
// v = z / 10 and every corner has the normal +y; new corners on the cut
// get the interpolated uvs, every corner keeps the normal.
TEST(SplitArea, TextureCoordinatesAndNormals) {
  util::Mesh mesh = footprint(20, 10);
  util::IndexList corners;
  for (uint32_t v = 0; v < mesh.mVertexCoords.size(); ++v) {
    const Vec& p = mesh.mVertexCoords[v];
    mesh.mUVSets[0].emplace_back(p.x / 20, p.z / 10);
    mesh.mVertexNormals.emplace_back(0, 1, 0);
    corners.push_back(v);
  }
  mesh.mFaces[0].mNormalIndices = corners;
  mesh.mFaces[0].mIndexLayers.setLayer(0, corners.data(), static_cast<uint32_t>(corners.size()));
  SplitFixture run;
  setGeometry(run.shape(), mesh, Vec(20, 0, 10));
  const auto pattern = sized(std::vector<PartSpec>{fixed(70), floating(1)});
  const std::vector<Child> children = splitAreaOf(run, 0, true, *pattern);
  ASSERT_EQ(children.size(), 2u);
  for (const Child& child : children) {
    const util::Mesh& part = child.mPlaced.at(0);
    ASSERT_EQ(part.mFaces.size(), 1u);
    const util::MeshFace& face = part.mFaces[0];
    ASSERT_TRUE(face.mIndexLayers.hasLayer(0));
    ASSERT_EQ(face.mNormalIndices.size(), face.mVertexIndices.size());
    for (uint32_t c = 0; c < face.mVertexIndices.size(); ++c) {
      const Vec& p = part.mVertexCoords[face.mVertexIndices[c]];
      const util::Vector2<double>& uv = part.mUVSets[0][face.mIndexLayers.at(0, c)];
      EXPECT_NEAR(uv.x, p.x / 20, 1e-12);
      EXPECT_NEAR(uv.y, p.z / 10, 1e-12);
      const Vec& n = part.mVertexNormals[face.mNormalIndices[c]];
      EXPECT_NEAR(n.y, 1, 1e-12);
    }
  }
}
