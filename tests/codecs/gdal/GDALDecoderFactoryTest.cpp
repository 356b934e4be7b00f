/*
 * Registers the decoder factories with a manager that records them, then checks them against rows
 * computed independently from the driver metadata. The fixture registers before each test and
 * releases afterwards, while the manager still holds the factories. The tests cover the table of
 * ids, names and extensions, the URIs each factory accepts, and a second registration over the
 * first.
 */
#include "codecs/gdal/GDALDecoderFactory.h"
#include "codecs/gdal/GDALDecoderTable.h"
#include "codecs/gdal/GDALDrivers.h"
#include "codecs/gdal/GDALTextureDecoder.h"
#include "support/UnusedExtensionManager.h"

#include "vrd/DecoderInfo.h"
#include "vrdx/URI.h"

#include <gdal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Keeps the factories by id; a later one replaces an earlier one.
class RecordingManager : public vrdtest::UnusedExtensionManager {
public:
  // The manager owns every factory it is given, whether current or replaced, and deletes them
  // here.
  ~RecordingManager() override {
    for (auto& entry : factories)
      delete entry.second;
    for (vrdx::ExtensionFactory* f : replaced)
      delete f;
  }
  void addFactory(vrdx::ExtensionFactory* factory) override {
    // When the id is taken, emplace changes nothing and returns the existing entry, which still
    // holds the old factory.
    auto [it, added] = factories.emplace(factory->getID(), factory);
    if (!added) {
      // The old factory is kept alive until the destructor, so its address cannot be reused by a
      // new one; the second-registration test relies on this when it compares pointers.
      replaced.push_back(it->second);
      it->second = factory;
    }
    // Counts replacements too, so it can exceed the size of the map.
    ++adds;
  }
  std::map<std::wstring, vrdx::ExtensionFactory*> factories;
  std::vector<vrdx::ExtensionFactory*> replaced;
  int adds = 0;
};

class GDALFactories : public ::testing::Test {
protected:
  // Runs anew for each test, with a fresh manager.
  void SetUp() override { GDAL::registerGDALDecoderFactories(manager); }
  void TearDown() override { GDAL::releaseGDALDecoderFactories(); }
  RecordingManager manager;
};

TEST_F(GDALFactories, TableFollowsTheDriversMetadata) {
  const std::map<std::wstring, vrdtest::GDALDecoderRow> expected = vrdtest::expectedGDALDecoderTable();
  std::map<std::wstring, vrdtest::GDALDecoderRow> actual;
  for (const auto& [id, f] : manager.factories) {
    auto* factory = dynamic_cast<GDAL::GDALDecoderFactory*>(f);
    ASSERT_NE(factory, nullptr);
    // The info object is released through its own destroy(), so the pointer needs a custom
    // deleter.
    std::unique_ptr<vrd::DecoderInfo, void (*)(vrd::DecoderInfo*)> info(factory->createDecoderInfo(),
                                                                        [](vrd::DecoderInfo* i) { i->destroy(); });
    actual[id] = {factory->getName(), factory->getDescription(), info->getExtensions()};
    EXPECT_EQ(factory->getContentType(), vrd::CT_TEXTURE);
  }
  // Equal sizes together with the lookup of each expected id below prove that both tables hold the
  // same ids.
  ASSERT_EQ(actual.size(), expected.size());
  for (const auto& [id, row] : expected) {
    // Must stop the test on a missing id, because actual[id] would otherwise insert an empty row.
    ASSERT_TRUE(actual.count(id)) << std::string(id.begin(), id.end());
    EXPECT_EQ(actual[id].name, row.name);
    EXPECT_EQ(actual[id].description, row.description);
    EXPECT_EQ(actual[id].extensions, row.extensions) << std::string(id.begin(), id.end());
  }
  // Facts of the linked release.
  using vrdtest::wide;
  // A missing id makes at() throw, which fails the test.
  const auto name = [&](const wchar_t* id) {
    return manager.factories.at(std::wstring(L"com.ostrell.vrd.codecs.") + id)->getName();
  };
  // An extension of .tif also brings .tiff, and each piece ends with a semicolon, the last one
  // included.
  EXPECT_EQ(GDAL::makeGDALDecoderExtensions(GDALGetDriverByName("GTiff")).toString(), L".tif;.tiff;");
  EXPECT_EQ(name(L"TIFDecoder"),
            wide(GDALGetMetadataItem(GDALGetDriverByName("GTiff"), "DMD_LONGNAME", nullptr)) + L" Image Decoder");
  EXPECT_EQ(name(L"GIFDecoder"),
            wide(GDALGetMetadataItem(GDALGetDriverByName("GIF"), "DMD_LONGNAME", nullptr)) + L" Image Decoder");
  // When drivers share an extension they share an id, and the earliest registered one supplies the
  // row; for .grd that has to be GSAG.
  EXPECT_EQ(name(L"GRDDecoder"),
            wide(GDALGetMetadataItem(GDALGetDriverByName("GSAG"), "DMD_LONGNAME", nullptr)) + L" Image Decoder");
  EXPECT_EQ(name(L"PNGDecoder"), L"Portable Network Graphics Image Decoder");
  for (const wchar_t* id : {L"BMPDecoder", L"TGADecoder"})
    EXPECT_TRUE(manager.factories.count(std::wstring(L"com.ostrell.vrd.codecs.") + id)) << id;
  // Neither of the ".img" drivers (HFA, SRP) decodes: both read other files.
  for (const wchar_t* id : {L"JPGDecoder", L"VRTDecoder", L"KMLDecoder", L"IMGDecoder", L"ERSDecoder", L"BILDecoder"})
    EXPECT_FALSE(manager.factories.count(std::wstring(L"com.ostrell.vrd.codecs.") + id)) << id;
  // A driver that is not registered gives a null handle and is passed over.
  for (const std::string& driver : vrdtest::fileReadingDrivers()) {
    if (GDALDriverH handle = GDALGetDriverByName(driver.c_str())) {
      EXPECT_FALSE(GDAL::driverQualifies(handle)) << driver;
    }
  }
  // The JPEG driver is registered, so the absence of JPGDecoder above means it was left out on
  // purpose.
  EXPECT_NE(GDALGetDriverByName("JPEG"), nullptr);
  std::unique_ptr<vrdx::Extension> decoder(manager.factories.begin()->second->create());
  EXPECT_NE(dynamic_cast<GDAL::GDALTextureDecoder*>(decoder.get()), nullptr);
}

TEST_F(GDALFactories, UrisTheFactoriesTake) {
  struct Case {
    const wchar_t* uri;
    std::vector<std::wstring> takers;
  };
  // Either the path's extension or the mimetype is enough: the first URI matches .bin and
  // image/png separately, the second only by its mimetype. The last shows that the extension's
  // case does not matter. Takers are listed in id order, since they are collected from a sorted
  // map.
  const std::vector<Case> cases = {
      {L"memory://1/2/1.bin#mimetype=image/png",
       {L"com.ostrell.vrd.codecs.BINDecoder", L"com.ostrell.vrd.codecs.PNGDecoder"}},
      {L"memory://1/2/1.xyzq#mimetype=image/png", {L"com.ostrell.vrd.codecs.PNGDecoder"}},
      {L"memory://1/2/1.xyzq#mimetype=image/jpeg", {}},
      {L"file:/data/x.TIF", {L"com.ostrell.vrd.codecs.TIFDecoder"}},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> takers;
    for (const auto& [id, f] : manager.factories)
      if (f->canHandleURI(vrdx::URI::create(c.uri)))
        takers.push_back(id);
    std::vector<std::wstring> expected = c.takers;
    // ".bin" is only a factory's extension when the release has that driver.
    if (!manager.factories.count(L"com.ostrell.vrd.codecs.BINDecoder"))
      expected.erase(std::remove(expected.begin(), expected.end(), L"com.ostrell.vrd.codecs.BINDecoder"),
                     expected.end());
    // The URI's length tells which case failed, for example 16 for the .TIF file.
    EXPECT_EQ(takers, expected) << std::wstring(c.uri).size();
  }
}

TEST_F(GDALFactories, SecondRegistrationReplacesFactoriesOnly) {
  // Taken after SetUp has registered once, so the second call must leave the count unchanged.
  const int drivers = GDALGetDriverCount();
  // A copy of the pointers, needed because the second call overwrites the entries in the manager's
  // map.
  const std::map<std::wstring, vrdx::ExtensionFactory*> first = manager.factories;
  const int adds = manager.adds;
  GDAL::registerGDALDecoderFactories(manager);
  EXPECT_EQ(GDALGetDriverCount(), drivers);
  // Both rounds are counted, so the same number of additions again gives exactly twice the first.
  EXPECT_EQ(manager.adds, 2 * adds);
  ASSERT_EQ(manager.factories.size(), first.size());
  for (const auto& [id, factory] : first)
    EXPECT_NE(manager.factories.at(id), factory);
}

} // namespace
