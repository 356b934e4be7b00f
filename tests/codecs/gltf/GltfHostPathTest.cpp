//===- tests/codecs/gltf/GltfHostPathTest.cpp - A glTF asset as an initial shape ===//
//
// The host's path: an initial shape whose geometry is resolved from a GLB
// (vrd::InitialShapeBuilder::resolveGeometry), generated with the example
// rule and written by the OBJ encoder; tinyobjloader reads the triangles
// and the box that libassimp reads from the GLB.
//
//===----------------------------------------------------------------------===//
#include "GltfImportSupport.h"

#include "support/TestFiles.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/CacheObject.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Generate.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/MemoryOutputCallbacks.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <tiny_obj_loader.h>

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace {

struct Extent {
  uint64_t triangles = 0;
  std::array<double, 6> box = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  void add(double x, double y, double z) {
    const double p[3] = {x, y, z};
    for (size_t i = 0; i < 3; ++i) {
      box[i] = std::min(box[i], p[i]);
      box[i + 3] = std::max(box[i + 3], p[i]);
    }
  }
};

Extent assimpExtent(const std::filesystem::path& path) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path.string(), aiProcess_Triangulate | aiProcess_PreTransformVertices);
  Extent extent;
  for (unsigned m = 0; scene != nullptr && m < scene->mNumMeshes; ++m)
    for (unsigned f = 0; f < scene->mMeshes[m]->mNumFaces; ++f) {
      const aiFace& face = scene->mMeshes[m]->mFaces[f];
      if (face.mNumIndices != 3)
        continue;
      ++extent.triangles;
      for (unsigned c = 0; c < 3; ++c) {
        const aiVector3D& v = scene->mMeshes[m]->mVertices[face.mIndices[c]];
        extent.add(v.x, v.y, v.z);
      }
    }
  return extent;
}

Extent tinyObjExtent(const std::string& obj) {
  tinyobj::ObjReaderConfig config;
  config.triangulate = false;
  config.mtl_search_path = "";
  tinyobj::ObjReader reader;
  Extent extent;
  if (!reader.ParseFromString(obj, "", config)) {
    ADD_FAILURE() << reader.Error();
    return extent;
  }
  const std::vector<tinyobj::real_t>& v = reader.GetAttrib().vertices;
  for (const tinyobj::shape_t& shape : reader.GetShapes()) {
    size_t at = 0;
    for (unsigned n : shape.mesh.num_face_vertices) {
      extent.triangles += n - 2;
      for (unsigned c = 0; c < n; ++c) {
        const int i = shape.mesh.indices[at + c].vertex_index;
        extent.add(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
      }
      at += n;
    }
  }
  return extent;
}

class GltfHostPathTest : public gltftest::GltfImportTest {};

TEST_F(GltfHostPathTest, InitialShapeFromGlbThroughTheObjEncoder) {
  const std::string rule = vrdtest::readFile(std::string(VRD_TEST_SOURCE_DIR) + "/../examples/data/Example.srb");
  ASSERT_FALSE(rule.empty());
  // (Not a document of several scenes: libassimp reads the default one only,
  // this decoder every scene.)
  for (const char* asset : {"provider/house.glb", "accessors/interleaved.glb", "modes/strip5.glb"}) {
    SCOPED_TRACE(asset);
    const std::filesystem::path file = gltftest::fixtureFolder() / asset;
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> mapBuilder(vrd::ResolveMapBuilder::create());
    const auto ruleURI =
        vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(rule.data()), rule.size(), L".srb");
    ASSERT_EQ(vrd::STATUS_OK, mapBuilder->addEntry(L"bin/Example.srb", ruleURI->wstring().c_str(), false));
    const std::wstring key = L"assets/" + util::toUTF16FromOSNarrow(file.filename().string());
    ASSERT_EQ(vrd::STATUS_OK, mapBuilder->addEntry(key.c_str(), gltftest::fileURIText(file).c_str(), false));
    const vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(mapBuilder->createResolveMap());
    const vrdx::VRDUtils::ObjectPtr<vrd::CacheObject> cache(
        vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT));

    vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> empty(vrd::AttributeMapBuilder::create());
    const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> attributes(empty->createAttributeMap());
    vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> shapeBuilder(vrd::InitialShapeBuilder::create());
    ASSERT_EQ(vrd::STATUS_OK, shapeBuilder->resolveGeometry(key.c_str(), map.get(), cache.get()));
    ASSERT_EQ(vrd::STATUS_OK, shapeBuilder->setAttributes(L"bin/Example.srb", L"Default$Lot", 0, L"house",
                                                          attributes.get(), map.get()));
    const vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape> shape(shapeBuilder->createInitialShape());
    ASSERT_TRUE(shape);

    const wchar_t* encoder = L"com.ostrell.vrd.codecs.OBJEncoder";
    const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(encoder));
    ASSERT_TRUE(info);
    const vrd::AttributeMap* validated = nullptr;
    ASSERT_EQ(vrd::STATUS_OK, info->createValidatedOptionsAndStates(attributes.get(), &validated, nullptr));
    const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> options(validated);
    vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> callbacks(vrd::MemoryOutputCallbacks::create());
    const vrd::InitialShape* shapes[] = {shape.get()};
    const wchar_t* ids[] = {encoder};
    const vrd::AttributeMap* optionMaps[] = {options.get()};
    ASSERT_EQ(vrd::STATUS_OK, vrd::generate(shapes, 1, nullptr, ids, 1, optionMaps, callbacks.get(), cache.get(),
                                            static_cast<const vrd::OcclusionSet*>(nullptr)));
    std::string obj;
    for (size_t b = 0; b < callbacks->getNumBlocks(); ++b) {
      const std::wstring name = callbacks->getBlockName(b);
      if (name.size() > 4 && name.compare(name.size() - 4, 4, L".obj") == 0) {
        size_t size = 0;
        const uint8_t* bytes = callbacks->getBlock(b, &size);
        obj.assign(reinterpret_cast<const char*>(bytes), size);
      }
    }
    ASSERT_FALSE(obj.empty());
    const Extent expected = assimpExtent(file);
    const Extent actual = tinyObjExtent(obj);
    EXPECT_EQ(expected.triangles, actual.triangles);
    for (size_t k = 0; k < 6; ++k)
      EXPECT_NEAR(expected.box[k], actual.box[k], 1e-5) << k;
  }
}

} // namespace
