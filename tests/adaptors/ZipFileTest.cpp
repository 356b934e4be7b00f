//===- tests/adaptors/ZipFileTest.cpp - ZIP entries and ZIP maps ----------===//
#include "adaptors/ArchiveStreamAdaptors.h"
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

class ZipFileTest : public ::testing::Test {
protected:
  ZipFileTest() : mScoped(mLog, vrd::LOG_ERROR) {}

  // The text of the invalid_argument that createStream throws for \p entry.
  static std::string failureOf(const fs::path& zip, const std::string& entry) {
    ZipFileStreamAdaptor adaptor;
    try {
      adaptor.destroyStream(adaptor.createStream(itemURI(L"zip", zip, entry)));
    } catch (const std::invalid_argument& e) {
      return e.what();
    }
    return "no exception";
  }

  TempFolder mFolder;
  RecordingLogHandler mLog;
  ScopedLogHandler mScoped;
};

// Overwrites the 32-bit little-endian uncompressed size of \p entry in its
// local header and central directory record.
void setDeclaredSize(std::string& zip, const std::string& entry, uint32_t size) {
  const char le[4] = {static_cast<char>(size), static_cast<char>(size >> 8), static_cast<char>(size >> 16),
                      static_cast<char>(size >> 24)};
  for (size_t at = zip.find("PK\x03\x04"); at != std::string::npos; at = zip.find("PK\x03\x04", at + 4))
    if (zip.compare(at + 30, entry.size(), entry) == 0)
      zip.replace(at + 22, 4, le, 4);
  for (size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 4))
    if (zip.compare(at + 46, entry.size(), entry) == 0)
      zip.replace(at + 24, 4, le, 4);
}

} // namespace

// Test that every entry reads back with the bytes unzip extracts.
TEST_F(ZipFileTest, EntryBytesEqualOracle) {
  auto items = packageItems();
  items.insert(items.begin(), {"emptydir/", ""});
  const fs::path zip = mFolder.path() / "pkg.ZIP";
  makeZip(zip, items);
  ZipFileStreamAdaptor adaptor;
  const std::set<std::string> files = oracleZipFiles(zip);
  EXPECT_EQ(7u, files.size());
  for (const std::string& entry : files) {
    if (entry == "assets/empty.obj")
      continue;
    std::istream* stream = adaptor.createStream(itemURI(L"zip", zip, entry));
    EXPECT_EQ(oracleZipBytes(zip, entry), readStream(*stream)) << entry;
    adaptor.destroyStream(stream);
  }
  EXPECT_EQ("Could not read item '/assets/empty.obj' in archive '" + zip.string() + "'.",
            failureOf(zip, "assets/empty.obj"));
  EXPECT_EQ("Could not read item '/assets/none.obj' in archive '" + zip.string() + "'.",
            failureOf(zip, "assets/none.obj"));
  EXPECT_TRUE(mLog.texts().empty());
}

// Test the listing without manifest: directories skipped, ".ws/" keys, "zip" URIs, keys equal unzip's list.
TEST_F(ZipFileTest, ListingWithoutManifest) {
  const fs::path zip = mFolder.path() / "a.zip";
  makeZip(zip, {{"img/", ""}, {"img/a.png", "png"}, {".ws/Lib/b.obj", "obj"}, {"my tex.png", "t"}});
  const std::wstring Z = fileURI(zip)->wstring();
  const vrd::ResolveMap* map = ZipFileResolveMapProvider().createResolveMap(fileURI(zip));
  ASSERT_NE(nullptr, map);
  EXPECT_EQ((Entries{{L"img/a.png", L"zip:" + Z + L"!/img/a.png"},
                     {L"/Lib/b.obj", L"zip:" + Z + L"!/.ws/Lib/b.obj"},
                     {L"my tex.png", L"zip:" + Z + L"!/my%20tex.png"}}),
            entriesOf(map));
  EXPECT_EQ((std::set<std::string>{"img/a.png", ".ws/Lib/b.obj", "my tex.png"}), oracleZipFiles(zip));
}

// Test that manifest entries use the scheme "zip", are percent-encoded and open through the ZIP adaptor.
TEST_F(ZipFileTest, ManifestEntriesOpen) {
  const fs::path zip = mFolder.path() / "m.zip";
  makeZip(zip, {{".resolvemap.xml", "<resolvemap><entry key='wall' value='tex/my wall.png'/>"
                                    "<entry key='wall' value='tex/my wall.png'/><entry key='x'/></resolvemap>" +
                                        std::string(1, '\0') + "junk"},
                {"tex/my wall.png", "wall bytes"}});
  const vrd::ResolveMap* map = ZipFileResolveMapProvider().createResolveMap(fileURI(zip));
  ASSERT_NE(nullptr, map);
  const Entries entries = entriesOf(map);
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ(L"zip:" + fileURI(zip)->wstring() + L"!/tex/my%20wall.png", entries.at(L"wall"));
  ZipFileStreamAdaptor adaptor;
  std::istream* stream = adaptor.createStream(vrdx::URI::create(entries.at(L"wall")));
  EXPECT_EQ(oracleZipBytes(zip, "tex/my wall.png"), readStream(*stream));
  adaptor.destroyStream(stream);
}

// Test manifest failures, an empty manifest root, and an archive that cannot be opened.
TEST_F(ZipFileTest, ManifestAndOpenFailures) {
  const fs::path broken = mFolder.path() / "broken.zip";
  makeZip(broken, {{".resolvemap.xml", "<ResolveMap/>"}, {"a.png", "a"}});
  EXPECT_EQ(nullptr, ZipFileResolveMapProvider().createResolveMap(fileURI(broken)));
  EXPECT_EQ(
      std::vector<std::wstring>{L"while trying to get resolve map from zip archive: found '.resolvemap.xml' in '" +
                                fileURI(broken)->wstring() + L"', but failed to parse xml data."},
      mLog.texts());

  const fs::path none = mFolder.path() / "none.zip";
  makeZip(none, {{".resolvemap.xml", "<resolvemap/>"}, {"a.png", "a"}});
  const vrd::ResolveMap* empty = ZipFileResolveMapProvider().createResolveMap(fileURI(none));
  ASSERT_NE(nullptr, empty);
  EXPECT_TRUE(entriesOf(empty).empty());

  mLog.clear();
  const fs::path notZip = mFolder.path() / "text.zip";
  writeFile(notZip, "not a zip archive");
  EXPECT_EQ(nullptr, ZipFileResolveMapProvider().createResolveMap(fileURI(notZip)));
  EXPECT_EQ((std::vector<std::wstring>{L"readZipFileEntry: Could not open zip file '" + wide(notZip.string()) + L"'",
                                       L"Could not open zip file '" + wide(notZip.string()) + L"'"}),
            mLog.texts());
}

// Test that a ZIP manifest is read up to its first zero byte.
TEST_F(ZipFileTest, ManifestEndsAtZeroByte) {
  const fs::path zip = mFolder.path() / "zero.zip";
  makeZip(zip, {{".resolvemap.xml",
                 "<resolvemap><entry key='a' value='a.png'/></resolvemap>" + std::string(1, '\0') + "<junk"},
                {"a.png", "a"}});
  const vrd::ResolveMap* map = ZipFileResolveMapProvider().createResolveMap(fileURI(zip));
  ASSERT_NE(nullptr, map);
  EXPECT_EQ((Entries{{L"a", L"zip:" + fileURI(zip)->wstring() + L"!/a.png"}}), entriesOf(map));
}

// Test that an empty entry path is refused before the archive is opened, and that a NUL in the archive or entry path
// never opens what the text before it names.
TEST_F(ZipFileTest, EmptyEntryPathAndNulInPaths) {
  ZipFileStreamAdaptor adaptor;
  auto failure = [&](const std::wstring& text) -> std::string {
    try {
      adaptor.destroyStream(adaptor.createStream(vrdx::URI::create(text)));
    } catch (const std::invalid_argument& e) {
      return e.what();
    }
    return "no exception";
  };
  const fs::path missing = mFolder.path() / "none.zip";
  EXPECT_EQ("Could not read item '' in archive '" + missing.string() + "'.",
            failure(L"zip:" + fileURI(missing)->wstring() + L"!"));
  EXPECT_TRUE(mLog.texts().empty());

  const fs::path zip = mFolder.path() / "a.zip";
  makeZip(zip, {{"a.png", "a"}});
  const std::wstring nulArchive = fileURI(zip)->wstring() + L"%00x.zip";
  EXPECT_EQ("Could not read item '/a.png' in archive '" + zip.string() + "%00x.zip'.",
            failure(L"zip:" + nulArchive + L"!/a.png"));
  EXPECT_EQ(
      std::vector<std::wstring>{L"readZipFileEntry: Could not open zip file '" + wide(zip.string()) + L"%00x.zip'"},
      mLog.texts());
  mLog.clear();
  EXPECT_EQ(nullptr, ZipFileResolveMapProvider().createResolveMap(vrdx::URI::create(nulArchive)));
  EXPECT_EQ(2u, mLog.texts().size());
  EXPECT_EQ("Could not read item '/a.png%00x' in archive '" + zip.string() + "'.",
            failure(L"zip:" + fileURI(zip)->wstring() + L"!/a.png%00x"));
}

// Test that manifest values nesting deeper than 64 levels, or leaving the archive for another one on the disk, are
// skipped with their records, while plain entry paths stay.
TEST_F(ZipFileTest, DeepAndLeavingValuesAreSkipped) {
  vrd::setLogLevel(vrd::LOG_WARNING);
  std::string deep;
  for (int i = 0; i < 60000; ++i)
    deep += "x!s:";
  deep += "y";
  const fs::path zip = mFolder.path() / "values.zip";
  makeZip(zip, {{".resolvemap.xml", "<resolvemap><entry key='deep' value='" + deep +
                                        "'/><entry key='out' value='x!/abs/path/other.zip!/secret.txt'/>"
                                        "<entry key='plain' value='tex/a.png'/></resolvemap>"}});
  const std::wstring P = fileURI(zip)->wstring();
  const vrd::ResolveMap* map = ZipFileResolveMapProvider().createResolveMap(fileURI(zip));
  ASSERT_NE(nullptr, map);
  EXPECT_EQ((Entries{{L"plain", L"zip:" + P + L"!/tex/a.png"}}), entriesOf(map));
  const std::vector<std::wstring> expected = {
      L"ZipFileResolveMapProvider::createResolveMap() : Cannot parse path '" + wide(deep) + L"' in '" + P + L"'.",
      L"'.resolvemap.xml' in '" + P + L"': skipping the entry 'out': its value leaves the package."};
  // Compared as a whole: a mismatch would print the 240 KB value.
  EXPECT_TRUE(expected == mLog.texts()) << mLog.texts().size() << " records";
}

// Test that both archive stream adaptors refuse a URI without an archive URI with their invalid_argument.
TEST(ArchiveStreamAdaptors, UriWithoutArchiveIsRefused) {
  const ZipFileStreamAdaptor zip;
  const SevenZipStreamAdaptor sevenZip;
  for (const wchar_t* text : {L"zip:", L"qbx:", L"zip:x!/a.png", L"qbx:/a!/b.obj"}) {
    for (const vrdx::StreamAdaptor* adaptor :
         {static_cast<const vrdx::StreamAdaptor*>(&zip), static_cast<const vrdx::StreamAdaptor*>(&sevenZip)}) {
      const auto uri = vrdx::URI::create(text);
      try {
        adaptor->destroyStream(adaptor->createStream(uri));
        ADD_FAILURE() << "no exception";
      } catch (const std::invalid_argument& e) {
        EXPECT_EQ("Could not read item '" + util::toUTF8FromUTF16(uri->getPath()) + "' in archive ''.",
                  std::string(e.what()));
      }
    }
  }
}

// Test that a checksum mismatch logs the close failure and never answers the corrupted bytes.
TEST_F(ZipFileTest, ChecksumMismatchIsNotSuccess) {
  const fs::path zip = mFolder.path() / "crc.zip";
  makeZip(zip, {{"e.txt", "stored entry bytes"}}, true);
  std::string bytes = readFile(zip);
  const size_t at = bytes.find("stored entry bytes");
  ASSERT_NE(std::string::npos, at);
  bytes[at] = 'S';
  writeFile(zip, bytes);
  EXPECT_EQ("Could not read item '/e.txt' in archive '" + zip.string() + "'.", failureOf(zip, "e.txt"));
  EXPECT_EQ(std::vector<std::wstring>{L"Could not close entry 'e.txt' of zip file '" + wide(zip.string()) + L"'."},
            mLog.texts());
}

// Test that a declared size of 0x7FFFFFF0 over a few real bytes fails quickly without a large allocation.
TEST_F(ZipFileTest, HugeDeclaredSize) {
  for (bool stored : {true, false}) {
    const fs::path zip = mFolder.path() / (stored ? "huge-stored.zip" : "huge-deflated.zip");
    makeZip(zip, {{"h.bin", std::string(1000, 'h')}}, stored);
    std::string bytes = readFile(zip);
    setDeclaredSize(bytes, "h.bin", 0x7FFFFFF0u);
    writeFile(zip, bytes);
    mLog.clear();
    const long before = peakResidentKiB();
    EXPECT_EQ("Could not read item '/h.bin' in archive '" + zip.string() + "'.", failureOf(zip, "h.bin"));
    EXPECT_EQ(std::vector<std::wstring>{L"Could not read entry 'h.bin' of zip file '" + wide(zip.string()) + L"'."},
              mLog.texts());
    EXPECT_LT(peakResidentKiB() - before, 64 * 1024);
  }
}
