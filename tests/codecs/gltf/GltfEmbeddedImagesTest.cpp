//===- tests/codecs/gltf/GltfEmbeddedImagesTest.cpp - Buffer images as resources ===//
//
// The resolve-map provider lists the images a glTF or GLB keeps in its
// buffers as "gltf" URIs, the adaptor serves their bytes (python's slice of
// the file is the reference), and the core's resolve-map builder expands a
// glTF entry through them so the PNG decoder reads the image. The factories
// are checked through the real plug-in's start-up listing.
//
//===----------------------------------------------------------------------===//
#include "GltfImportSupport.h"

#include "codecs/gltf/GLTFImportFactories.h"

#include "support/PythonOracle.h"

#include "vrd/DecoderInfo.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/StatusException.h"
#include "vrdx/StreamAdaptor.h"
#include "vrdx/StreamAdaptorFactory.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

namespace {

using Entries = std::map<std::wstring, std::wstring>;

const char* const MANIFEST =
    "<?xml version='1.0' encoding='UTF-8'?><resolvemap version='1.0'>"
    "<entry key='carImage' value='assets/car.glb#off=1092&amp;len=5000&amp;mimetype=image/jpeg'/></resolvemap>";

std::atomic<int> gStreamsOpened{0};
std::atomic<int> gStreamsClosed{0};

/// Opens files whose name ends in ".counted", counting the streams it hands
/// out and takes back.
class CountingAdaptor : public vrdx::StreamAdaptor {
public:
  std::istream* createStream(const std::shared_ptr<vrdx::URI>& uri) const override {
    auto* stream = new std::ifstream(util::toOSNarrowFromUTF16(uri->getNativeString()), std::ios::binary);
    if (!*stream) {
      delete stream;
      return nullptr;
    }
    ++gStreamsOpened;
    return stream;
  }
  void destroyStream(std::istream* stream) const override {
    ++gStreamsClosed;
    delete stream;
  }
};

class CountingAdaptorFactory : public vrdx::StreamAdaptorFactory {
public:
  vrdx::Extension* create() const override { return new CountingAdaptor(); }
  const std::wstring& getID() const override { return id(); }
  const std::wstring& getName() const override { return id(); }
  const std::wstring& getDescription() const override { return id(); }
  float getMerit() const override { return 100.0f; }
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override {
    return uri != nullptr && !uri->isComposite() && uri->getExtension() == L".counted";
  }
  static const std::wstring& id() {
    static const std::wstring text = L"test.CountingAdaptor";
    return text;
  }
};

class GltfEmbeddedImagesTest : public gltftest::GltfImportTest {
protected:
  static std::shared_ptr<vrdx::URI> fileURI(const std::string& name) {
    return vrdx::URI::create(gltftest::fileURIText(gltftest::fixtureFolder() / name));
  }

  static Entries entriesOf(const std::shared_ptr<vrdx::URI>& uri) {
    const gltf::GLTFResolveMapProvider provider;
    const vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(provider.createResolveMap(uri));
    Entries entries;
    size_t count = 0;
    const wchar_t* const* keys = map->getKeys(&count);
    for (size_t i = 0; i < count; ++i)
      entries[keys[i]] = map->getString(keys[i]);
    return entries;
  }

  static std::wstring composite(const std::shared_ptr<vrdx::URI>& nested, const std::wstring& path) {
    return vrdx::URIUtils::createCompositeURI(nested, L"gltf", vrdx::URIUtils::percentEncode(path), L"", L"")
        ->wstring();
  }

  /// The bytes the adaptor serves for \p uri, or the status it throws.
  static std::pair<std::string, vrd::Status> open(const std::shared_ptr<vrdx::URI>& uri) {
    const gltf::GLTFAdaptor adaptor;
    try {
      std::istream* stream = adaptor.createStream(uri);
      std::string bytes((std::istreambuf_iterator<char>(*stream)), std::istreambuf_iterator<char>());
      adaptor.destroyStream(stream);
      return {bytes, vrd::STATUS_OK};
    } catch (const vrdx::StatusException& error) {
      return {"", error.getStatus()};
    }
  }
};

// Test the entries: image 2 of house.glb in the binary chunk (JSON chunk of
// 1000 bytes, view at 64) at 1000 + 28 + 64; image 0 of house.gltf in
// house.bin beside it (also when the buffer uri is percent-encoded); a
// blank in the asset's name encoded; images in files
// get no entry and no warning.
TEST_F(GltfEmbeddedImagesTest, EntriesNameTheByteRanges) {
  EXPECT_EQ((Entries{{L"img2", composite(fileURI("provider/house.glb"), L"/1092/5000/house_2.png")}}),
            entriesOf(fileURI("provider/house.glb")));
  EXPECT_EQ((Entries{{L"img0", composite(fileURI("provider/house.bin"), L"/0/300/house_0.jpg")}}),
            entriesOf(fileURI("provider/house.gltf")));
  // A percent-encoded buffer uri names the file of the decoded name.
  EXPECT_EQ((Entries{{L"img0", composite(fileURI("provider/my house.bin"), L"/0/300/spaced_0.jpg")}}),
            entriesOf(fileURI("provider/spaced.gltf")));
  const Entries spaced = entriesOf(fileURI("provider/my house.glb"));
  ASSERT_EQ(1u, spaced.size());
  const auto uri = vrdx::URI::create(spaced.at(L"img2"));
  EXPECT_EQ(L"gltf", uri->getScheme());
  EXPECT_NE(std::wstring::npos, uri->wstring().find(L"/my%20house_2.png")) << util::toUTF8FromUTF16(uri->wstring());
  EXPECT_EQ((std::vector<std::wstring>{L"glTF ResolveMapProvider: Base64-encoded images are not handled",
                                       L"glTF ResolveMapProvider: Base64-encoded images are not handled"}),
            records(vrd::LOG_WARNING));
}

// Test the six warnings, each once and in image order, the image skipped
// and the last, usable image still listed.
TEST_F(GltfEmbeddedImagesTest, UnusableImagesWarnOnce) {
  EXPECT_EQ((Entries{{L"img7", composite(fileURI("provider/w.bin"), L"/0/8/warnings_7.png")}}),
            entriesOf(fileURI("provider/warnings.gltf")));
  EXPECT_EQ((std::vector<std::wstring>{
                L"gltf ResolveMapProvider: Invalid image.uri or buffer.uri value ../x.png",
                L"glTF ResolveMapProvider: Base64-encoded images are not handled",
                L"glTF ResolveMapProvider: Image could not be interpreted",
                L"glTF ResolveMapProvider: BufferView image MIME type is not recognized",
                L"glTF ResolveMapProvider: BufferView image with base64-encoded buffer is not handled",
                L"glTF ResolveMapProvider: Buffer could not be is not interpreted",
                L"gltf ResolveMapProvider: Invalid image.uri or buffer.uri value ../w.bin",
            }),
            records(vrd::LOG_WARNING));
}

// Test the provider's refusals: an upper-case extension (status 1) and an
// asset that cannot be opened (status 8 with its record).
TEST_F(GltfEmbeddedImagesTest, ProviderRefusals) {
  const gltf::GLTFResolveMapProvider provider;
  const auto status = [&](const std::shared_ptr<vrdx::URI>& uri) {
    try {
      vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(provider.createResolveMap(uri));
    } catch (const vrdx::StatusException& error) {
      return error.getStatus();
    }
    return vrd::STATUS_OK;
  };
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, status(fileURI("provider/house.GLTF")));
  const auto missing = fileURI("provider/none.glb");
  EXPECT_EQ(vrd::STATUS_COULD_NOT_OPEN_FILE, status(missing));
  EXPECT_EQ(std::vector<std::wstring>{L"Could not open stream for " + missing->wstring()}, records(vrd::LOG_ERROR));
}

// Test the adaptor: exactly the range python slices from the file, and each
// malformed or out-of-range path with its record and status (an empty
// offset part reads "/ /5": after "!" a "//" would begin an authority); a size of
// 2^31 - 1 on a 10-byte file fails like any range past the end.
TEST_F(GltfEmbeddedImagesTest, AdaptorServesTheRange) {
  const std::filesystem::path glb = gltftest::fixtureFolder() / "provider/house.glb";
  const std::string expected = vrdtest::runPython("import sys\nsys.stdout.write(open(r'''" + glb.string() +
                                                  "''', 'rb').read()[1092:1092 + 5000].hex())\n");
  const auto served = open(vrdx::URI::create(entriesOf(fileURI("provider/house.glb")).at(L"img2")));
  ASSERT_EQ(vrd::STATUS_OK, served.second);
  std::string hex;
  for (unsigned char c : served.first) {
    const char digits[] = "0123456789abcdef";
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  EXPECT_EQ(expected, hex);

  const auto bin = fileURI("provider/w.bin"); // 8 bytes
  const struct {
    const wchar_t* path;
    vrd::Status status;
    std::wstring record; // "" for the URI-specific texts checked below
  } cases[] = {
      {L"/", vrd::STATUS_ILLEGAL_VALUE, L"Resource path is too short: /"},
      {L"/1/2", vrd::STATUS_ILLEGAL_VALUE, L"Resource path does not follow offset/size/name syntax: /1/2"},
      {L"/x/5/a.png", vrd::STATUS_ILLEGAL_VALUE, L"Could not extract offset/size of embedded resource from /x/5/a.png"},
      {L"/ /5/a.png", vrd::STATUS_ILLEGAL_VALUE, L"Could not extract offset/size of embedded resource from / /5/a.png"},
      {L"/-1/5/a.png", vrd::STATUS_ILLEGAL_VALUE,
       L"Could not extract offset/size of embedded resource from /-1/5/a.png"},
      {L"/9/0/a.png", vrd::STATUS_FILE_SEEK_FAILED, L"Error while seeking to embedded resource data at URI "},
      {L"/4/5/a.png", vrd::STATUS_UNSPECIFIED_ERROR, L"Error while reading embedded resource buffer at URI "},
      {L"/0/2147483647/a.png", vrd::STATUS_UNSPECIFIED_ERROR, L"Error while reading embedded resource buffer at URI "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(util::toUTF8FromUTF16(c.path));
    mLog.clear();
    const auto uri = vrdx::URIUtils::createCompositeURI(bin, L"gltf", vrdx::URIUtils::percentEncode(c.path), L"", L"");
    EXPECT_EQ(c.status, open(uri).second);
    const std::vector<std::wstring> errors = records(vrd::LOG_ERROR);
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(0u, errors[0].find(c.record)) << util::toUTF8FromUTF16(errors[0]);
    if (c.status != vrd::STATUS_ILLEGAL_VALUE) {
      EXPECT_EQ(c.record + uri->wstring(), errors[0]);
    }
  }
  EXPECT_EQ((std::pair<std::string, vrd::Status>{"5678", vrd::STATUS_OK}),
            open(vrdx::URIUtils::createCompositeURI(bin, L"gltf", L"/4/4/a.png", L"", L"")));
}

// Test the host's path: adding house.glb to a resolve map adds its image
// key, whose URI opens through the adaptor and the PNG decoder gives the
// generator's pixels.
TEST_F(GltfEmbeddedImagesTest, ResolveMapBuilderExpandsTheAsset) {
  vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
  ASSERT_EQ(vrd::STATUS_OK,
            builder->addEntry(L"assets/house.glb", fileURI("provider/house.glb")->wstring().c_str(), false));
  const vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(builder->createResolveMap());
  size_t count = 0;
  const wchar_t* const* keys = map->getKeys(&count);
  std::vector<std::wstring> sorted(keys, keys + count);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ((std::vector<std::wstring>{L"assets/house.glb", L"assets/house.glb/img2"}), sorted);
  std::wstring warnings;
  const auto texture = vrdx::DataBackend::resolveTexture(nullptr, L"assets/house.glb/img2",
                                                         dynamic_cast<const vrdx::ResolveMap*>(map.get()), &warnings);
  ASSERT_NE(nullptr, texture);
  EXPECT_EQ(2u, texture->getWidth());
  EXPECT_EQ(2u, texture->getHeight());
  ASSERT_GE(texture->getBufferSize(), 3u);
  const uint8_t* pixels = texture->getBuffer();
  const std::vector<uint8_t> first(pixels, pixels + 3);
  EXPECT_EQ((std::vector<uint8_t>{200, 30, 10}), first);
}

// Test that the nested stream goes back to its adaptor on every path:
// served, offset beyond the end, range past the end.
TEST_F(GltfEmbeddedImagesTest, NestedStreamIsGivenBackOnEveryPath) {
  vrdx::ExtensionManager::instance().addFactory(new CountingAdaptorFactory);
  addOwnFile("ten.counted", "0123456789");
  const auto nested = vrdx::URI::create(mOwnFiles.at(L"own/ten.counted"));
  for (const wchar_t* path : {L"/2/3/a.png", L"/11/1/a.png", L"/5/6/a.png", L"/0/2147483647/a.png"}) {
    SCOPED_TRACE(util::toUTF8FromUTF16(path));
    const int opened = gStreamsOpened;
    open(vrdx::URIUtils::createCompositeURI(nested, L"gltf", path, L"", L""));
    EXPECT_EQ(opened + 1, gStreamsOpened.load());
    EXPECT_EQ(gStreamsOpened.load(), gStreamsClosed.load());
  }
  EXPECT_EQ((std::pair<std::string, vrd::Status>{"234", vrd::STATUS_OK}),
            open(vrdx::URIUtils::createCompositeURI(nested, L"gltf", L"/2/3/a.png", L"", L"")));
}

// Test a rule package (7zz) whose manifest maps a GLB byte range with a
// MIME type: the adaptors plug-in writes a gltf: URI into the package that
// opens through this adaptor with the bytes of the range.
TEST_F(GltfEmbeddedImagesTest, RulePackageManifestRangeOpens) {
  if (std::system("command -v 7zz > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "7zz is missing (Debian package 7zip)";
  vrdtest::TempFolder folder("vrd-gltf-package-");
  const std::filesystem::path contents = folder.path() / "contents";
  std::filesystem::create_directories(contents / "assets");
  std::filesystem::copy_file(gltftest::fixtureFolder() / "provider/house.glb", contents / "assets/car.glb");
  vrdtest::writeFile(contents / ".resolvemap.xml",
                     std::vector<unsigned char>(MANIFEST, MANIFEST + std::char_traits<char>::length(MANIFEST)));
  const std::filesystem::path package = folder.path() / "pkg.qbx";
  ASSERT_EQ(0, std::system(("cd '" + contents.string() + "' && 7zz a -bd -y -t7z '" + package.string() +
                            "' .resolvemap.xml assets > /dev/null")
                               .c_str()));
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(
      vrd::createResolveMap(gltftest::fileURIText(package).c_str(), nullptr, &status));
  ASSERT_EQ(vrd::STATUS_OK, status);
  const std::wstring value = map->getString(L"carImage");
  const auto uri = vrdx::URI::create(value);
  EXPECT_EQ(L"gltf", uri->getScheme());
  EXPECT_NE(std::wstring::npos, value.find(L"!/assets/car.glb!/1092/5000/car.jpg")) << util::toUTF8FromUTF16(value);
  const auto served = open(uri);
  ASSERT_EQ(vrd::STATUS_OK, served.second);
  const std::string glb = vrdtest::readFile((gltftest::fixtureFolder() / "provider/house.glb").string());
  EXPECT_EQ(glb.substr(1092, 5000), served.first);
}

// Test the factories' probes, which never log or throw.
TEST_F(GltfEmbeddedImagesTest, FactoryProbes) {
  const std::unique_ptr<gltf::GLTFResolveMapProviderFactory> provider(gltf::GLTFResolveMapProviderFactory::instance());
  const std::unique_ptr<gltf::GLTFAdaptorFactory> adaptor(gltf::GLTFAdaptorFactory::instance());
  const std::unique_ptr<gltf::GLTFDecoderFactory> decoder(gltf::GLTFDecoderFactory::instance());
  const struct {
    const wchar_t* uri;
    bool provider, adaptor, decoder;
  } cases[] = {
      {L"file:/x/a.GLTF", true, false, true},           {L"file:/x/a.glb", true, false, true},
      {L"file:/x/a.obj", false, false, false},          {L"gltf:file:/x/a.glb!/0/4/a_0.png", false, true, false},
      {L"zip:file:/x/a.zip!/a.glb", true, false, true}, {L"GLTF:file:/x/a.glb!/0/4/a_0.png", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(util::toUTF8FromUTF16(c.uri));
    const auto uri = vrdx::URI::create(c.uri);
    EXPECT_EQ(c.provider, provider->canHandleURI(uri));
    EXPECT_EQ(c.adaptor, adaptor->canHandleURI(uri));
    EXPECT_EQ(c.decoder, decoder->canHandleURI(uri));
  }
  EXPECT_FALSE(provider->canHandleURI(nullptr));
  EXPECT_FALSE(adaptor->canHandleURI(nullptr));
  EXPECT_TRUE(mLog.records().empty());
}

// Test the start-up listing of the real plug-in (rows 13, 15 and 16 once
// each) and the decoder's embedded-resources flag in its description.
TEST(GltfImportListing, StartUpListsTheRows) {
  vrdtest::RecordingLogHandler handler;
  ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&handler));
  const std::wstring plugins = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {plugins.c_str()};
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrd::Object* handle = vrd::init(paths, 1, vrd::LOG_DEBUG, &status);
  ASSERT_EQ(vrd::STATUS_OK, status);
  const std::wstring lines[] = {
      L"    com.ostrell.vrd.codecs.GLTFDecoder            (1.0) Decodes geometry from the glTF format.",
      L"    com.ostrell.vrd.codecs.GLTFResolveMapProvider (1.0) Resolves URIs for GLTF embedded data.",
      L"    com.ostrell.vrd.adaptors.GLTFAdaptor          (1.0) Resolves URIs within a glTF/bin or GLB resource.",
  };
  const std::vector<std::wstring> texts = handler.texts();
  for (const std::wstring& line : lines)
    EXPECT_EQ(1, std::count(texts.begin(), texts.end(), line)) << util::toUTF8FromUTF16(line);
  const vrdx::VRDUtils::ObjectPtr<const vrd::DecoderInfo> info(
      vrd::createDecoderInfo(L"com.ostrell.vrd.codecs.GLTFDecoder"));
  ASSERT_TRUE(info);
  EXPECT_NE(
      std::string::npos,
      vrdx::VRDUtils::objectToXML(info.get()).find("<CanHandleEmbeddedResources>true</CanHandleEmbeddedResources>"));
  handle->destroy();
  EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&handler));
}

} // namespace
