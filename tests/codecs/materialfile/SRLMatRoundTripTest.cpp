//===- tests/codecs/materialfile/SRLMatRoundTripTest.cpp - Written files read back ===//
#include "MaterialFileTesting.h"

#include "codecs/materialfile/MaterialFileLine.h"
#include "codecs/materialfile/SRLMatEncoder.h"

#include "vrdx/MaterialUtils.h"

#include <gmock/gmock.h>

using namespace mftest;

namespace {

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

// The explicitly set attributes of \p material but the texture maps, whose
// values are keys that differ between the written and the read material.
Pairs explicitValues(const vrdx::Material& material) {
  const std::vector<std::wstring> strings = vrdx::MaterialUtils::getMaterialAsSRLStrings(material, true);
  Pairs pairs;
  for (size_t i = 0; i + 1 < strings.size(); i += 2)
    if (!materialfile::isTextureMapName(strings[i]))
      pairs.emplace_back(strings[i], strings[i + 1]);
  return pairs;
}

// The texture map names set explicitly on \p material.
std::vector<std::wstring> mapNames(const vrdx::Material& material) {
  const std::vector<std::wstring> strings = vrdx::MaterialUtils::getMaterialAsSRLStrings(material, true);
  std::vector<std::wstring> names;
  for (size_t i = 0; i + 1 < strings.size(); i += 2)
    if (materialfile::isTextureMapName(strings[i]))
      names.push_back(strings[i]);
  return names;
}

class SRLMatRoundTrip : public MaterialFileTest {};

// Test that materials written into a folder through file callbacks and read
// back through a resolve map over that folder keep every explicitly set
// attribute and their textures' pixels, also for names and texture paths
// holding the table decoder's delimiters and quotes; a line break in a name
// comes back as a blank.
TEST_F(SRLMatRoundTrip, EveryExplicitAttributeAndTexturePixels) {
  const TexturePtr pattern = vrdtest::makeTexture(L"file:///maps/my,%20tex=1.png", 2, 2, vrdx::Texture::RGB8,
                                                  {1, 2, 3, 40, 50, 60, 70, 80, 90, 200, 210, 220});
  const TexturePtr plain = colourTexture(L"/maps/plain.png", 77);
  struct Case {
    std::wstring name;
    std::wstring readName;
  };
  const Case cases[] = {
      {L"My Brick Wall", L"My Brick Wall"},
      {L"a,b;c=d \"q\"\tz", L"a,b;c=d \"q\"\tz"},
      {L"two\nlines", L"two lines"},
  };
  std::vector<MaterialPtr> written;
  for (const Case& c : cases) {
    written.push_back(makeMaterial([&](vrdx::MaterialBuilder& b) {
      b.setString(L"name", c.name);
      b.setFloat(L"bumpValue", 0.5);
      b.setFloat(L"metallic", 0.125);
      b.setFloat(L"roughness", 1.0 / 7);
      b.setFloat(L"color.g", 0.25);
      b.setFloat(L"colormap.su", 2);
      b.setFloat(L"specular.b", 1e-7);
      b.setBool(L"doubleSided", 1);
      b.setString(L"opacitymap.mode", L"mask");
      b.diffuseMap({pattern, plain}, {L"maps/my, tex=1.png", L"maps/plain.png"});
      b.normalMap({plain}, {L"maps/plain.png"});
    }));
  }
  {
    auto callbacks = fileCallbacks();
    ASSERT_TRUE(callbacks);
    const vrdtest::OptionMap options = validatedOptions(ENCODER_ID, [](auto& b) { b.setString(L"baseName", L"out"); });
    materialfile::SRLMatEncoder encoder(ENCODER_ID, options.get(), callbacks.get());
    for (const MaterialPtr& material : written)
      encoder.collect(material);
    ASSERT_EQ(3u, encoder.getMaterials().size());
    encoder.writeMaterials(callbacks.get());
  }
  const ResolveMapPtr map = folderMap();
  for (size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(util::toUTF8FromUTF16(cases[i].name));
    const vrdx::Material& original = *written[i];
    std::wstring folderName = original.name();
    for (wchar_t& c : folderName)
      if (c == L'"' || c < 32)
        c = L'_';
    const std::wstring key = L"out/" + folderName + L"/" + folderName + L".srlmat";
    ASSERT_TRUE(std::filesystem::is_regular_file(path(util::toUTF8FromUTF16(key))));
    std::wstring warnings;
    std::vector<MaterialPtr> read;
    try {
      read = decode(key, map.get(), warnings);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what() << " " << util::toUTF8FromUTF16(key);
    }
    EXPECT_EQ(L"", warnings);
    ASSERT_EQ(1u, read.size());
    const vrdx::Material& back = *read[0];

    Pairs expected = explicitValues(original);
    for (auto& [name, value] : expected)
      if (name == L"name")
        value = cases[i].readName;
    EXPECT_EQ(expected, explicitValues(back));
    EXPECT_EQ(mapNames(original), mapNames(back));
    EXPECT_EQ(L"out/" + folderName + L"/my, tex=1.png", back.colormap());
    for (const auto& [arrayKey, item] :
         std::vector<std::pair<std::wstring, size_t>>{{L"diffuseMap", 0}, {L"diffuseMap", 1}, {L"normalMap", 0}}) {
      const TexturePtr before = original.getTexture(arrayKey, item);
      const TexturePtr after = back.getTexture(arrayKey, item);
      ASSERT_TRUE(after && after->isValid()) << util::toUTF8FromUTF16(arrayKey);
      EXPECT_EQ(before->getWidth(), after->getWidth());
      EXPECT_EQ(before->getHeight(), after->getHeight());
      EXPECT_EQ(vrdtest::bytesOf(before), vrdtest::bytesOf(after)) << util::toUTF8FromUTF16(arrayKey) << item;
    }
  }
}

// Test a file of one line: a name with blanks alone (the table decoder
// would take the blank for the delimiter without the quotes).
TEST_F(SRLMatRoundTrip, NameAloneOnOneLine) {
  {
    auto callbacks = fileCallbacks();
    ASSERT_TRUE(callbacks);
    const vrdtest::OptionMap options = validatedOptions(ENCODER_ID, [](auto& b) { b.setString(L"baseName", L"m"); });
    materialfile::SRLMatEncoder encoder(ENCODER_ID, options.get(), callbacks.get());
    encoder.collect(makeMaterial([](vrdx::MaterialBuilder& b) { b.name(L"My Brick Wall"); }));
    encoder.writeMaterials(callbacks.get());
  }
  EXPECT_EQ("name,\"My Brick Wall\"\r\n", vrdtest::readFile(path("m/My Brick Wall/My Brick Wall.srlmat")));
  const ResolveMapPtr map = folderMap();
  std::wstring warnings;
  const auto read = decode(L"m/My Brick Wall/My Brick Wall.srlmat", map.get(), warnings);
  ASSERT_EQ(1u, read.size());
  EXPECT_EQ(L"My Brick Wall", read[0]->name());
  EXPECT_EQ(L"", warnings);
}

} // namespace
