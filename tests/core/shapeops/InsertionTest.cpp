//===- tests/core/shapeops/InsertionTest.cpp - Assets, primitives, tags ---===//
//
// The insert built-ins over assets decoded from recipes; the primitives
// over the built-in geometry; tag, texture and trim on the fixture's shape.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/TagNameTable.h"
#include "core/derivation/TagUtils.h"
#include "core/logging/RecordingLogHandler.h"
#include "InsertionFixtures.h"

#include "util/BuiltinShaderKeyTable.h"
#include "util/StringConversion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using util::Vector3;
using vrdinsert::decodeCount;
using vrdinsert::EnumArgument;
using vrdinsert::InsertWorld;
using vrdinsert::V;

/// The box of the shape's geometry where the shape puts it.
util::BoundingBox placedBox(const Shape& shape) {
  util::BoundingBox box{DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (const V& p : vrdtest::placedVertices(shape))
    for (int k = 0; k < 3; ++k) {
      box[k] = std::min(box[k], p[k]);
      box[k + 3] = std::max(box[k + 3], p[k]);
    }
  return box;
}

void expectBox(const util::BoundingBox& actual, const util::BoundingBox& expected, const std::string& what) {
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(actual[k], expected[k], 1e-9) << what << " bound " << k;
}

void expectVector(const V& actual, const V& expected, const std::string& what) {
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(actual[k], expected[k], 1e-9) << what << " axis " << k;
}

} // namespace

// Test the built-in keys without any resolve-map entry: the cube as it is,
// the bare sphere name completed to its default counts.
TEST(InsertionTest, BuiltinKeys) {
  InsertWorld w;
  w.insert(L"builtin:cube");
  EXPECT_TRUE(w.fixture.messages().empty());
  EXPECT_EQ(w.shape().mGeometry->mName, "builtin:cube");
  w.insert(L"builtin:sphere");
  EXPECT_TRUE(w.fixture.messages().empty());
  EXPECT_EQ(w.shape().mGeometry->mName, "builtin:sphere_16_16");
  EXPECT_TRUE(w.problems().empty());
}

// Test a missing key: the unknown asset with an error at every call and one
// problem record; a decoder's standard exception gives its text, anything
// else "Unspecified error.".
TEST(InsertionTest, MissingAndFailingAssets) {
  InsertWorld w({{L"std.box", "throw std bad box\n"}, {L"other.box", "throw other\n"}});
  w.insert(L"missing.obj");
  w.insert(L"missing.obj");
  const std::string unknown = w.shape().mGeometry->mName;
  EXPECT_NE(unknown.find("unknown"), std::string::npos) << unknown;
  const std::wstring error =
      L"Asset 'missing.obj' (project ''): error, using '" + util::toUTF16FromUTF8(unknown) + L"'.";
  EXPECT_EQ(w.fixture.messages(), (std::vector<std::wstring>{error, error}));
  w.insert(L"std.box");
  w.insert(L"other.box");
  const auto problems = w.problems();
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0]->level, 0);
  EXPECT_EQ(problems[0]->key, L"missing.obj");
  ASSERT_TRUE(problems[0]->uri);
  EXPECT_TRUE(problems[0]->uri->wstring().empty());
  EXPECT_EQ(problems[0]->message, L"Geometry asset not found in ResolveMap.");
  EXPECT_EQ(problems[1]->message, L"bad box");
  EXPECT_EQ(problems[2]->message, L"Unspecified error.");
}

// Test decoder warnings: with clean-up they go to the cache entry (level 1)
// and nothing is reported; without, they are reported at once, every call
// decodes again and nothing is cached, but a failing key still is.
TEST(InsertionTest, WarningsAndNoCleanup) {
  InsertWorld w({{L"a.box", "warn odd\nbox 0 0 0 1 1 1\n"}, {L"b.box", "warn odd\nbox 0 0 0 1 1 1\n"}});
  decodeCount() = 0;
  w.insert(L"a.box");
  w.insert(L"a.box");
  EXPECT_TRUE(w.fixture.messages().empty());
  EXPECT_EQ(decodeCount(), 1);
  auto problems = w.problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0]->level, 1);
  EXPECT_EQ(problems[0]->message, L"odd");

  // Without the host cache every load reaches the decoder.
  w.world.mContext->mCache = nullptr;
  w.insert(L"b.box", 0, 0, 1);
  w.insert(L"b.box", 0, 0, 1);
  EXPECT_EQ(decodeCount(), 3) << "no asset cache without clean-up";
  const std::wstring warning = L"Asset 'b.box' (project ''): warning: 'odd'";
  EXPECT_EQ(w.fixture.messages(), (std::vector<std::wstring>{warning, warning}));
  EXPECT_EQ(w.world.mContext->mAssetCaches.mInsertedGeometry.find(L"", L"b.box"), nullptr);
  w.insert(L"gone.box", 0, 0, 1);
  EXPECT_NE(w.world.mContext->mAssetCaches.mInsertedGeometry.find(L"", L"gone.box"), nullptr);
}

// Test the three insert modes and the z-up option on a box (1..3, 0..2,
// -1..1) in a 4 x 4 x 4 scope; values worked out by hand.
TEST(InsertionTest, InsertModes) {
  struct Case {
    const wchar_t* key;
    int32_t up, mode;
    V position, size;
    util::BoundingBox placed;
  } cases[] = {
      {L"box.box", 0, 0, V(0, 0, 0), V(4, 4, 4), {0, 0, 0, 4, 4, 4}},
      {L"box.box", 0, 1, V(1, 0, -1), V(2, 2, 2), {1, 0, -1, 3, 2, 1}},
      {L"box.box", 0, 2, V(1, 0, 1), V(2, 2, 2), {1, 0, 1, 3, 2, 3}},
      // z up: (x, y, z) -> (x, z, -y).
      {L"box.box", 1, 1, V(1, -1, -2), V(2, 2, 2), {1, -1, -2, 3, 1, 0}},
      {L"tall.box", 1, 1, V(0, 0, -2), V(1, 5, 2), {0, 0, -2, 1, 5, 0}},
      {L"tall.box", 1, 2, V(1.5, 0, 1), V(1, 5, 2), {1.5, 0, 1, 2.5, 5, 3}},
  };
  for (const Case& c : cases) {
    InsertWorld w({{L"box.box", "box 1 0 -1 3 2 1\n"}, {L"tall.box", "box 0 0 0 1 2 5\n"}});
    w.insert(c.key, c.up, c.mode);
    const std::string what = util::toUTF8FromUTF16(c.key) + " up " + std::to_string(c.up) + " mode " +
                             std::to_string(c.mode);
    expectVector(w.shape().mScopePosition, c.position, what + " position");
    expectVector(w.shape().mScopeSize, c.size, what + " size");
    expectBox(placedBox(w.shape()), c.placed, what);
    EXPECT_TRUE(w.fixture.messages().empty()) << what;
  }
}

// Test an asset centred far off: inserted with its position kept it is
// recentred, warned about and still lands where its coordinates say; loaded
// without an offset it is neither moved nor warned about.
TEST(InsertionTest, FarAssetRecentred) {
  InsertWorld w({{L"far.box", "box 19999 0 0 20001 1 1\n"}});
  w.insert(L"far.box", 0, 1);
  const auto messages = w.fixture.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(L"Coordinates too large for instancing."), std::wstring::npos);
  expectBox(placedBox(w.shape()), {19999, 0, 0, 20001, 1, 1}, "kept position");
  const util::BoundingBox own = w.shape().mGeometry->getBoundingBox();
  EXPECT_NEAR(own[0], -1.0, 1e-9) << "recentred";

  GeometryAssetProxyRef plain = w.fixture.processor().insertGeometryAsset(L"far.box", nullptr, true);
  EXPECT_NEAR(plain->getBoundingBox()[0], 19999.0, 1e-9);
  EXPECT_EQ(w.fixture.messages().size(), 1u);
}

// Test an asset of edges only: the log warning, the edges kept as geometry
// and the old scope.
TEST(InsertionTest, EdgesOnlyAssetIsEmpty) {
  InsertWorld w({{L"e.box", "edge\n"}});
  w.shape().mScopePosition = V(1, 2, 3);
  vrdtest::RecordingLogHandler handler;
  {
    vrdtest::ScopedLogHandler scope(handler, vrd::LOG_WARNING);
    w.insert(L"e.box");
  }
  const std::wstring rule = util::toUTF16FromUTF8(w.fixture.processor().getCurrentRuleName());
  EXPECT_EQ(handler.texts(), (std::vector<std::wstring>{L"Rule '" + rule + L"' : insert : asset 'e.box' is empty."}));
  ASSERT_EQ(w.shape().mGeometry->mMeshes.size(), 1u);
  EXPECT_EQ(w.shape().mGeometry->mMeshes[0]->mLines.size(), 1u);
  expectVector(w.shape().mScopeSize, V(4, 4, 4), "size");
  expectVector(w.shape().mScopePosition, V(1, 2, 3), "position");
}

// Test the keys of the primitives and the plane of disks and quads by the
// flat axis of the scope.
TEST(InsertionTest, PrimitiveKeysAndPlanes) {
  struct Case {
    const char* name;
    const char* types;
    V scope;
    const char* key;
  } cases[] = {
      {"primitiveCone", "", V(4, 4, 4), "builtin:cone_16"},
      {"primitiveCylinder", "", V(4, 4, 4), "builtin:cylinder_16"},
      {"primitiveSphere", "", V(4, 4, 4), "builtin:sphere_16_16"},
      {"primitiveCube", "", V(4, 4, 4), "builtin:cube"},
      {"primitiveDisk", "", V(4, 0, 4), "builtin:disk_zx_16"},
      {"primitiveDisk", "", V(4, 4, 0), "builtin:disk_xy_16"},
      {"primitiveDisk", "", V(0, 4, 4), "builtin:disk_yz_16"},
      {"primitiveDisk", "", V(4, 4, 4), "builtin:disk_zx_16"},
      {"primitiveDisk", "", V(0, 4, 0), "builtin:disk_zx_16"},
      {"primitiveQuad", "", V(4, 5e-5, 4), "builtin:quad_zx"},
      {"primitiveQuad", "", V(4, 4, 0), "builtin:quad_xy"},
      {"primitiveQuad", "", V(0, 4, 4), "builtin:quad_yz"},
  };
  for (const Case& c : cases) {
    InsertWorld w;
    w.shape().mScopeSize = c.scope;
    w.fixture.call(c.name, c.types);
    EXPECT_EQ(w.shape().mGeometry->mName, c.key) << c.name << " " << c.scope.x << " " << c.scope.y << " " << c.scope.z;
    EXPECT_TRUE(w.fixture.messages().empty()) << c.name;
  }
  InsertWorld counted;
  counted.fixture.call("primitiveSphere", "float,float", 5.0, 4.5);
  EXPECT_EQ(counted.shape().mGeometry->mName, "builtin:sphere_5_4") << "counts rounded, ties to even";
  counted.fixture.call("primitiveCylinder", "float", 7.0);
  EXPECT_EQ(counted.shape().mGeometry->mName, "builtin:cylinder_7");
}

// Test the count checks, below the minimum and (the limits of the built-in
// geometry) above the maximum, also for counts without an integer; the
// geometry stays as it was.
TEST(InsertionTest, IllegalCounts) {
  const std::wstring keep = L"! Keeping original geometry.";
  struct Case {
    const char* name;
    const char* types;
    std::vector<double> args;
    std::wstring message;
  } cases[] = {
      {"primitiveCone", "float", {2}, L"Illegal number of sides: 2, must be at least 3" + keep},
      {"primitiveCone", "float", {-1}, L"Illegal number of sides: -1, must be at least 3" + keep},
      {"primitiveCylinder", "float,float,float", {5000, 1, 1}, L"Illegal number of sides: 5000, must be at most 4096" + keep},
      {"primitiveCone", "float", {-1e19}, L"Illegal number of sides: -10000000000000000000.000000, must be at most 4096" + keep},
      {"primitiveDisk", "float", {-5}, L"Illegal number of vertices: -5, must be at least 3" + keep},
      {"primitiveDisk", "float,float", {5000, 1}, L"Illegal number of vertices: 5000, must be at most 4096" + keep},
      {"primitiveDisk", "float", {1e19}, L"Illegal number of vertices: 10000000000000000000.000000, must be at most 4096" + keep},
      {"primitiveSphere", "float,float", {3, 1}, L"Illegal number of divisions: 1, must be at least 2" + keep},
      {"primitiveSphere", "float,float", {2, 1}, L"Illegal number of sides: 2, must be at least 3" + keep},
      {"primitiveSphere", "float,float", {2000, 2000}, L"Illegal number of divisions: 2000, must be at most 524" + keep},
      {"primitiveSphere", "float,float,float", {3, 5000, 1}, L"Illegal number of divisions: 5000, must be at most 4096" + keep},
  };
  for (const Case& c : cases) {
    InsertWorld w;
    const GeometryAssetProxy* before = w.shape().mGeometry.get();
    if (c.args.size() == 1)
      w.fixture.call(c.name, c.types, c.args[0]);
    else if (c.args.size() == 2)
      w.fixture.call(c.name, c.types, c.args[0], c.args[1]);
    else
      w.fixture.call(c.name, c.types, c.args[0], c.args[1], c.args[2]);
    EXPECT_EQ(w.fixture.messages(), std::vector<std::wstring>{c.message}) << c.name;
    EXPECT_EQ(w.shape().mGeometry.get(), before) << c.name;
    expectVector(w.shape().mScopeSize, V(4, 4, 4), c.name);
  }
}

// Test the sized primitives: the cube keeps its size centred across y and
// on the origin along it, the quad lies centred in a footprint, a cone
// stands on a flat footprint, and one of few sides keeps its true extent.
TEST(InsertionTest, SizedPrimitives) {
  InsertWorld cube;
  cube.shape().mScopeSize = V(10, 10, 10);
  cube.fixture.call("primitiveCube", "float,float,float", 1.0, 2.0, 3.0);
  expectVector(cube.shape().mScopeSize, V(1, 2, 3), "cube size");
  expectVector(cube.shape().mScopePosition, V(4.5, 0, 3.5), "cube position");

  InsertWorld quad;
  quad.shape().mScopeSize = V(10, 0, 10);
  quad.fixture.call("primitiveQuad", "float,float", 2.0, 3.0);
  expectVector(quad.shape().mScopeSize, V(2, 0, 3), "quad size");
  expectVector(quad.shape().mScopePosition, V(4, 0, 3.5), "quad position");

  // The 16-gon is turned by half a side: it spans cos(11.25 degrees) of
  // the unit box across its axis.
  InsertWorld cone;
  cone.shape().mScopeSize = V(10, 0, 10);
  cone.fixture.call("primitiveCone", "float,float,float", 16.0, 1.0, 3.0);
  const util::BoundingBox box = placedBox(cone.shape());
  const double across = 2.0 * std::cos(M_PI / 16);
  expectVector(cone.shape().mScopeSize, V(across, 3, across), "cone size");
  EXPECT_NEAR(box[1], 0.0, 1e-9) << "stands on the footprint";
  EXPECT_NEAR(box[4], 3.0, 1e-9);
  EXPECT_NEAR((box[0] + box[3]) / 2, 5.0, 1e-9);
  EXPECT_NEAR((box[2] + box[5]) / 2, 5.0, 1e-9);

  // A triangle of sides spans less than the full diameter across its axis:
  // it keeps that smaller extent in place of being stretched.
  InsertWorld few;
  few.shape().mScopeSize = V(10, 0, 10);
  GeometryAssetProxyRef three = few.fixture.processor().insertGeometryAsset(L"builtin:cone_3", nullptr, true);
  const util::BoundingBox own = three->getBoundingBox();
  few.fixture.call("primitiveCone", "float,float,float", 3.0, 1.0, 3.0);
  const util::BoundingBox placed = placedBox(few.shape());
  EXPECT_NEAR(few.shape().mScopeSize.x, 2.0 * (own[3] - own[0]), 1e-9);
  EXPECT_NEAR(few.shape().mScopeSize.z, 2.0 * (own[5] - own[2]), 1e-9);
  EXPECT_NEAR(placed[0], 5.0 + 2.0 * own[0], 1e-9) << "the primitive's own place, not stretched";
  EXPECT_NEAR(placed[2], 5.0 + 2.0 * own[2], 1e-9);
}

// Test the tags: a two-part tag of kind 0 on every face, the wildcard
// warning with the filtered tag, and edges tagged in every face's edge
// layer while the faces' own sets stay; a shared proxy is detached first.
TEST(InsertionTest, Tags) {
  InsertWorld w;
  const GeometryAssetProxyRef shared = w.shape().mGeometry;
  TagNameTable& table = w.world.mContext->getAutoTags();
  util::Tag ab, filtered;
  TagUtils::parseTag(table, L"a.b", ab, 0, nullptr);
  TagUtils::parseTag(table, L"ab", filtered, 0, nullptr);
  ASSERT_EQ(ab.size(), 3u);
  EXPECT_EQ(ab[0], 0u);

  w.fixture.call("tag", "string", std::wstring(L"a.b"));
  EXPECT_NE(w.shape().mGeometry.get(), shared.get()) << "detached";
  EXPECT_TRUE(shared->mMeshes[0]->mTagSets.empty());
  const util::Mesh& mesh = *w.shape().mGeometry->mMeshes[0];
  for (const util::MeshFace& face : mesh.mFaces) {
    ASSERT_NE(face.mTagSet, util::kNoTagSet);
    EXPECT_EQ(mesh.mTagSets[face.mTagSet], util::TagSet{ab});
  }
  const std::vector<uint32_t> faceSets = [&] {
    std::vector<uint32_t> sets;
    for (const util::MeshFace& face : mesh.mFaces)
      sets.push_back(face.mTagSet);
    return sets;
  }();

  w.fixture.call("tag", "string,TagComponentSelector", std::wstring(L"a*b"), EnumArgument{2});
  EXPECT_EQ(w.fixture.messages(), std::vector<std::wstring>{L"Tag contains reserved wildcard characters ('?', '*'). "
                                                            L"The corresponding characters were filtered out."});
  const util::Mesh& tagged = *w.shape().mGeometry->mMeshes[0];
  for (size_t f = 0; f < tagged.mFaces.size(); ++f) {
    const util::MeshFace& face = tagged.mFaces[f];
    EXPECT_EQ(face.mTagSet, faceSets[f]) << "the face's own set stays";
    ASSERT_TRUE(face.hasIndexLayer10());
    for (uint32_t i = 0; i < face.getCornerCount(); ++i) {
      const uint32_t set = face.mIndexLayers.at(util::FaceIndexLayers::kEdgeTagLayer, i);
      ASSERT_NE(set, util::kNoTagSet);
      EXPECT_EQ(tagged.mTagSets[set], util::TagSet{filtered});
    }
  }
}

// Test vertex tags: every corner of every face in its vertex layer, the
// faces' own sets untouched.
TEST(InsertionTest, VertexTags) {
  InsertWorld w;
  TagNameTable& table = w.world.mContext->getAutoTags();
  util::Tag corner;
  TagUtils::parseTag(table, L"corner", corner, 0, nullptr);
  w.fixture.call("tag", "string,TagComponentSelector", std::wstring(L"corner"), EnumArgument{1});
  const util::Mesh& mesh = *w.shape().mGeometry->mMeshes[0];
  for (const util::MeshFace& face : mesh.mFaces) {
    EXPECT_EQ(face.mTagSet, util::kNoTagSet);
    ASSERT_TRUE(face.hasIndexLayer11());
    for (uint32_t i = 0; i < face.getCornerCount(); ++i) {
      const uint32_t set = face.mIndexLayers.at(util::FaceIndexLayers::kVertexTagLayer, i);
      ASSERT_NE(set, util::kNoTagSet);
      EXPECT_EQ(mesh.mTagSets[set], util::TagSet{corner});
    }
  }
}

// Test the texture: an RGBA image names both maps, an RGB one empties the
// opacity map, also after an RGBA call.
TEST(InsertionTest, TextureOpacityFollowsAlpha) {
  InsertWorld w({{L"rgba.tex", "rgba"}, {L"rgb.tex", "rgb"}});
  const auto mapOf = [&](size_t row) {
    uint64_t count = 0;
    const std::wstring* values = w.shape().mMaterial.findStrings(util::BuiltinShaderKeyIds[row], &count);
    return values != nullptr && count > 0 ? values[0] : std::wstring(L"<none>");
  };
  w.fixture.call("texture", "string", std::wstring(L"rgba.tex"));
  EXPECT_EQ(mapOf(util::ROW_DIFFUSEMAP), L"rgba.tex");
  EXPECT_EQ(mapOf(util::ROW_OPACITYMAP), L"rgba.tex");
  w.fixture.call("texture", "string", std::wstring(L"rgb.tex"));
  EXPECT_EQ(mapOf(util::ROW_DIFFUSEMAP), L"rgb.tex");
  EXPECT_EQ(mapOf(util::ROW_OPACITYMAP), L"");
  EXPECT_TRUE(w.fixture.messages().empty());
}

// Test trim(): the current shape is cut by its trim planes (one plane by
// hand: keep x >= 1).
TEST(InsertionTest, TrimBuiltin) {
  InsertWorld w;
  util::MeshFace quad;
  quad.mVertexIndices = {0, 1, 2, 3};
  quad.mNormal = V(1, 0, 0);
  auto plane = std::make_shared<util::TrimPlane>(
      "p", std::vector<V>{V(1, -10, -10), V(1, 10, -10), V(1, 10, 10), V(1, -10, 10)}, quad, V(1, 1, 0), V(1, 0, 0));
  plane->classify();
  ASSERT_TRUE(plane->mVertical);
  w.shape().mTrimPlanes.push_back(plane);
  w.fixture.call("trim", "");
  expectBox(placedBox(w.shape()), {1, 0, 0, 4, 4, 4}, "trimmed");
}
