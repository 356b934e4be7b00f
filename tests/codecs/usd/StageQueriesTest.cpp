//===- tests/codecs/usd/StageQueriesTest.cpp - Geometry and shading queries ===//
//
// On tests/data/usd/stage/shading/root.usda: primvars, a preview surface
// behind a node graph, and bindings of every kind, answers written by hand
// from the file.
//
//===----------------------------------------------------------------------===//
#include "codecs/usd/usdio/GeomQueries.h"
#include "codecs/usd/usdio/ShadeQueries.h"
#include "codecs/usd/usdio/Stage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class StageQueries : public ::testing::Test {
protected:
  static void SetUpTestSuite() { sStage = usdio::Stage::open(VRD_USD_STAGE_DATA "/shading/root.usda").release(); }
  static void TearDownTestSuite() {
    delete sStage;
    sStage = nullptr;
  }
  static usdio::StagePrim prim(const char* path) { return sStage->getPrim(usdio::Path::parse(path)); }
  static usdio::Stage* sStage;
};

usdio::Stage* StageQueries::sStage = nullptr;

} // namespace

// Test the primvar answers: interpolation with its fallback, indices, element size, and the tuple dimension of
// each type name (2 for texCoord2f[] and float2[], 3 for float3[], none for a name no primvar carries).
TEST_F(StageQueries, Primvars) {
  const usdio::PrimvarsAPI api(prim("/World/Body"));
  struct Case {
    const char* name;
    bool isPrimvar;
    const char* interpolation;
    int32_t elementSize;
    const char* typeName;
    std::vector<size_t> dimensions;
  } cases[] = {
      {"st", true, "vertex", 1, "texCoord2f[]", {2}}, {"uv4", true, "constant", 1, "float2[]", {2}},
      {"extra", true, "uniform", 2, "float3[]", {3}}, {"primvars:displayColor", true, "constant", 1, "color3f[]", {3}},
      {"missing", false, "constant", 1, "", {}},      {"st:indices", false, "constant", 1, "int[]", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const usdio::Primvar p = api.getPrimvar(c.name);
    EXPECT_EQ(c.isPrimvar, p.isPrimvar());
    EXPECT_EQ(c.interpolation, p.getInterpolation());
    EXPECT_EQ(c.elementSize, p.getElementSize());
    EXPECT_EQ(c.typeName, p.getTypeName());
    EXPECT_EQ(c.dimensions, usdio::typeDimensions(p.getTypeName()));
  }
  std::vector<int32_t> indices;
  EXPECT_TRUE(api.getPrimvar("st").getIndices(indices));
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 1}), indices);
  EXPECT_FALSE(api.getPrimvar("uv4").getIndices(indices));
  EXPECT_EQ(5u, api.getPrimvars().size());
  usdio::Value color;
  EXPECT_TRUE(usdio::getDisplayColorPrimvar(prim("/World/Body")).get(color));
  EXPECT_EQ((std::vector<float>{0.2f, 0.4f, 0.6f}), std::get<std::vector<float>>(color.storage()));
  EXPECT_TRUE(usdio::getDisplayOpacityPrimvar(prim("/World/Body")).isPrimvar());
  EXPECT_EQ((std::vector<size_t>{4, 4}), usdio::typeDimensions("matrix4d"));
}

// Test the mesh answers and the material-bind subsets: only the face subsets of that family, in namespace order.
TEST_F(StageQueries, MeshAndSubsets) {
  const usdio::StagePrim body = prim("/World/Body");
  EXPECT_EQ(3u, usdio::getMeshFaceCount(body));
  EXPECT_EQ("rightHanded", usdio::getOrientation(body));
  EXPECT_EQ("vertex", usdio::getNormalsInterpolation(body));
  const std::vector<usdio::StagePrim> subsets = usdio::getMaterialBindSubsets(body);
  ASSERT_EQ(2u, subsets.size());
  EXPECT_EQ("/World/Body/Face0", subsets[0].getPath().getText());
  EXPECT_EQ("/World/Body/Other", subsets[1].getPath().getText());
  EXPECT_EQ(2.0, usdio::getCubeSize(prim("/World")));
  EXPECT_TRUE(body.hasAPI("MaterialBindingAPI"));
}

// Test the surface source followed through the node graph's output, the shader id, inputs and their connected
// sources, the varname input connected to the material's interface input, and the file input's resolved form
// (anchored at the layer that authored it).
TEST_F(StageQueries, PreviewSurfaceNetwork) {
  const usdio::StagePrim material = prim("/Looks/Direct");
  std::string output;
  const usdio::StagePrim surface = usdio::computeSurfaceSource(material, "", &output);
  ASSERT_TRUE(surface.isValid());
  EXPECT_EQ("/Looks/Direct/Graph/Surface", surface.getPath().getText());
  EXPECT_EQ("surface", output);
  EXPECT_EQ("UsdPreviewSurface", usdio::getShaderId(surface));
  EXPECT_EQ(surface, usdio::computeSurfaceSource(material, "mtlx"));
  EXPECT_FALSE(usdio::computeSurfaceSource(prim("/Looks/Sub")).isValid());
  EXPECT_EQ(2u, usdio::getInputs(surface).size());
  EXPECT_EQ(1u, usdio::getOutputs(surface).size());

  usdio::ConnectedSource source;
  ASSERT_TRUE(usdio::getConnectedSource(usdio::getInput(surface, "diffuseColor"), source));
  EXPECT_EQ("/Looks/Direct/Graph/Texture", source.source.getPath().getText());
  EXPECT_EQ("rgb", source.sourceName);
  EXPECT_EQ(usdio::SourceType::Output, source.sourceType);
  EXPECT_FALSE(usdio::hasConnectedSource(usdio::getInput(surface, "roughness")));
  usdio::Value roughness;
  EXPECT_TRUE(usdio::getInput(surface, "roughness").get(roughness));

  ASSERT_TRUE(usdio::getConnectedSource(usdio::getInput(prim("/Looks/Direct/Graph/Texture"), "st"), source));
  const usdio::StagePrim reader = source.source;
  EXPECT_EQ("UsdPrimvarReader_float2", usdio::getShaderId(reader));
  ASSERT_TRUE(usdio::getConnectedSource(usdio::getInput(reader, "varname"), source));
  EXPECT_EQ(material, source.source);
  EXPECT_EQ("frame:stPrimvarName", source.sourceName);
  EXPECT_EQ(usdio::SourceType::Input, source.sourceType);
  usdio::Value name;
  ASSERT_TRUE(usdio::getInterfaceInput(material, source.sourceName).get(name));
  EXPECT_EQ("st", std::get<std::vector<std::string>>(name.storage()).front());

  std::vector<std::string> resolved;
  ASSERT_TRUE(usdio::getInput(prim("/Looks/Direct/Graph/Texture"), "file").getResolvedAssetPaths(resolved));
  ASSERT_EQ(1u, resolved.size());
  EXPECT_EQ(std::filesystem::path(VRD_USD_STAGE_DATA "/shading/tex/wall.png").lexically_normal().generic_string(),
            resolved[0]);
}

// Test the bound-material table: direct, inherited from the parent, a parent's strongerThanDescendants over the
// child's own, preview over all purposes (also when the preview binding is an ancestor's), a collection with an
// include and an exclude, GeomSubsets with and without their own binding, and a target that is no material.
TEST_F(StageQueries, BoundMaterials) {
  struct Case {
    const char* prim;
    const char* purpose;
    const char* material; ///< "" for none
  } cases[] = {
      {"/World/Body", "preview", "/Looks/Direct"},
      {"/Group/Child", "preview", "/Looks/Parent"},
      {"/Strong/Child", "preview", "/Looks/Parent"},
      {"/Purposed", "preview", "/Looks/Preview"},
      {"/Purposed", "", "/Looks/Direct"},
      {"/PreviewParent/Kid", "preview", "/Looks/Preview"},
      {"/PreviewParent/Kid", "", "/Looks/Direct"},
      {"/Coll/A/Mesh", "preview", "/Looks/Coll"},
      {"/Coll/A", "preview", "/Looks/Coll"},
      {"/Coll/A/Skip", "preview", ""},
      {"/Coll/B", "preview", ""},
      {"/World/Body/Face0", "preview", "/Looks/Sub"},
      {"/World/Body/Other", "preview", "/Looks/Direct"},
      {"/NotAMaterial", "preview", ""},
      {"/Looks", "preview", ""},
  };
  usdio::BindingsCache bindings;
  usdio::CollectionQueryCache collections;
  for (int round = 0; round < 2; ++round) // the second round from the caches
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.prim) + " " + c.purpose);
      usdio::Relationship winning;
      const usdio::StagePrim bound =
          usdio::computeBoundMaterial(prim(c.prim), bindings, collections, c.purpose, &winning);
      EXPECT_EQ(c.material, bound.getPath().getText());
      EXPECT_EQ(*c.material != '\0', winning.isValid());
    }
}
