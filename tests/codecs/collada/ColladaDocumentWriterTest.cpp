//===- tests/codecs/collada/ColladaDocumentWriterTest.cpp - Document layout ===//
//
// The document writer on shape groups built directly from instance records
// (shared geometries, instance nodes, uv sets, reports, statistics), every
// document checked against the schema.
//
//===----------------------------------------------------------------------===//
#include "ColladaSchema.h"

#include "codecs/collada/ColladaDocumentWriter.h"
#include "codecs/collada/ColladaEncoder.h"
#include "codecs/obj/ObjTestSupport.h"

#include "vrdx/DataBackend.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/Reports.h"
#include "vrdx/URIUtils.h"

#include <gmock/gmock.h>

#include <cmath>
#include <random>

using testing::HasSubstr;

namespace {

std::shared_ptr<vrdx::Material> material(const std::wstring& name) {
  vrdx::MaterialBuilder builder;
  builder.setString(L"name", name);
  return builder.createSharedAndReset();
}

/// A unit quad named \p name, with \p uvSets uv sets (the empty ones listed in \p emptySets).
std::shared_ptr<vrdx::Mesh> quad(const std::wstring& name, uint32_t uvSets = 0,
                                 const std::vector<uint32_t>& emptySets = {}) {
  vrdx::MeshBuilder builder;
  builder.setName(name);
  builder.addVertexCoords({0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0});
  std::vector<std::vector<uint32_t>> uvIndices(uvSets);
  for (uint32_t s = 0; s < uvSets; ++s) {
    if (std::find(emptySets.begin(), emptySets.end(), s) != emptySets.end())
      continue;
    builder.addUVCoords(s, {0, 0, 0, 1, 1, 1, 1, 0});
    uvIndices[s] = s == 0 ? std::vector<uint32_t>{3, 2, 1, 0} : std::vector<uint32_t>{0, 1, 2, 3};
  }
  builder.addFace({0, 1, 2, 3}, {}, 0, {}, uvIndices);
  return builder.createSharedAndReset();
}

std::shared_ptr<vrdx::Geometry> geometryOf(const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes) {
  vrdx::GeometryBuilder builder;
  builder.addMeshes(meshes);
  return builder.createSharedAndReset();
}

std::vector<double> translation(double x, double y, double z) {
  std::vector<double> m = vrdx::EncodePreparator::IDENTITY;
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}

class ColladaDocumentWriterTest : public objtest::ObjRuntimeTest {
protected:
  void SetUp() override {
    objtest::ObjRuntimeTest::SetUp();
    mContext.callbacks = &mRecorder;
    mContext.outputHandle = 7;
    mContext.pendingInitialShapes = {0, 2};
  }

  /// Writes the context's groups; xmllint checks the document.
  std::string write() {
    const std::filesystem::path path = mFolder.path() / ("doc" + std::to_string(mCount++) + ".dae");
    collada::writeDocument(mContext, path);
    colladatest::expectSchemaValid(path);
    EXPECT_EQ(nullptr, mContext.writer);
    EXPECT_TRUE(mContext.materialIds.empty());
    return vrdtest::readFile(path);
  }

  ColladaEncoder::Context mContext;
  objtest::LoggingOutputCallbacks mRecorder;
  vrdtest::TempFolder mFolder{"vrd-collada-doc-"};
  int mCount = 0;
};

// Test three instances of one prototype geometry: one geometry element, three mesh nodes naming the mesh and
// pointing at it, no matrix for the identity and the rows in order for a translation, and the statistics of
// INSTANCED with their materials counted per mesh node.
TEST_F(ColladaDocumentWriterTest, InstancesShareOneGeometry) {
  VRD_REQUIRE_COLLADA_SCHEMA();
  const auto shared = geometryOf({quad(L"box")});
  mContext.settings.writeLog = true;
  mContext.groups.push_back({"",
                             {{shared, vrdx::EncodePreparator::IDENTITY, {material(L"Brick")}, 0, L"a", nullptr},
                              {shared, translation(5, 6, 7), {material(L"Glass")}, 0, L"b", nullptr},
                              {shared, translation(1, 2, 3), {material(L"Brick")}, 0, L"c", nullptr}}});
  const std::string text = write();
  ASSERT_NE(std::string::npos, text.find("<geometry "));
  EXPECT_EQ(std::string::npos, text.find("<geometry ", text.find("<geometry ") + 1));
  EXPECT_THAT(text, HasSubstr("<node name=\"box\" type=\"NODE\">\n        <scale>1 1 1</scale>\n        "
                              "<instance_geometry url=\"#Geometry0\">"));
  EXPECT_THAT(text, HasSubstr("<node name=\"box_1\" type=\"NODE\">\n        <scale>1 1 1</scale>\n        "
                              "<matrix>1 0 0 5 0 1 0 6 0 0 1 7 0 0 0 1</matrix>"));
  EXPECT_THAT(text, HasSubstr("<node name=\"box_2\" type=\"NODE\">"));
  // The material statistics come first, after the image library.
  ASSERT_EQ(2u, mRecorder.stats.size());
  EXPECT_THAT(mRecorder.stats[0], HasSubstr(L"type 2 shapes |"));
  EXPECT_THAT(mRecorder.stats[0], HasSubstr(L"Total Materials=2"));
  EXPECT_THAT(mRecorder.stats[1], HasSubstr(L"type 1 shapes 0 2"));
  EXPECT_THAT(mRecorder.stats[1], HasSubstr(L"Total Polygons=1"));
  EXPECT_THAT(mRecorder.stats[1], HasSubstr(L"Total Meshes=1"));
  EXPECT_THAT(mRecorder.stats[1], HasSubstr(L"Name=[box]"));
  EXPECT_THAT(mRecorder.stats[1], HasSubstr(L"Polygons=[1]"));
  EXPECT_THAT(mRecorder.stats[1], HasSubstr(L"Instance Occurrences=[3]"));
  EXPECT_THAT(mRecorder.stats[1], HasSubstr(L"Material=[Brick(2),Glass(1),]"));
}

// Test the uv sets: ALL skips the empty set 1 and numbers sets 0 and 2 as k = 0 and 1, each corner writing
// its index of each set; FIRST writes set 0 only, NONE none.
TEST_F(ColladaDocumentWriterTest, UvSetsAndTheirBindings) {
  VRD_REQUIRE_COLLADA_SCHEMA();
  mContext.settings.meshGranularity = collada::AS_GENERATED;
  mContext.groups.push_back({"", {{geometryOf({quad(L"m", 3, {1})}), {}, {nullptr}, -1, L"", nullptr}}});
  const std::string all = write();
  EXPECT_THAT(all, HasSubstr("<source id=\"GeometrySource1\" name=\"uvSet0_uv\">"));
  EXPECT_THAT(all, HasSubstr("<source id=\"GeometrySource2\" name=\"uvSet2_uv\">"));
  EXPECT_THAT(all, HasSubstr("<input semantic=\"TEXCOORD\" source=\"#GeometrySource1\" offset=\"1\" set=\"0\"/>"));
  EXPECT_THAT(all, HasSubstr("<input semantic=\"TEXCOORD\" source=\"#GeometrySource2\" offset=\"2\" set=\"1\"/>"));
  EXPECT_THAT(all, HasSubstr("<p>0 3 0 1 2 1 2 1 2 3 0 3 </p>"));
  EXPECT_THAT(all, HasSubstr("<bind_vertex_input semantic=\"uvSet0\" input_semantic=\"TEXCOORD\" input_set=\"0\"/>"));
  EXPECT_THAT(all, HasSubstr("<bind_vertex_input semantic=\"uvSet2\" input_semantic=\"TEXCOORD\" input_set=\"1\"/>"));
  EXPECT_THAT(all, HasSubstr("count=\"4\" stride=\"2\">\n              <param name=\"S\" type=\"float\"/>"));
  mContext.settings.textureCoordinates = collada::UVS_FIRST;
  const std::string first = write();
  EXPECT_THAT(first, HasSubstr("name=\"uvSet0_uv\""));
  EXPECT_THAT(first, testing::Not(HasSubstr("uvSet2")));
  mContext.settings.textureCoordinates = collada::UVS_NONE;
  EXPECT_THAT(write(), testing::Not(HasSubstr("TEXCOORD")));
}

// Test an instance of a two-mesh geometry: an instance node named after the shape with scale and matrix, its
// mesh nodes inside without them; with createShapeGroups a group node holds the scale instead.
TEST_F(ColladaDocumentWriterTest, InstanceAndGroupNodes) {
  VRD_REQUIRE_COLLADA_SCHEMA();
  mContext.settings.meshGranularity = collada::AS_GENERATED;
  mContext.groups.push_back({"Lot & 1",
                             {{geometryOf({quad(L"wall"), quad(L"roof")}),
                               translation(1, 0, 0),
                               {nullptr, nullptr},
                               -1,
                               L"House",
                               nullptr}}});
  const std::string plain = write();
  EXPECT_THAT(plain, HasSubstr("<node name=\"House\" type=\"NODE\">\n        <scale>1 1 1</scale>\n        "
                               "<matrix>1 0 0 1 0 1 0 0 0 0 1 0 0 0 0 1</matrix>\n        "
                               "<node name=\"wall\" type=\"NODE\">\n          <instance_geometry url=\"#Geometry0\">"));
  EXPECT_THAT(plain, HasSubstr("<node name=\"roof\" type=\"NODE\">\n          <instance_geometry url=\"#Geometry1\">"));
  mContext.settings.createShapeGroups = true;
  mContext.settings.globalScalingFactor = 2.5;
  const std::string grouped = write();
  EXPECT_THAT(grouped, HasSubstr("<node name=\"Lot___1\" type=\"NODE\">\n        <scale>2.5 2.5 2.5</scale>\n        "
                                 "<node name=\"House\" type=\"NODE\">\n          <matrix>"));
}

// Test the report extra of PROPAGATE_TO_LEAF: bools, floats and strings in report order, texts escaped.
TEST_F(ColladaDocumentWriterTest, ReportExtras) {
  VRD_REQUIRE_COLLADA_SCHEMA();
  mContext.settings.meshGranularity = collada::AS_GENERATED;
  mContext.settings.reportMode = collada::PROPAGATE_TO_LEAF;
  const auto text = [](const wchar_t* t) { return std::make_shared<const std::wstring>(t); };
  auto reports = std::make_shared<vrdx::Reports>();
  reports->mBools = {{text(L"on"), true}, {text(L"off"), false}};
  reports->mFloats = {{text(L"area"), 12.5}};
  reports->mStrings = {{text(L"kind"), text(L"a<b & \"c\"")}};
  mContext.groups.push_back({"", {{geometryOf({quad(L"m")}), {}, {nullptr}, -1, L"", reports}}});
  const std::string document = write();
  EXPECT_THAT(document, HasSubstr("<technique profile=\"Plenwick\">\n            <reports>\n              <bools>\n"
                                  "                <rep key=\"on\" val=\"1\"/>\n                <rep key=\"off\" "
                                  "val=\"0\"/>\n              </bools>\n              <floats>\n                "
                                  "<rep key=\"area\" val=\"12.5\"/>\n              </floats>\n              <strings>\n"
                                  "                <rep key=\"kind\" val=\"a&lt;b &amp; &quot;c&quot;\"/>"));
  mContext.settings.reportMode = collada::REPORTS_NONE;
  EXPECT_THAT(write(), testing::Not(HasSubstr("profile=\"Plenwick\"")));
}

// Test that groups without a mesh make no document to write.
TEST_F(ColladaDocumentWriterTest, GroupsWithoutMeshes) {
  mContext.groups.push_back({"", {}});
  EXPECT_FALSE(collada::hasMeshes(mContext));
  mContext.groups.push_back({"", {{nullptr, {}, {}, -1, L"", nullptr}}});
  EXPECT_FALSE(collada::hasMeshes(mContext));
  mContext.groups.push_back({"", {{geometryOf({quad(L"m")}), {}, {nullptr}, -1, L"", nullptr}}});
  EXPECT_TRUE(collada::hasMeshes(mContext));
}

} // namespace

namespace {

struct RandomMesh {
  std::shared_ptr<vrdx::Mesh> mesh;
  /// Per outer face: its corners' positions, then per hole the hole's.
  std::vector<std::vector<std::vector<double>>> rings;
};

/// A mesh of 1-4 planar polygons of 3-8 corners, each with 0-2 triangular holes, with normals and two uv sets.
RandomMesh randomMesh(std::mt19937& random) {
  std::uniform_int_distribution<int> faces(1, 4), corners(3, 8), holes(0, 2);
  std::uniform_real_distribution<double> jitter(0.8, 1.2), offset(-100.0, 100.0);
  vrdx::MeshBuilder builder;
  builder.setName(L"random");
  RandomMesh out;
  uint32_t vertex = 0;
  uint32_t face = 0;
  const int faceCount = faces(random);
  for (int f = 0; f < faceCount; ++f) {
    const double cx = offset(random), cz = offset(random), y = offset(random);
    const int n = corners(random);
    const int h = holes(random);
    std::vector<std::vector<uint32_t>> loops;
    std::vector<std::vector<double>> positions;
    std::vector<uint32_t> outer;
    std::vector<double> ring;
    for (int k = 0; k < n; ++k) {
      // Clockwise seen from above, as footprints face up.
      const double a = -2.0 * M_PI * k / n;
      const double r = 10.0 * jitter(random);
      const double p[3] = {cx + r * std::cos(a), y, cz + r * std::sin(a)};
      builder.addVertexCoords(p);
      ring.insert(ring.end(), p, p + 3);
      outer.push_back(vertex++);
    }
    loops.push_back(outer);
    positions.push_back(ring);
    for (int k = 0; k < h; ++k) {
      // Small triangles left and right of the centre, well inside the polygon.
      const double hx = cx + (k == 0 ? -3.0 : 3.0);
      std::vector<uint32_t> hole;
      std::vector<double> holeRing;
      for (int c = 0; c < 3; ++c) {
        const double a = 2.0 * M_PI * c / 3;
        const double p[3] = {hx + std::cos(a), y, cz + std::sin(a)};
        builder.addVertexCoords(p);
        holeRing.insert(holeRing.end(), p, p + 3);
        hole.push_back(vertex++);
      }
      loops.push_back(hole);
      positions.push_back(holeRing);
    }
    std::vector<uint32_t> holeFaces;
    for (int k = 0; k < h; ++k)
      holeFaces.push_back(face + 1 + uint32_t(k));
    const double up[3] = {0, 1, 0};
    const uint32_t normal = builder.addNormalCoords(up);
    for (size_t l = 0; l < loops.size(); ++l) {
      std::vector<std::vector<uint32_t>> uvs(2);
      for (uint32_t corner : loops[l]) {
        for (uint32_t s = 0; s < 2; ++s) {
          const double uv[2] = {double(corner) / 16.0, double(s)};
          uvs[s].push_back(builder.addUVCoords(s, uv));
        }
      }
      builder.addFace(loops[l], l == 0 ? holeFaces : std::vector<uint32_t>{}, 0,
                      std::vector<uint32_t>(loops[l].size(), normal), uvs);
    }
    face += uint32_t(loops.size());
    out.rings.push_back(positions);
  }
  out.mesh = builder.createSharedAndReset();
  return out;
}

std::vector<double> ringOf(const vrdx::Mesh& mesh, uint32_t f) {
  std::vector<double> ring;
  const uint32_t* v = mesh.getFaceVertexIndices(f);
  for (uint32_t k = 0; k < mesh.getFaceVertexCount(f); ++k)
    ring.insert(ring.end(), mesh.getVertexCoords().begin() + v[k] * 3, mesh.getVertexCoords().begin() + v[k] * 3 + 3);
  return ring;
}

} // namespace

// Test the round trip through our decoder on 200 seeded random meshes, indexed and separated: every polygon and
// every hole comes back with its corners in order within the vertex precision, and the normals with them.
TEST_F(ColladaDocumentWriterTest, RandomMeshesRoundTrip) {
  std::mt19937 random(20261229);
  mContext.settings.meshGranularity = collada::AS_GENERATED;
  for (int i = 0; i < 200; ++i) {
    const RandomMesh made = randomMesh(random);
    mContext.settings.vertexIndexing = i % 2 == 0 ? collada::INDEXED : collada::SEPARATED;
    mContext.groups = {{"", {{geometryOf({made.mesh}), {}, {nullptr}, -1, L"", nullptr}}}};
    const std::filesystem::path path = mFolder.path() / ("random" + std::to_string(i) + ".dae");
    collada::writeDocument(mContext, path);
    std::wstring warnings;
    const std::shared_ptr<vrdx::Geometry> decoded = vrdx::DataBackend::resolveGeometry(
        nullptr, vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(path.string()))->wstring(), nullptr,
        &warnings);
    ASSERT_NE(nullptr, decoded) << i;
    ASSERT_EQ(1u, decoded->getMeshes().size()) << i;
    const vrdx::Mesh& mesh = *decoded->getMeshes()[0];
    EXPECT_FALSE(mesh.getVertexNormalsCoords().empty()) << i;
    std::vector<std::vector<std::vector<double>>> rings;
    for (uint32_t f = 0; f < mesh.getFaceCount(); ++f) {
      if (mesh.getFaceEncirclingFace(f) >= 0)
        continue;
      std::vector<std::vector<double>> face = {ringOf(mesh, f)};
      const uint32_t* holes = mesh.getFaceHolesCount(f) > 0 ? mesh.getFaceHolesIndices(f) : nullptr;
      for (uint32_t h = 0; holes != nullptr && h < mesh.getFaceHolesCount(f); ++h)
        face.push_back(ringOf(mesh, holes[h]));
      rings.push_back(face);
    }
    ASSERT_EQ(made.rings.size(), rings.size()) << i;
    for (size_t f = 0; f < rings.size(); ++f) {
      ASSERT_EQ(made.rings[f].size(), rings[f].size()) << i << " face " << f;
      for (size_t r = 0; r < rings[f].size(); ++r) {
        ASSERT_EQ(made.rings[f][r].size(), rings[f][r].size()) << i << " face " << f << " ring " << r;
        for (size_t c = 0; c < rings[f][r].size(); ++c)
          EXPECT_NEAR(made.rings[f][r][c], rings[f][r][c], 0.001) << i << " face " << f << " ring " << r;
      }
    }
  }
}
