//===- codecs/alembic/AbcioSchemaTest.cpp - Schema names and metadata -----===//
#include "AbcWalk.h"

#include "codecs/alembic/abcio/Schemas.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using nlohmann::json;

// Finds a child by name and answers a copy, so the result does not depend on the life of \p
// parent. Of several equal names the first is taken; if none matches it throws, which fails the
// test with the name.
json walkedObject(const json& parent, const std::string& name) {
  for (const auto& child : parent["children"])
    if (child["name"] == name)
      return child;
  throw std::runtime_error("no object " + name);
}

// Metadata and layout of the schema properties, transcribed from the
// published conventions: name, kind, POD, extent, metadata.
struct Expected {
  // For a compound, pod and extent are placeholders that expectProperties() does not compare. The
  // metadata is one line of key=value pairs joined by semicolons, with the keys in alphabetical
  // order.
  const char* name;
  const char* kind;
  const char* pod;
  int extent;
  const char* metaData;
};

// Checks the children of a walked compound against a complete list: the count, the order and each
// entry must agree. A wrong count ends this helper with a dump of the compound, while the calling
// test goes on.
void expectProperties(const json& compound, std::initializer_list<Expected> expected) {
  ASSERT_EQ(compound.size(), expected.size()) << compound.dump();
  std::size_t i = 0;
  for (const Expected& e : expected) {
    const json& p = compound[i++];
    EXPECT_EQ(p["name"], e.name);
    EXPECT_EQ(p["kind"], e.kind) << e.name;
    // A compound has no samples of its own, so just its name, kind and metadata are compared.
    if (std::string(e.kind) != "compound") {
      EXPECT_EQ(p["pod"], e.pod) << e.name;
      EXPECT_EQ(p["extent"], e.extent) << e.name;
      EXPECT_EQ(p["samples"], 1) << e.name;
      // An empty sample is passed over, as there are no bytes whose key could be matched.
      for (const auto& sample : p["sampleData"])
        if (!sample.contains("empty")) {
          EXPECT_TRUE(sample["keyMatches"].get<bool>()) << e.name;
        }
    }
    // The JSON object lists its keys in sorted order, whatever order they had in the file. For P
    // the first round gives "geoScope=vtx" and the second adds ";interpretation=point". No
    // metadata gives the empty string.
    std::string meta;
    for (const auto& [key, value] : p["metaData"].items())
      meta += (meta.empty() ? "" : ";") + key + "=" + value.get<std::string>();
    EXPECT_EQ(meta, e.metaData) << e.name;
  }
}

TEST(AbcioSchemas, XformMeshPointsAndMaterialFollowTheConventions) {
  VRD_REQUIRE_PYTHON();
  std::stringstream stream;
  abcio::OArchive archive(stream);
  abcio::OObject top = archive.getTop();

  abcio::OXform moved(top, "moved");
  abcio::XformSample translate;
  translate.setTranslation(1, 2, 3);
  moved.getSchema().set(translate);
  const double box[6] = {0, 0, 0, 1, 1, 0};
  // The bounds are set after the transform, and the list checked below has .childBnds behind
  // .inherits, .ops and .vals.
  moved.getSchema().getChildBoundsProperty().set(box);

  abcio::OXform placed(top, "placed");
  abcio::XformSample matrix;
  // Sixteen different values, so a swapped row and column or a missing element shows up when the
  // bytes are compared.
  std::array<double, 16> m{};
  for (int i = 0; i < 16; ++i)
    m[i] = i;
  matrix.setMatrix(m);
  placed.getSchema().set(matrix);

  abcio::OPolyMesh mesh(moved, "mesh_wood");
  abcio::OPolyMeshSchema& schema = mesh.getSchema();
  const float positions[] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
  const std::int32_t indices[] = {2, 1, 0};
  const std::int32_t counts[] = {3};
  const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  const float uvs[] = {1, 1, 1, 0, 0, 0};
  const float uvs1[] = {0.5f, 0.5f, 0.25f, 0.25f, 0, 0};
  // The extra uv set goes in before the mesh sample, and the user property after it. The expected
  // list has .arbGeomParams ahead of P and .userProperties last, so these calls and that list have
  // to be kept in step.
  abcio::OV2fGeomParam(schema.getArbGeomParams(), "uv1", abcio::GeometryScope::FaceVarying, 1).set(uvs1, 3);
  abcio::OPolyMeshSchema::Sample sample;
  sample.positions = positions;
  sample.positionCount = 3;
  sample.faceIndices = indices;
  sample.faceIndexCount = 3;
  sample.faceCounts = counts;
  // One face with three corners: the single count of 3 equals faceIndexCount. Normals and uvs are
  // given per corner, hence three of each.
  sample.faceCount = 1;
  sample.normals = normals;
  sample.normalCount = 3;
  sample.uvs = uvs;
  sample.uvCount = 3;
  sample.selfBounds = {0, 0, 0, 1, 1, 0};
  schema.set(sample);
  abcio::OStringProperty(schema.getUserProperties(), "note").set("x");

  // The material is a child of the mesh, so it is looked up below the mesh in the walked tree and
  // not below the top object.
  abcio::OMaterial material(mesh, "wood");
  material.getSchema().setShader("abcPreview", "surface", "defaultShader");
  // The same target and shader type as in setShader() lead to the compound
  // "abcPreview.surface.params", whose children then appear in the order they are created here.
  abcio::OCompoundProperty params = material.getSchema().getShaderParameters("abcPreview", "surface");
  abcio::OUInt16Property(params, "version").set(4);
  abcio::ODoubleProperty(params, "opacity").set(0.8);
  const double colour[] = {0.5, 0.25, 0.0};
  // The colour is an array of three elements with extent 1, not one element of extent 3, and the
  // expected table says so.
  abcio::ODoubleArrayProperty(params, "baseColor").set(colour, 3);
  abcio::OStringProperty(params, "baseColorMap").set("tex.png");

  abcio::OPoints points(moved, "dots");
  const float dots[] = {1, 2, 3, 4, 5, 6};
  const std::uint64_t ids[] = {0, 1};
  abcio::OPointsSchema::Sample pointSample;
  pointSample.positions = dots;
  pointSample.positionCount = 2;
  pointSample.ids = ids;
  pointSample.idCount = 2;
  // The box of the two points (1, 2, 3) and (4, 5, 6): the first is the minimum corner and the
  // second the maximum.
  pointSample.selfBounds = {1, 2, 3, 4, 5, 6};
  points.getSchema().set(pointSample);
  archive.close();

  const json tree = vrdtest::walkArchive(stream.str());
  const json movedTree = walkedObject(tree["top"], "moved");
  EXPECT_EQ(movedTree["metaData"],
            json::parse(R"({"schema":"AbcGeom_Xform_v3","schemaObjTitle":"AbcGeom_Xform_v3:.xform"})"));
  // This reference points into movedTree, which is a named copy and outlives it. The lookup of
  // "placed" below starts from a temporary and therefore has to copy its result.
  const json& xform = vrdtest::walkedProperty(movedTree["properties"], ".xform");
  EXPECT_EQ(xform["metaData"], json::parse(R"({"schema":"AbcGeom_Xform_v3"})"));
  expectProperties(xform["properties"], {{".inherits", "scalar", "bool", 1, ""},
                                         {".ops", "scalar", "uint8", 1, ""},
                                         {".vals", "scalar", "float64", 3, ""},
                                         {".childBnds", "scalar", "float64", 6, "interpretation=box"}});
  // Children are addressed by index from here on, relying on the order checked just above: 1 is
  // .ops and 2 is .vals.
  EXPECT_EQ(xform["properties"][1]["sampleData"][0]["bytes"], "10");
  const double translation[] = {1, 2, 3};
  EXPECT_EQ(xform["properties"][2]["sampleData"][0]["bytes"], vrdtest::hexOf(translation, sizeof translation));

  const json placedXform = vrdtest::walkedProperty(walkedObject(tree["top"], "placed")["properties"], ".xform");
  EXPECT_EQ(placedXform["properties"][1]["sampleData"][0]["bytes"], "30");
  // The extent of .vals follows from what was set: 3 numbers for the translation, 16 for the full
  // matrix, each stored as one scalar sample.
  EXPECT_EQ(placedXform["properties"][2]["extent"], 16);
  EXPECT_EQ(placedXform["properties"][2]["sampleData"][0]["bytes"], vrdtest::hexOf(m.data(), sizeof m));

  const json meshTree = walkedObject(movedTree, "mesh_wood");
  EXPECT_EQ(meshTree["metaData"], json::parse(R"({"schema":"AbcGeom_PolyMesh_v1","schemaBaseType":"AbcGeom_GeomBase_v1",
                                                   "schemaObjTitle":"AbcGeom_PolyMesh_v1:.geom"})"));
  const json& geom = vrdtest::walkedProperty(meshTree["properties"], ".geom");
  EXPECT_EQ(geom["metaData"],
            json::parse(R"({"schema":"AbcGeom_PolyMesh_v1","schemaBaseType":"AbcGeom_GeomBase_v1"})"));
  expectProperties(geom["properties"],
                   {{".selfBnds", "scalar", "float64", 6, "interpretation=box"},
                    {".arbGeomParams", "compound", "", 0, ""},
                    {"P", "array", "float32", 3, "geoScope=vtx;interpretation=point"},
                    {".faceIndices", "array", "int32", 1, ""},
                    {".faceCounts", "array", "int32", 1, ""},
                    {"N", "array", "float32", 3,
                     "geoScope=fvr;interpretation=normal;isGeomParam=true;podExtent=3;podName=float32_t"},
                    {"uv", "array", "float32", 2,
                     "geoScope=fvr;interpretation=vector;isGeomParam=true;podExtent=2;podName=float32_t"},
                    {".userProperties", "compound", "", 0, ""}});
  expectProperties(vrdtest::walkedProperty(geom["properties"], ".arbGeomParams")["properties"],
                   {{"uv1", "array", "float32", 2,
                     "geoScope=fvr;interpretation=vector;isGeomParam=true;podExtent=2;podName=float32_t"}});
  // The indices must come back as 2, 1, 0, in the order they were given; the writer may not turn
  // the face round.
  EXPECT_EQ(vrdtest::walkedProperty(geom["properties"], ".faceIndices")["sampleData"][0]["bytes"],
            vrdtest::hexOf(indices, sizeof indices));
  EXPECT_EQ(vrdtest::walkedProperty(geom["properties"], "uv")["sampleData"][0]["bytes"],
            vrdtest::hexOf(uvs, sizeof uvs));

  const json materialTree = walkedObject(meshTree, "wood");
  EXPECT_EQ(
      materialTree["metaData"],
      json::parse(R"({"schema":"AbcMaterial_Material_v1","schemaObjTitle":"AbcMaterial_Material_v1:.material"})"));
  const json& mat = vrdtest::walkedProperty(materialTree["properties"], ".material");
  expectProperties(mat["properties"],
                   {{"abcPreview.surface.params", "compound", "", 0, ""}, {".shaderNames", "array", "string", 1, ""}});
  // Two texts: the target with the shader type, and the shader's name.
  EXPECT_EQ(mat["properties"][1]["sampleData"][0]["dimensions"], json::array({2}));
  // The literal holds a NUL between the texts, and sizeof adds the one at its end: 18 + 1 + 13 + 1
  // = 33 bytes. strlen would stop after the first 18.
  EXPECT_EQ(mat["properties"][1]["sampleData"][0]["bytes"],
            vrdtest::hexOf("abcPreview.surface\0defaultShader", sizeof("abcPreview.surface\0defaultShader")));
  expectProperties(mat["properties"][0]["properties"], {{"version", "scalar", "uint16", 1, ""},
                                                        {"opacity", "scalar", "float64", 1, ""},
                                                        {"baseColor", "array", "float64", 1, ""},
                                                        {"baseColorMap", "scalar", "string", 1, ""}});

  const json pointsTree = walkedObject(movedTree, "dots");
  EXPECT_EQ(pointsTree["metaData"]["schema"], "AbcGeom_Points_v1");
  EXPECT_EQ(pointsTree["metaData"]["schemaObjTitle"], "AbcGeom_Points_v1:.geom");
  // The list is exact. This test asks the points for no geometry parameters or user properties,
  // and neither compound may appear.
  expectProperties(vrdtest::walkedProperty(pointsTree["properties"], ".geom")["properties"],
                   {{".selfBnds", "scalar", "float64", 6, "interpretation=box"},
                    {"P", "array", "float32", 3, "geoScope=vtx;interpretation=point"},
                    {".pointIds", "array", "uint64", 1, ""}});
}

} // namespace
