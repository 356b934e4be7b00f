//===- tests/core/geometry/GeometryBuilderTest.cpp - Building geometries --===//
#include "vrdx/GeometryBuilder.h"

#include "GeometryTestSupport.h"
#include "core/materials/MaterialObjectSupport.h"
#include "support/Thrown.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using vrdtest::makeQuadMesh;
using vrdtest::thrownText;

const auto* const gBuilderEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

const char* const kNoMesh = "VRDX geometry violation: geometry must at least contain one mesh";

std::vector<std::wstring> meshNames(const vrdx::Geometry& geometry) {
  std::vector<std::wstring> names;
  for (const std::shared_ptr<vrdx::Mesh>& mesh : geometry.getMeshes())
    names.push_back(mesh->getName());
  return names;
}

// A geometry of another implementation.
struct ForeignGeometry final : vrdx::Geometry {
  ForeignGeometry() : Geometry(vrdx::URI::create()) {}
  const vrdx::BoundingBox& getBoundingBox() const override { return mBox; }
  const std::vector<std::wstring>& getKeys() const override { return mKeys; }
  bool hasKey(const std::wstring&) const override { return false; }
  uint8_t getType(const std::wstring&) const override { return PT_UNDEFINED; }
  uint8_t getBool(const std::wstring&) const override { return 0; }
  int32_t getInt(const std::wstring&) const override { return 0; }
  double getFloat(const std::wstring&) const override { return 0; }
  const std::wstring& getString(const std::wstring&) const override { return mText; }
  const std::vector<uint8_t>& getBoolArray(const std::wstring&) const override { return mBools; }
  const std::vector<int32_t>& getIntArray(const std::wstring&) const override { return mInts; }
  const std::vector<double>& getFloatArray(const std::wstring&) const override { return mFloats; }
  const std::vector<std::wstring>& getStringArray(const std::wstring&) const override { return mKeys; }
  void* getBlindData(const std::wstring&) const override { return nullptr; }

  vrdx::BoundingBox mBox;
  std::vector<std::wstring> mKeys;
  std::wstring mText;
  std::vector<uint8_t> mBools;
  std::vector<int32_t> mInts;
  std::vector<double> mFloats;
};

// Test that meshes get their indices in call order, across addMesh and
// addMeshes, and that an empty pointer is refused with the builder unchanged.
TEST(GeometryBuilderTest, MeshIndicesFollowCallOrderAndEmptyPointersAreRefused) {
  vrdx::GeometryBuilder builder;
  EXPECT_EQ(builder.addMesh(makeQuadMesh(L"m0", 0, 0, 1, 1)), 0u);
  EXPECT_EQ(builder.addMesh(makeQuadMesh(L"m1", 0, 0, 1, 1)), 1u);
  builder.addMeshes({makeQuadMesh(L"m2", 0, 0, 1, 1), makeQuadMesh(L"m3", 0, 0, 1, 1)});
  EXPECT_EQ(builder.addMesh(makeQuadMesh(L"m4", 0, 0, 1, 1)), 4u);

  EXPECT_EQ(thrownText<std::invalid_argument>([&] { builder.addMesh(nullptr); }), "mesh must not be null");
  EXPECT_EQ(thrownText<std::invalid_argument>([&] {
              builder.addMeshes({makeQuadMesh(L"m5", 0, 0, 1, 1), nullptr});
            }),
            "mesh must not be null");
  EXPECT_EQ(meshNames(*builder.createShared()), (std::vector<std::wstring>{L"m0", L"m1", L"m2", L"m3", L"m4"}));
}

// Test that both create operations refuse a builder without meshes, and that
// the failed reset keeps the URI and the attributes for the next try.
TEST(GeometryBuilderTest, NoMeshIsRefusedAndTheFailedResetKeepsEverything) {
  vrdx::GeometryBuilder builder;
  builder.setURI(vrdx::URI::create(L"file:/kept.obj"));
  builder.setInt(L"floors", 3);
  EXPECT_EQ(thrownText<std::range_error>([&] { builder.createShared(); }), kNoMesh);
  EXPECT_EQ(thrownText<std::range_error>([&] { builder.createSharedAndReset(); }), kNoMesh);

  builder.addMesh(makeQuadMesh(L"m", 0, 0, 1, 1));
  const std::shared_ptr<vrdx::Geometry> geometry = builder.createSharedAndReset();
  EXPECT_EQ(geometry->getURI()->wstring(), L"file:/kept.obj");
  EXPECT_EQ(geometry->getInt(L"floors"), 3);

  // After the reset: the empty URI, no meshes, no attributes.
  EXPECT_EQ(thrownText<std::range_error>([&] { builder.createShared(); }), kNoMesh);
  builder.addMesh(makeQuadMesh(L"n", 0, 0, 1, 1));
  const std::shared_ptr<vrdx::Geometry> fresh = builder.createShared();
  EXPECT_EQ(fresh->getURI(), vrdx::URI::create());
  EXPECT_EQ(meshNames(*fresh), std::vector<std::wstring>{L"n"});
  EXPECT_TRUE(fresh->getKeys().empty());
}

// Test that a later value replaces the earlier, that createShared copies the
// attributes (a setter between two calls changes only the second geometry),
// that blind data is refused and that the messages are never written.
TEST(GeometryBuilderTest, CreateSharedCopiesTheAttributes) {
  vrdx::GeometryBuilder builder;
  builder.addMesh(makeQuadMesh(L"m", 0, 0, 1, 1));
  builder.setString(L"name", L"first");
  builder.setString(L"name", L"second");
  builder.setFloatArray(L"sizes", {1.5, 2.5});
  std::wstring messages = L"untouched";
  const std::shared_ptr<vrdx::Geometry> a = builder.createShared(&messages);
  builder.setString(L"name", L"third");
  builder.setBool(L"flag", 1);
  const std::shared_ptr<vrdx::Geometry> b = builder.createShared(&messages);
  builder.createSharedAndReset(&messages);
  EXPECT_EQ(messages, L"untouched");

  EXPECT_EQ(a->getString(L"name"), L"second");
  EXPECT_FALSE(a->hasKey(L"flag"));
  EXPECT_EQ(b->getString(L"name"), L"third");
  EXPECT_EQ(b->getBool(L"flag"), 1);
  EXPECT_EQ(b->getFloatArray(L"sizes"), (std::vector<double>{1.5, 2.5}));
  EXPECT_EQ(thrownText<std::invalid_argument>([&] { builder.setInt(L"x", 1), builder.setFloat(L"x", 2); }),
            "key already in use");
  int value = 0;
  EXPECT_EQ(thrownText<std::runtime_error>([&] { builder.setBlindData(L"blind", &value); }),
            "blind data not supported");
}

// Test that a builder made from a geometry starts with its URI, meshes and a
// copy of its attributes (an empty store when it has none), and that a
// geometry of another implementation is refused.
TEST(GeometryBuilderTest, BuilderFromAGeometry) {
  vrdx::GeometryBuilder source;
  source.setURI(vrdx::URI::create(L"file:/src.obj"));
  source.addMeshes({makeQuadMesh(L"a", 0, 0, 1, 1), makeQuadMesh(L"b", 2, 2, 3, 3)});
  source.setInt(L"level", 7);
  const std::shared_ptr<vrdx::Geometry> original = source.createShared();

  vrdx::GeometryBuilder copy(*original);
  copy.setInt(L"level", 8);
  const std::shared_ptr<vrdx::Geometry> changed = copy.createShared();
  EXPECT_EQ(changed->getURI(), original->getURI());
  EXPECT_EQ(changed->getMeshes(), original->getMeshes());
  EXPECT_EQ(changed->getInt(L"level"), 8);
  EXPECT_EQ(original->getInt(L"level"), 7);
  EXPECT_EQ(changed->getBoundingBox().getMax(), (std::vector<double>{3, 0, 3}));

  const std::shared_ptr<vrdx::Geometry> bare = std::make_shared<vrdx::GeometryImpl>(
      vrdx::URI::create(), std::vector<std::shared_ptr<vrdx::Mesh>>{makeQuadMesh(L"c", 0, 0, 1, 1)}, nullptr);
  vrdx::GeometryBuilder fromBare(*bare);
  fromBare.setFloat(L"h", 1.0);
  EXPECT_EQ(fromBare.createShared()->getKeys(), std::vector<std::wstring>{L"h"});

  EXPECT_THROW(vrdx::GeometryBuilder{ForeignGeometry()}, std::bad_cast);
}

} // namespace
