//===- tests/core/shapeops/MaterialBuiltinsTest.cpp - Colour, material reset, clean-up ===//
#include "core/materials/MaterialObjectSupport.h"
#include "core/processor/MaterialEditCache.h"
#include "core/values/Array.h"

#include "support/MeshFixtures.h"
#include "support/ShapeOpsFixture.h"

#include "util/BuiltinShaderKeyTable.h"
#include "util/Shader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

const auto* const gShaderEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

using vrdtest::EnumArgument;
using vrdtest::ShapeOpsFixture;

std::vector<double> colourOf(const Shape& shape) {
  const double* rgb = shape.mMaterial.diffuseColor();
  return rgb == nullptr ? std::vector<double>() : std::vector<double>(rgb, rgb + 3);
}

double opacityOf(const Shape& shape) {
  return shape.mMaterial.getFloatItem(util::BuiltinShaderKeyIds[util::ROW_OPACITY], 0);
}

/// Calls color(string) with \p text.
void colourText(ShapeOpsFixture& fixture, const std::wstring& text) {
  fixture.processor().mOperandStack.pushObject(StackObject(std::make_shared<std::wstring>(text)));
  fixture.processor().callBuiltin(fixture.processor().mOperandStack, BuiltinDispatch::findRow("color", "string"));
}

// Test the colour texts: both cases of digits, the alpha part, a bad alpha
// part (the colour stays set), and the texts that change nothing.
TEST(MaterialBuiltins, ColourTexts) {
  for (const std::wstring& text : {std::wstring(L"#ff8000"), std::wstring(L"#FF8000")}) {
    ShapeOpsFixture fixture;
    colourText(fixture, text);
    EXPECT_EQ((std::vector<double>{1.0, 128 / 255.0, 0.0}), colourOf(fixture.shape()));
    EXPECT_TRUE(fixture.messages().empty());
  }
  {
    ShapeOpsFixture fixture;
    colourText(fixture, L"#ff800080");
    EXPECT_EQ((std::vector<double>{1.0, 128 / 255.0, 0.0}), colourOf(fixture.shape()));
    EXPECT_EQ(128 / 255.0, opacityOf(fixture.shape()));
  }
  {
    ShapeOpsFixture fixture;
    const double opacity = opacityOf(fixture.shape());
    colourText(fixture, L"#ff8000zz");
    EXPECT_EQ((std::vector<double>{1.0, 128 / 255.0, 0.0}), colourOf(fixture.shape()));
    EXPECT_EQ(opacity, opacityOf(fixture.shape()));
    EXPECT_EQ(std::vector<std::wstring>{L"Color with invalid alpha argument '#ff8000zz', ignoring alpha."},
              fixture.messages());
  }
  for (const std::wstring& text : {std::wstring(L"ff8000"), std::wstring(L"#ff800"), std::wstring(L"#gg8000"),
                                   std::wstring(L"#ff80000"), std::wstring()}) {
    ShapeOpsFixture fixture;
    const util::Material before = fixture.shape().mMaterial;
    colourText(fixture, text);
    EXPECT_TRUE(before == fixture.shape().mMaterial) << std::string(text.begin(), text.end());
    EXPECT_EQ(std::vector<std::wstring>{L"Color with invalid argument '" + text + L"', ignoring operation."},
              fixture.messages());
  }
}

// Test the float forms: values out of range warn once with the values as
// given and are clamped; a value that is no number counts as out of range
// and becomes 0, infinities clamp, so no NaN reaches the material (the
// dispatch's checked floats already replace them; the setter does not
// rely on that).
TEST(MaterialBuiltins, ColourValuesClamped) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  {
    ShapeOpsFixture fixture;
    fixture.call("color", "float,float,float", 1.5, -0.2, 0.5);
    EXPECT_EQ((std::vector<double>{1.0, 0.0, 0.5}), colourOf(fixture.shape()));
    EXPECT_EQ(std::vector<std::wstring>{L"Color with invalid arguments '1.500000, -0.200000, 0.500000', value will be "
                                        L"clamped to [0.0,1.0]."},
              fixture.messages());
  }
  {
    ShapeOpsFixture fixture;
    fixture.call("color", "float,float,float,float", 0.25, 2.0, 0.5, -1.0);
    EXPECT_EQ((std::vector<double>{0.25, 1.0, 0.5}), colourOf(fixture.shape()));
    EXPECT_EQ(0.0, opacityOf(fixture.shape()));
    EXPECT_EQ(std::vector<std::wstring>{L"Color with invalid arguments '0.250000, 2.000000, 0.500000, -1.000000', "
                                        L"value will be clamped to [0.0,1.0]."},
              fixture.messages());
  }
  {
    // Through the dispatch the checked float arguments arrive as 0 already.
    ShapeOpsFixture fixture;
    fixture.call("color", "float,float,float", nan, 0.0, 0.0);
    EXPECT_EQ((std::vector<double>{0.0, 0.0, 0.0}), colourOf(fixture.shape()));
    EXPECT_EQ(std::vector<std::wstring>{L"parameter 1 is NaN, replacing it with 0."}, fixture.messages());
  }
  {
    // Called directly, the colour setter clamps what is no number itself.
    ShapeOpsFixture fixture;
    fixture.processor().color(nan, 0.0, 0.0);
    EXPECT_EQ((std::vector<double>{0.0, 0.0, 0.0}), colourOf(fixture.shape()));
    EXPECT_EQ(std::vector<std::wstring>{L"Color with invalid arguments 'nan, 0.000000, 0.000000', value will be "
                                        L"clamped to [0.0,1.0]."},
              fixture.messages());
  }
  {
    ShapeOpsFixture fixture;
    fixture.processor().color(0.5, inf, -inf, nan);
    EXPECT_EQ((std::vector<double>{0.5, 1.0, 0.0}), colourOf(fixture.shape()));
    EXPECT_EQ(0.0, opacityOf(fixture.shape()));
    EXPECT_EQ(std::vector<std::wstring>{L"Color with invalid arguments '0.500000, inf, -inf, nan', value will be "
                                        L"clamped to [0.0,1.0]."},
              fixture.messages());
  }
  ShapeOpsFixture fixture;
  fixture.call("color", "float,float,float,float", 0.1, 0.2, 0.3, 0.4);
  EXPECT_EQ((std::vector<double>{0.1, 0.2, 0.3}), colourOf(fixture.shape()));
  EXPECT_EQ(0.4, opacityOf(fixture.shape()));
  EXPECT_TRUE(fixture.messages().empty());
}

// Test the colour table of the memo: two shapes coloured alike from the
// same material share one interned result, the second a hit; a hit moves
// its entry to the front, so after 64 further colours the 65th evicts the
// least recently used one instead.
TEST(MaterialBuiltins, ColourMemo) {
  ShapeOpsFixture fixture;
  Processor& processor = fixture.processor();
  materialedit::Table<std::vector<double>>& table = processor.materialEditCache().mFloatArrays;
  const util::Material start = fixture.shape().mMaterial;
  fixture.call("color", "float,float,float", 0.2, 0.4, 0.6);
  const util::Material first = fixture.shape().mMaterial;
  EXPECT_EQ(1u, table.size());
  fixture.shape().mMaterial = start;
  fixture.call("color", "float,float,float", 0.2, 0.4, 0.6);
  EXPECT_EQ(1u, table.size()) << "the second colouring is a hit";
  EXPECT_TRUE(first == fixture.shape().mMaterial);

  for (int k = 1; k < 64; ++k) {
    fixture.shape().mMaterial = start;
    fixture.call("color", "float,float,float", k / 100.0, 0.0, 0.0);
  }
  EXPECT_EQ(64u, table.size());
  // The first colour is now the least recently used; a hit makes it the most
  // recent, so the 65th key evicts the colour (0.01, 0, 0) instead.
  const util::Material edit(start);
  const std::wstring name = L"material.color";
  const std::vector<double> firstKey{0.2, 0.4, 0.6}, secondKey{0.01, 0.0, 0.0};
  ASSERT_NE(nullptr, table.find({edit, name, firstKey}));
  fixture.shape().mMaterial = start;
  fixture.call("color", "float,float,float", 0.9, 0.9, 0.9);
  EXPECT_EQ(64u, table.size());
  EXPECT_NE(nullptr, table.find({edit, name, firstKey}));
  EXPECT_EQ(nullptr, table.find({edit, name, secondKey}));
}

GC::StringArrayPtr strings(const std::vector<std::wstring>& texts) {
  auto elements = std::make_shared<std::vector<GC::StringPtr>>();
  for (const std::wstring& text : texts)
    elements->push_back(std::make_shared<std::wstring>(text));
  return GC::makeArray(std::move(elements), 1);
}

void setMaterial(ShapeOpsFixture& fixture, const std::vector<std::wstring>& texts) {
  fixture.processor().mOperandStack.pushObject(StackObject(strings(texts)));
  fixture.processor().callBuiltin(fixture.processor().mOperandStack,
                                  BuiltinDispatch::findRow("setMaterial", "StringArray"));
}

// Test setMaterial: pairs set, an odd array warns and drops its last entry,
// and two arrays whose strings join to one text are different edits on one
// worker.
TEST(MaterialBuiltins, SetMaterialFromPairs) {
  ShapeOpsFixture fixture;
  const util::Material start = fixture.shape().mMaterial;
  setMaterial(fixture, {L"name", L"wall", L"color.r"});
  EXPECT_EQ(L"wall", *fixture.shape().mMaterial.getStringPtr(util::BuiltinShaderKeyIds[util::ROW_NAME]));
  EXPECT_EQ(std::vector<std::wstring>{L"material has illegal size 3, should be multiple of 2 - ignoring last entry."},
            fixture.messages());

  fixture.shape().mMaterial = start;
  setMaterial(fixture, {L"name", L"wall", L"opacity", L"0.5"});
  const util::Material pairs = fixture.shape().mMaterial;
  fixture.shape().mMaterial = start;
  setMaterial(fixture, {L"name", L"wallopacity0.5"});
  EXPECT_FALSE(pairs == fixture.shape().mMaterial);
  EXPECT_EQ(L"wallopacity0.5", *fixture.shape().mMaterial.getStringPtr(util::BuiltinShaderKeyIds[util::ROW_NAME]));
}

/// Gives \p shape a box of its own (its proxy not shared).
void giveBox(Shape& shape) {
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy(
      "box", new util::Mesh(vrdtest::boxMesh(util::Vector3<double>(0, 0, 0), util::Vector3<double>(1, 1, 1))))));
}

// Test the resets: the shape's material, the geometry's (on a shared proxy
// only this shape's copy), both, and a value that does nothing.
TEST(MaterialBuiltins, ResetMaterial) {
  const util::Material standard(util::Shader::getDefaultShader());
  for (int target = 0; target <= 3; ++target) {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    giveBox(shape);
    fixture.call("color", "float,float,float", 0.3, 0.3, 0.3);
    const util::Material coloured = shape.mMaterial;
    util::Material meshMaterial = shape.mMaterial;
    shape.mGeometry->mMeshes[0]->setMaterial(meshMaterial);
    Shape other(shape, false);
    fixture.call("resetMaterial", "MaterialTargetSelector", EnumArgument{target});
    EXPECT_EQ(target == 0 || target == 2, shape.mMaterial == standard) << target;
    EXPECT_EQ(target == 1 || target == 2, shape.mGeometry->mMeshes[0]->mMaterial == standard) << target;
    EXPECT_TRUE(other.mGeometry->mMeshes[0]->mMaterial == coloured) << "the other shape's meshes stay";
  }
  ShapeOpsFixture fixture;
  fixture.call("color", "float,float,float", 0.3, 0.3, 0.3);
  fixture.call("resetMaterial", "");
  EXPECT_TRUE(fixture.shape().mMaterial == standard);
}

/// A unit box whose corners are split per side: welding joins them.
void giveSplitBox(Shape& shape) {
  shape.setGeometryProxy(
      GeometryAssetProxyRef(new GeometryAssetProxy("split box", new util::Mesh(vrdtest::boxWithSplitCorners()))));
  Shape::alignScopeToGeometry(shape, 1);
}

// Test the clean-up: a tolerance of 3 acts as 1, a change refits the scope
// (the geometry keeps its place), and a clean-up that would delete
// everything keeps the geometry with an error.
TEST(MaterialBuiltins, CleanupGeometry) {
  std::vector<uint64_t> vertexCounts;
  for (const double tolerance : {3.0, 1.0}) {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    giveSplitBox(shape);
    fixture.call("cleanupGeometry", "ComponentSelector,float", EnumArgument{3}, tolerance);
    vertexCounts.push_back(GeometryAssetProxy::countVertices(*shape.mGeometry));
    EXPECT_TRUE(fixture.messages().empty());
    EXPECT_NEAR(1.0, shape.mScopeSize.x, 1e-12);
  }
  EXPECT_EQ(vertexCounts[0], vertexCounts[1]);
  EXPECT_LT(vertexCounts[0], 24u);

  ShapeOpsFixture fixture;
  Shape& shape = fixture.shape();
  // Faces far smaller than the squared weld distance: all of them go.
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy(
      "tiny", new util::Mesh(vrdtest::boxMesh(util::Vector3<double>(0, 0, 0), util::Vector3<double>(1, 1, 1))))));
  shape.mScopeSize = util::Vector3<double>(1e-4, 1e-4, 1e-4);
  const GeometryAssetProxy* before = shape.mGeometry.get();
  fixture.call("cleanupGeometry", "ComponentSelector,float", EnumArgument{2}, 0.5);
  EXPECT_EQ(before, shape.mGeometry.get());
  EXPECT_EQ(std::vector<std::wstring>{L"Whole geometry deleted, ignoring operation (keeping original geometry)."},
            fixture.messages());
}

} // namespace
