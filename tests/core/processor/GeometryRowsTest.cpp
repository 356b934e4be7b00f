//===- tests/core/processor/GeometryRowsTest.cpp - Geometry query rows ----===//
#include "core/processor/BuiltinDispatch.h"

#include "RowFixtures.h"

#include "core/assets/BuiltinAssets.h"
#include "core/builtins/FaceSelectors.h"
#include "core/builtins/UVSetNumber.h"
#include "core/derivation/DerivationContext.h"
#include "core/derivation/TagNameTable.h"
#include "core/derivation/TagUtils.h"
#include "core/geometry/GeometryImpl.h"
#include "core/materials/PlenwickShader.h"
#include "core/processor/InlineContext.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "core/values/Array.h"

#include "support/MeshFixtures.h"
#include "support/Thrown.h"
#include "support/UVStrip.h"

#include "util/Shader.h"
#include "vrd/Cache.h"
#include "vrdx/Geometry.h"
#include "vrdx/SRLError.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cwchar>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using V = util::Vector3<double>;
using vrdproc::makeContext;
using vrdproc::makeMethod;

using vrdproc::RowRun;

util::Mesh unitSquare() {
  return vrdtest::polygonMesh({V(0, 0, 0), V(0, 0, 1), V(1, 0, 1), V(1, 0, 0)});
}

/// A square whose first face references uv set \p set.
util::Mesh texturedSquare(uint32_t set, double u0, double u1) {
  util::Mesh mesh = unitSquare();
  mesh.mUVSets[set] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
  const uint32_t indices[] = {0, 1, 2, 3};
  mesh.mFaces[0].mIndexLayers.setLayer(set, indices, 4);
  return mesh;
}

// Test the texture-coordinate rows: the untouched bounds, the uv-set
// conversion with its messages (NaN and huge values included, without
// undefined conversions) and the du/dv warnings and defaults.
TEST(GeometryRowsTest, TextureCoordinates) {
  RowRun run;
  run.setMeshes({unitSquare()});
  EXPECT_EQ(run.floatOf("geometry$uMin"), 3.4028234663852886e38);
  EXPECT_EQ(run.floatOf("geometry$vMax"), -3.4028234663852886e38);
  struct Case {
    double set;
    const wchar_t* message;
  };
  const Case illegal[] = {
      {10, L"Illegal uvset 10, returning 0!"},
      {-1, L"Illegal uvset 18446744073709551615, returning 0!"},
      {std::numeric_limits<double>::quiet_NaN(), L"Illegal uvset nan, returning 0!"},
      {1e300, L"Illegal uvset 1.0e300, returning 0!"},
      {-1e300, L"Illegal uvset -1.0e300, returning 0!"},
      {18446744073709551616.0, L"Illegal uvset 1.844674407370955e19, returning 0!"},
  };
  for (const Case& c : illegal) {
    run.stack().pushDouble(c.set);
    EXPECT_EQ(run.floatOf("geometry$uMin", "float"), 0.0) << c.set;
    EXPECT_EQ(run.messages(), std::vector<std::wstring>{L"[Method: 'M'] geometry$uMin(): " + std::wstring(c.message)})
        << c.set;
  }
  uint64_t set = 0;
  EXPECT_TRUE(GC::toUVSetNumber(-9223372036854775808.0, set));
  EXPECT_EQ(set, uint64_t{1} << 63);
  EXPECT_TRUE(GC::toUVSetNumber(18446744073709549568.0, set));
  EXPECT_EQ(set, 18446744073709549568u);
  EXPECT_FALSE(GC::toUVSetNumber(-9223372036854777856.0, set));
  EXPECT_TRUE(GC::toUVSetNumber(2.5, set));
  EXPECT_EQ(set, 2u);
  EXPECT_TRUE(GC::toUVSetNumber(3.5, set));
  EXPECT_EQ(set, 4u);

  run.setMeshes({texturedSquare(2, 0.25, 0.75), texturedSquare(0, 0, 1)});
  run.stack().pushDouble(2.5);
  EXPECT_EQ(run.floatOf("geometry$uMin", "float"), 0.25);
  run.stack().pushDouble(2);
  EXPECT_EQ(run.floatOf("geometry$uMax", "float"), 0.75);
  // The second mesh has nothing in set 2.
  run.stack().pushDouble(2);
  run.pushEnum(1);
  EXPECT_EQ(run.floatOf("geometry$du", "float,SurfaceParameterization"), 0.0);
  EXPECT_EQ(run.messages(), std::vector<std::wstring>{L"[Method: 'M'] geometry$du(): Mesh 1 has no texture coords on "
                                                      L"uv set 2, returning 0."});
  run.stack().pushDouble(10);
  run.pushEnum(1);
  EXPECT_EQ(run.floatOf("geometry$dv", "float,SurfaceParameterization"), 0.0);
  EXPECT_TRUE(run.messages().empty());

  run.setMeshes({texturedSquare(1, 0.25, 0.75)});
  run.stack().pushDouble(1);
  run.pushEnum(1);
  EXPECT_EQ(run.floatOf("geometry$du", "float,SurfaceParameterization"), 0.5);
  // Unit space: u runs along z, so du is the z length in the scope, 1 in
  // the unit scope and 4 once the scope is stretched.
  run.stack().pushDouble(1);
  run.pushEnum(0);
  EXPECT_NEAR(run.floatOf("geometry$du", "float,SurfaceParameterization"), 1.0, 1e-12);
  run.shape().mScopeSize = util::Vector3<double>(2, 1, 4);
  run.stack().pushDouble(1);
  run.pushEnum(0);
  EXPECT_NEAR(run.floatOf("geometry$du", "float,SurfaceParameterization"), 4.0, 1e-12);
  // v runs along x, stretched to 2.
  run.stack().pushDouble(1);
  run.pushEnum(0);
  EXPECT_NEAR(run.floatOf("geometry$dv", "float,SurfaceParameterization"), 2.0, 1e-12);
  EXPECT_TRUE(run.messages().empty());
  // On a strip whose u is x^2 / 100 du is its length, not its u range.
  run.setMeshes({vrdtest::uvStrip()});
  run.shape().mScopeSize = util::Vector3<double>(10, 0, 1);
  run.stack().pushDouble(0);
  run.pushEnum(0);
  EXPECT_NEAR(run.floatOf("geometry$du", "float,SurfaceParameterization"), 10.0, 1e-9);
  // Coordinates no face references: the range is empty, du is 0.
  util::Mesh unreferenced = unitSquare();
  unreferenced.mUVSets[0] = {{0, 0}, {5, 5}};
  run.setMeshes({unreferenced});
  run.stack().pushDouble(0);
  run.pushEnum(1);
  EXPECT_EQ(run.floatOf("geometry$du", "float,SurfaceParameterization"), 0.0);
  EXPECT_TRUE(run.messages().empty());
}

// Test that material names come once per distinct material (two materials
// of one name give it twice) and group names keep duplicates.
TEST(GeometryRowsTest, GroupsAndMaterials) {
  RowRun run;
  util::Mesh a = unitSquare(), b = unitSquare(), c = unitSquare();
  a.mName = "wall";
  b.mName = "wall";
  c.mName = "roof";
  util::Material red(util::Shader::getDefaultShader()), blue(util::Shader::getDefaultShader());
  const uint64_t nameKey = util::Material::getKeyIds(red.getValues())[util::Material::KEY_NAME];
  red.setString(nameKey, L"brick");
  blue.setString(nameKey, L"brick");
  blue.setFloat(util::Material::getKeyIds(blue.getValues())[util::Material::KEY_OPACITY], 0.5);
  a.setMaterial(red);
  b.setMaterial(red);
  c.setMaterial(blue);
  run.setMeshes({a, b, c});
  const GC::StringArrayPtr groups = run.stringsOf("geometry$groups");
  EXPECT_EQ(run.texts(*groups), (std::vector<std::wstring>{L"wall", L"wall", L"roof"}));
  EXPECT_EQ(groups->rows(), 1u);
  EXPECT_EQ(run.texts(*run.stringsOf("geometry$materials")), (std::vector<std::wstring>{L"brick", L"brick"}));
  run.setMeshes({});
  EXPECT_EQ(run.stringsOf("geometry$groups")->rows(), 0u);
}

// Test the tree key: from the run's shape (not the stack top) up to the
// root, and from the outermost shape of an inline chain.
TEST(GeometryRowsTest, TreeKey) {
  RowRun run;
  Shape root, first, second, grandchild;
  root.mChildren = {&first, &second};
  first.mParent = second.mParent = &root;
  Shape other;
  first.mChildren = {&other, &grandchild};
  other.mParent = grandchild.mParent = &first;
  run.mProcessor.mPredecessorShape = &root;
  run.call("getTreeKey", "");
  EXPECT_EQ(*run.stack().popObjectAs<std::wstring>(), L"0;");
  run.mProcessor.mPredecessorShape = &grandchild;
  run.call("getTreeKey", "");
  EXPECT_EQ(*run.stack().popObjectAs<std::wstring>(), L"0;0;1;");
  InlineContext batch(&second, 0, 1, 0);
  run.mProcessor.mBatch = &batch;
  run.call("getTreeKey", "");
  EXPECT_EQ(*run.stack().popObjectAs<std::wstring>(), L"0;1;");
  run.mProcessor.mBatch = nullptr;
}

// Test getMaterial's selectors and modes and readMaterial of a missing file.
TEST(GeometryRowsTest, MaterialsAsText) {
  RowRun run;
  util::Mesh painted = unitSquare();
  util::Material meshMaterial(util::Shader::getDefaultShader());
  const auto& keys = util::Material::getKeyIds(meshMaterial.getValues());
  meshMaterial.setString(keys[util::Material::KEY_NAME], L"stone");
  meshMaterial.setFloat(keys[util::Material::KEY_OPACITY], 0.5);
  painted.setMaterial(meshMaterial);
  run.setMeshes({painted});
  run.shape().mMaterial.setFloat(keys[util::Material::KEY_OPACITY], 0.25);

  auto material = [&](int32_t selector, int32_t mode) {
    run.pushEnum(selector);
    run.pushEnum(mode);
    return run.stringsOf("getMaterial", "MaterialSelector,MaterialMode");
  };
  auto valueOf = [&](const GC::StringArray& rows, const std::wstring& key) {
    EXPECT_EQ(rows.columns(), 2u);
    for (uint64_t r = 0; r < rows.rows(); ++r)
      if (*rows.elements()[2 * r] == key)
        return *rows.elements()[2 * r + 1];
    return std::wstring(L"<none>");
  };
  const GC::StringArrayPtr shapeChanged = material(1, 0);
  EXPECT_EQ(shapeChanged->rows(), 1u);
  EXPECT_EQ(valueOf(*shapeChanged, L"opacity"), L"0.25");
  const GC::StringArrayPtr geometryChanged = material(2, 0);
  EXPECT_EQ(valueOf(*geometryChanged, L"opacity"), L"0.5");
  EXPECT_EQ(valueOf(*geometryChanged, L"name"), L"stone");
  const GC::StringArrayPtr used = material(0, 0);
  EXPECT_EQ(valueOf(*used, L"opacity"), L"0.25");
  EXPECT_EQ(valueOf(*used, L"name"), L"stone");
  const GC::StringArrayPtr all = material(1, 1);
  EXPECT_GT(all->rows(), shapeChanged->rows());
  EXPECT_EQ(all->size(), 2 * all->rows());
  EXPECT_EQ(valueOf(*all, L"name"), valueOf(*all, L"name"));

  // Without meshes the default material stands in for the geometry's.
  run.setMeshes({});
  EXPECT_EQ(material(2, 0)->rows(), 0u);
  EXPECT_EQ(material(0, 1)->rows(), all->rows());

  run.stack().pushObject(std::make_shared<std::wstring>(L"missing.srlmat"));
  const GC::StringArrayPtr file = run.stringsOf("readMaterial", "string");
  EXPECT_EQ(file->rows(), 0u);
  const std::vector<std::wstring> reported = run.messages();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], L"[Method: 'M'] readMaterial(): Material file 'missing.srlmat' (project ''): error, using "
                         L"default material.");
}

/// A cache that holds exactly one geometry entry.
class OneEntryCache final : public vrd::Cache {
public:
  explicit OneEntryCache(std::wstring key) : mKey(std::move(key)) {}
  const void* insertAndGetTransientBlob(vrd::ContentType, const wchar_t*, const void* blob) override { return blob; }
  const void* getTransientBlob(vrd::ContentType type, const wchar_t* key) override {
    return type == vrd::CT_GEOMETRY && key == mKey ? this : nullptr;
  }
  void releaseTransientBlob(vrd::ContentType, const wchar_t*) override {}
  bool hasPersistentContent(vrd::ContentType, const wchar_t*) override { return false; }
  void insertAndGetPersistentBlob(PersistentBlobType, const wchar_t*, const void*, size_t) override {}
  const void* getPersistentBlob(PersistentBlobType, const wchar_t*, size_t*) override { return nullptr; }
  void releasePersistentBlob(PersistentBlobType, const wchar_t*) override {}
  void unlockPersistentBlob(PersistentBlobType, const wchar_t*) override {}
  void flushAll() override {}
  void flushContentType(vrd::ContentType) override {}
  void flushEntry(vrd::ContentType, const wchar_t*) override {}

private:
  std::wstring mKey;
};

// Test isInstanced: a registered geometry whose URI the cache holds is
// instanced; its detached copy, a registered geometry the cache lacks and a
// proxy the converter does not know are not (and the last stays unknown).
TEST(GeometryRowsTest, Instancing) {
  auto context = makeContext();
  OneEntryCache cache(L"builtin:sphere_8_8");
  context->mCache = &cache;
  RowRun run(context);
  const auto sphere = vrdx::BuiltinAssets::getBuiltinGeometry(vrdx::URI::create(L"builtin:sphere_8_8"));
  const auto cylinder = vrdx::BuiltinAssets::getBuiltinGeometry(vrdx::URI::create(L"builtin:cylinder_8"));
  ASSERT_TRUE(sphere && cylinder);
  auto core = [](const std::shared_ptr<vrdx::Geometry>& g) {
    return static_cast<const vrdx::GeometryImpl&>(*g).getCoreGeometry(nullptr, true);
  };
  context->mGeometryConverter.registerGeometry(sphere, true);
  context->mGeometryConverter.registerGeometry(cylinder, true);
  run.shape().setGeometryProxy(core(sphere));
  EXPECT_TRUE(run.boolOf("geometry$isInstanced"));
  GeometryAssetProxyRef copy = run.shape().mGeometry;
  GeometryAssetProxy::detach(copy);
  run.shape().setGeometryProxy(copy);
  EXPECT_FALSE(run.boolOf("geometry$isInstanced"));
  EXPECT_FALSE(context->mGeometryConverter.hasGeometry(run.shape().mGeometry));
  run.shape().setGeometryProxy(core(cylinder));
  EXPECT_FALSE(run.boolOf("geometry$isInstanced"));
}

// Test every row of the area and orientation selector tables, out-of-range
// values, and the selector rows left to the components.
TEST(GeometryRowsTest, SelectorTablesAndLaterRows) {
  const int32_t area[] = {12, 2,  6,  1,  3,  42, 20, 24, 19, 21, 22, 29, 23, 4,  11,
                          41, 43, 44, 45, 46, 47, 12, 5,  35, 32, 30, 40, 31, 34, 33};
  for (int32_t v = 0; v < 30; ++v)
    EXPECT_EQ(GC::componentOfAreaSelector(v), area[v]) << v;
  for (int32_t v = 0; v < 28; ++v) {
    // The orientation selector lacks "all" (area 0) and "surface" (area 21).
    const int32_t a = v < 20 ? v + 1 : v + 2;
    EXPECT_EQ(GC::componentOfOrientationSelector(v), area[a]) << v;
  }
  for (const int32_t out : {-1, 30, 1000})
    EXPECT_EQ(GC::componentOfAreaSelector(out), 12);
  for (const int32_t out : {-1, 28})
    EXPECT_EQ(GC::componentOfOrientationSelector(out), 12);

  // The selector forms are the components' rows, bound above the processor.
  RowRun run;
  run.pushEnum(3);
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { run.call("geometry$area", "AreaSelector"); }),
            "builtin geometry$area(AreaSelector) not implemented");
  run.pushEnum(3);
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { run.call("geometry$isOriented", "OrientationSelector"); }),
            "builtin geometry$isOriented(OrientationSelector) not implemented");
}

// Test the tag rows over a square whose face holds the tag a, whose edges
// (layer 10) hold a.b and whose corners (layer 11) hold a.b.c: queries with
// and without wildcards and component selectors, a misplaced wildcard that
// warns and is dropped, distinct sorted texts, and hasTags agreeing.
TEST(GeometryRowsTest, TagQueries) {
  RowRun run;
  TagNameTable& names = run.mProcessor.mDerivationContext->getAutoTags();
  util::Mesh mesh = unitSquare();
  const auto tagSet = [&](const wchar_t* text) {
    util::Tag tag;
    TagUtils::parseTag(names, text, tag, TagUtils::kUserTag, nullptr);
    return mesh.mTagSets.addTag(util::kNoTagSet, tag);
  };
  mesh.mFaces[0].mTagSet = tagSet(L"a");
  mesh.mFaces[0].mIndexLayers.fillLayer(util::FaceIndexLayers::kEdgeTagLayer, 4, tagSet(L"a.b"));
  mesh.mFaces[0].mIndexLayers.fillLayer(util::FaceIndexLayers::kVertexTagLayer, 4, tagSet(L"a.b.c"));
  run.setMeshes({mesh});

  struct Case {
    const wchar_t* mQuery; ///< none: the rows without a query
    int32_t mSelector;     ///< -1: the rows without a selector
    std::vector<std::wstring> mTags;
    bool mWarns;
  };
  const Case cases[] = {
      {nullptr, -1, {L"a", L"a.b", L"a.b.c"}, false},
      {L"a.*", -1, {L"a.b", L"a.b.c"}, false},
      {L"a", -1, {L"a", L"a.b", L"a.b.c"}, false},
      {L"a.b", -1, {L"a.b", L"a.b.c"}, false},
      {L"?.?.?", -1, {L"a.b.c"}, false},
      {L"a", 2, {L"a"}, false},
      {L"a", 1, {L"a.b"}, false},
      {L"a", 0, {L"a.b.c"}, false},
      {L"a", 3, {L"a", L"a.b", L"a.b.c"}, false},
      {L"x?y", -1, {}, true},
      {L"b", -1, {}, false},
  };
  for (const Case& c : cases) {
    const std::string name = c.mQuery ? std::string(c.mQuery, c.mQuery + std::wcslen(c.mQuery)) : "(none)";
    const char* types = c.mQuery == nullptr ? "" : c.mSelector < 0 ? "string" : "string,TagQueryComponentSelector";
    const auto push = [&] {
      if (c.mQuery != nullptr)
        run.stack().pushObject(std::make_shared<std::wstring>(c.mQuery));
      if (c.mSelector >= 0)
        run.pushEnum(c.mSelector);
    };
    push();
    EXPECT_EQ(run.texts(*run.stringsOf("geometry$tags", types)), c.mTags) << name;
    std::vector<std::wstring> messages = run.messages();
    EXPECT_EQ(messages.size(), c.mWarns ? 1u : 0u) << name;
    if (c.mWarns && !messages.empty()) {
      EXPECT_NE(messages[0].find(L"Tag query contains illegally placed wildcard characters ('?', '*'). The "
                                 L"corresponding characters were filtered out."),
                std::wstring::npos);
    }
    push();
    EXPECT_EQ(run.boolOf("geometry$hasTags", types), !c.mTags.empty()) << name;
    run.messages();
  }
}

// Test the measuring rows on the unit square and that each records its read
// of the shape.
TEST(GeometryRowsTest, MeasuresRecordTheShapeRead) {
  RowRun run(makeContext(), true);
  run.setMeshes({unitSquare()});
  AttributeDependencyRecorder& recorder = *run.mProcessor.mAccessRecorder;
  recorder.mRecords.push_back({L"a", {}});
  EXPECT_EQ(run.floatOf("geometry$area"), 1.0);
  EXPECT_EQ(run.floatOf("geometry$volume"), 0.0);
  EXPECT_EQ(run.floatOf("geometry$boundaryLength"), 4.0);
  EXPECT_EQ(run.floatOf("geometry$nFaces"), 1.0);
  EXPECT_EQ(run.floatOf("geometry$nVertices"), 4.0);
  EXPECT_EQ(run.floatOf("geometry$nEdges"), 4.0);
  EXPECT_EQ(run.floatOf("geometry$nHoles"), 0.0);
  EXPECT_EQ(run.floatOf("geometry$height"), 0.0);
  EXPECT_EQ(run.floatOf("geometry$lowerheight"), 0.0);
  run.pushEnum(0);
  EXPECT_EQ(run.floatOf("geometry$angle", "AngleSelector"), 0.0);
  run.pushEnum(3);
  EXPECT_EQ(run.floatOf("geometry$angle", "AngleSelector"), -1.0);
  run.stack().pushDouble(1);
  EXPECT_TRUE(run.boolOf("geometry$isPlanar", "float"));
  run.stack().pushDouble(1);
  EXPECT_TRUE(run.boolOf("geometry$isRectangular", "float"));
  EXPECT_FALSE(run.boolOf("geometry$isClosedSurface"));
  EXPECT_FALSE(run.boolOf("geometry$isConcave"));
  EXPECT_FALSE(run.boolOf("geometry$hasUVs"));
  EXPECT_EQ(recorder.mRecords.back().mIds, std::vector<int32_t>(16, AttributeDependencyRecorder::NON_ATTRIBUTE));
}

} // namespace
