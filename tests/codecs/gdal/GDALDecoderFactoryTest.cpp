#include "codecs/gdal/GDALDecoderFactory.h"
#include "codecs/gdal/GDALTextureDecoder.h"
#include "support/UnusedExtensionManager.h"

#include "vrd/DecoderInfo.h"
#include "vrdx/URI.h"

#include <cpl_string.h>
#include <gdal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Keeps the factories by id; a later one replaces an earlier one.
class RecordingManager : public vrdtest::UnusedExtensionManager {
public:
  ~RecordingManager() override {
    for (auto& entry : factories)
      delete entry.second;
    for (vrdx::ExtensionFactory* f : replaced)
      delete f;
  }
  void addFactory(vrdx::ExtensionFactory* factory) override {
    auto [it, added] = factories.emplace(factory->getID(), factory);
    if (!added) {
      replaced.push_back(it->second);
      it->second = factory;
    }
    ++adds;
  }
  std::map<std::wstring, vrdx::ExtensionFactory*> factories;
  std::vector<vrdx::ExtensionFactory*> replaced;
  int adds = 0;
};

struct Row {
  std::wstring name, description, extensions;
  bool operator==(const Row& o) const {
    return name == o.name && description == o.description && extensions == o.extensions;
  }
};

std::wstring wide(const char* s) {
  return std::wstring(s, s + std::strlen(s));
}

// The table written out from the drivers' metadata: last driver first, so the
// earliest driver of an id wins.
std::map<std::wstring, Row> expectedTable() {
  std::map<std::wstring, Row> table;
  for (int i = GDALGetDriverCount() - 1; i >= 0; --i) {
    GDALDriverH d = GDALGetDriver(i);
    const char* ext = GDALGetMetadataItem(d, "DMD_EXTENSION", nullptr);
    const char* longName = GDALGetMetadataItem(d, "DMD_LONGNAME", nullptr);
    const std::string shortName = GDALGetDriverShortName(d);
    if (!CSLFetchBoolean(GDALGetMetadata(d, nullptr), "DCAP_VIRTUALIO", FALSE) || !ext || !*ext || !longName ||
        !*longName || std::string(longName) == "JPEG JFIF" || shortName == "VRT" || shortName == "KMLSUPEROVERLAY")
      continue;
    std::vector<std::wstring> pieces(1, L".");
    for (const char* p = ext; *p; ++p)
      if (std::strchr(";/,:", *p))
        pieces.emplace_back(L".");
      else
        pieces.back() += wchar_t(*p);
    const size_t n = pieces.size();
    for (size_t k = 0; k < n; ++k)
      if (pieces[k] == L".tif")
        pieces.emplace_back(L".tiff");
    std::wstring joined;
    for (const std::wstring& piece : pieces)
      joined += piece + L";";
    std::wstring id = L"com.ostrell.vrd.codecs";
    for (wchar_t c : pieces[0])
      id += static_cast<wchar_t>(std::toupper(c));
    id += L"Decoder";
    table[id] = {wide(longName) + L" Image Decoder", L"Reads " + wide(longName) + L" images into textures", joined};
  }
  return table;
}

class GDALFactories : public ::testing::Test {
protected:
  void SetUp() override { GDAL::registerGDALDecoderFactories(manager); }
  void TearDown() override { GDAL::releaseGDALDecoderFactories(); }
  RecordingManager manager;
};

TEST_F(GDALFactories, TableFollowsTheDriversMetadata) {
  const std::map<std::wstring, Row> expected = expectedTable();
  std::map<std::wstring, Row> actual;
  for (const auto& [id, f] : manager.factories) {
    auto* factory = dynamic_cast<GDAL::GDALDecoderFactory*>(f);
    ASSERT_NE(factory, nullptr);
    std::unique_ptr<vrd::DecoderInfo, void (*)(vrd::DecoderInfo*)> info(factory->createDecoderInfo(),
                                                                        [](vrd::DecoderInfo* i) { i->destroy(); });
    actual[id] = {factory->getName(), factory->getDescription(), info->getExtensions()};
    EXPECT_EQ(factory->getContentType(), vrd::CT_TEXTURE);
  }
  ASSERT_EQ(actual.size(), expected.size());
  for (const auto& [id, row] : expected) {
    ASSERT_TRUE(actual.count(id)) << std::string(id.begin(), id.end());
    EXPECT_EQ(actual[id].name, row.name);
    EXPECT_EQ(actual[id].description, row.description);
    EXPECT_EQ(actual[id].extensions, row.extensions) << std::string(id.begin(), id.end());
  }
  // Facts of the linked release.
  const auto name = [&](const wchar_t* id) {
    return manager.factories.at(std::wstring(L"com.ostrell.vrd.codecs.") + id)->getName();
  };
  EXPECT_EQ(GDAL::makeGDALDecoderExtensions(GDALGetDriverByName("GTiff")).toString(), L".tif;.tiff;");
  EXPECT_EQ(name(L"TIFDecoder"),
            wide(GDALGetMetadataItem(GDALGetDriverByName("GTiff"), "DMD_LONGNAME", nullptr)) + L" Image Decoder");
  EXPECT_EQ(name(L"GIFDecoder"),
            wide(GDALGetMetadataItem(GDALGetDriverByName("GIF"), "DMD_LONGNAME", nullptr)) + L" Image Decoder");
  EXPECT_EQ(name(L"IMGDecoder"),
            wide(GDALGetMetadataItem(GDALGetDriverByName("HFA"), "DMD_LONGNAME", nullptr)) + L" Image Decoder");
  EXPECT_EQ(name(L"GRDDecoder"),
            wide(GDALGetMetadataItem(GDALGetDriverByName("GSAG"), "DMD_LONGNAME", nullptr)) + L" Image Decoder");
  EXPECT_EQ(name(L"PNGDecoder"), L"Portable Network Graphics Image Decoder");
  for (const wchar_t* id : {L"BMPDecoder", L"TGADecoder"})
    EXPECT_TRUE(manager.factories.count(std::wstring(L"com.ostrell.vrd.codecs.") + id)) << id;
  for (const wchar_t* id : {L"JPGDecoder", L"VRTDecoder", L"KMLDecoder"})
    EXPECT_FALSE(manager.factories.count(std::wstring(L"com.ostrell.vrd.codecs.") + id)) << id;
  EXPECT_NE(GDALGetDriverByName("JPEG"), nullptr);
  std::unique_ptr<vrdx::Extension> decoder(manager.factories.begin()->second->create());
  EXPECT_NE(dynamic_cast<GDAL::GDALTextureDecoder*>(decoder.get()), nullptr);
}

TEST_F(GDALFactories, UrisTheFactoriesTake) {
  struct Case {
    const wchar_t* uri;
    std::vector<std::wstring> takers;
  };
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
    EXPECT_EQ(takers, expected) << std::wstring(c.uri).size();
  }
}

TEST_F(GDALFactories, SecondRegistrationReplacesFactoriesOnly) {
  const int drivers = GDALGetDriverCount();
  const std::map<std::wstring, vrdx::ExtensionFactory*> first = manager.factories;
  const int adds = manager.adds;
  GDAL::registerGDALDecoderFactories(manager);
  EXPECT_EQ(GDALGetDriverCount(), drivers);
  EXPECT_EQ(manager.adds, 2 * adds);
  ASSERT_EQ(manager.factories.size(), first.size());
  for (const auto& [id, factory] : first)
    EXPECT_NE(manager.factories.at(id), factory);
}

} // namespace
