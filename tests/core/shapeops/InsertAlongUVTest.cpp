//===- tests/core/shapeops/InsertAlongUVTest.cpp - insertAlongUV -----------===//
#include "InsertionFixtures.h"

#include "support/ShapeOpsFixture.h"

#include "util/Mesh.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using vrdinsert::InsertWorld;
using vrdinsert::V;
using vrdtest::EnumArgument;

/// A 2 x 2 quad in the x-z plane with uv set 0 spanning (0, 0)-(1, 1), or
/// with the corners' uvs given.
util::Mesh* uvQuad(const std::vector<util::Vector2<double>>& uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                   uint32_t corners = 4) {
  std::vector<V> coords{{0, 0, 0}, {2, 0, 0}, {2, 0, -2}, {0, 0, -2}, {1, 0, -3}};
  std::vector<util::Vector2<double>> uv = uvs;
  coords.resize(corners);
  uv.resize(corners, util::Vector2<double>(0.5, 1.5));
  util::IndexList indices;
  for (uint32_t k = 0; k < corners; ++k)
    indices.push_back(k);
  util::MeshFace face{indices};
  face.mIndexLayers.setLayer(0, indices.data(), corners);
  auto* mesh = new util::Mesh("quad", coords, std::vector<util::MeshFace>{face});
  mesh->mUVSets[0] = uv;
  mesh->updateFaceNormals();
  return mesh;
}

void give(Shape& shape, const std::vector<util::Mesh*>& meshes) {
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("given", meshes)));
  shape.fitScopeToGeometry(false);
}

struct AlongUV : public ::testing::Test {
  AlongUV() : w({{L"a.box", "box 0 2 0 1 3 1\n"}}) {}
  void insertAlongUV(double uvSet, const std::wstring& key, double height) {
    w.fixture.call("insertAlongUV", "float,string,float", uvSet, key, height);
  }
  void insertAlongUV(double uvSet, const std::wstring& key, double height, int32_t direction, int32_t alignment) {
    w.fixture.call("insertAlongUV", "float,string,float,HeightDirection,HeightAlignment", uvSet, key, height,
                   EnumArgument{direction}, EnumArgument{alignment});
  }
  /// The messages, the geometry left as it was.
  std::vector<std::wstring> keptWith(const std::function<void()>& call) {
    w.fixture.processor().mErrors.clear();
    const GeometryAssetProxy* before = w.shape().mGeometry.get();
    call();
    EXPECT_EQ(w.shape().mGeometry.get(), before);
    return w.fixture.messages();
  }
  InsertWorld w;
};

// Test the refusals: each keeps the geometry and says why, the meshes
// checked in order and the first problem ending the operation.
TEST_F(AlongUV, RefusalsKeepTheGeometry) {
  give(w.shape(), {uvQuad()});
  for (const double bad : {-1.0, 10.0, 9.5, -0.6}) {
    const std::wstring value = bad == 9.5 ? L"10" : bad == -0.6 ? L"-1" : bad < 0 ? L"-1" : L"10";
    EXPECT_EQ(keptWith([&] { insertAlongUV(bad, L"a.box", 0.0); }),
              (std::vector<std::wstring>{L"insertAlongUV operation: Illegal uvset " + value +
                                         L"! Keeping original geometry."}))
        << bad;
  }
  // Without the float check a NaN reaches the operation.
  w.fixture.processor().mFloatCheck = 0;
  EXPECT_EQ(keptWith([&] { insertAlongUV(std::nan(""), L"a.box", 0.0); }),
            (std::vector<std::wstring>{L"insertAlongUV operation: Illegal uvset nan! Keeping original geometry."}));
  EXPECT_EQ(keptWith([&] { insertAlongUV(1e30, L"a.box", 0.0); }),
            (std::vector<std::wstring>{L"insertAlongUV operation: Illegal uvset "
                                       L"1000000000000000019884624838656.000000! Keeping original geometry."}));
  w.fixture.processor().mFloatCheck = Processor::kDefaultFloatCheck;
  // A second mesh without uv set 0.
  util::Mesh* bare = uvQuad();
  bare->mUVSets[0].clear();
  give(w.shape(), {uvQuad(), bare});
  EXPECT_EQ(keptWith([&] { insertAlongUV(0, L"a.box", 0.0); }),
            (std::vector<std::wstring>{
                L"insertAlongUV operation: Mesh 1 has no texture coordinates on uv set 0! Keeping original geometry."}));
  // Faces and lines in one mesh; points.
  util::Mesh* lined = uvQuad();
  lined->mLines.push_back(util::MeshFace({0, 1}));
  give(w.shape(), {lined});
  EXPECT_EQ(keptWith([&] { insertAlongUV(0, L"a.box", 0.0); }),
            (std::vector<std::wstring>{L"insertAlongUV operation: Not supported on edges. Keeping original geometry."}));
  util::Mesh* pointed = uvQuad();
  pointed->mFaces.clear();
  pointed->mPoints.push_back(util::MeshFace({0}));
  give(w.shape(), {pointed});
  EXPECT_EQ(
      keptWith([&] { insertAlongUV(0, L"a.box", 0.0); }),
      (std::vector<std::wstring>{L"insertAlongUV operation: Not supported on vertices. Keeping original geometry."}));
  // Flat uv coordinates: all u equal, then all v equal.
  give(w.shape(), {uvQuad({{0.5, 0}, {0.5, 0}, {0.5, 1}, {0.5, 1}})});
  EXPECT_EQ(keptWith([&] { insertAlongUV(0, L"a.box", 0.0); }),
            (std::vector<std::wstring>{L"insertAlongUV operation: No u coordinates found! Keeping original geometry."}));
  give(w.shape(), {uvQuad({{0, 0.5}, {1, 0.5}, {1, 0.5}, {0, 0.5}})});
  EXPECT_EQ(keptWith([&] { insertAlongUV(0, L"a.box", 0.0); }),
            (std::vector<std::wstring>{L"insertAlongUV operation: No v coordinates found! Keeping original geometry."}));
  // A pentagon only: the mapper's flag, then nothing mapped.
  give(w.shape(), {uvQuad({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 5)});
  EXPECT_EQ(keptWith([&] { insertAlongUV(0, L"a.box", 0.0); }),
            (std::vector<std::wstring>{
                L"insertAlongUV operation: Some shape faces are neither triangles nor quads.",
                L"insertAlongUV operation: Resulted in empty geometry! Keeping original geometry."}));
  // Empty geometry: nothing at all.
  give(w.shape(), {});
  EXPECT_TRUE(keptWith([&] { insertAlongUV(0, L"a.box", 0.0); }).empty());
}

/// The box of the shape's placed vertices: min x, y, z, max x, y, z.
std::vector<double> alongUVBox(const Shape& shape) {
  std::vector<double> box{DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (const V& p : vrdtest::placedVertices(shape))
    for (int k = 0; k < 3; ++k)
      box[k] = std::min(box[k], p[k]), box[3 + k] = std::max(box[3 + k], p[k]);
  return box;
}

// Test the mapping: with height 0 the asset lies flat on the quad and covers
// it; a height raises it from the surface, and keepPosition keeps the
// asset's own height position (its box starts at y 2).
TEST_F(AlongUV, AssetCoversTheQuad) {
  give(w.shape(), {uvQuad()});
  insertAlongUV(0, L"a.box", 0.0);
  EXPECT_TRUE(w.fixture.messages().empty());
  ASSERT_EQ(w.shape().mGeometry->mName, "InsertAlongUVMesh");
  const std::vector<double> flat = alongUVBox(w.shape());
  const std::vector<double> quad{0, 0, -2, 2, 0, 0};
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(flat[k], quad[k], 1e-12) << k;
  give(w.shape(), {uvQuad()});
  insertAlongUV(0, L"a.box", 1.0, 0, 0);
  std::vector<double> raised = alongUVBox(w.shape());
  EXPECT_NEAR(raised[1], 0.0, 1e-12);
  EXPECT_NEAR(raised[4], 1.0, 1e-12);
  give(w.shape(), {uvQuad()});
  insertAlongUV(0, L"a.box", 1.0, 0, 1);
  raised = alongUVBox(w.shape());
  EXPECT_NEAR(raised[1], 2.0, 1e-12);
  EXPECT_NEAR(raised[4], 3.0, 1e-12);
  EXPECT_TRUE(w.fixture.messages().empty());
  // Two meshes are merged into one target: both quads get the asset.
  util::Mesh* second = uvQuad();
  second->transform(util::Matrix<double>([] {
    util::Matrix<double> m;
    m[12] = 5;
    return m;
  }()));
  give(w.shape(), {uvQuad(), second});
  insertAlongUV(0, L"a.box", 0.0);
  const std::vector<double> both = alongUVBox(w.shape());
  EXPECT_NEAR(both[0], 0.0, 1e-12);
  EXPECT_NEAR(both[3], 7.0, 1e-12);
  // A missing asset maps the unknown asset and reports the asset's error.
  give(w.shape(), {uvQuad()});
  w.fixture.processor().mErrors.clear();
  insertAlongUV(0, L"missing.box", 0.0);
  EXPECT_EQ(w.shape().mGeometry->mName, "InsertAlongUVMesh");
  EXPECT_FALSE(w.fixture.messages().empty());
}

} // namespace
