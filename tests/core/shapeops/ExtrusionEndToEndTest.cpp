//===- tests/core/shapeops/ExtrusionEndToEndTest.cpp - extrude through vrd::generate ===//
//
// The rules of tests/data/srb/Extrude.java raise a 20 x 20 footprint with a
// 6 x 6 courtyard by 10 along its normal (Lot) and lower it by 4 down the
// world's up axis (Sink). The OBJ encoder of the codecs plug-in writes each
// solid into a temporary folder; libassimp and tinyobjloader read the files.
//
//===----------------------------------------------------------------------===//
#include "support/BuildTree.h"
#include "support/ObjGeneration.h"

#include "util/StringConversion.h"

#include "vrd/FileOutputCallbacks.h"
#include "vrd/Init.h"

#include <assimp/Importer.hpp>
#include <assimp/mesh.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <tiny_obj_loader.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Point = std::array<double, 3>;
using Key = std::tuple<long long, long long, long long>;

/// The encoder writes three decimals; positions closer than that are one.
Key keyOf(const Point& p) {
  return {std::llround(p[0] * 1000), std::llround(p[1] * 1000), std::llround(p[2] * 1000)};
}

Point minus(const Point& a, const Point& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Point cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Point& a, const Point& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

/// The footprint: the outer square faces up, the courtyard's face down, as
/// setGeometry takes a hole.
objtest::Footprint courtyardLot(const wchar_t* startRule) {
  objtest::Footprint f;
  f.vertices = {0, 0, 0, 0, 0, 20, 20, 0, 20, 20, 0, 0, 7, 0, 7, 13, 0, 7, 13, 0, 13, 7, 0, 13};
  f.indices = {0, 1, 2, 3, 4, 5, 6, 7};
  f.faceCounts = {4, 4};
  f.holes = {0, 1, 0xFFFFFFFFu};
  f.startRule = startRule;
  f.ruleKey = L"bin/Extrude.srb";
  f.name = startRule;
  return f;
}

/// A face as libassimp reads it: corner positions, and the corners' "vn"
/// normals when the file carries them.
struct ReadFace {
  std::vector<Point> corners;
  std::vector<Point> normals;
};

struct Solid {
  std::string objText;
  std::vector<ReadFace> faces;
};

class ExtrusionEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
    const wchar_t* paths[] = {dir.c_str()};
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mRuntime = vrdx::VRDUtils::ObjectPtr<const vrd::Object>(vrd::init(paths, 1, vrd::LOG_WARNING, &status));
    ASSERT_EQ(vrd::STATUS_OK, status);
    std::string pattern = (std::filesystem::temp_directory_path() / "vrd-extrude-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    mFolder = pattern;
  }

  void TearDown() override {
    if (!mFolder.empty())
      std::filesystem::remove_all(mFolder);
  }

  /// The solid the rule \p startRule derives from the footprint, written by
  /// the OBJ encoder into its own sub folder and read back by libassimp
  /// (joined vertices only).
  Solid generate(const wchar_t* startRule) {
    Solid solid;
    const std::filesystem::path folder = mFolder / util::toUTF8FromUTF16(startRule).substr(8);
    std::filesystem::create_directories(folder);
    objtest::ObjGeneration generation(
        {{L"bin/Extrude.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Extrude.srb"}});
    const auto shapes = generation.makeShapes({courtyardLot(startRule)});
    vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> callbacks(
        vrd::FileOutputCallbacks::create(util::toUTF16FromOSNarrow(folder.string()).c_str()));
    if (!callbacks) {
      ADD_FAILURE() << "no file callbacks on " << folder;
      return solid;
    }
    objtest::FixedClock clock;
    EXPECT_EQ(vrd::STATUS_OK, objtest::generateObj(
                                  shapes, [](vrd::AttributeMapBuilder&) {}, *callbacks));

    std::filesystem::path objFile;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".obj") {
        EXPECT_TRUE(objFile.empty()) << "two OBJ files in " << folder;
        objFile = entry.path();
      }
    if (objFile.empty()) {
      ADD_FAILURE() << "no OBJ file in " << folder;
      return solid;
    }
    std::ifstream in(objFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    solid.objText = text.str();

    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(objFile.string(), aiProcess_JoinIdenticalVertices);
    if (scene == nullptr) {
      ADD_FAILURE() << importer.GetErrorString() << "\n" << solid.objText;
      return solid;
    }
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
      const aiMesh& mesh = *scene->mMeshes[m];
      for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        ReadFace face;
        for (unsigned k = 0; k < mesh.mFaces[f].mNumIndices; ++k) {
          const unsigned v = mesh.mFaces[f].mIndices[k];
          face.corners.push_back({mesh.mVertices[v].x, mesh.mVertices[v].y, mesh.mVertices[v].z});
          if (mesh.HasNormals())
            face.normals.push_back({mesh.mNormals[v].x, mesh.mNormals[v].y, mesh.mNormals[v].z});
        }
        solid.faces.push_back(std::move(face));
      }
    }
    return solid;
  }

  vrdx::VRDUtils::ObjectPtr<const vrd::Object> mRuntime;
  std::filesystem::path mFolder;
};

/// The faces tinyobjloader reads from \p objText (no triangulation).
size_t tinyObjFaces(const std::string& objText) {
  tinyobj::ObjReaderConfig config;
  config.triangulate = false;
  tinyobj::ObjReader reader;
  if (!reader.ParseFromString(objText, "", config)) {
    ADD_FAILURE() << reader.Error();
    return 0;
  }
  size_t faces = 0;
  for (const tinyobj::shape_t& shape : reader.GetShapes())
    faces += shape.mesh.num_face_vertices.size();
  return faces;
}

// Test both solids as the files carry them: closed (every edge, by position,
// used once in each direction by two faces), the signed volume of the
// footprint less its courtyard times the distance, positive (so the winding
// is outward), on the side of the footprint the distance names, every "vn"
// within 90 degrees of its face's winding normal, and 24 faces (two caps of
// 8 triangles, 8 wall quads) for libassimp and tinyobjloader alike.
TEST_F(ExtrusionEndToEnd, SolidsAreClosedOutwardWithTheirVolumes) {
  struct Case {
    const wchar_t* rule;
    double volume;
    double lowY;
    double highY;
  };
  const Case cases[] = {{L"Default$Lot", 364.0 * 10, 0, 10}, {L"Default$Sink", 364.0 * 4, -4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(util::toUTF8FromUTF16(c.rule));
    const Solid solid = generate(c.rule);
    ASSERT_FALSE(solid.faces.empty()) << solid.objText;

    std::map<std::pair<Key, Key>, int> directedEdges;
    double volume = 0;
    double lowY = 1e300;
    double highY = -1e300;
    size_t normalsChecked = 0;
    for (const ReadFace& face : solid.faces) {
      const size_t n = face.corners.size();
      ASSERT_GE(n, 3u);
      Point area{0, 0, 0};
      for (size_t k = 0; k < n; ++k) {
        const Point& a = face.corners[k];
        const Point& b = face.corners[(k + 1) % n];
        ++directedEdges[{keyOf(a), keyOf(b)}];
        lowY = std::min(lowY, a[1]);
        highY = std::max(highY, a[1]);
        if (k >= 1 && k + 1 < n) {
          const Point fan = cross(minus(face.corners[k], face.corners[0]), minus(face.corners[k + 1], face.corners[0]));
          for (size_t a3 = 0; a3 < 3; ++a3)
            area[a3] += fan[a3];
          volume += dot(face.corners[0], cross(face.corners[k], face.corners[k + 1])) / 6.0;
        }
      }
      for (const Point& normal : face.normals) {
        EXPECT_GT(dot(normal, area), 0) << "a vn looks away from its face\n" << solid.objText;
        ++normalsChecked;
      }
    }
    for (const auto& [edge, count] : directedEdges) {
      EXPECT_EQ(1, count) << "an edge used twice in one direction\n" << solid.objText;
      const auto back = directedEdges.find({edge.second, edge.first});
      EXPECT_TRUE(back != directedEdges.end() && back->second == 1) << "an edge without its opposite use\n"
                                                                    << solid.objText;
    }
    EXPECT_NEAR(c.volume, volume, 1e-2) << solid.objText;
    EXPECT_NEAR(c.lowY, lowY, 1e-3);
    EXPECT_NEAR(c.highY, highY, 1e-3);
    EXPECT_EQ(24u, solid.faces.size()) << solid.objText;
    EXPECT_EQ(24u, tinyObjFaces(solid.objText));
    if (solid.objText.find("\nvn ") != std::string::npos) {
      EXPECT_GT(normalsChecked, 0u);
    }
  }
}

} // namespace
