//===- tests/codecs/i3s/I3sNodeMeshTest.cpp - Node meshes of material groups
//
// Node meshes from MeshBuilder meshes: the buffer layout, merging, group
// removal with the owner's attributes, copies, boxes, group sizes, face
// ranges and the texel size recomputed by Python.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/I3SCoordSys.h"
#include "codecs/i3s/I3sMesh.h"
#include "codecs/i3s/Layer.h"
#include "codecs/i3s/Store.h"
#include "codecs/i3s/TreeNode.h"

#include "IdentityFrame.h"

#include "support/PythonOracle.h"

#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using MeshPtr = std::shared_ptr<vrdx::Mesh>;
using MaterialPtr = std::shared_ptr<vrdx::Material>;

// x squared, so that transforming only the two corners shows.
class SquaringFrame : public vrdtest::IdentityFrame {
public:
  i3s::Vector3 toScenePosition(const i3s::Vector3& p) override { return {p[0] * p[0], p[1] + 100, p[2]}; }
};

// \p faces triangles in a row along x from \p x0, uv = (x, z) scaled by \p uvScale.
MeshPtr strip(uint32_t faces, double x0 = 0.0, double uvScale = 0.0) {
  vrdx::MeshBuilder builder;
  for (uint32_t f = 0; f < faces; ++f) {
    const double x = x0 + f;
    const uint32_t base = 3 * f;
    builder.addVertexCoords(std::vector<double>{x, 0, 0, x + 1, 0, 0, x, 0, 1});
    if (uvScale > 0)
      builder.addUVCoords(0, std::vector<double>{x * uvScale, 0, (x + 1) * uvScale, 0, x * uvScale, uvScale});
    builder.addFace({base, base + 1, base + 2}, {}, 0, {},
                    uvScale > 0 ? std::vector<std::vector<uint32_t>>{{base, base + 1, base + 2}}
                                : std::vector<std::vector<uint32_t>>{});
  }
  return builder.createSharedAndReset();
}

MaterialPtr plainMaterial() {
  vrdx::MaterialBuilder builder;
  return builder.createShared();
}

i3s::FeatureGroup feature(uint64_t id, std::vector<std::pair<uint64_t, std::vector<MeshPtr>>> parts) {
  static const MaterialPtr material = plainMaterial();
  i3s::FeatureGroup group;
  group.featureId = id;
  for (auto& [key, meshes] : parts) {
    i3s::MeshPart part;
    part.groupKey = key;
    for (MeshPtr& mesh : meshes)
      part.pairs.emplace_back(std::move(mesh), material);
    group.parts.push_back(std::move(part));
  }
  return group;
}

class I3sNodeMesh : public ::testing::Test {
protected:
  I3sNodeMesh() : mLayer("a", 0, 2, mFrame) {}
  std::shared_ptr<i3s::I3sMesh> mesh(const std::vector<i3s::FeatureGroup>& features, std::set<uint64_t> shapes = {0}) {
    return std::make_shared<i3s::I3sMesh>(features, std::move(shapes), mLayer.getStore());
  }
  SquaringFrame mFrame;
  i3s::Layer mLayer;
};

std::vector<uint64_t> offsets(const i3s::GeometryLayout& l) {
  return {l.faceCount,   l.positionOffset,  l.positionBytes,  l.normalOffset,    l.normalBytes,
          l.uv0Offset,   l.uv0Bytes,        l.colorOffset,    l.colorBytes,      l.regionOffset,
          l.regionBytes, l.featureIdOffset, l.featureIdBytes, l.faceRangeOffset, l.faceRangeBytes};
}

// Test the layout for (F, N) = (1, 1), (3, 2), (0, 0), the last faces per feature, face ranges as
// 32-bit pairs, and a feature whose meshes are all null (last = first - 1).
TEST_F(I3sNodeMesh, Layout) {
  struct Case {
    std::vector<i3s::FeatureGroup> features;
    uint64_t f, n;
    std::vector<uint64_t> lastFaces;
  };
  const std::vector<Case> cases = {
      {{feature(4, {{0, {strip(1)}}})}, 1, 1, {0}},
      {{feature(2, {{0, {strip(1)}}, {1, {strip(1)}}}), feature(9, {{0, {nullptr, strip(1)}}})}, 3, 2, {1, 2}},
      {{}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    const auto m = mesh(c.features);
    const i3s::GeometryLayout& l = m->getLayout();
    const uint64_t F = c.f, N = c.n;
    EXPECT_EQ((std::vector<uint64_t>{F, 8, 36 * F, 8 + 36 * F, 36 * F, 8 + 72 * F, 24 * F, 8 + 96 * F, 12 * F,
                                     8 + 108 * F, 24 * F, 8 + 132 * F, 8 * N, 8 + 132 * F + 8 * N, 8 * N}),
              offsets(l))
        << F;
    EXPECT_EQ(8 + 132 * F + 16 * N, l.getTotalBytes());
    EXPECT_EQ(c.lastFaces, l.lastFaces);
    EXPECT_EQ(&l, &m->getLayout()) << "computed once";
  }
  const auto m = mesh({feature(1, {{0, {strip(2)}}}), feature(2, {{5, {nullptr}}}), feature(3, {{0, {strip(1)}}})});
  EXPECT_EQ((std::pair<int32_t, int32_t>{0, 1}), m->getFaceRange(1));
  EXPECT_EQ((std::pair<int32_t, int32_t>{2, 1}), m->getFaceRange(2));
  EXPECT_EQ((std::pair<int32_t, int32_t>{2, 2}), m->getFaceRange(3));
  EXPECT_THROW(m->getFaceRange(7), std::out_of_range);
}

// Test mergeFrom: into an empty mesh the other's features and a copy of its layout; a common feature
// with a common and a new group key appends to the one and adds the other, dropping the layout; the
// box reset, shape indices and box flag kept; an empty mesh merged into itself unchanged.
TEST_F(I3sNodeMesh, MergeFrom) {
  const auto other = mesh({feature(1, {{3, {strip(1)}}, {4, {strip(2)}}})}, {7});
  const i3s::GeometryLayout& otherLayout = other->getLayout();
  const auto empty = mesh({}, {5});
  empty->mBoundingBox.add(1, 2, 3);
  empty->mBoxComputed = true;
  empty->mergeFrom(*other);
  EXPECT_EQ(other->getFeatureIds(), empty->getFeatureIds());
  EXPECT_EQ(offsets(otherLayout), offsets(empty->getLayout()));
  EXPECT_NE(&otherLayout, &empty->getLayout());
  EXPECT_FALSE(empty->mBoundingBox.isModified());
  EXPECT_TRUE(empty->mBoxComputed);
  EXPECT_EQ((std::set<uint64_t>{5}), empty->getShapeIndices());

  const auto here = mesh({feature(1, {{3, {strip(1)}}}), feature(2, {{8, {strip(1)}}})});
  (void)here->getLayout();
  here->mergeFrom(*other);
  EXPECT_EQ((std::vector<uint64_t>{1, 2}), here->getFeatureIds());
  EXPECT_EQ(2u, here->getFeatures().at(1).at(3).size());
  EXPECT_EQ(1u, here->getFeatures().at(1).at(4).size());
  EXPECT_EQ(5u, here->getLayout().faceCount);
  EXPECT_EQ((std::vector<uint64_t>{3, 4}), here->getLayout().lastFaces);

  const auto self = mesh({});
  self->mergeFrom(*self);
  EXPECT_TRUE(self->getFeatureIds().empty());
}

// Test removeGroup: the last group of a feature takes the feature and its attribute entry with it and
// the next layout is one feature shorter; another group of a feature only goes itself; an unknown key
// drops only the layout and resets the box; the first feature holding the key loses it.
TEST_F(I3sNodeMesh, RemoveGroup) {
  i3s::TreeNode node(mLayer.getStore());
  node.attributes = std::make_shared<i3s::AttributeStorageImpl>(
      std::vector<i3s::AttributeStorageImpl::Entry>{{1, nullptr}, {2, nullptr}, {3, nullptr}});
  const auto m = mesh({feature(1, {{10, {strip(1)}}, {11, {strip(1)}}}), feature(2, {{12, {strip(1)}}}),
                       feature(3, {{12, {strip(2)}}})});
  m->mOwner = &node;
  EXPECT_EQ(3u, m->getLayout().featureIdBytes / 8);
  m->removeGroup(12);
  EXPECT_EQ((std::vector<uint64_t>{1, 3}), m->getFeatureIds());
  EXPECT_EQ(2u, m->getLayout().featureIdBytes / 8);
  ASSERT_EQ(2u, node.attributes->size());
  EXPECT_EQ(3u, node.attributes->getFeatureId(1));
  m->removeGroup(11);
  EXPECT_EQ((std::vector<uint64_t>{1, 3}), m->getFeatureIds());
  EXPECT_EQ(2u, node.attributes->size());
  m->mBoundingBox.add(1, 1, 1);
  m->removeGroup(99);
  EXPECT_FALSE(m->mBoundingBox.isModified());
  EXPECT_EQ((std::vector<uint64_t>{1, 3}), m->getFeatureIds());
  EXPECT_EQ(3u, m->getLayout().faceCount);
  m->removeGroup(12);
  EXPECT_EQ((std::vector<uint64_t>{1}), m->getFeatureIds());
  EXPECT_EQ(1u, node.attributes->size());
}

// Test copies, boxes, group sizes and vertex order: a copy has no shape indices, no box flag and its
// own layout; the scene box spans only the two transformed corners; an unknown id gives an empty box.
TEST_F(I3sNodeMesh, CopiesBoxesAndSizes) {
  const auto m = mesh(
      {feature(1, {{2, {strip(1, -3.0), strip(1, 1.0)}}, {1, {strip(2, 5.0)}}}), feature(4, {{0, {strip(1, 10.0)}}})},
      {3, 4});
  m->mBoxComputed = true;
  (void)m->getLayout();
  const i3s::I3sMesh copy(*m);
  EXPECT_TRUE(copy.getShapeIndices().empty());
  EXPECT_FALSE(copy.mBoxComputed);
  EXPECT_EQ(offsets(m->getLayout()), offsets(copy.getLayout()));
  EXPECT_NE(&m->getLayout(), &copy.getLayout());
  EXPECT_EQ(m->getFeatureIds(), copy.getFeatureIds());

  EXPECT_EQ((std::vector<double>{-3, 0, 0}), m->getFeatureBox(1).getMin());
  EXPECT_EQ((std::vector<double>{7, 0, 1}), m->getFeatureBox(1).getMax());
  EXPECT_FALSE(m->getFeatureBox(2).isModified());
  const vrdx::BoundingBox scene = m->getSceneFeatureBox(1);
  // Corners (-3, 0, 0) and (7, 0, 1) become (9, 100, 0) and (49, 100, 1); x = 0 in between is not seen.
  EXPECT_EQ((std::vector<double>{9, 100, 0}), scene.getMin());
  EXPECT_EQ((std::vector<double>{49, 100, 1}), scene.getMax());

  const std::vector<i3s::GroupSize> sizes = m->getGroupSizes();
  ASSERT_EQ(3u, sizes.size());
  EXPECT_EQ((std::vector<uint64_t>{1, 2, 0}),
            (std::vector<uint64_t>{sizes[0].groupKey, sizes[1].groupKey, sizes[2].groupKey}));
  EXPECT_EQ((std::vector<uint64_t>{2 * 132 + 16, 2 * (132 + 16), 132 + 16}),
            (std::vector<uint64_t>{sizes[0].bytes, sizes[1].bytes, sizes[2].bytes}));
  EXPECT_EQ((std::vector<double>{5, 0, 0}), sizes[0].box.getMin());

  std::vector<double> coords;
  m->collectVertexCoords(coords);
  ASSERT_EQ(5u * 9u, coords.size());
  // The first x of each face: group 1 (two faces), then group 2's two meshes, then feature 4.
  EXPECT_EQ((std::vector<double>{5, 6, -3, 1, 10}),
            (std::vector<double>{coords[0], coords[9], coords[18], coords[27], coords[36]}));
}

// Test the texel size with hand-made region records against the same formula in Python: the U scale
// over (uMax - uMin) * scaleU and the atlas width, V likewise, positive values only, then the mean;
// 0 when nothing counts (no uv set, no record).
TEST_F(I3sNodeMesh, TexelSize) {
  VRD_REQUIRE_PYTHON();
  common::TextureAtlas::MaterialComparator comparator;
  const MeshPtr a = strip(1, 0.0, 0.5);
  const MeshPtr b = strip(2, 3.0, 0.25);
  const auto m = mesh({feature(1, {{0, {a, b, strip(1)}}})});
  common::TextureAtlas::RegionMapping region;
  region.material = m->getFeatures().at(1).at(0).at(0).second;
  region.uMin = 0.1;
  region.uMax = 0.6;
  region.vMin = 0.2;
  region.vMax = 0.45;
  region.scaleU = 2.0;
  region.scaleV = 0.5;
  const double got = m->getTexelSize({region}, comparator, 512, 256);
  std::string input;
  for (const MeshPtr& mesh : {a, b}) {
    const auto s = common::TextureAtlas::computeUVScale(*mesh);
    vrdtest::appendOracleNumbers(input, s.data(), 2);
  }
  input += "\n";
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(R"PY(
import sys
vals = [float(t) for t in sys.stdin.read().split()]
total, count = 0.0, 0
for i in range(0, len(vals), 2):
    u = vals[i] / ((0.6 - 0.1) * 2.0)
    v = vals[i + 1] / ((0.45 - 0.2) * 0.5)
    if u > 0: total += u / 512; count += 1
    if v > 0: total += v / 256; count += 1
print(repr(total / count if count else 0.0))
)PY",
                                                                                      input));
  ASSERT_EQ(1u, expected.size());
  EXPECT_DOUBLE_EQ(expected[0], got);
  EXPECT_GT(got, 0.0);
  EXPECT_EQ(0.0, m->getTexelSize({}, comparator, 512, 256));
  EXPECT_EQ(0.0, mesh({feature(1, {{0, {strip(3)}}})})->getTexelSize({region}, comparator, 512, 256));
}

} // namespace
