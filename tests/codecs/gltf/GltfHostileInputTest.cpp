//===- tests/codecs/gltf/GltfHostileInputTest.cpp - Documents that attack the decoder ===//
//
// Uris that name files outside the asset's folder or other schemes, node
// graphs that would grow exponentially, and accessors whose ranges wrap:
// each refused before anything is read. A stream-adaptor factory that
// handles nothing records every URI the adaptors are asked about.
//
//===----------------------------------------------------------------------===//
#include "GltfImportSupport.h"

#include "codecs/gltf/GLTFResolveMapProvider.h"

#include "vrdx/ExtensionManager.h"
#include "vrdx/StreamAdaptorFactory.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

namespace {

std::mutex gAskedMutex;
std::vector<std::wstring> gAsked;

/// Handles no URI; records each it is asked about.
class GltfSpyAdaptorFactory : public vrdx::StreamAdaptorFactory {
public:
  vrdx::Extension* create() const override { return nullptr; }
  const std::wstring& getID() const override { return id(); }
  const std::wstring& getName() const override { return id(); }
  const std::wstring& getDescription() const override { return id(); }
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override {
    std::lock_guard<std::mutex> lock(gAskedMutex);
    gAsked.push_back(uri ? uri->wstring() : L"(null)");
    return false;
  }
  static const std::wstring& id() {
    static const std::wstring text = L"test.GltfSpyAdaptor";
    return text;
  }
};

const std::string TRIANGLE_ACCESSORS = R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"}],)"
                                       R"("bufferViews":[{"buffer":0,"byteLength":36}],)";

std::string triangleWithBuffer(const std::string& uri) {
  return R"({"asset":{"version":"2.0"},)" + TRIANGLE_ACCESSORS + R"("buffers":[{"byteLength":36,"uri":")" + uri +
         R"("}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[{"mesh":0}],)"
         R"("scenes":[{"nodes":[0]}]})";
}

class GltfHostileInputTest : public gltftest::GltfImportTest {
protected:
  void SetUp() override {
    GltfImportTest::SetUp();
    vrdx::ExtensionManager::instance().addFactory(new GltfSpyAdaptorFactory);
    std::lock_guard<std::mutex> lock(gAskedMutex);
    gAsked.clear();
  }

  /// Every URI the adaptors were asked about lies in the test's folder or
  /// the fixtures' folder, or has no scheme (a key no adaptor opens).
  void expectOnlyOwnFoldersAsked(const std::string& what) {
    const std::wstring own = fileURIPrefix(mOwnFolder.path());
    const std::wstring fixtures = fileURIPrefix(gltftest::fixtureFolder());
    std::lock_guard<std::mutex> lock(gAskedMutex);
    for (const std::wstring& uri : gAsked)
      EXPECT_TRUE(uri.rfind(own, 0) == 0 || uri.rfind(fixtures, 0) == 0 || uri.find(L':') == std::wstring::npos)
          << what << " asked about " << util::toUTF8FromUTF16(uri);
    gAsked.clear();
  }

  static std::wstring fileURIPrefix(const std::filesystem::path& folder) {
    return gltftest::fileURIText(folder) + L"/";
  }
};

// Test buffer uris that leave the asset's folder or name another scheme:
// refused with the uri named, and no adaptor asked about anything outside.
TEST_F(GltfHostileInputTest, BufferUrisOutsideTheFolderAreRefused) {
  for (const std::string uri : {"../../../../etc/hostname", "%2e%2e/%2e%2e/x", "file:///etc/hostname",
                                "memory://1/24.bin", "sub/%2E%2E/%2e%2e/x.bin", "a%5c..%5cx.bin"}) {
    SCOPED_TRACE(uri);
    addOwnFile("hostile.gltf", triangleWithBuffer(uri));
    const gltftest::Decoded decoded = decodeKey(L"own/hostile.gltf");
    ASSERT_TRUE(decoded.failed());
    EXPECT_EQ("Invalid buffer.uri value: " + uri, decoded.errors[0]);
    expectOnlyOwnFoldersAsked(uri);
  }
}

// Test image uris that leave the asset's folder or name another scheme:
// no adaptor is asked about anything outside, and the material falls back
// with its two lines while the geometry still decodes.
TEST_F(GltfHostileInputTest, ImageUrisOutsideTheFolderFailTheMaterialAlone) {
  for (const std::string uri : {"../../../../etc/x.png", "file:///etc/x.png", "%2e%2e/%2e%2e/x.png", "/etc/x.png"}) {
    SCOPED_TRACE(uri);
    std::string text = triangleWithBuffer("data:application/octet-stream;base64,"
                                          "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA");
    text.pop_back();
    text += R"(,"materials":[{"name":"hostile","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],)"
            R"("textures":[{"source":0}],"images":[{"uri":")" +
            uri + R"("}]})";
    const size_t primitive = text.find(R"({"attributes":{"POSITION":0}})");
    ASSERT_NE(std::string::npos, primitive);
    text.replace(primitive, 29, R"({"attributes":{"POSITION":0},"material":0})");
    addOwnFile("hostile.gltf", text);
    const gltftest::Decoded decoded = decodeKey(L"own/hostile.gltf");
    ASSERT_FALSE(decoded.failed()) << decoded.errors[0];
    const std::wstring tail = L"glTF decoder: failed to read material hostile.\n";
    ASSERT_GE(decoded.warnings.size(), tail.size());
    EXPECT_EQ(tail, decoded.warnings.substr(decoded.warnings.size() - tail.size())) << decoded.warnings;
    expectOnlyOwnFoldersAsked(uri);
  }
}

// Test the provider on the same uris, for buffers and images: each image
// skipped with the invalid-uri warning, nothing opened outside.
TEST_F(GltfHostileInputTest, ProviderOpensNothingOutside) {
  std::string images;
  std::string buffers;
  std::string views;
  const std::vector<std::string> uris = {"../../../../etc/hostname", "%2e%2e/%2e%2e/x", "file:///etc/hostname",
                                         "memory://1/24.bin"};
  for (size_t i = 0; i < uris.size(); ++i) {
    const std::string n = std::to_string(i);
    buffers += std::string(i ? "," : "") + R"({"byteLength":8,"uri":")" + uris[i] + "\"}";
    views += std::string(i ? "," : "") + R"({"buffer":)" + n + R"(,"byteLength":8})";
    images += R"({"uri":")" + uris[i] + R"("},{"bufferView":)" + n + R"(,"mimeType":"image/png"},)";
  }
  images.pop_back();
  addOwnFile("images.gltf", R"({"asset":{"version":"2.0"},"buffers":[)" + buffers + R"(],"bufferViews":[)" + views +
                                R"(],"images":[)" + images + "]}");
  const gltf::GLTFResolveMapProvider provider;
  const auto uri = vrdx::URI::create(mOwnFiles.at(L"own/images.gltf"));
  const vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(provider.createResolveMap(uri));
  size_t count = 0;
  map->getKeys(&count);
  EXPECT_EQ(0u, count);
  EXPECT_EQ(8u, records(vrd::LOG_WARNING).size());
  expectOnlyOwnFoldersAsked("provider");
}

// Test graphs and ranges that would take long or read outside: a 40-level
// node DAG whose nodes list one child twice (2^40 paths), an accessor of
// 2^32 - 1 elements of stride 252, and a view whose offset wraps in 64
// bits; each refused at once.
TEST_F(GltfHostileInputTest, ExplodingGraphsAndWrappingRangesAreRefusedAtOnce) {
  std::string nodes;
  for (int i = 0; i < 40; ++i)
    nodes +=
        std::string(i ? "," : "") + R"({"children":[)" + std::to_string(i + 1) + "," + std::to_string(i + 1) + "]}";
  nodes += R"(,{"mesh":0})";
  const std::string dag = R"({"asset":{"version":"2.0"},)" + TRIANGLE_ACCESSORS +
                          R"("buffers":[{"byteLength":36,"uri":"data:application/octet-stream;base64,)" +
                          std::string(48, 'A') +
                          R"("}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
                          R"("nodes":[)" +
                          nodes + R"(],"scenes":[{"nodes":[0]}]})";
  const std::string huge = R"({"asset":{"version":"2.0"},"accessors":[{"bufferView":0,"componentType":5121,)"
                           R"("count":4294967295,"type":"SCALAR"}],"bufferViews":[{"buffer":0,"byteLength":252,)"
                           R"("byteStride":252}],"buffers":[{"byteLength":252}],)"
                           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[{"mesh":0}],)"
                           R"("scenes":[{"nodes":[0]}]})";
  const std::string wrapping = R"({"asset":{"version":"2.0"},"accessors":[{"bufferView":0,"componentType":5126,)"
                               R"("count":3,"type":"VEC3","byteOffset":18446744073709551600}],)"
                               R"("bufferViews":[{"buffer":0,"byteLength":36}],"buffers":[{"byteLength":36}],)"
                               R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[{"mesh":0}],)"
                               R"("scenes":[{"nodes":[0]}]})";
  for (const auto& [name, text] :
       {std::pair<const char*, std::string>{"dag.gltf", dag}, {"huge.gltf", huge}, {"wrapping.gltf", wrapping}}) {
    SCOPED_TRACE(name);
    addOwnFile(name, text);
    const gltftest::Decoded decoded = decodeKey(L"own/" + util::toUTF16FromOSNarrow(name));
    ASSERT_TRUE(decoded.failed());
    EXPECT_EQ("Invalid glTF document. See nested exception for details.", decoded.errors[0]);
  }
}

// Test the cap on drawn primitives: 1001 nodes of a mesh of 1000
// primitives (a document of some 40 KB) are refused before any is built; a
// node listed twice by one scene is refused, by two scenes it is legal.
TEST_F(GltfHostileInputTest, PrimitiveInstancesAreCapped) {
  std::string primitives;
  for (int p = 0; p < 1000; ++p)
    primitives += std::string(p ? "," : "") + R"({"attributes":{"POSITION":0}})";
  std::string nodes;
  std::string roots;
  for (int n = 0; n < 1001; ++n) {
    nodes += std::string(n ? "," : "") + R"({"mesh":0})";
    roots += std::string(n ? "," : "") + std::to_string(n);
  }
  const std::string buffer =
      R"("buffers":[{"byteLength":36,"uri":"data:application/octet-stream;base64,)" + std::string(48, 'A') + R"("}],)";
  addOwnFile("many.gltf", R"({"asset":{"version":"2.0"},)" + TRIANGLE_ACCESSORS + buffer +
                              R"("meshes":[{"primitives":[)" + primitives + R"(]}],"nodes":[)" + nodes +
                              R"(],"scenes":[{"nodes":[)" + roots + "]}]}");
  const gltftest::Decoded many = decodeKey(L"own/many.gltf");
  ASSERT_TRUE(many.failed());
  EXPECT_EQ("glTF decoder: more than 1000000 primitive instances", many.errors[0]);

  const std::string one = R"({"asset":{"version":"2.0"},)" + TRIANGLE_ACCESSORS + buffer +
                          R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[{"mesh":0}],)";
  addOwnFile("twice.gltf", one + R"("scenes":[{"nodes":[0,0]}]})");
  const gltftest::Decoded twice = decodeKey(L"own/twice.gltf");
  ASSERT_TRUE(twice.failed());
  EXPECT_EQ("glTF decoder: node 0 is reached twice in scene 0", twice.errors[0]);
  addOwnFile("scenes.gltf", one + R"("scenes":[{"nodes":[0]},{"nodes":[0]}]})");
  const gltftest::Decoded scenes = decodeKey(L"own/scenes.gltf");
  ASSERT_FALSE(scenes.failed()) << scenes.errors[0];
  EXPECT_EQ(2u, scenes.geometry->getMeshes().size());
}

} // namespace
