//===- tests/adaptors/SevenZipResolveMapProviderTest.cpp - Package maps ---===//
#include "adaptors/ResolveMapProviders.h"

#include "adaptors/ArchiveFixtures.h"

#include "core/logging/RecordingLogHandler.h"
#include "vrd/ResolveMap.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

using namespace vrdtest;
namespace fs = std::filesystem;

namespace {

using Entries = std::map<std::wstring, std::wstring>;

// A 7z package named \p name holding \p items, made with 7zz.
fs::path makeProviderPackage(const TempFolder& folder, const std::string& name,
                             const std::vector<std::pair<std::string, std::string>>& items) {
  const fs::path contents = folder.path() / (name + ".contents");
  for (const auto& [item, bytes] : items)
    writeFile(contents / item, bytes);
  make7z(contents, folder.path() / name);
  return folder.path() / name;
}

std::string manifest(const std::string& body, const std::string& root = "resolvemap") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">" + body + "</" + root + ">\n";
}

class SevenZipResolveMapProviderTest : public ::testing::Test {
protected:
  SevenZipResolveMapProviderTest() : mScoped(mLog, vrd::LOG_ERROR) {}

  // The map of the package at \p package; null when the provider answers none.
  std::unique_ptr<Entries> mapOf(const fs::path& package) {
    const vrd::ResolveMap* map = SevenZipResolveMapProvider().createResolveMap(fileURI(package));
    return map == nullptr ? nullptr : std::make_unique<Entries>(entriesOf(map));
  }

  TempFolder mFolder;
  RecordingLogHandler mLog;
  ScopedLogHandler mScoped;
};

} // namespace

// Test the listing of a package without manifest: keys, URIs, percent-encoding, no folders, keys equal 7zz's list.
TEST_F(SevenZipResolveMapProviderTest, ListingWithoutManifest) {
  writePackageItems(mFolder.path() / "contents");
  make7z(mFolder.path() / "contents", mFolder.path() / "pkg.qbx");
  fs::copy_file(mFolder.path() / "pkg.qbx", mFolder.path() / "pkg.7z");
  for (const char* name : {"pkg.qbx", "pkg.7z"}) {
    const fs::path package = mFolder.path() / name;
    const std::wstring scheme = std::string(name) == "pkg.qbx" ? L"qbx" : L"sevenzip";
    const std::wstring P = fileURI(package)->wstring();
    const auto entries = mapOf(package);
    ASSERT_NE(nullptr, entries);
    std::set<std::wstring> expectedKeys;
    for (const std::string& file : oracle7zFiles(package))
      expectedKeys.insert(wide(file.rfind(".ws/", 0) == 0 ? file.substr(3) : file));
    std::set<std::wstring> keys;
    for (const auto& [key, value] : *entries)
      keys.insert(key);
    EXPECT_EQ(expectedKeys, keys);
    EXPECT_EQ(scheme + L":" + P + L"!/bin/city.srb", entries->at(L"bin/city.srb"));
    EXPECT_EQ(scheme + L":" + P + L"!/.ws/Lib/assets/lamp.obj", entries->at(L"/Lib/assets/lamp.obj"));
    EXPECT_EQ(scheme + L":" + P + L"!/assets/my%20tree.obj", entries->at(L"assets/my tree.obj"));
    EXPECT_EQ(scheme + L":" + P + L"!/assets/%C5%A1kol%C3%A1.obj", entries->at(L"assets/\u0161kol\u00e1.obj"));
    EXPECT_EQ(0u, entries->count(L"emptydir"));
  }
}

// Test the forms of manifest values and the URIs they give.
TEST_F(SevenZipResolveMapProviderTest, ManifestValues) {
  const std::string body = "<entry key='tree' value='assets/tree.obj'/>"
                           "<entry key='percent' value='a%b.obj'/>"
                           "<entry key='blank' value='my tree.obj'/>"
                           "<entry key='nested' value='zip:textures/set.zip!/wall.png'/>"
                           "<entry key='jpeg' value='assets/car.glb#off=1024&amp;len=2048&amp;mimetype=image/jpeg'/>"
                           "<entry key='bmp' value='assets/car.glb#off=1024&amp;len=2048&amp;mimetype=image/bmp'/>"
                           "<entry key='nomime' value='assets/car.glb#off=1024&amp;len=2048'/>"
                           "<entry key='gltf' value='assets/car.gltf#off=1024&amp;len=2048&amp;mimetype=image/png'/>"
                           "<other key='ignored' value='x.obj'/>"
                           "<entry key='dup' value='first.obj'/><entry key='dup' value='second.obj'/>";
  const fs::path package =
      makeProviderPackage(mFolder, "pkg.7z", {{".resolvemap.xml", manifest(body)}, {"x.obj", "x"}});
  const std::wstring P = fileURI(package)->wstring();
  const auto entries = mapOf(package);
  ASSERT_NE(nullptr, entries);
  const Entries expected = {
      {L"tree", L"qbx:" + P + L"!/assets/tree.obj"},
      {L"percent", L"qbx:" + P + L"!/a%25b.obj"},
      {L"blank", L"qbx:" + P + L"!/my%20tree.obj"},
      {L"nested", L"zip:qbx:" + P + L"!/textures/set.zip!/wall.png"},
      {L"jpeg", L"gltf:qbx:" + P + L"!/assets/car.glb!/1024/2048/car.jpg"},
      {L"bmp", L"gltf:qbx:" + P + L"!/assets/car.glb!/1024/2048/car.unknown"},
      {L"nomime", L"qbx:" + P + L"!/assets/car.glb#off=1024&len=2048"},
      {L"gltf", L"qbx:" + P + L"!/assets/car.gltf#off=1024&len=2048&mimetype=image/png"},
      {L"dup", L"qbx:" + P + L"!/second.obj"},
  };
  EXPECT_EQ(expected, *entries);
  EXPECT_TRUE(mLog.texts().empty());
}

// Test the manifest failures and the cases that are not failures.
TEST_F(SevenZipResolveMapProviderTest, ManifestRootsAndEmptyManifest) {
  const fs::path wrongRoot = makeProviderPackage(
      mFolder, "wrong.qbx",
      {{".resolvemap.xml", manifest("<entry key='a' value='a.obj'/>", "ResolveMap")}, {"a.obj", "a"}});
  EXPECT_EQ(nullptr, mapOf(wrongRoot));
  EXPECT_EQ(std::vector<std::wstring>{L"SevenZipResolveMapProvider::createResolveMap() : found '.resolvemap.xml' in '" +
                                      fileURI(wrongRoot)->wstring() + L"' but failed to parse xml data."},
            mLog.texts());

  const fs::path broken =
      makeProviderPackage(mFolder, "broken.qbx", {{".resolvemap.xml", "<resolvemap><entry"}, {"a.obj", "a"}});
  EXPECT_EQ(nullptr, mapOf(broken));

  const fs::path noEntries =
      makeProviderPackage(mFolder, "none.qbx", {{".resolvemap.xml", manifest("")}, {"a.obj", "a"}});
  const auto empty = mapOf(noEntries);
  ASSERT_NE(nullptr, empty);
  EXPECT_TRUE(empty->empty());

  const fs::path emptyManifest =
      makeProviderPackage(mFolder, "emptymanifest.qbx", {{".resolvemap.xml", ""}, {"a.obj", "a"}});
  const auto listed = mapOf(emptyManifest);
  ASSERT_NE(nullptr, listed);
  const std::wstring P = fileURI(emptyManifest)->wstring();
  EXPECT_EQ((Entries{{L"a.obj", L"qbx:" + P + L"!/a.obj"}, {L".resolvemap.xml", L"qbx:" + P + L"!/.resolvemap.xml"}}),
            *listed);
}

// Test that a manifest with a zero byte after a valid document is refused: its whole length is parsed.
TEST_F(SevenZipResolveMapProviderTest, ManifestWithZeroByteIsRefused) {
  const std::string text = manifest("<entry key='a' value='a.obj'/>") + std::string(1, '\0') + "<b/>";
  const fs::path package = makeProviderPackage(mFolder, "zero.qbx", {{".resolvemap.xml", text}, {"a.obj", "a"}});
  EXPECT_EQ(nullptr, mapOf(package));
  EXPECT_EQ(std::vector<std::wstring>{L"SevenZipResolveMapProvider::createResolveMap() : found '.resolvemap.xml' in '" +
                                      fileURI(package)->wstring() + L"' but failed to parse xml data."},
            mLog.texts());
}

// Test that a package path holding a NUL fails the header check, although the file before the NUL is a package.
TEST_F(SevenZipResolveMapProviderTest, PackagePathWithNul) {
  const fs::path package = makeProviderPackage(mFolder, "pkg.qbx", {{"a.obj", "a"}});
  const auto uri = vrdx::URI::create(fileURI(package)->wstring() + L"%00x.qbx");
  EXPECT_EQ(nullptr, SevenZipResolveMapProvider().createResolveMap(uri));
  EXPECT_EQ(std::vector<std::wstring>{L"QBX/7zip file has invalid header: " + wide(package.string()) + L"%00x.qbx"},
            mLog.texts());
}

// Test that incomplete entries and values with ":" but no "!" are logged and skipped.
TEST_F(SevenZipResolveMapProviderTest, SkippedEntries) {
  const std::string body = "<entry key='a' value='a.obj'/><entry value='nokey.obj'/><entry key='novalue'/>"
                           "<entry key='bad' value='zip:foo.png'/><entry key='b' value='b.obj'/>";
  const fs::path package = makeProviderPackage(mFolder, "pkg.qbx", {{".resolvemap.xml", manifest(body)}});
  const std::wstring P = fileURI(package)->wstring();
  const auto entries = mapOf(package);
  ASSERT_NE(nullptr, entries);
  EXPECT_EQ((Entries{{L"a", L"qbx:" + P + L"!/a.obj"}, {L"b", L"qbx:" + P + L"!/b.obj"}}), *entries);
  const std::vector<std::wstring> expected = {
      L"'.resolvemap.xml' in '" + P + L"': skipping an entry without key or value at line 2.",
      L"'.resolvemap.xml' in '" + P + L"': skipping an entry without key or value at line 2.",
      L"SevenZipResolveMapProvider::createQbxURI() : Cannot parse path 'zip:foo.png' in '" + P + L"'."};
  EXPECT_EQ(expected, mLog.texts());
}

// Test that a value nesting "scheme:inner!path" deeper than 64 levels is skipped with the "Cannot parse path" record
// (it used to recurse with a copy of its rest per level and exhaust memory), while the other entries stay.
TEST_F(SevenZipResolveMapProviderTest, DeeplyNestedValueIsSkipped) {
  std::string deep;
  for (int i = 0; i < 60000; ++i)
    deep += "x!s:";
  deep += "y";
  const std::string body = "<entry key='a' value='a.obj'/><entry key='deep' value='" + deep + "'/>";
  const fs::path package = makeProviderPackage(mFolder, "deep.qbx", {{".resolvemap.xml", manifest(body)}});
  const std::wstring P = fileURI(package)->wstring();
  const auto entries = mapOf(package);
  ASSERT_NE(nullptr, entries);
  EXPECT_EQ((Entries{{L"a", L"qbx:" + P + L"!/a.obj"}}), *entries);
  const std::vector<std::wstring> expected = {L"SevenZipResolveMapProvider::createQbxURI() : Cannot parse path '" +
                                              wide(deep) + L"' in '" + P + L"'."};
  // Compared as a whole: a mismatch would print the 240 KB value.
  EXPECT_TRUE(expected == mLog.texts()) << mLog.texts().size() << " records";
}

// Test that a value whose URI would name an item of another archive on the disk is skipped with a warning, while
// an archive nested inside the package still maps.
TEST_F(SevenZipResolveMapProviderTest, ValueLeavingThePackageIsSkipped) {
  vrd::setLogLevel(vrd::LOG_WARNING);
  const std::string body = "<entry key='out' value='x!/abs/path/other.qbx!/secret.txt'/>"
                           "<entry key='nested' value='zip:textures/set.zip!/wall.png'/>"
                           "<entry key='glb' value='assets/car.glb#off=1&amp;len=2&amp;mimetype=image/png'/>";
  const fs::path package = makeProviderPackage(mFolder, "leave.qbx", {{".resolvemap.xml", manifest(body)}});
  const std::wstring P = fileURI(package)->wstring();
  const auto entries = mapOf(package);
  ASSERT_NE(nullptr, entries);
  EXPECT_EQ((Entries{{L"nested", L"zip:qbx:" + P + L"!/textures/set.zip!/wall.png"},
                     {L"glb", L"gltf:qbx:" + P + L"!/assets/car.glb!/1/2/car.png"}}),
            *entries);
  EXPECT_EQ(std::vector<std::wstring>{L"'.resolvemap.xml' in '" + P +
                                      L"': skipping the entry 'out': its value leaves the package."},
            mLog.texts());
}

// Test that short, foreign and missing files are refused by the header check.
TEST_F(SevenZipResolveMapProviderTest, InvalidHeaders) {
  writeFile(mFolder.path() / "short.qbx", "7z\xbc\xaf\x27\x1c"
                                          "abcd");
  writeFile(mFolder.path() / "t.qbx", "just some text that is longer than sixteen bytes\n");
  for (const char* name : {"short.qbx", "t.qbx", "missing.qbx"}) {
    mLog.clear();
    const fs::path file = mFolder.path() / name;
    EXPECT_EQ(nullptr, mapOf(file)) << name;
    EXPECT_EQ(std::vector<std::wstring>{L"QBX/7zip file has invalid header: " + wide(file.string())}, mLog.texts());
  }
}

// Test the MIME type table and the glTF URI rule on its own.
TEST(SevenZipResolveMapProviderHelpers, MimeTypesAndGltf) {
  EXPECT_EQ(".png", mimeTypeToExtension(L"image/png"));
  EXPECT_EQ(".jpg", mimeTypeToExtension(L"image/jpeg"));
  EXPECT_EQ(".tif", mimeTypeToExtension(L"image/tiff"));
  EXPECT_EQ(".dds", mimeTypeToExtension(L"image/vnd-ms.dds"));
  EXPECT_EQ(".unknown", mimeTypeToExtension(L"IMAGE/PNG"));
  const auto bin = vrdx::URI::create(L"qbx:file:/p.qbx!/b/buf.BIN#off=1&len=2&mimetype=image/png");
  EXPECT_EQ(L"gltf:qbx:file:/p.qbx!/b/buf.BIN!/1/2/buf.png", createGltfResourceURI(bin)->wstring());
  EXPECT_EQ(L"/Lib/a.obj", keyOfItemPath(L".ws/Lib/a.obj"));
  EXPECT_EQ(L"x.ws/a.obj", keyOfItemPath(L"x.ws/a.obj"));
}
