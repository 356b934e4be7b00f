//===- tests/core/nested/CollapseTest.cpp - Collapses of hand-built trees -===//
//
// Trees are built by hand: shapes with ids from 1, linked parent to child,
// leaves in state leaf. The collapse must hand tree shapes up by pointer,
// own only its temporaries (id 0) and never change or delete a tree shape;
// under ASan a wrong delete shows at once.
//
//===----------------------------------------------------------------------===//
#include "core/nested/Collapse.h"

#include "core/shapes/Shape.h"
#include "core/shapes/ShapeMaterials.h"
#include "core/tracking/GTNode.h"

#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"
#include "support/ShapeOpsFixture.h"

#include "util/Shader.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using nested::CollapseResult;
using util::Vector3;

/// Shapes of one hand-built tree, owned here, in breadth-first order.
class Tree {
public:
  /// A new shape below \p parent (null for the root) holding \p meshes.
  Shape* add(Shape* parent, std::vector<util::Mesh> meshes, bool leaf = true) {
    auto shape = std::make_unique<Shape>();
    std::vector<util::Mesh*> owned;
    for (util::Mesh& mesh : meshes)
      owned.push_back(new util::Mesh(mesh));
    shape->setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("tree", owned)));
    // The geometry's own coordinates are its place in the tree's frame.
    if (!meshes.empty())
      shape->fitScopeToGeometry(false);
    shape->mId = static_cast<int32_t>(mShapes.size()) + 1;
    shape->mState = leaf ? Shape::STATE_LEAF : Shape::STATE_DERIVED;
    shape->mParent = parent;
    if (parent != nullptr) {
      parent->mChildren.push_back(shape.get());
      parent->mState = Shape::STATE_DERIVED;
    }
    mShapes.push_back(std::move(shape));
    return mShapes.back().get();
  }
  /// Breadth first, as the tree walk lists them (children follow parents
  /// here because they were added level by level).
  std::vector<Shape*> list() const {
    std::vector<Shape*> out;
    for (const auto& shape : mShapes)
      out.push_back(shape.get());
    return out;
  }

private:
  std::vector<std::unique_ptr<Shape>> mShapes;
};

util::Mesh box(double x0, double x1) { return vrdtest::boxMesh(Vector3<double>(x0, 0, 0), Vector3<double>(x1, 1, 1)); }

util::Mesh edgesOnly() {
  util::Mesh mesh("edges");
  mesh.mVertexCoords = {Vector3<double>(0, 0, 0), Vector3<double>(1, 0, 0)};
  mesh.mLines.emplace_back(util::IndexList{0, 1});
  return mesh;
}

/// The result and its ownership, deleted at the end of the scope.
struct Owned {
  explicit Owned(CollapseResult r) : result(r), holder(r.owned ? r.shape : nullptr) {}
  CollapseResult result;
  std::unique_ptr<Shape> holder;
};

uint64_t faceCount(const Shape& shape) { return GeometryAssetProxy::countFaces(*shape.mGeometry); }

bool sameOwnValues(const util::Material& a, const util::Material& b) { return a.getValues() == b.getValues(); }

util::Material emptyMaterial() { return util::Material(util::Shader::getDefaultShader()); }

// Test a tree whose root is the only leaf: append answers the root itself,
// unify a united copy it owns, and a faceless root no result with the
// warning.
TEST(Collapse, RootLeaf) {
  vrdtest::ShapeOpsFixture fixture;
  Tree tree;
  Shape* root = tree.add(nullptr, {box(0, 1)});
  const Owned appended(nested::collapseAppendUnify(tree.list(), nested::APPEND, fixture.processor()));
  EXPECT_EQ(appended.result.shape, root);
  EXPECT_FALSE(appended.result.owned);
  const Owned united(nested::collapseAppendUnify(tree.list(), nested::UNIFY, fixture.processor()));
  ASSERT_NE(united.result.shape, nullptr);
  EXPECT_TRUE(united.result.owned);
  EXPECT_NE(united.result.shape, root);
  EXPECT_EQ(united.result.shape->mId, 0);
  EXPECT_EQ(united.result.shape->mGeometry->mName, "inline");
  EXPECT_EQ(faceCount(*united.result.shape), 6u);
  EXPECT_TRUE(fixture.messages().empty());

  Tree faceless;
  faceless.add(nullptr, {edgesOnly()});
  const Owned none(nested::collapseAppendUnify(faceless.list(), nested::UNIFY, fixture.processor()));
  EXPECT_EQ(none.result.shape, nullptr);
  EXPECT_EQ(fixture.messages(), std::vector<std::wstring>{L"unify operation failed (no faces)."});
}

// Test children an edge-only leaf and a face leaf: the kind is faces, and
// append leaves the edges out with the incompatible-types warning; the
// merged temporary lies in the tree's frame and the tree is untouched.
TEST(Collapse, AppendSkipsMeshesOfAnotherKind) {
  vrdtest::ShapeOpsFixture fixture;
  Tree tree;
  Shape* root = tree.add(nullptr, {box(0, 1)}, false);
  Shape* edges = tree.add(root, {edgesOnly()});
  Shape* faces = tree.add(root, {box(2, 3)});
  const GeometryAssetProxy* facesGeometry = faces->mGeometry.get();
  const Owned merged(nested::collapseAppendUnify(tree.list(), nested::APPEND, fixture.processor()));
  ASSERT_NE(merged.result.shape, nullptr);
  EXPECT_TRUE(merged.result.owned);
  EXPECT_EQ(faceCount(*merged.result.shape), 6u);
  EXPECT_EQ(fixture.messages(),
            std::vector<std::wstring>{L"append failed (incompatible mesh types: 'edges' vs. 'faces'). Skipping mesh."});
  double low = 1e300;
  for (const Vector3<double>& p : vrdtest::placedVertices(*merged.result.shape))
    low = std::min(low, p.x);
  EXPECT_NEAR(low, 2.0, 1e-12);
  EXPECT_EQ(faces->mGeometry.get(), facesGeometry);
  EXPECT_EQ(faces->mGeometry->mMeshes[0]->mVertexCoords[0].x, 2.0);
  (void)edges;
}

// Test the materials of two leaves: different ones go into each leaf's own
// meshes and the result carries the empty material; equal ones leave the
// meshes as they are and the result carries that material.
TEST(Collapse, MaterialsOfTheMergedLeaves) {
  vrdtest::ShapeOpsFixture fixture;
  for (const bool differ : {true, false}) {
    Tree tree;
    Shape* root = tree.add(nullptr, {box(0, 1)}, false);
    Shape* left = tree.add(root, {box(0, 1)});
    Shape* right = tree.add(root, {box(2, 3)});
    left->mMaterial = vrdtest::tintedMaterial(1.0);
    right->mMaterial = vrdtest::tintedMaterial(differ ? 2.0 : 1.0);
    const Owned merged(nested::collapseAppendUnify(tree.list(), nested::APPEND, fixture.processor()));
    ASSERT_NE(merged.result.shape, nullptr);
    const util::Mesh& mesh = *merged.result.shape->mGeometry->mMeshes[0];
    util::Shader shader(L"MeshTestShader");
    const uint64_t key = shader.addKey(L"tint", util::KT_FLOAT, 1);
    std::vector<double> tints;
    for (const util::Material& run : mesh.mMaterials)
      if (const double* tint = run.getFloatPtr(key); tint != nullptr)
        tints.push_back(*tint);
    if (const double* tint = mesh.mMaterial.getFloatPtr(key); tint != nullptr)
      tints.push_back(*tint);
    std::sort(tints.begin(), tints.end());
    tints.erase(std::unique(tints.begin(), tints.end()), tints.end());
    if (differ) {
      EXPECT_TRUE(sameOwnValues(merged.result.shape->mMaterial, emptyMaterial()));
      EXPECT_EQ(tints, (std::vector<double>{1.0, 2.0}));
    } else {
      EXPECT_TRUE(sameOwnValues(merged.result.shape->mMaterial, left->mMaterial));
      EXPECT_TRUE(tints.empty());
    }
    // The tree's meshes never change.
    EXPECT_EQ(left->mGeometry->mMeshes[0]->mMaterial.getFloatPtr(key), nullptr);
  }
}

// Test a branch whose children all ended without geometry, and a pending
// child: neither adds anything, and the collapse goes on above them.
TEST(Collapse, EmptyBranchesAddNothing) {
  vrdtest::ShapeOpsFixture fixture;
  for (const int strategy : {nested::APPEND, nested::UNIFY}) {
    Tree tree;
    Shape* root = tree.add(nullptr, {box(0, 1)}, false);
    Shape* branch = tree.add(root, {box(0, 1)}, false);
    Shape* leaf = tree.add(root, {box(4, 5)});
    Shape* pending = tree.add(root, {box(8, 9)}, false);
    pending->mState = Shape::STATE_PENDING;
    tree.add(branch, {});
    tree.add(branch, {});
    const Owned merged(nested::collapseAppendUnify(tree.list(), strategy, fixture.processor()));
    ASSERT_NE(merged.result.shape, nullptr) << strategy;
    EXPECT_EQ(faceCount(*merged.result.shape), 6u) << strategy;
    double low = 1e300, high = -1e300;
    for (const Vector3<double>& p : vrdtest::placedVertices(*merged.result.shape)) {
      low = std::min(low, p.x);
      high = std::max(high, p.x);
    }
    EXPECT_NEAR(low, 4.0, 1e-12) << strategy;
    EXPECT_NEAR(high, 5.0, 1e-12) << strategy;
    (void)leaf;
  }
}

// Test unify over two overlapping boxes: one closed solid of the union's
// size, in a temporary named "inline".
TEST(Collapse, UnifyFusesOverlappingLeaves) {
  vrdtest::ShapeOpsFixture fixture;
  Tree tree;
  Shape* root = tree.add(nullptr, {box(0, 1)}, false);
  tree.add(root, {box(0, 2)});
  tree.add(root, {box(1, 3)});
  const Owned merged(nested::collapseAppendUnify(tree.list(), nested::UNIFY, fixture.processor()));
  ASSERT_NE(merged.result.shape, nullptr);
  EXPECT_EQ(merged.result.shape->mGeometry->mName, "inline");
  EXPECT_NEAR(merged.result.shape->getGeometryArea(), 3 + 3 + 3 + 3 + 1 + 1, 1e-9);
  EXPECT_TRUE(fixture.messages().empty());
}

// Test a tracked collapse whose root node answers from its single child:
// the answer is the child's entry, not owned; nodes of children marked
// empty are passed over.
TEST(Collapse, TrackedRootAnswersFromItsChild) {
  vrdtest::ShapeOpsFixture fixture;
  Tree tree;
  Shape* root = tree.add(nullptr, {box(0, 1)}, false);
  Shape* leaf = tree.add(root, {box(0, 1)});
  root->setGTNode(std::make_shared<GTNode>());
  auto leafNode = std::make_shared<GTNLeaf>(MeshTrackerPtr());
  auto emptyNode = std::make_shared<GTNode>();
  root->mGTNode->mChildren.push_back(emptyNode);
  root->mGTNode->mChildren.push_back(leafNode);
  leaf->setGTNode(leafNode);
  const Owned answer(nested::collapseTracked(tree.list(), nested::MODIFY, fixture.processor()));
  EXPECT_EQ(answer.result.shape, leaf);
  EXPECT_FALSE(answer.result.owned);
}

} // namespace
