//===- tests/codecs/fbx/FBXEmbeddedFixture.h - FBX files with embedded media ===//
#ifndef VRD_TESTS_CODECS_FBX_FBXEMBEDDEDFIXTURE_H
#define VRD_TESTS_CODECS_FBX_FBXEMBEDDEDFIXTURE_H

#include "FbxQuadLayers.h"

#include "codecs/fbx/fbxio/AsciiWriter.h"
#include "codecs/fbx/fbxio/BinaryWriter.h"
#include "codecs/fbx/fbxio/IOSettings.h"
#include "codecs/fbx/fbxio/Scene.h"
#include "codecs/fbx/fbxio/SceneWriter.h"

#include "codecs/obj/ObjTestSupport.h"
#include "support/TinyPng.h"

#include "vrd/ResolveMapBuilder.h"
#include "vrdx/DataBackend.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/ResolveMapProvider.h"
#include "vrdx/StatusException.h"
#include "vrdx/StreamAdaptor.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fbxembedded {

/// A 2 x 2 RGB PNG whose samples start at \p base.
inline std::string png(int base) {
  return vrdtest::tinyPng(3, base, 10, 60);
}

struct Media {
  std::string fileName;
  std::string content; ///< empty: a Video without content
  bool hasContent = true;
};

/// A square under one model whose material has one texture per medium (on the diffuse, specular, normal and
/// emissive properties in turn), each over a Video of that name and content.
inline std::string fbxWith(const std::vector<Media>& media, bool binary = true) {
  fbxio::Scene scene;
  fbxio::Mesh& quad = scene.addMesh(100, "quad");
  quad.controlPoints = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  quad.addPolygon({0, 1, 2, 3});
  fbxtest::addQuadUvAndMaterialLayers(quad);
  fbxio::Model& model = scene.addModel(1, "lot", "Mesh");
  scene.setParent(model, scene.root());
  scene.attach(model, fbxio::AttributeType::Mesh, 100);
  fbxio::Material& material = scene.addMaterial(200, "wall", "phong");
  material.properties.setVector("DiffuseColor", "Color", {1, 1, 1});
  model.materials.push_back(&material);
  const char* properties[] = {"DiffuseColor", "SpecularColor", "NormalMap", "EmissiveColor"};
  for (size_t i = 0; i < media.size(); ++i) {
    const fbxio::ObjectId id = static_cast<fbxio::ObjectId>(300 + i);
    fbxio::Texture& texture = scene.addTexture(id, "t" + std::to_string(i));
    texture.fileName = media[i].fileName;
    texture.relativeFileName = media[i].fileName;
    fbxio::Video& video = scene.addVideo(id + 100, "v" + std::to_string(i));
    video.fileName = media[i].fileName;
    video.relativeFileName = media[i].fileName;
    video.content = media[i].content;
    video.hasContent = media[i].hasContent;
    texture.video = video.id;
    material.textures.push_back({properties[i % 4], id});
  }
  fbxio::IOSettings settings;
  settings.setBool(fbxio::IOSettings::EXPORT_EMBEDDED, true);
  const fbxio::Document document = fbxio::writeScene(scene, settings);
  return binary ? fbxio::writeBinaryDocument(document) : fbxio::writeAsciiDocument(document);
}

/// The runtime over the built plug-ins, with a folder for the files of a test.
class EmbeddedDataTest : public objtest::ObjRuntimeTest {
protected:
  void SetUp() override {
    ObjRuntimeTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "vrd-fbx-embedded-XXXXXX").string();
    mFolder = mkdtemp(pattern.data());
  }
  void TearDown() override {
    std::filesystem::remove_all(mFolder);
    ObjRuntimeTest::TearDown();
  }

  /// \p bytes written as \p name in the test's folder; its file URI.
  std::shared_ptr<vrdx::URI> file(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = mFolder / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(path.string()));
  }

  /// The FBX resolve-map provider's entries for \p uri, sorted by key; "null" when it answers none.
  static std::vector<std::pair<std::wstring, std::wstring>> entriesOf(const std::shared_ptr<vrdx::URI>& uri) {
    const std::shared_ptr<vrdx::ResolveMapProvider> provider =
        vrdx::ExtensionManager::instance().createResolveMapProvider(uri);
    EXPECT_NE(nullptr, provider);
    std::vector<std::pair<std::wstring, std::wstring>> out;
    if (provider == nullptr)
      return out;
    const vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(provider->createResolveMap(uri));
    if (!map) {
      out.emplace_back(L"null", L"");
      return out;
    }
    size_t count = 0;
    const wchar_t* const* keys = map->getKeys(&count);
    for (size_t i = 0; i < count; ++i)
      out.emplace_back(keys[i], map->getString(keys[i]));
    // The map answers its keys in an order of its own.
    std::sort(out.begin(), out.end());
    return out;
  }

  /// The bytes of \p uri through the stream adaptor that takes it; the status it threw otherwise.
  static std::string open(const std::wstring& uri, vrd::Status* status = nullptr) {
    const std::shared_ptr<vrdx::URI> parsed = vrdx::URI::create(uri);
    try {
      const std::shared_ptr<vrdx::StreamAdaptor> adaptor = vrdx::ExtensionManager::instance().createStreamAdaptor(parsed);
      if (adaptor == nullptr) {
        ADD_FAILURE() << "no adaptor for " << util::toUTF8FromUTF16(uri);
        return {};
      }
      std::istream* stream = adaptor->createStream(parsed);
      std::ostringstream bytes;
      bytes << stream->rdbuf();
      adaptor->destroyStream(stream);
      if (status != nullptr)
        *status = vrd::STATUS_OK;
      return bytes.str();
    } catch (const vrdx::StatusException& e) {
      if (status == nullptr)
        ADD_FAILURE() << "status " << e.getStatus() << " opening " << util::toUTF8FromUTF16(uri);
      else
        *status = e.getStatus();
    }
    return {};
  }

  std::filesystem::path mFolder;
};

} // namespace fbxembedded

#endif // VRD_TESTS_CODECS_FBX_FBXEMBEDDEDFIXTURE_H
