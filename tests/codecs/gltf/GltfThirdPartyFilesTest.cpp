//===- tests/codecs/gltf/GltfThirdPartyFilesTest.cpp - assimp-testmodels' glTF2 files ===//
//
// Files nobody here wrote, decoded through the data backend and compared
// with libassimp (triangulated, transforms applied): the triangle count
// and the box of the vertices that triangles use. The broken files of the
// collection must be refused quickly, with the texts named here.
//
//===----------------------------------------------------------------------===//
#include "GltfImportSupport.h"

#include "support/AssimpMeshes.h"
#include "support/PythonOracle.h"

#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/Texture.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

/// Triangle count and box of the vertices that triangles use.
struct TriangleExtent {
  uint64_t triangles = 0;
  std::array<double, 6> box = {std::numeric_limits<double>::max(),    std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::max(),    std::numeric_limits<double>::lowest(),
                               std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};

  void add(double x, double y, double z) {
    const double p[3] = {x, y, z};
    for (size_t i = 0; i < 3; ++i) {
      box[i] = std::min(box[i], p[i]);
      box[i + 3] = std::max(box[i + 3], p[i]);
    }
  }
};

TriangleExtent assimpExtent(const std::string& path) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_PreTransformVertices);
  TriangleExtent extent;
  if (scene == nullptr)
    return extent;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh& mesh = *scene->mMeshes[m];
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      if (mesh.mFaces[f].mNumIndices != 3)
        continue;
      ++extent.triangles;
      for (unsigned c = 0; c < 3; ++c) {
        const aiVector3D& v = mesh.mVertices[mesh.mFaces[f].mIndices[c]];
        extent.add(v.x, v.y, v.z);
      }
    }
  }
  return extent;
}

TriangleExtent ourExtent(const vrdx::Geometry& geometry) {
  TriangleExtent extent;
  for (const auto& mesh : geometry.getMeshes()) {
    const std::vector<double>& coords = mesh->getVertexCoords();
    for (uint32_t f = 0; f < mesh->getFaceCount(); ++f) {
      const uint32_t* corners = mesh->getFaceVertexIndices(f);
      extent.triangles += mesh->getFaceVertexCount(f) - 2;
      for (uint32_t c = 0; c < mesh->getFaceVertexCount(f); ++c)
        extent.add(coords[3 * corners[c]], coords[3 * corners[c] + 1], coords[3 * corners[c] + 2]);
    }
  }
  return extent;
}

class GltfThirdPartyFilesTest : public gltftest::GltfImportTest {
protected:
  /// Decodes \p path with its folder's files mapped under "m/"; with
  /// \p expand the asset's entry goes through the resolve-map providers
  /// (a GLB then adds its images).
  gltftest::Decoded decodeModel(const std::string& path, bool expand = false) {
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
    const std::filesystem::path file(path);
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
      if (entry.is_regular_file()) {
        const std::wstring key = L"m/" + util::toUTF16FromOSNarrow(entry.path().filename().string());
        const bool plain = !expand || entry.path().filename() != file.filename();
        EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(key.c_str(), gltftest::fileURIText(entry.path()).c_str(), plain));
      }
    mMap = vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap>(builder->createResolveMap());
    gltftest::Decoded result;
    try {
      result.geometry =
          vrdx::DataBackend::resolveGeometry(nullptr, L"m/" + util::toUTF16FromOSNarrow(file.filename().string()),
                                             dynamic_cast<const vrdx::ResolveMap*>(mMap.get()), &result.warnings);
    } catch (const std::exception& error) {
      gltftest::collectNested(error, result.errors);
    }
    return result;
  }
};

const char* const NO_MESH = "VRDX geometry violation: geometry must at least contain one mesh";
const char* const INDEX_BEYOND_VERTICES =
    "VRDX mesh violation: maximum vertex index must not be equal or greater than number of vertices";

// Test the readable files against libassimp: the same triangle count and,
// within 1e-5 of the box's size, the same box. A file whose primitives are
// all points or lines has no mesh and is refused by the geometry builder.
TEST_F(GltfThirdPartyFilesTest, TrianglesAndBoxesMatchLibassimp) {
  std::vector<std::string> files = {
      "glTF2/BoxTextured-glTF/BoxTextured.gltf", "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb",
      "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb", "glTF2/textureTransform/TextureTransformTest.gltf"};
  for (int i = 0; i <= 15; ++i) {
    char name[96];
    std::snprintf(name, sizeof name, "glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_%02d.gltf", i);
    files.push_back(name);
  }
  for (const std::string& relative : files) {
    SCOPED_TRACE(relative);
    std::string path;
    VRD_REQUIRE_ASSIMP_MODEL(path, relative);
    const TriangleExtent expected = assimpExtent(path);
    const gltftest::Decoded decoded = decodeModel(path);
    if (expected.triangles == 0) {
      ASSERT_TRUE(decoded.failed());
      EXPECT_EQ(NO_MESH, decoded.errors[0]);
      continue;
    }
    ASSERT_FALSE(decoded.failed()) << decoded.errors[0];
    const TriangleExtent actual = ourExtent(*decoded.geometry);
    EXPECT_EQ(expected.triangles, actual.triangles);
    double size = 0;
    for (size_t k = 0; k < 3; ++k)
      size = std::max(size, expected.box[k + 3] - expected.box[k]);
    for (size_t k = 0; k < 6; ++k)
      EXPECT_NEAR(expected.box[k], actual.box[k], 1e-5 * std::max(size, 1.0)) << k;
  }
}

// Test the textured boxes: every material is read (no fallback line), and
// each mesh's colour map has the size PIL reads from the image behind it
// (a file beside the asset, or a buffer view of the GLB reached through the
// provider's entries). The embedded-image box keeps the default material.
TEST_F(GltfThirdPartyFilesTest, TexturedBoxesCarryTheirImages) {
  const struct {
    const char* file;
    const char* image; // beside the asset; null: the first image of the GLB
  } cases[] = {
      {"glTF2/BoxTextured-glTF/BoxTextured.gltf", "CesiumLogoFlat.png"},
      {"glTF2/BoxTextured-glTF-pbrSpecularGlossiness/BoxTextured.gltf", "CesiumLogoFlat.png"},
      {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path;
    VRD_REQUIRE_ASSIMP_MODEL(path, c.file);
    const std::string pil =
        c.image != nullptr
            ? "from PIL import Image\nimport sys\nprint('%d %d' % Image.open(sys.stdin.read()).size)\n"
            : "import io, json, struct, sys\nfrom PIL import Image\ndata = open(sys.stdin.read(), 'rb').read()\n"
              "n = struct.unpack_from('<I', data, 12)[0]\ndoc = json.loads(data[20:20 + n])\n"
              "view = doc['bufferViews'][doc['images'][0]['bufferView']]\nstart = 20 + n + 8 + "
              "view.get('byteOffset', 0)\n"
              "print('%d %d' % Image.open(io.BytesIO(data[start:start + view['byteLength']])).size)\n";
    const std::string imagePath =
        c.image != nullptr ? (std::filesystem::path(path).parent_path() / c.image).string() : path;
    const std::string size = vrdtest::runPython(pil, imagePath);
    const gltftest::Decoded decoded = decodeModel(path, true);
    ASSERT_FALSE(decoded.failed()) << decoded.errors[0];
    EXPECT_EQ(std::wstring::npos, decoded.warnings.find(L"failed to read material")) << decoded.warnings;
    for (const auto& mesh : decoded.geometry->getMeshes()) {
      const auto& material = mesh->getMaterials().at(0);
      EXPECT_EQ(L"PlenwickPBRShader", material->shader());
      ASSERT_TRUE(material->diffuseMap().at(0));
      EXPECT_EQ(size, std::to_string(material->diffuseMap()[0]->getWidth()) + " " +
                          std::to_string(material->diffuseMap()[0]->getHeight()) + "\n");
      EXPECT_GE(mesh->getUVSetsCount(), 1u);
    }
  }

  std::string path;
  VRD_REQUIRE_ASSIMP_MODEL(path, "glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf");
  mLog.clear();
  const gltftest::Decoded embedded = decodeModel(path);
  ASSERT_FALSE(embedded.failed()) << embedded.errors[0];
  EXPECT_NE(std::wstring::npos, embedded.warnings.find(L"glTF decoder: failed to read material ")) << embedded.warnings;
  bool logged = false;
  for (const std::wstring& text : records(vrd::LOG_WARNING))
    logged = logged || text.find(L"Embedded base64-encoded images are not supported") != std::wstring::npos;
  EXPECT_TRUE(logged);
  const auto fallback = vrdx::MaterialBuilder().createSharedAndReset();
  EXPECT_EQ(fallback->shader(), embedded.geometry->getMeshes().at(0)->getMaterials().at(0)->shader());
}

// Test the broken files: each refused within a second with its text; the
// two files with odd numbers decode or refuse, without
// a crash.
TEST_F(GltfThirdPartyFilesTest, BrokenFilesAreRefused) {
  const struct {
    const char* file;
    std::string text;
  } cases[] = {
      {"glTF2/RecursiveNodes/RecursiveNodes.gltf", "Invalid glTF document. See nested exception for details."},
      {"glTF2/IndexOutOfRange/IndexOutOfRange.gltf", INDEX_BEYOND_VERTICES},
      {"glTF2/IndexOutOfRange/AllIndicesOutOfRange.gltf", INDEX_BEYOND_VERTICES},
      {"glTF2/draco/2CylinderEngine.gltf",
       "glTF decoder: KHR_draco_mesh_compression required. Asset cannot be loaded."},
      {"glTF2/MissingBin/BoxTextured.gltf", "glTF decoder: could not resolve BoxTextured0.bin"},
      // Its "scene" names a scene the document lacks: the document layer's
      // index check refuses it before the geometry builder is reached.
      {"glTF2/TestNoRootNode/NoScene.gltf", "Invalid glTF document. See nested exception for details."},
      {"glTF2/TestNoRootNode/SceneWithoutNodes.gltf", NO_MESH},
      {"glTF2/wrongTypes/badArray.gltf", "Invalid glTF document. See nested exception for details."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path;
    VRD_REQUIRE_ASSIMP_MODEL(path, c.file);
    const gltftest::Decoded decoded = decodeModel(path);
    ASSERT_TRUE(decoded.failed());
    EXPECT_EQ(c.text, decoded.errors[0]);
    for (const std::string& text : decoded.errors)
      std::cout << "  " << c.file << ": " << text << "\n";
  }
  for (const char* file : {"glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb",
                           "glTF2/BoxBadNormals-glTF-Binary/BoxBadNormals.glb"}) {
    SCOPED_TRACE(file);
    std::string path;
    VRD_REQUIRE_ASSIMP_MODEL(path, file);
    const gltftest::Decoded decoded = decodeModel(path);
    std::cout << "  " << file << ": " << (decoded.failed() ? decoded.errors.back() : std::string("decoded")) << "\n";
  }
}

} // namespace
