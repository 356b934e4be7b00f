//===- tests/codecs/materialfile/SRLMatDecoderTest.cpp - Material files read through the data backend ===//
#include "MaterialFileTesting.h"

#include "vrdx/ExtensionManager.h"
#include "vrdx/MaterialUtils.h"
#include "vrdx/StreamAdaptor.h"
#include "vrdx/StreamAdaptorFactory.h"
#include "vrdx/URI.h"

#include <gmock/gmock.h>

#include <cmath>
#include <fstream>
#include <mutex>

using namespace mftest;

namespace {

class SRLMatDecoder : public MaterialFileTest {
protected:
  void SetUp() override {
    MaterialFileTest::SetUp();
    writePng(colourTexture(L"/a.png", 200), L"assets/tex/a.png");
    mDefaultTexture = makeMaterial([](auto&) {})->getTexture(L"diffuseMap", 0);
  }

  /// Decodes \p text as "assets/m.srlmat"; exactly one material.
  MaterialPtr decodeText(const std::string& text, std::wstring& warnings) {
    writeText("assets/m.srlmat", text);
    const ResolveMapPtr map = folderMap();
    const auto materials = decode(L"assets/m.srlmat", map.get(), warnings);
    EXPECT_EQ(1u, materials.size());
    return materials.empty() ? MaterialPtr() : materials.front();
  }

  /// Whether \p texture equals the blank material's first diffuse texture
  /// (materials answer a texture object of their own per key).
  bool isDefaultTexture(const TexturePtr& texture) const {
    return texture && static_cast<const vrdx::ComparableContent&>(*texture) ==
                          static_cast<const vrdx::ComparableContent&>(*mDefaultTexture);
  }

  TexturePtr mDefaultTexture;
};

// Test the records as the decoder pairs the table's cells: numbers,
// booleans (only "false" and "0" are false), texts, textures relative to
// the file or the default texture for an empty value, and one warning line
// per record it skips.
TEST_F(SRLMatDecoder, RecordsTable) {
  using Check = std::function<void(const vrdx::Material&)>;
  struct Case {
    const char* text;
    Check check;
    std::wstring warnings;
  };
  const Case cases[] = {
      {"color.r,0.5\ncolormap,tex/a.png\n",
       [](const vrdx::Material& m) {
         EXPECT_EQ(0.5, m.color_r());
         EXPECT_EQ(L"assets/tex/a.png", m.colormap());
         const TexturePtr texture = m.getTexture(L"diffuseMap", 0);
         ASSERT_TRUE(texture && texture->isValid());
         EXPECT_EQ(2u, texture->getWidth());
         EXPECT_EQ(200, texture->getBuffer()[0]);
       },
       L""},
      {"colormap,\n",
       [this](const vrdx::Material& m) {
         EXPECT_EQ(L"", m.colormap());
         EXPECT_TRUE(isDefaultTexture(m.getTexture(L"diffuseMap", 0)));
       },
       L""},
      {"dirtmap,tex/a.png\n",
       [](const vrdx::Material& m) {
         EXPECT_EQ(L"assets/tex/a.png", m.dirtmap());
         EXPECT_EQ(L"", m.colormap());
         EXPECT_EQ(200, m.getTexture(L"diffuseMap", 1)->getBuffer()[0]);
       },
       L""},
      {"doubleSided,False\n", [](const vrdx::Material& m) { EXPECT_TRUE(m.doubleSided()); }, L""},
      {"doubleSided,\n", [](const vrdx::Material& m) { EXPECT_TRUE(m.doubleSided()); }, L""},
      {"doubleSided,0\n", [](const vrdx::Material& m) { EXPECT_FALSE(m.doubleSided()); }, L""},
      {"doubleSided,false\n", [](const vrdx::Material& m) { EXPECT_FALSE(m.doubleSided()); }, L""},
      {"name,brick\nopacitymap.mode,blend\nopacity,0.25\n",
       [](const vrdx::Material& m) {
         EXPECT_EQ(L"brick", m.name());
         EXPECT_EQ(L"blend", m.opacitymap_mode());
         EXPECT_EQ(0.25, m.opacity());
       },
       L""},
      {"foo,1\ncolor.g,0.75\n", [](const vrdx::Material& m) { EXPECT_EQ(0.75, m.color_g()); },
       L"key foo: type 0 unexpected, ignoring.\n"},
      {"color.r,0.5,opacity\n", [](const vrdx::Material& m) { EXPECT_EQ(0.5, m.color_r()); },
       L"key opacity: no value, ignoring.\n"},
      {"", [](const vrdx::Material& m) { EXPECT_TRUE(vrdx::MaterialUtils::getMaterialAsSRLStrings(m, true).empty()); },
       L""},
      // A texture the data backend cannot find is skipped with its reason.
      {"colormap,tex/nope.png\ncolor.b,0.125\n",
       [this](const vrdx::Material& m) {
         EXPECT_EQ(L"", m.colormap());
         EXPECT_TRUE(isDefaultTexture(m.getTexture(L"diffuseMap", 0)));
         EXPECT_EQ(0.125, m.color_b());
       },
       L"key colormap failed, ignoring. Error: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::wstring warnings;
    const MaterialPtr material = decodeText(c.text, warnings);
    ASSERT_TRUE(material);
    c.check(*material);
    if (c.warnings.size() > 0 && c.warnings.back() != L'\n')
      EXPECT_EQ(0u, warnings.find(c.warnings)) << util::toUTF8FromUTF16(warnings);
    else
      EXPECT_EQ(c.warnings, warnings);
  }
}

std::mutex gSpyMutex;
std::vector<std::wstring> gSpyOpened;

// Opens every URI the data backend asks for (files from their path, other
// schemes not at all) and records it.
class SpyAdaptor : public vrdx::StreamAdaptor {
public:
  std::istream* createStream(const std::shared_ptr<vrdx::URI>& uri) const override {
    {
      std::lock_guard<std::mutex> lock(gSpyMutex);
      gSpyOpened.push_back(uri->wstring());
    }
    if (uri->getScheme() != L"file")
      return nullptr;
    auto stream = std::make_unique<std::ifstream>(util::toUTF8FromUTF16(uri->getPath()), std::ios::binary);
    return stream->is_open() ? stream.release() : nullptr;
  }
  void destroyStream(std::istream* stream) const override { delete stream; }
};

// Outranks the adaptors plug-in for every URI.
class SpyAdaptorFactory : public vrdx::StreamAdaptorFactory {
public:
  vrdx::Extension* create() const override { return new SpyAdaptor; }
  const std::wstring& getID() const override { return id(); }
  const std::wstring& getName() const override { return id(); }
  const std::wstring& getDescription() const override { return id(); }
  float getMerit() const override { return 100.0f; }
  bool canHandleURI(std::shared_ptr<vrdx::URI> /*uri*/) const override { return true; }
  static const std::wstring& id() {
    static const std::wstring text = L"test.SpyAdaptor";
    return text;
  }
};

// Test that texture references that leave the material file's key space (a
// scheme, an absolute path, climbing above the root) are refused with the
// record's warning and never opened, while ".." inside the key space still
// resolves.
TEST_F(SRLMatDecoder, RefusesReferencesOutsideThePackage) {
  vrdx::ExtensionManager::instance().addFactory(new SpyAdaptorFactory);
  writeText("secret.png", "not read");
  const std::string secret = path("secret.png").string();
  const std::string references[] = {
      "/etc/hostname", secret, "file:" + secret, "memory://1/2.png", "../../secret.png", "..\\..\\secret.png"};
  for (const std::string& reference : references) {
    SCOPED_TRACE(reference);
    {
      std::lock_guard<std::mutex> lock(gSpyMutex);
      gSpyOpened.clear();
    }
    std::wstring warnings;
    const MaterialPtr material = decodeText("colormap," + reference + "\n", warnings);
    ASSERT_TRUE(material);
    EXPECT_EQ(L"", material->colormap());
    EXPECT_EQ("key colormap failed, ignoring. Error: texture reference '" + reference +
                  "' does not stay relative to the material file.\n",
              util::toUTF8FromUTF16(warnings));
    std::lock_guard<std::mutex> lock(gSpyMutex);
    ASSERT_FALSE(gSpyOpened.empty());
    for (const std::wstring& opened : gSpyOpened)
      EXPECT_NE(std::wstring::npos, opened.find(L"/assets/m.srlmat")) << util::toUTF8FromUTF16(opened);
  }
  writeText("assets/sub/m.srlmat", "colormap,../tex/a.png\n");
  const ResolveMapPtr map = folderMap();
  std::wstring warnings;
  const auto materials = decode(L"assets/sub/m.srlmat", map.get(), warnings);
  ASSERT_EQ(1u, materials.size());
  EXPECT_EQ(L"assets/tex/a.png", materials[0]->colormap());
  EXPECT_EQ(L"", warnings);
}

// Test that a key the resolve map does not hold fails the decode with the
// data backend's error and hands out no material.
TEST_F(SRLMatDecoder, MissingFileFailsTheDecode) {
  const ResolveMapPtr map = folderMap();
  std::wstring warnings;
  std::vector<MaterialPtr> materials;
  EXPECT_ANY_THROW(vrdx::DataBackend::resolveMaterial(nullptr, materials, L"assets/missing.srlmat",
                                                      dynamic_cast<const vrdx::ResolveMap*>(map.get()), &warnings));
  EXPECT_TRUE(materials.empty());
}

} // namespace
