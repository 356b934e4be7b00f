//===- tests/util/mesh/GeometryAssetProxyTest.cpp - A shape's geometry ----===//
#include "util/mesh/GeometryAssetProxy.h"

#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace {

using util::Matrix;
using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;
using vrdtest::boxMesh;

// A mesh whose destructor counts, to see which meshes a proxy deletes.
class CountedMesh : public Mesh {
public:
  CountedMesh(const Mesh& mesh, int* deletions) : Mesh(mesh), mDeletions(deletions) {}
  ~CountedMesh() override { ++*mDeletions; }

private:
  int* mDeletions;
};

// \p count triangles over three shared vertices.
Mesh triangles(uint32_t count, const util::Material& material) {
  return Mesh("triangles", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, std::vector<MeshFace>(count, MeshFace({0, 2, 1})),
              material);
}

V apply(const Matrix<double>& M, const V& p) {
  V out;
  return M.transformPoint(out, p);
}

void expectNear(const V& actual, const V& expected, double tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Test the proxy without meshes and with meshes that hold no record.
TEST(GeometryAssetProxy, EmptyProxies) {
  GeometryAssetProxy none("none", std::vector<Mesh*>());
  EXPECT_EQ(none.getBoundingBox(), (util::BoundingBox{DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX}));
  EXPECT_EQ(none.computeScopeTransform(V(3, 4, 5)), Matrix<double>());
  EXPECT_EQ(none.removeEmptyMeshes(), 0u);
  EXPECT_FALSE(none.hasTags(nullptr));
  const util::TagQuery any{util::kTagQueryAnyOne};
  EXPECT_FALSE(none.hasTags(&any));
  std::vector<uint32_t> offsets{7};
  none.mergeMeshes(&offsets);
  EXPECT_TRUE(offsets.empty());
  EXPECT_TRUE(none.mMeshes.empty());
  EXPECT_TRUE(none.mCopyOnWrite);
  EXPECT_EQ(none.mRefCount.load(), 0u);
  EXPECT_TRUE(none.hasDefaultFrame());

  GeometryAssetProxy bare("bare", new Mesh("vertices", {{1, 2, 3}, {4, 8, 9}}, std::vector<MeshFace>()));
  EXPECT_EQ(bare.computeScopeTransform(V(3, 4, 5)), Matrix<double>());
  EXPECT_EQ(bare.getBoundingBox(), (util::BoundingBox{1, 2, 3, 4, 8, 9}));
}

// Test the scope transform: flat axes, scopes of size 0 or nearly 0, stored
// frames, and a flat axis with a stored offset.
TEST(GeometryAssetProxy, ScopeTransform) {
  struct Row {
    const char* what;
    V lo, hi; // the geometry's box
    V frameScale, frameOffset;
    V scope;
    V point, expected; // a point of the geometry and where it lands
  } rows[] = {
      {"thin y collapses", {1, 5, 1}, {3, 5.0003, 4}, {1, 1, 1}, {0, 0, 0}, {4, 7, 6}, {1, 5, 1}, {0, 0, 0}},
      {"thin y keeps its thickness",
       {1, 5, 1},
       {3, 5.0003, 4},
       {1, 1, 1},
       {0, 0, 0},
       {4, 7, 6},
       {3, 5.0003, 4},
       {4, 0.0003, 6}},
      {"scope size 0", {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {10, 0, 5}, {1, 1, 1}, {10, 1e-5, 5}},
      {"scope size just below 0",
       {0, 0, 0},
       {1, 1, 1},
       {1, 1, 1},
       {0, 0, 0},
       {10, -0.000001, 5},
       {1, 1, 1},
       {10, -1e-5, 5}},
      {"negative scope", {0, 0, 0}, {2, 2, 2}, {1, 1, 1}, {0, 0, 0}, {-3, 1, 1}, {2, 0, 0}, {-3, 0, 0}},
      {"frame start", {0, 0, 0}, {1, 1, 1}, {0.5, 1, 1}, {0.5, 0, 0}, {4, 1, 1}, {0, 0, 0}, {2, 0, 0}},
      {"frame end", {0, 0, 0}, {1, 1, 1}, {0.5, 1, 1}, {0.5, 0, 0}, {4, 1, 1}, {1, 1, 1}, {4, 1, 1}},
      {"frame scale 0", {0, 0, 0}, {1, 1, 1}, {0, 1, 1}, {0, 0, 0}, {4, 1, 1}, {1, 0, 0}, {4e-5, 0, 0}},
      {"flat axis offset", {0, 3, 0}, {1, 3, 1}, {1, 0.5, 1}, {0, 0.25, 0}, {1, 8, 1}, {0, 3, 0}, {0, 2, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    GeometryAssetProxy proxy("p", new Mesh(boxMesh(row.lo, row.hi)));
    proxy.mFrameScale = row.frameScale;
    proxy.mFrameOffset = row.frameOffset;
    expectNear(apply(proxy.computeScopeTransform(row.scope), row.point), row.expected, 1e-12);
  }

  // The thin axis's maximum becomes its minimum; a thick one stays.
  GeometryAssetProxy thin("thin", new Mesh(boxMesh(V(1, 5, 1), V(3, 5.0003, 4))));
  EXPECT_EQ(thin.getBoundingBox(), (util::BoundingBox{1, 5, 1, 3, 5, 4}));
  GeometryAssetProxy thick("thick", new Mesh(boxMesh(V(1, 5, 1), V(3, 5.00041, 4))));
  EXPECT_EQ(thick.getBoundingBox()[4], 5.00041);
}

// Test that with the default frame the box lands on [0, s] for random
// boxes and scopes, the box spanning several meshes.
TEST(GeometryAssetProxy, DefaultFrameFillsTheScope) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coordinate(-10, 10), size(0.1, 50);
  for (int trial = 0; trial < 200; ++trial) {
    const V lo(coordinate(rng), coordinate(rng), coordinate(rng));
    const V mid = lo + V(size(rng), size(rng), size(rng));
    const V hi = mid + V(size(rng), size(rng), size(rng));
    GeometryAssetProxy proxy("p", {new Mesh(boxMesh(lo, mid)), new Mesh(boxMesh(mid, hi))});
    const V scope(size(rng) * (rng() % 2 ? 1 : -1), size(rng), size(rng));
    const Matrix<double> M = proxy.computeScopeTransform(scope);
    const V a = apply(M, lo), b = apply(M, hi);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(a[axis], 0.0, 1e-12 * std::fabs(scope[axis]));
      EXPECT_NEAR(b[axis], scope[axis], 1e-12 * std::fabs(scope[axis]));
    }
  }
}

// Test when the stored frame counts as the default: exact values only.
TEST(GeometryAssetProxy, DefaultFrame) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    V scale, offset;
    bool isDefault;
  } rows[] = {
      {{1, 1, 1}, {0, 0, 0}, true},       {{1, 1, 1}, {-0.0, 0, 0}, true}, {{1, 1, 1.0000000001}, {0, 0, 0}, false},
      {{1, 1, 1}, {0, 1e-300, 0}, false}, {{nan, 1, 1}, {0, 0, 0}, false}, {{1, 1, 1}, {0, 0, nan}, false},
  };
  for (const Row& row : rows) {
    GeometryAssetProxy proxy("p", new Mesh(boxMesh(V(0, 0, 0), V(2, 2, 2))));
    proxy.mFrameScale = row.scale;
    proxy.mFrameOffset = row.offset;
    EXPECT_EQ(proxy.hasDefaultFrame(), row.isDefault) << (&row - rows);
  }
  // A stored scale a hair above 1 is applied.
  GeometryAssetProxy proxy("p", new Mesh(boxMesh(V(0, 0, 0), V(2, 2, 2))));
  proxy.mFrameScale = V(1, 1, 1.5);
  EXPECT_DOUBLE_EQ(apply(proxy.computeScopeTransform(V(1, 1, 1)), V(2, 2, 2)).z, 1.5);
}

// Test the whole-list operations: meshes with lines or points only are
// dropped as empty; merging appends in order, outputs the first face of each
// old mesh and does not carry the appended meshes' materials.
TEST(GeometryAssetProxy, RemoveEmptyMeshesAndMerge) {
  int deletions = 0;
  Mesh lines("lines", {{0, 0, 0}, {1, 0, 0}}, std::vector<MeshFace>());
  lines.mLines = {MeshFace(0, 1, V(0, 1, 0))};
  Mesh* a = new CountedMesh(triangles(1, vrdtest::tintedMaterial(1)), &deletions);
  Mesh* c = new CountedMesh(triangles(2, vrdtest::tintedMaterial(1)), &deletions);
  GeometryAssetProxy proxy("p", {a, new CountedMesh(lines, &deletions), c});
  EXPECT_EQ(proxy.removeEmptyMeshes(), 1u);
  EXPECT_EQ(proxy.mMeshes, (std::vector<Mesh*>{a, c}));
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(proxy.removeEmptyMeshes(), 0u);
  EXPECT_EQ(proxy.mMeshes.size(), 2u);

  const util::Material first = vrdtest::tintedMaterial(1), other = vrdtest::tintedMaterial(2);
  GeometryAssetProxy merged("m", {new CountedMesh(triangles(2, first), &deletions),
                                  new CountedMesh(triangles(3, other), &deletions),
                                  new CountedMesh(triangles(4, other), &deletions)});
  Mesh* kept = merged.mMeshes[0];
  deletions = 0;
  std::vector<uint32_t> offsets{42};
  merged.mergeMeshes(&offsets);
  EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 2, 5}));
  ASSERT_EQ(merged.mMeshes, std::vector<Mesh*>{kept});
  EXPECT_EQ(deletions, 2);
  EXPECT_EQ(kept->mFaces.size(), 9u);
  EXPECT_EQ(kept->mVertexCoords.size(), 9u);
  EXPECT_TRUE(kept->mMaterials.empty());
  EXPECT_EQ(vrdtest::materialIdentity(kept->mMaterial), vrdtest::materialIdentity(first));
  EXPECT_TRUE(vrdtest::checkMeshInvariants(*kept));
  merged.mergeMeshes(nullptr);
  EXPECT_EQ(kept->mFaces.size(), 9u);
}

// Test the tag test: any set in a table counts without a query, even one no
// record refers to; with a query every tag of every set is tried.
TEST(GeometryAssetProxy, HasTags) {
  Mesh plain = triangles(1, vrdtest::tintedMaterial(1));
  Mesh tagged = plain;
  tagged.mTagSets.findOrAdd({util::Tag{0, 5}, util::Tag{0, 6, 7}});
  GeometryAssetProxy untaggedProxy("u", {new Mesh(plain), new Mesh(plain)});
  GeometryAssetProxy taggedProxy("t", {new Mesh(plain), new Mesh(tagged)});
  EXPECT_FALSE(untaggedProxy.hasTags(nullptr));
  EXPECT_TRUE(taggedProxy.hasTags(nullptr)); // no record refers to the set
  const util::TagQuery six{util::kTagQueryAnyOne, 6}, seven{util::kTagQueryAnyOne, 7},
      sixSeven{util::kTagQueryAnyOne, 6, 7};
  EXPECT_TRUE(taggedProxy.hasTags(&six));
  EXPECT_FALSE(taggedProxy.hasTags(&seven));
  EXPECT_TRUE(taggedProxy.hasTags(&sixSeven));
  EXPECT_FALSE(untaggedProxy.hasTags(&six));
}

// Test the two deep copies: a private proxy with count 0, the name and the
// frame; meshes are copies (changing one leaves the source) and the
// transformed copy holds M·p.
TEST(GeometryAssetProxy, Copies) {
  GeometryAssetProxy source("asset",
                            {new Mesh(boxMesh(V(0, 0, 0), V(1, 2, 3))), new Mesh(boxMesh(V(5, 5, 5), V(6, 6, 6)))});
  source.mFrameScale = V(0.5, 0.25, 1);
  source.mFrameOffset = V(0.1, 0.2, 0.3);
  source.addRef();
  Matrix<double> M;
  util::rotationMatrixXYZ(M, 10, 20, 30);
  util::translateMatrix4XYZ(M, 1, -2, 3);
  M[0] *= 2;

  auto plain = GeometryAssetProxy::copyFrom(source);
  auto moved = GeometryAssetProxy::transformedCopy(source, M);
  for (GeometryAssetProxy* copy : {plain.get(), moved.get()}) {
    EXPECT_FALSE(copy->mCopyOnWrite);
    EXPECT_EQ(copy->mRefCount.load(), 0u);
    EXPECT_EQ(copy->mName, "asset");
    EXPECT_EQ(copy->mFrameScale, source.mFrameScale);
    EXPECT_EQ(copy->mFrameOffset, source.mFrameOffset);
    ASSERT_EQ(copy->mMeshes.size(), 2u);
    for (size_t m = 0; m < 2; ++m) {
      EXPECT_NE(copy->mMeshes[m], source.mMeshes[m]);
      EXPECT_TRUE(vrdtest::checkMeshInvariants(*copy->mMeshes[m]));
    }
  }
  for (size_t m = 0; m < 2; ++m) {
    EXPECT_EQ(vrdtest::renderCorners(*plain->mMeshes[m]), vrdtest::renderCorners(*source.mMeshes[m]));
    const auto& coords = source.mMeshes[m]->mVertexCoords;
    for (size_t i = 0; i < coords.size(); ++i)
      EXPECT_EQ(moved->mMeshes[m]->mVertexCoords[i], apply(M, coords[i]));
  }
  const std::string before = vrdtest::renderCorners(*source.mMeshes[0]);
  plain->mMeshes[0]->mVertexCoords[0] = V(9, 9, 9);
  plain->mMeshes[0]->mFaces.pop_back();
  EXPECT_EQ(vrdtest::renderCorners(*source.mMeshes[0]), before);
  EXPECT_EQ(source.release(), 0u);
}

// Test the holder: the count follows the holders, the holder whose release
// answers 0 deletes the proxy with its meshes, and resetting to the held
// proxy keeps it alive.
TEST(GeometryAssetProxy, Holders) {
  int deletions = 0;
  auto* proxy = new GeometryAssetProxy("p", new CountedMesh(triangles(1, vrdtest::tintedMaterial(1)), &deletions));
  {
    GeometryAssetProxyRef first(proxy);
    EXPECT_EQ(proxy->mRefCount.load(), 1u);
    {
      GeometryAssetProxyRef second(first);
      EXPECT_EQ(proxy->mRefCount.load(), 2u);
      proxy->addRef();
      EXPECT_EQ(proxy->release(), 2u); // held twice: alive
    }
    EXPECT_EQ(proxy->mRefCount.load(), 1u);
    EXPECT_EQ(deletions, 0);
    first.reset(proxy); // the held proxy itself
    EXPECT_EQ(proxy->mRefCount.load(), 1u);
    EXPECT_EQ(first->mMeshes.size(), 1u);
    GeometryAssetProxyRef moved(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(proxy->mRefCount.load(), 1u);

    auto* replacement = new GeometryAssetProxy("q", std::vector<Mesh*>());
    moved.reset(replacement);
    EXPECT_EQ(deletions, 1); // the old proxy went with its mesh
    EXPECT_EQ(moved.get(), replacement);
    GeometryAssetProxyRef copy;
    copy = moved;
    EXPECT_EQ(replacement->mRefCount.load(), 2u);
    copy = std::move(moved);
    EXPECT_EQ(replacement->mRefCount.load(), 1u);
  }
  EXPECT_EQ(deletions, 1);
}

// Test references without a count: neither they nor the copies that keep
// their counting change the count, while a plain copy or move of one takes a
// count of its own; a holder without a count always detaches, even when the
// keeper alone counts an unflagged proxy; deleting one after the proxy went
// touches nothing (the address sanitiser would see it).
TEST(GeometryAssetProxy, UncountedReferences) {
  int deletions = 0;
  auto* proxy = new GeometryAssetProxy("p", new CountedMesh(triangles(1, vrdtest::tintedMaterial(1)), &deletions));
  proxy->mCopyOnWrite = false;
  auto keeper = std::make_unique<GeometryAssetProxyRef>(proxy);
  EXPECT_TRUE(keeper->isCounted());
  EXPECT_TRUE(keeper->sameCounting().isCounted());
  GeometryAssetProxyRef borrowed = GeometryAssetProxyRef::uncounted(*keeper);
  {
    const GeometryAssetProxyRef passedOn = borrowed.sameCounting();
    EXPECT_FALSE(borrowed.isCounted());
    EXPECT_FALSE(passedOn.isCounted());
    EXPECT_EQ(passedOn.get(), proxy);
    EXPECT_EQ(proxy->mRefCount.load(), 1u);
    GeometryAssetProxyRef copied(passedOn);
    EXPECT_TRUE(copied.isCounted());
    EXPECT_EQ(proxy->mRefCount.load(), 2u);
    GeometryAssetProxyRef moved(passedOn.sameCounting());
    EXPECT_FALSE(moved.isCounted());
    GeometryAssetProxyRef movedOn(std::move(moved));
    EXPECT_TRUE(movedOn.isCounted());
    EXPECT_EQ(proxy->mRefCount.load(), 3u);
    GeometryAssetProxyRef assigned;
    assigned = passedOn.sameCounting();
    EXPECT_TRUE(assigned.isCounted());
    EXPECT_EQ(proxy->mRefCount.load(), 4u);
  }
  EXPECT_EQ(proxy->mRefCount.load(), 1u);

  GeometryAssetProxyRef holder(*keeper);
  EXPECT_EQ(proxy->mRefCount.load(), 2u);
  holder.borrow(*keeper);
  EXPECT_FALSE(holder.isCounted());
  EXPECT_EQ(proxy->mRefCount.load(), 1u);
  GeometryAssetProxy::detach(holder);
  EXPECT_NE(holder.get(), proxy);
  EXPECT_TRUE(holder.isCounted());
  EXPECT_EQ(holder->mRefCount.load(), 1u);
  EXPECT_EQ(proxy->mRefCount.load(), 1u);
  GeometryAssetProxy::detach(*keeper);
  EXPECT_EQ(keeper->get(), proxy);

  keeper.reset();
  EXPECT_EQ(deletions, 1);
}

// Test copy on write: an unflagged proxy held once stays; a shared one is
// copied for the detaching holder only; a flagged one is copied even when
// held once, with name, frame and mesh contents in distinct objects.
TEST(GeometryAssetProxy, Detach) {
  int deletions = 0;
  GeometryAssetProxyRef empty;
  GeometryAssetProxy::detach(empty);
  EXPECT_FALSE(empty);

  auto* flagged = new GeometryAssetProxy("asset", new CountedMesh(boxMesh(V(0, 0, 0), V(1, 2, 3)), &deletions));
  flagged->mFrameScale = V(0.5, 1, 2);
  flagged->mFrameOffset = V(0.25, 0, 0);
  const std::string corners = vrdtest::renderCorners(*flagged->mMeshes[0]);
  GeometryAssetProxyRef holder(flagged);
  GeometryAssetProxy::detach(holder);
  EXPECT_EQ(deletions, 1); // the flagged proxy had no other holder
  GeometryAssetProxy* copy = holder.get();
  EXPECT_NE(copy, flagged);
  EXPECT_FALSE(copy->mCopyOnWrite);
  EXPECT_EQ(copy->mRefCount.load(), 1u);
  EXPECT_EQ(copy->mName, "asset");
  EXPECT_EQ(copy->mFrameScale, V(0.5, 1, 2));
  EXPECT_EQ(copy->mFrameOffset, V(0.25, 0, 0));
  ASSERT_EQ(copy->mMeshes.size(), 1u);
  EXPECT_EQ(vrdtest::renderCorners(*copy->mMeshes[0]), corners);

  // Unflagged and held once: kept, meshes and all.
  const Mesh* mesh = copy->mMeshes[0];
  GeometryAssetProxy::detach(holder);
  EXPECT_EQ(holder.get(), copy);
  EXPECT_EQ(holder->mMeshes[0], mesh);
  EXPECT_EQ(copy->mRefCount.load(), 1u);

  // Held twice: the detaching holder gets its own copy, the other keeps the
  // proxy, now held once.
  GeometryAssetProxyRef other(holder);
  GeometryAssetProxy::detach(holder);
  EXPECT_EQ(other.get(), copy);
  EXPECT_NE(holder.get(), copy);
  EXPECT_EQ(copy->mRefCount.load(), 1u);
  EXPECT_EQ(holder->mRefCount.load(), 1u);
  EXPECT_NE(holder->mMeshes[0], mesh);
  EXPECT_EQ(vrdtest::renderCorners(*holder->mMeshes[0]), corners);
  GeometryAssetProxy::detach(other);
  EXPECT_EQ(other.get(), copy);
}

// A mesh with uv sets 0 and 2, one face carrying both layers (set 2's
// block second) and a set-2 coordinate no face uses.
Mesh uvMesh() {
  Mesh mesh("uvs", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {MeshFace({0, 2, 1}), MeshFace({0, 1, 2})});
  mesh.mUVSets[0] = {{0, 0}, {1, 1}, {2, 2}};
  mesh.mUVSets[2] = {{10, 20}, {11, 21}, {12, 22}, {-99, 99}};
  const uint32_t set0[] = {0, 1, 2}, set2[] = {2, 1, 0};
  mesh.mFaces[0].mIndexLayers.setLayer(2, set2, 3);
  mesh.mFaces[0].mIndexLayers.setLayer(0, set0, 3);
  return mesh;
}

// Test the uv range: the block of the asked set, u for axis 0 and v for any
// other, unreferenced coordinates left out, meshes combined, and the float
// limits when nothing is referenced.
TEST(GeometryAssetProxy, UVRange) {
  const double none = 3.4028234663852886e38;
  Mesh second("second", {{0, 0, 0}}, {MeshFace({0, 0, 0})});
  second.mUVSets[2] = {{-5, 50}};
  const uint32_t zeros[] = {0, 0, 0};
  second.mFaces[0].mIndexLayers.setLayer(2, zeros, 3);
  Mesh unused = uvMesh();
  unused.mFaces[0].mIndexLayers = util::FaceIndexLayers();

  struct Case {
    const char* what;
    std::vector<Mesh> meshes;
    size_t uvSet;
    int axis;
    double min, max;
  };
  const Case cases[] = {
      {"set 2 u", {uvMesh()}, 2, 0, 10, 12},
      {"set 2 v", {uvMesh()}, 2, 5, 20, 22},
      {"set 0 v", {uvMesh()}, 0, 1, 0, 2},
      {"two meshes", {uvMesh(), second}, 2, 1, 20, 50},
      {"two meshes u", {second, uvMesh()}, 2, 0, -5, 12},
      {"empty set", {uvMesh()}, 1, 0, none, -none},
      {"set beyond the ten", {uvMesh()}, 12, 0, none, -none},
      {"coordinates no face references", {unused}, 2, 0, none, -none},
      {"no meshes", {}, 0, 0, none, -none},
  };
  for (const Case& c : cases) {
    std::vector<Mesh*> meshes;
    for (const Mesh& mesh : c.meshes)
      meshes.push_back(new Mesh(mesh));
    const GeometryAssetProxy proxy("p", meshes);
    double min = 0, max = 0;
    GeometryAssetProxy::getUVRange(proxy, c.uvSet, c.axis, &min, &max);
    EXPECT_EQ(min, c.min) << c.what;
    EXPECT_EQ(max, c.max) << c.what;
  }
}

// Test the face count without holes: per hole group, over all meshes.
TEST(GeometryAssetProxy, CountFaces) {
  const util::Material material = vrdtest::tintedMaterial(1);
  auto withHoles = [&](uint32_t faces, const util::IndexList& holes) {
    Mesh* mesh = new Mesh(triangles(faces, material));
    mesh->mHoles = holes;
    return mesh;
  };
  const uint32_t end = util::kNoIndex;
  struct Case {
    const char* what;
    std::function<std::vector<Mesh*>()> meshes;
    uint64_t count;
  };
  const Case cases[] = {
      {"no meshes", [&] { return std::vector<Mesh*>(); }, 0},
      {"one face, one hole",
       [&] {
         return std::vector<Mesh*>{withHoles(2, {0, 1, end})};
       },
       1},
      {"two hole groups",
       [&] {
         return std::vector<Mesh*>{withHoles(6, {0, 1, 2, end, 3, 4, end})};
       },
       3},
      {"two meshes",
       [&] {
         return std::vector<Mesh*>{withHoles(2, {0, 1, end}), withHoles(4, {})};
       },
       5},
      {"an outer face without holes",
       [&] {
         return std::vector<Mesh*>{withHoles(3, {0, end, 1, 2, end})};
       },
       2},
      {"more holes than faces",
       [&] {
         return std::vector<Mesh*>{withHoles(2, {0, 1, 1, 1, end}), withHoles(1, {})};
       },
       1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GeometryAssetProxy::countFaces(GeometryAssetProxy("p", c.meshes())), c.count) << c.what;
}

} // namespace
