//===- tests/codecs/obj/OBJEncoderTest.cpp - OBJ files through vrd::generate ===//
#include "codecs/obj/ObjPeers.h"
#include "codecs/obj/ObjTestSupport.h"

#include "support/TestLocales.h"

#include "vrd/Version.h"

#include <gmock/gmock.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

using namespace objtest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The header lines of a file written with the default application string.
std::string header(const char* mtllib = "base_name") {
  const vrd::Version* version = vrd::getVersion();
  std::string text = "# created with  (based on " + narrow(version->productFullNameW) +
                     ", build date: " + narrow(version->buildTimestampW) + ")\n" +
                     "# creation date: Sat Dec  5 07:04:09 2026\n\n";
  if (mtllib != nullptr)
    text += "mtllib " + std::string(mtllib) + ".mtl\n\n";
  return text;
}

// A convex polygon of \p n corners around (cx, cz) with radius r.
Footprint polygon(size_t n, double cx, double cz, double r, const std::wstring& name) {
  Footprint f;
  for (size_t i = 0; i < n; ++i) {
    const double a = -2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n);
    f.vertices.insert(f.vertices.end(), {cx + r * std::cos(a), 0.0, cz + r * std::sin(a)});
    f.indices.push_back(static_cast<uint32_t>(i));
  }
  f.faceCounts = {static_cast<uint32_t>(n)};
  f.name = name;
  return f;
}

// Rectangle with uv set 0 over its corners.
Footprint texturedRectangle(double x0, double z0, double x1, double z1) {
  Footprint f = rectangle(x0, z0, x1, z1);
  f.uvs = {0, 0, 0, 1, 1, 1, 1, 0};
  f.uvIndices = {0, 1, 2, 3};
  return f;
}

using Options = std::function<void(vrd::AttributeMapBuilder&)>;

class OBJEncoder : public ObjGenerateTest {
protected:
  /// The readers over \p blocks, written from \p footprints with \p options,
  /// against what the encoder states of the same run with its write log on
  /// and against the footprints' box (the rule hands them on unchanged), up
  /// to half the default precision's step.
  void expectPeersReadRun(const std::vector<Block>& blocks, const std::vector<Footprint>& footprints,
                          const Options& options) {
    LoggingOutputCallbacks logged;
    ASSERT_EQ(vrd::STATUS_OK, generate(
                                  footprints,
                                  [&options](auto& b) {
                                    options(b);
                                    (void)b.setBool(L"writeLog", true);
                                  },
                                  logged));
    Generated generated;
    const std::wstring total = L"Total Polygons=";
    for (const std::wstring& stats : logged.stats) {
      const size_t at = stats.find(total);
      if (stats.find(L" type 1 ") != std::wstring::npos && at != std::wstring::npos)
        generated.totalPolygons[narrow(stats.substr(0, stats.find(L" type ")))] =
            std::stoul(stats.substr(at + total.size()));
    }
    PeerModel footprintBox;
    for (const Footprint& f : footprints)
      for (size_t v = 0; v + 2 < f.vertices.size(); v += 3)
        footprintBox.extend(f.vertices[v], f.vertices[v + 1], f.vertices[v + 2]);
    EXPECT_FALSE(generated.totalPolygons.empty()) << "no model statistics";
    generated.box = footprintBox.box;
    generated.tolerance = 0.0005 + 1e-6;
    expectPeersRead(blocks, generated);
  }
};

// Test the default run over two small shapes: one file at finish holding
// both, then one library, each written exactly as specified.
TEST_F(OBJEncoder, DefaultRunWritesOneFileAndOneLibrary) {
  const std::vector<Footprint> footprints = {rectangle(0, 0, 2, 1, L"Lot1"), rectangle(3, 0, 4, 1, L"Lot2")};
  const Options defaults = [](auto&) {};
  const auto blocks = generateBlocks(footprints, defaults);
  ASSERT_THAT(namesOf(blocks), ElementsAre("base_name_0.obj", "base_name.mtl"));
  EXPECT_EQ(OBJ_ENCODER, blocks[0].encoder);
  EXPECT_THAT(blocks[0].initialShapes, ElementsAre(0u, 1u));
  EXPECT_EQ(header() + "# mesh 'mesh_PlenwickMaterial' from geometry 'mesh_PlenwickMaterial'\n"
                       "v 0.000 0.000 0.000\n"
                       "v 0.000 0.000 1.000\n"
                       "v 2.000 0.000 1.000\n"
                       "v 2.000 0.000 0.000\n"
                       "v 3.000 0.000 0.000\n"
                       "v 3.000 0.000 1.000\n"
                       "v 4.000 0.000 1.000\n"
                       "v 4.000 0.000 0.000\n"
                       "# 8 vertices\n"
                       "\n"
                       "g PlenwickMaterial\n"
                       "s off\n"
                       "usemtl PlenwickMaterial\n"
                       "f 1 2 3 4\n"
                       "f 5 6 7 8\n"
                       "# 2 faces\n"
                       "\n",
            blocks[0].text);
  EXPECT_EQ(MTL_ENCODER, blocks[1].encoder);
  EXPECT_EQ("newmtl PlenwickMaterial\n"
            "illum 3\n"
            "Ka 0 0 0\n"
            "Kd 1 1 1\n"
            "Ks 0 0 0\n"
            "Ns 0\n"
            "d 1\n"
            "Tf 1.0 1.0 1.0\n"
            "Ni 1.0\n"
            "\n",
            blocks[1].text);
  expectPeersReadRun(blocks, footprints, defaults);
}

// Test the default run over two shapes showing one texture (resolved through
// one cache, so they share the texture and thereby their material): the
// model, the library naming the texture, and the texture with the source
// file's pixels.
TEST_F(OBJEncoder, DefaultRunWritesTheTextureOfItsLibrary) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  Footprint a = texturedRectangle(0, 0, 2, 1);
  Footprint b = texturedRectangle(3, 0, 4, 1);
  a.name = L"Lot1";
  b.name = L"Lot2";
  a.textures = b.textures = {L"assets/example.png"};
  const Options defaults = [](auto&) {};
  const auto blocks = generateBlocks({a, b}, defaults);
  ASSERT_THAT(namesOf(blocks), ElementsAre("base_name_0.obj", "base_name.mtl", "example.png"));
  EXPECT_EQ(header() + "# mesh 'mesh_PlenwickMaterial' from geometry 'mesh_PlenwickMaterial'\n"
                       "v 0.000 0.000 0.000\n"
                       "v 0.000 0.000 1.000\n"
                       "v 2.000 0.000 1.000\n"
                       "v 2.000 0.000 0.000\n"
                       "v 3.000 0.000 0.000\n"
                       "v 3.000 0.000 1.000\n"
                       "v 4.000 0.000 1.000\n"
                       "v 4.000 0.000 0.000\n"
                       "# 8 vertices\n"
                       "\n"
                       "vt 0.0000 0.0000\n"
                       "vt 0.0000 1.0000\n"
                       "vt 1.0000 1.0000\n"
                       "vt 1.0000 0.0000\n"
                       "# 4 texture coordinates\n"
                       "\n"
                       "g PlenwickMaterial\n"
                       "s off\n"
                       "usemtl PlenwickMaterial\n"
                       "f 1/1 2/2 3/3 4/4\n"
                       "f 5/1 6/2 7/3 8/4\n"
                       "# 2 faces\n"
                       "\n",
            blocks[0].text);
  EXPECT_EQ("newmtl PlenwickMaterial\n"
            "illum 3\n"
            "Ka 0 0 0\n"
            "Kd 1 1 1\n"
            "Ks 0 0 0\n"
            "Ns 0\n"
            "d 1\n"
            "Tf 1.0 1.0 1.0\n"
            "Ni 1.0\n"
            "map_Kd example.png\n"
            "\n",
            blocks[1].text);
  EXPECT_EQ(L"com.ostrell.vrd.codecs.PNGEncoder", blocks[2].encoder);
  EXPECT_EQ(pilReading(vrdtest::readFile(exampleTexturePath())), pilReading(blocks[2].bytes));
  expectPeersReadRun(blocks, {a, b}, defaults);
}

// Test that a run that adds nothing writes neither a model nor a library,
// and that without the fallback a failed shape's error reaches the call.
TEST_F(OBJEncoder, NothingAddedWritesNothing) {
  Footprint a = rectangle(0, 0, 1, 1);
  a.startRule = L"Default$NoSuchRule";
  vrd::Status status = vrd::STATUS_OK;
  const auto blocks = generateBlocks(
      {a}, [](auto& b) { (void)b.setBool(L"errorFallback", false); }, &status);
  EXPECT_TRUE(blocks.empty()) << namesOf(blocks).size();
  EXPECT_NE(vrd::STATUS_OK, status);
}

// Test the file names and the initial shapes of each file by granularity
// and budget; indices restart in every file.
TEST_F(OBJEncoder, FilesByGranularityAndBudget) {
  const std::vector<Footprint> two = {rectangle(0, 0, 2, 1, L"Lot1"), rectangle(3, 0, 4, 1, L"Lot2")};
  struct Case {
    const char* name;
    std::vector<Footprint> footprints;
    std::function<void(vrd::AttributeMapBuilder&)> options;
    std::vector<std::string> files;
    std::vector<std::vector<size_t>> shapes;
    bool peersRead = true;
  };
  const Case cases[] = {
      {"unlimited",
       two,
       [](auto& b) { (void)b.setInt(L"memoryBudget", 0); },
       {"base_name.obj", "base_name.mtl"},
       {{0, 1}, {}}},
      {"per start shape",
       two,
       [](auto& b) { (void)b.setString(L"fileGranularity", L"START_SHAPE"); },
       {"base_name_Lot1.obj", "base_name_Lot2.obj", "base_name.mtl"},
       {{0}, {1}, {}}},
      // 4096 MiB in bytes needs more than 32 bits.
      {"large budget",
       two,
       [](auto& b) { (void)b.setInt(L"memoryBudget", 4096); },
       {"base_name_0.obj", "base_name.mtl"},
       {{0, 1}, {}}},
      {"budget exceeded",
       {polygon(60000, 0, 0, 10, L"Big1"), polygon(60000, 30, 0, 10, L"Big2"), rectangle(50, 0, 51, 1, L"Small")},
       [](auto& b) { (void)b.setInt(L"memoryBudget", 1); },
       {"base_name_0.obj", "base_name_1.obj", "base_name_2.obj", "base_name.mtl"},
       {{0}, {1}, {2}, {}},
       // libassimp refuses faces of more than 32767 corners.
       false},
  };
  for (const Case& c : cases) {
    const auto blocks = generateBlocks(c.footprints, c.options);
    EXPECT_EQ(c.files, namesOf(blocks)) << c.name;
    for (size_t i = 0; i < blocks.size() && i < c.shapes.size(); ++i) {
      EXPECT_EQ(c.shapes[i], blocks[i].initialShapes) << c.name << " " << i;
      const auto faces = linesStarting(blocks[i].text, "f ");
      if (!faces.empty()) {
        EXPECT_EQ(0u, faces[0].rfind("f 1 2 3 ", 0)) << c.name << " " << faces[0];
      }
    }
    if (c.peersRead) {
      SCOPED_TRACE(c.name);
      expectPeersReadRun(blocks, c.footprints, c.options);
    }
  }
}

// Test the corner forms of a face, the optional blocks and their count
// comments, and that a second mesh's indices run on.
TEST_F(OBJEncoder, FaceFormsAndCounts) {
  struct Case {
    const char* name;
    Footprint footprint;
    std::function<void(vrd::AttributeMapBuilder&)> options;
    std::string firstFace;
    std::vector<std::string> comments;
  };
  const Case cases[] = {
      {"plain", rectangle(0, 0, 1, 1), [](auto&) {}, "f 1 2 3 4", {"# 4 vertices", "# 1 face"}},
      {"normals",
       rectangle(0, 0, 1, 1),
       [](auto& b) { (void)b.setString(L"vertexNormals", L"SET_ALL"); },
       "f 1//1 2//1 3//1 4//1",
       {"# 4 vertices", "# 1 vertex normal", "# 1 face"}},
      {"uvs",
       texturedRectangle(0, 0, 1, 1),
       [](auto&) {},
       "f 1/1 2/2 3/3 4/4",
       {"# 4 vertices", "# 4 texture coordinates", "# 1 face"}},
      {"uvs and normals",
       texturedRectangle(0, 0, 1, 1),
       [](auto& b) { (void)b.setString(L"vertexNormals", L"SET_ALL"); },
       "f 1/1/1 2/2/1 3/3/1 4/4/1",
       {"# 4 vertices", "# 1 vertex normal", "# 4 texture coordinates", "# 1 face"}},
      {"uvs not written",
       texturedRectangle(0, 0, 1, 1),
       [](auto& b) { (void)b.setString(L"textureCoordinates", L"NONE"); },
       "f 1 2 3 4",
       {"# 4 vertices", "# 1 face"}},
      {"triangulated",
       rectangle(0, 0, 1, 1),
       [](auto& b) { (void)b.setBool(L"triangulateMeshes", true); },
       "f ",
       {"# 4 vertices", "# 2 faces"}},
  };
  for (const Case& c : cases) {
    const auto blocks = generateBlocks({c.footprint}, c.options);
    ASSERT_FALSE(blocks.empty()) << c.name;
    const std::string& text = blocks[0].text;
    const auto faces = linesStarting(text, "f ");
    ASSERT_FALSE(faces.empty()) << c.name;
    EXPECT_EQ(0u, faces[0].rfind(c.firstFace, 0)) << c.name << ": " << faces[0];
    // After the two header lines and the mesh line.
    const auto comments = linesStarting(text, "# ");
    ASSERT_GE(comments.size(), 3u) << c.name;
    EXPECT_EQ(c.comments, std::vector<std::string>(comments.begin() + 3, comments.end())) << c.name;
    EXPECT_EQ(text.find("vt ") != std::string::npos,
              std::string(c.name).rfind("uvs", 0) == 0 && std::string(c.name) != "uvs not written")
        << c.name;
    SCOPED_TRACE(c.name);
    expectPeersReadRun(blocks, {c.footprint}, c.options);
  }

  // Meshes as generated: the second mesh's indices start after the first's
  // four vertices.
  const std::vector<Footprint> two = {rectangle(0, 0, 1, 1, L"A"), rectangle(2, 0, 3, 1, L"B")};
  const Options asGenerated = [](auto& b) { (void)b.setString(L"meshGranularity", L"AS_GENERATED"); };
  const auto blocks = generateBlocks(two, asGenerated);
  ASSERT_FALSE(blocks.empty());
  EXPECT_THAT(linesStarting(blocks[0].text, "f "), ElementsAre("f 1 2 3 4", "f 5 6 7 8"));
  EXPECT_EQ(2u, linesStarting(blocks[0].text, "g ").size());
  expectPeersReadRun(blocks, two, asGenerated);
}

// The "v" lines of the first block written for \p footprints.
std::vector<std::string> vertexLines(const std::vector<Block>& blocks) {
  return blocks.empty() ? std::vector<std::string>() : linesStarting(blocks[0].text, "v ");
}

// Test number formatting through generation: rounding to the precision,
// nothing closer to 0 than a step shown negative, the clamped precision, and
// the offsets. (Exact ties are pinned on the writer itself: a derived
// shape's coordinates need not be the footprint's bits.)
TEST_F(OBJEncoder, Numbers) {
  // Every file here is read by the peers too.
  const auto written = [this](const std::vector<Footprint>& footprints, const Options& options) {
    const auto blocks = generateBlocks(footprints, options);
    expectPeersRead(blocks);
    return blocks;
  };
  Footprint near;
  near.vertices = {-0.0004, 0, 0, -0.0016, 0, 1, 0.0024, 0, 2, 0.0036, 0, 3, 1, 0, 3, 1, 0, 0};
  near.indices = {0, 1, 2, 3, 4, 5};
  near.faceCounts = {6};
  const auto unmerged = [](auto& b) { (void)b.setBool(L"mergeVertices", false); };
  EXPECT_THAT(vertexLines(written({near}, unmerged)),
              ElementsAre("v 0.000 0.000 0.000", "v -0.002 0.000 1.000", "v 0.002 0.000 2.000", "v 0.004 0.000 3.000",
                          "v 1.000 0.000 3.000", "v 1.000 0.000 0.000"));

  // 5 is clamped to 1: whole numbers, 1.5 and 2.5 both to 2.
  EXPECT_THAT(vertexLines(written({rectangle(1.5, 0, 2.5, 1)},
                                         [](auto& b) {
                                           (void)b.setBool(L"mergeVertices", false);
                                           (void)b.setFloat(L"vertexPrecision", 5.0);
                                         })),
              ElementsAre("v 2 0 0", "v 2 0 1", "v 2 0 1", "v 2 0 0"));
  // 0.005 writes 3 decimals.
  EXPECT_THAT(vertexLines(written({rectangle(0, 0, 0.0125, 1)},
                                         [](auto& b) {
                                           (void)b.setBool(L"mergeVertices", false);
                                           (void)b.setFloat(L"vertexPrecision", 0.005);
                                         })),
              ElementsAre("v 0.000 0.000 0.000", "v 0.000 0.000 1.000", "v 0.012 0.000 1.000", "v 0.012 0.000 0.000"));
  // Texture coordinates with 4 decimals.
  const auto textured = written({texturedRectangle(0, 0, 1, 1)}, [](auto&) {});
  ASSERT_FALSE(textured.empty());
  EXPECT_THAT(linesStarting(textured[0].text, "vt "),
              ElementsAre("vt 0.0000 0.0000", "vt 0.0000 1.0000", "vt 1.0000 1.0000", "vt 1.0000 0.0000"));

  // The global offset moves every file; per start shape, the shape centroid
  // centres each file on its own shape.
  EXPECT_THAT(
      vertexLines(written({rectangle(0, 0, 1, 1)},
                                 [](auto& b) {
                                   const double offset[] = {10, 0, 0};
                                   (void)b.setFloatArray(L"globalOffset", offset, 3);
                                 })),
      ElementsAre("v 10.000 0.000 0.000", "v 10.000 0.000 1.000", "v 11.000 0.000 1.000", "v 11.000 0.000 0.000"));
  const auto centred = written({rectangle(10, 10, 12, 12, L"A"), rectangle(20, 0, 24, 2, L"B")}, [](auto& b) {
    (void)b.setString(L"fileGranularity", L"START_SHAPE");
    (void)b.setString(L"localOffset", L"SHAPE_CENTROID");
  });
  ASSERT_EQ(3u, centred.size());
  EXPECT_THAT(linesStarting(centred[0].text, "v "), ElementsAre("v -1.000 0.000 -1.000", "v -1.000 0.000 1.000",
                                                                "v 1.000 0.000 1.000", "v 1.000 0.000 -1.000"));
  EXPECT_THAT(linesStarting(centred[1].text, "v "), ElementsAre("v -2.000 0.000 -1.000", "v -2.000 0.000 1.000",
                                                                "v 2.000 0.000 1.000", "v 2.000 0.000 -1.000"));
}

// Test that the host's global locale changes no byte of the files.
TEST_F(OBJEncoder, SameBytesUnderOtherLocales) {
  const std::vector<Footprint> footprints = {texturedRectangle(0, 0, 1234.5678, 0.25)};
  const auto options = [](auto& b) { (void)b.setString(L"vertexNormals", L"SET_ALL"); };
  const auto classic = generateBlocks(footprints, options);
  ASSERT_FALSE(classic.empty());
  expectPeersReadRun(classic, footprints, options);
  EXPECT_THAT(classic[0].text, HasSubstr("v 1234.568 0.000 0.250\n"));
  {
    vrdtest::ScopedGlobalLocale grouping(vrdtest::makeGroupingLocale());
    const auto blocks = generateBlocks(footprints, options);
    ASSERT_EQ(classic.size(), blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i)
      EXPECT_EQ(classic[i].text, blocks[i].text);
  }
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale scoped(*german);
  const auto blocks = generateBlocks(footprints, options);
  ASSERT_EQ(classic.size(), blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i)
    EXPECT_EQ(classic[i].text, blocks[i].text);
}

// Test the group and material names: groups after materials without a
// library, unique across the files of a run; meshes as generated keep their
// own names; equal materials share one name and one library entry.
TEST_F(OBJEncoder, GroupAndMaterialNames) {
  const std::vector<Footprint> two = {rectangle(0, 0, 1, 1, L"A"), rectangle(2, 0, 3, 1, L"B")};
  const Options perShapeWithoutLibrary = [](auto& b) {
    (void)b.setString(L"fileGranularity", L"START_SHAPE");
    (void)b.setBool(L"includeMaterials", false);
  };
  const auto noLibrary = generateBlocks(two, perShapeWithoutLibrary);
  ASSERT_THAT(namesOf(noLibrary), ElementsAre("base_name_A.obj", "base_name_B.obj"));
  EXPECT_EQ(header(nullptr), noLibrary[0].text.substr(0, header(nullptr).size()));
  EXPECT_THAT(linesStarting(noLibrary[0].text, "g "), ElementsAre("g PlenwickMaterial"));
  EXPECT_THAT(linesStarting(noLibrary[1].text, "g "), ElementsAre("g PlenwickMaterial_1"));
  for (const Block& b : noLibrary) {
    EXPECT_THAT(b.text, Not(HasSubstr("mtllib")));
    EXPECT_THAT(b.text, Not(HasSubstr("usemtl")));
  }
  expectPeersReadRun(noLibrary, two, perShapeWithoutLibrary);

  // Two shapes, two material objects of one content: one name, one entry.
  const Options asGenerated = [](auto& b) { (void)b.setString(L"meshGranularity", L"AS_GENERATED"); };
  const auto generated = generateBlocks(two, asGenerated);
  ASSERT_EQ(2u, generated.size());
  EXPECT_THAT(linesStarting(generated[0].text, "usemtl "),
              ElementsAre("usemtl PlenwickMaterial", "usemtl PlenwickMaterial"));
  EXPECT_THAT(linesStarting(generated[1].text, "newmtl "), ElementsAre("newmtl PlenwickMaterial"));
  const auto groups = linesStarting(generated[0].text, "g ");
  const auto meshes = linesStarting(generated[0].text, "# mesh '");
  ASSERT_EQ(2u, groups.size());
  ASSERT_EQ(2u, meshes.size());
  EXPECT_NE(groups[0], groups[1]);
  for (size_t i = 0; i < 2; ++i)
    EXPECT_EQ(0u, meshes[i].rfind("# mesh '" + groups[i].substr(2) + "'", 0)) << meshes[i];
  expectPeersReadRun(generated, two, asGenerated);
}

} // namespace
