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

std::string narrow(const std::wstring& text) {
  return util::toUTF8FromUTF16(text);
}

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

std::vector<std::string> namesOf(const std::vector<Block>& blocks) {
  std::vector<std::string> names;
  for (const Block& b : blocks)
    names.push_back(narrow(b.name));
  return names;
}

// The lines of \p text that start with \p prefix.
std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, prefix.size(), prefix) == 0)
      lines.push_back(line);
  return lines;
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

class OBJEncoder : public ObjGenerateTest {
protected:
  /// Every OBJ block read by libassimp and tinyobjloader: the faces, the
  /// corners, the box of the "v" lines and the materials of the library as
  /// written.
  void expectPeersRead(const std::vector<Block>& blocks) {
    vrdtest::TempFolder folder("vrd-obj-peers-");
    std::string mtl;
    std::vector<std::string> newmtl;
    for (const Block& b : blocks) {
      std::ofstream(folder.path() / narrow(b.name), std::ios::binary) << b.text;
      if (narrow(b.name).size() > 4 && narrow(b.name).substr(narrow(b.name).size() - 4) == ".mtl") {
        mtl = b.text;
        for (const std::string& line : linesStarting(b.text, "newmtl "))
          newmtl.push_back(line.substr(7));
      }
    }
    for (const Block& b : blocks) {
      const std::string name = narrow(b.name);
      if (name.size() < 4 || name.substr(name.size() - 4) != ".obj")
        continue;
      PeerModel written;
      for (const std::string& line : linesStarting(b.text, "f ")) {
        ++written.faces;
        written.corners += static_cast<size_t>(std::count(line.begin(), line.end(), ' '));
      }
      for (const std::string& line : linesStarting(b.text, "v ")) {
        double p[3] = {0, 0, 0};
        const char* at = line.c_str() + 2;
        for (double& c : p) {
          at = std::from_chars(at, line.c_str() + line.size(), c).ptr;
          at += *at == ' ' ? 1 : 0;
        }
        written.extend(p[0], p[1], p[2]);
      }
      const bool hasLibrary = !linesStarting(b.text, "mtllib ").empty();
      const PeerModel assimp = readWithAssimp(folder.path() / name);
      ASSERT_TRUE(assimp.valid) << name << ": " << assimp.error;
      EXPECT_EQ(written.faces, assimp.faces) << name;
      EXPECT_EQ(written.corners, assimp.corners) << name;
      const PeerModel tiny = readWithTinyObj(b.text, hasLibrary ? mtl : std::string());
      ASSERT_TRUE(tiny.valid) << name << ": " << tiny.error;
      EXPECT_EQ(written.faces, tiny.faces) << name;
      EXPECT_EQ(written.corners, tiny.corners) << name;
      for (size_t c = 0; c < 6 && written.faces > 0; ++c) {
        EXPECT_NEAR(written.box[c], assimp.box[c], 1e-6) << name;
        EXPECT_NEAR(written.box[c], tiny.box[c], 1e-9) << name;
      }
      if (hasLibrary) {
        std::vector<std::string> expected = newmtl;
        EXPECT_EQ(expected, tiny.materials) << name;
        expected.push_back("DefaultMaterial");
        std::vector<std::string> seen = assimp.materials;
        std::sort(seen.begin(), seen.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, seen) << name;
      }
    }
  }
};

// Test the default run over two small shapes: one file at finish holding
// both, then one library, each written exactly as specified.
TEST_F(OBJEncoder, DefaultRunWritesOneFileAndOneLibrary) {
  const auto blocks = generateBlocks({rectangle(0, 0, 2, 1, L"Lot1"), rectangle(3, 0, 4, 1, L"Lot2")}, [](auto&) {});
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
  expectPeersRead(blocks);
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
       {{0}, {1}, {2}, {}}},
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
    expectPeersRead(blocks);
  }

  // Meshes as generated: the second mesh's indices start after the first's
  // four vertices.
  const auto blocks = generateBlocks({rectangle(0, 0, 1, 1, L"A"), rectangle(2, 0, 3, 1, L"B")},
                                     [](auto& b) { (void)b.setString(L"meshGranularity", L"AS_GENERATED"); });
  ASSERT_FALSE(blocks.empty());
  EXPECT_THAT(linesStarting(blocks[0].text, "f "), ElementsAre("f 1 2 3 4", "f 5 6 7 8"));
  EXPECT_EQ(2u, linesStarting(blocks[0].text, "g ").size());
  expectPeersRead(blocks);
}

} // namespace
