//===- tests/codecs/fbx/FBXEmbeddedDataTest.cpp - Files embedded in FBX files ===//
//
// Binary FBX files with embedded PNGs, written with the file layer, listed by
// the FBX resolve-map provider and opened by the FBX stream adaptor of the
// built plug-in; libassimp reads the same files and its embedded textures
// are the reference bytes.
//
//===----------------------------------------------------------------------===//
#include "FBXEmbeddedFixture.h"

namespace {

using fbxembedded::EmbeddedDataTest;
using fbxembedded::fbxWith;
using fbxembedded::png;

// Test the map of two embedded PNGs named "C:\a\x.png" and "C:\a\y.png", from a file URI and from a memory URI:
// the keys in that order, each value the composite URI of the FBX file's URI and the encoded "/C:/a/x.png", and
// each value opens to the bytes libassimp finds embedded in the same file.
TEST_F(EmbeddedDataTest, ResolveMapOfTwoEmbeddedImages) {
  const std::string x = png(10), y = png(20);
  const std::string bytes = fbxWith({{"C:\\a\\x.png", x}, {"C:\\a\\y.png", y}});
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "fbx");
  ASSERT_NE(nullptr, scene) << importer.GetErrorString();
  ASSERT_EQ(2u, scene->mNumTextures);
  std::vector<std::string> embedded;
  for (unsigned i = 0; i < scene->mNumTextures; ++i)
    embedded.emplace_back(reinterpret_cast<const char*>(scene->mTextures[i]->pcData), scene->mTextures[i]->mWidth);
  std::sort(embedded.begin(), embedded.end());
  std::vector<std::string> want{x, y};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(want, embedded);

  const auto onDisk = file("m/house.fbx", bytes);
  const auto inMemory =
      vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), L".fbx");
  for (const auto& uri : {onDisk, inMemory}) {
    SCOPED_TRACE(util::toUTF8FromUTF16(uri->wstring()));
    const auto entries = entriesOf(uri);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(L"C:/a/x.png", entries[0].first);
    EXPECT_EQ(L"C:/a/y.png", entries[1].first);
    for (size_t i = 0; i < 2; ++i) {
      const std::wstring path = L"/" + entries[i].first;
      EXPECT_EQ(vrdx::URIUtils::createCompositeURI(uri, L"fbx", vrdx::URIUtils::percentEncode(path), L"", L"")
                    ->wstring(),
                entries[i].second);
      EXPECT_EQ(L"fbx:" + uri->wstring() + L"!" + path, entries[i].second);
      EXPECT_EQ(i == 0 ? x : y, open(entries[i].second));
    }
  }
}

// Test names that need care: a name with a space is percent-encoded in the value and decoded again when opened;
// a relative name is listed and opens (compared once more without the "/" the value's path puts before it).
TEST_F(EmbeddedDataTest, SpacesAndRelativeNames) {
  const std::string a = png(30), b = png(40);
  const auto uri = file("house.fbx", fbxWith({{"my tex.png", a}, {"tex\\wall.jpg", b}}));
  const auto entries = entriesOf(uri);
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ(L"my tex.png", entries[0].first);
  EXPECT_NE(std::wstring::npos, entries[0].second.find(L"!/my%20tex.png"));
  EXPECT_EQ(a, open(entries[0].second));
  EXPECT_EQ(L"tex/wall.jpg", entries[1].first);
  EXPECT_EQ(b, open(entries[1].second));
}

// Test the records that give no key or a choice: a Video with empty content gives no key and its name does not
// open (6); of two records of one name the last one read wins; an ASCII file gives an empty map.
TEST_F(EmbeddedDataTest, EmptyContentDuplicatesAndText) {
  const std::string first = png(50), second = png(60);
  const auto uri = file("a.fbx", fbxWith({{"e.png", "", true}, {"d.png", first}, {"d.png", second}}));
  const auto entries = entriesOf(uri);
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ(L"d.png", entries[0].first);
  EXPECT_EQ(second, open(entries[0].second));
  vrd::Status status = vrd::STATUS_OK;
  open(L"fbx:" + uri->wstring() + L"!/e.png", &status);
  EXPECT_EQ(vrd::STATUS_FILE_NOT_FOUND, status);

  const std::string text = fbxWith({{"d.png", first}}, false);
  ASSERT_EQ(0u, text.rfind("; FBX ", 0));
  EXPECT_TRUE(entriesOf(file("t.fbx", text)).empty());
}

// Test the stream adaptor's failures: a name that is not embedded (6); an FBX file that cannot be opened (the
// error line and 8); a URI that is no "fbx" composite (30); and the FBX URI test of the provider, which takes
// ".FBX" too.
TEST_F(EmbeddedDataTest, StreamFailures) {
  const auto uri = file("a.fbx", fbxWith({{"x.png", png(70)}}));
  vrd::Status status = vrd::STATUS_OK;
  open(L"fbx:" + uri->wstring() + L"!/y.png", &status);
  EXPECT_EQ(vrd::STATUS_FILE_NOT_FOUND, status);
  const std::wstring missing =
      vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow((mFolder / "missing.fbx").string()))->wstring();
  open(L"fbx:" + missing + L"!/x.png", &status);
  EXPECT_EQ(vrd::STATUS_COULD_NOT_OPEN_FILE, status);
  EXPECT_EQ(1u, logged(L"Could not open stream for " + missing).size());
  const auto upper = file("B.FBX", fbxWith({{"x.png", png(70)}}));
  EXPECT_EQ(1u, entriesOf(upper).size());

  // The FBX adaptor itself refuses URIs that are no "fbx" composite: 30.
  const std::shared_ptr<vrdx::StreamAdaptor> adaptor = vrdx::ExtensionManager::instance().createStreamAdaptor(
      vrdx::URI::create(L"fbx:" + uri->wstring() + L"!/x.png"));
  ASSERT_NE(nullptr, adaptor);
  for (const std::wstring& other : {uri->wstring(), L"zip:" + uri->wstring() + L"!/x.png"}) {
    SCOPED_TRACE(util::toUTF8FromUTF16(other));
    try {
      adaptor->destroyStream(adaptor->createStream(vrdx::URI::create(other)));
      ADD_FAILURE() << "opened";
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, e.getStatus());
    }
  }
}

// Test that adding the FBX asset's key to a resolve map makes its embedded files resolvable under
// "<fbx key>/<name>", with the embedded bytes.
TEST_F(EmbeddedDataTest, EmbeddedFilesThroughAResolveMap) {
  const std::string x = png(80);
  const auto uri = file("m/house.fbx", fbxWith({{"C:\\a\\x.png", x}}));
  vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
  ASSERT_EQ(vrd::STATUS_OK, builder->addEntry(L"assets/house.fbx", uri->wstring().c_str(), false));
  const vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(builder->createResolveMap());
  std::wstring warnings;
  const auto data = vrdx::DataBackend::resolveBinaryData(nullptr, L"assets/house.fbx/C:/a/x.png",
                                                         dynamic_cast<const vrdx::ResolveMap*>(map.get()), &warnings);
  ASSERT_NE(nullptr, data);
  EXPECT_EQ(x, std::string(data->begin(), data->end()));
}

// Test assimp-testmodels' ASCII file with embedded media: an empty map.
TEST_F(EmbeddedDataTest, ThirdPartyAsciiWithEmbeddedMedia) {
  const std::filesystem::path box = "/usr/share/assimp/models/FBX/embedded_ascii/box.FBX";
  if (!std::filesystem::exists(box))
    GTEST_SKIP() << "assimp-testmodels' embedded_ascii/box.FBX is missing";
  const auto uri = vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(box.string()));
  EXPECT_TRUE(entriesOf(uri).empty());
}

} // namespace
