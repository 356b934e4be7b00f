//===- tests/codecs/collada/ColladaThirdPartyFilesTest.cpp - Real files ----===//
//
// assimp-testmodels' COLLADA files decoded through the data backend against
// libassimp (aiProcess_Triangulate | aiProcess_PreTransformVertices): the
// same triangle count and world box. libassimp applies the unit scale and
// turns Z-up documents to Y up as the decoder does ((x, y, z) to (x, z, -y)),
// so the boxes compare directly.
//
//===----------------------------------------------------------------------===//
#include "codecs/obj/ObjHostPath.h"
#include "codecs/obj/ObjTestSupport.h"

#include "support/PythonOracle.h"
#include "support/TestFiles.h"
#include "support/TestLocales.h"
#include "util/StringConversion.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Geometry.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/URIUtils.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gmock/gmock.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace {

const char* const MODELS = "/usr/share/assimp/models/Collada/";

using Summary = objtest::TriangleExtent;

/// Triangles of our faces: an outer face of n corners with holes of h_i corners makes n + sum h_i + 2k - 2.
Summary summarize(const vrdx::Geometry& geometry) {
  Summary s;
  for (const auto& mesh : geometry.getMeshes()) {
    std::vector<bool> isHole(mesh->getFaceCount(), false);
    for (uint32_t f = 0; f < mesh->getFaceCount(); ++f)
      for (uint32_t h = 0; h < mesh->getFaceHolesCount(f); ++h)
        isHole[mesh->getFaceHolesIndices(f)[h]] = true;
    for (uint32_t f = 0; f < mesh->getFaceCount(); ++f) {
      if (isHole[f] || mesh->getFaceVertexCount(f) < 3)
        continue;
      uint64_t corners = mesh->getFaceVertexCount(f);
      for (uint32_t h = 0; h < mesh->getFaceHolesCount(f); ++h)
        corners += mesh->getFaceVertexCount(mesh->getFaceHolesIndices(f)[h]) + 2;
      s.triangles += corners - 2;
    }
    const std::vector<double>& v = mesh->getVertexCoords();
    for (uint32_t f = 0; f < mesh->getFaceCount(); ++f)
      for (uint32_t k = 0; k < mesh->getFaceVertexCount(f); ++k) {
        const uint32_t i = mesh->getFaceVertexIndices(f)[k];
        s.add(v[i * 3], v[i * 3 + 1], v[i * 3 + 2]);
      }
  }
  return s;
}

Summary assimpSummary(const std::string& path) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_PreTransformVertices);
  Summary s;
  EXPECT_NE(nullptr, scene) << importer.GetErrorString();
  if (scene == nullptr)
    return s;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      if (mesh->mFaces[f].mNumIndices != 3)
        continue;
      ++s.triangles;
      for (unsigned k = 0; k < 3; ++k) {
        const aiVector3D& p = mesh->mVertices[mesh->mFaces[f].mIndices[k]];
        s.add(p.x, p.y, p.z);
      }
    }
  }
  return s;
}

/// Per geometry (by name): its triangles, or "REFUSED <reason>" for a file pycollada refuses; one
/// "<file>\t<name>\t<count>" line each.
const char* const PYCOLLADA = R"(
import sys, collada
for path in sys.stdin.read().split():
    name = path.rsplit('/', 1)[-1]
    try:
        m = collada.Collada(path, ignore=[collada.DaeUnsupportedError, collada.DaeBrokenRefError])
    except Exception as e:
        print(name + '\tREFUSED\t' + type(e).__name__)
        continue
    for g in m.geometries:
        n = 0
        for p in g.primitives:
            if isinstance(p, collada.triangleset.TriangleSet):
                n += len(p)
            elif isinstance(p, (collada.polylist.Polylist, collada.polygons.Polygons)):
                n += len(p.triangleset())
        print(name + '\t' + g.name + '\t' + str(n))
)";

class ColladaThirdPartyFilesTest : public objtest::ObjRuntimeTest {
protected:
  /// Decodes the model \p name (copied under a ".dae" name: decoders are chosen by that extension exactly).
  std::shared_ptr<vrdx::Geometry> decodeModel(const std::string& name) {
    vrdtest::TempFolder folder("vrd-collada-models-");
    std::string lower = name;
    lower.replace(lower.size() - 4, 4, ".dae");
    std::filesystem::copy_file(std::string(MODELS) + name, folder.path() / lower);
    std::wstring warnings;
    try {
      return vrdx::DataBackend::resolveGeometry(
          nullptr,
          vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow((folder.path() / lower).string()))->wstring(),
          nullptr, &warnings);
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what();
      return nullptr;
    }
  }
};

const char* const FILES[] = {
    "duck.dae",         "teapot_instancenodes.DAE", "cube_tristrips.dae", "ConcavePolygon.dae", "cube_UTF16LE.dae",
    "cube_UTF8BOM.dae", "cube_xmlspecialchars.dae", "sphere.dae",         "cube_with_2UVs.DAE", "COLLADA.dae"};

// Test ten files of assimp-testmodels: triangle count and world box equal libassimp's (1e-5 relative of the
// box's largest side).
TEST_F(ColladaThirdPartyFilesTest, TrianglesAndBoxesMatchLibassimp) {
  if (!std::filesystem::exists(MODELS)) {
    if (vrdtest::isCI())
      FAIL() << MODELS << " is missing (Debian package assimp-testmodels)";
    GTEST_SKIP() << MODELS << " is missing (Debian package assimp-testmodels)";
  }
  // libassimp 5.2 refuses the UTF-16 document ("Unable to read file, malformed XML"); it holds the cube of
  // the UTF-8 one with a byte order mark, which stands in as its reference.
  const struct {
    const char* name;
    const char* reference;
  } files[] = {{"duck.dae", "duck.dae"},
               {"teapot_instancenodes.DAE", "teapot_instancenodes.DAE"},
               {"cube_tristrips.dae", "cube_tristrips.dae"},
               {"ConcavePolygon.dae", "ConcavePolygon.dae"},
               {"cube_UTF16LE.dae", "cube_UTF8BOM.dae"},
               {"cube_UTF8BOM.dae", "cube_UTF8BOM.dae"},
               {"cube_xmlspecialchars.dae", "cube_xmlspecialchars.dae"},
               {"sphere.dae", "sphere.dae"},
               {"cube_with_2UVs.DAE", "cube_with_2UVs.DAE"},
               {"COLLADA.dae", "COLLADA.dae"}};
  for (const auto& [name, reference] : files) {
    SCOPED_TRACE(name);
    const std::shared_ptr<vrdx::Geometry> geometry = decodeModel(name);
    ASSERT_TRUE(geometry);
    const Summary ours = summarize(*geometry);
    const Summary theirs = assimpSummary(std::string(MODELS) + reference);
    EXPECT_EQ(theirs.triangles, ours.triangles);
    const double scale = std::max({std::abs(theirs.box[3] - theirs.box[0]), std::abs(theirs.box[4] - theirs.box[1]),
                                   std::abs(theirs.box[5] - theirs.box[2]), 1e-30});
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(theirs.box[i], ours.box[i], 1e-5 * scale) << i;
  }
}

// Test pycollada's triangle count per geometry against the meshes of that name (one per placed instance).
// pycollada refuses cube_tristrips.dae ("Missing common technique in light", DaeIncompleteError).
TEST_F(ColladaThirdPartyFilesTest, TrianglesPerGeometryMatchPycollada) {
  VRD_REQUIRE_PYTHON_MODULE("collada", "python3-collada");
  if (!std::filesystem::exists(MODELS))
    GTEST_SKIP() << MODELS << " is missing (Debian package assimp-testmodels)";
  std::string paths;
  for (const char* name : FILES)
    paths += std::string(MODELS) + name + "\n";
  std::istringstream lines(vrdtest::runPython(PYCOLLADA, paths));
  std::map<std::string, std::map<std::wstring, uint64_t>> expected;
  std::set<std::string> refused;
  for (std::string line; std::getline(lines, line);) {
    const size_t a = line.find('\t'), b = line.rfind('\t');
    if (line.substr(a + 1, b - a - 1) == "REFUSED") {
      refused.insert(line.substr(0, a));
      continue;
    }
    expected[line.substr(0, a)][util::toUTF16FromUTF8(line.substr(a + 1, b - a - 1))] = std::stoull(line.substr(b + 1));
  }
  EXPECT_EQ(std::set<std::string>{"cube_tristrips.dae"}, refused);
  for (const auto& [file, geometries] : expected) {
    SCOPED_TRACE(file);
    const std::shared_ptr<vrdx::Geometry> geometry = decodeModel(file);
    ASSERT_TRUE(geometry);
    std::map<std::wstring, uint64_t> ours;
    for (const auto& mesh : geometry->getMeshes()) {
      vrdx::GeometryBuilder one;
      one.addMesh(mesh);
      ours[mesh->getName()] = summarize(*one.createShared()).triangles;
    }
    for (const auto& [name, triangles] : geometries) {
      SCOPED_TRACE(util::toUTF8FromUTF16(name));
      ASSERT_EQ(1u, ours.count(name));
      EXPECT_EQ(triangles, ours[name]);
    }
  }
}

// Test the host's path: an initial shape resolved from "assets/duck.dae", generated with the example rule
// and written by the OBJ encoder, reads back in tinyobjloader with libassimp's triangle count and box.
TEST_F(ColladaThirdPartyFilesTest, DuckAsInitialShapeThroughTheObjEncoder) {
  if (!std::filesystem::exists(std::string(MODELS) + "duck.dae"))
    GTEST_SKIP() << MODELS << " is missing (Debian package assimp-testmodels)";
  const std::wstring duck =
      vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(std::string(MODELS) + "duck.dae"))->wstring();
  const std::string obj = objtest::objOfAssetShape(L"assets/duck.dae", duck);
  ASSERT_FALSE(obj.empty());
  const Summary expected = assimpSummary(std::string(MODELS) + "duck.dae");
  const Summary actual = objtest::tinyObjExtent(obj);
  EXPECT_EQ(expected.triangles, actual.triangles);
  const double scale = std::max(
      {expected.box[3] - expected.box[0], expected.box[4] - expected.box[1], expected.box[5] - expected.box[2]});
  // The OBJ encoder writes coordinates with three decimals by default: half a unit of the last one.
  for (size_t k = 0; k < 6; ++k)
    EXPECT_NEAR(expected.box[k], actual.box[k], 5e-4 + 1e-5 * scale) << k;
}

} // namespace
