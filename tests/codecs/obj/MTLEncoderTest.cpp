//===- tests/codecs/obj/MTLEncoderTest.cpp - Material libraries written directly ===//
#include "codecs/common/TestTextures.h"
#include "codecs/obj/ObjPeers.h"
#include "codecs/obj/ObjTestSupport.h"

#include "vrd/MemoryOutputCallbacks.h"
#include "vrdx/Encoder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"

#include <gmock/gmock.h>

using namespace objtest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using MaterialPtr = std::shared_ptr<vrdx::Material>;
using TexturePtr = std::shared_ptr<vrdx::Texture>;

MaterialPtr material(const std::function<void(vrdx::MaterialBuilder&)>& fill) {
  vrdx::MaterialBuilder builder;
  fill(builder);
  return builder.createSharedAndReset();
}

TexturePtr fileTexture(const std::wstring& uri) {
  return vrdtest::makeUniformTexture(uri, 2, 2, vrdx::Texture::RGB8, {10, 20, 30});
}

// The colours of the library's worked example material M1.
void fillM1(vrdx::MaterialBuilder& b) {
  b.name(L"M1");
  b.ambientColor({0, 0, 0});
  b.diffuseColor({1, 0.5, 0.25});
  b.specularColor({0, 0, 0});
  b.reflectivity(0);
  b.opacity(1);
}

// 3 x 2 RGB pixels whose two rows differ: texture row 0 first.
const std::vector<uint8_t> kRow0 = {255, 0, 0, 0, 255, 0, 0, 0, 255};
const std::vector<uint8_t> kRow1 = {10, 20, 30, 40, 50, 60, 70, 80, 90};

TexturePtr twoRowTexture(const std::wstring& uri) {
  std::vector<uint8_t> bytes = kRow0;
  bytes.insert(bytes.end(), kRow1.begin(), kRow1.end());
  return vrdtest::makeTexture(uri, 3, 2, vrdx::Texture::RGB8, bytes);
}

std::string hexOf(const std::vector<uint8_t>& bytes) {
  static const char* const digits = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// PIL's reading of twoRowTexture as written: the first file row is the
// texture's last row.
std::string twoRowTextureInFileRowOrder() {
  return "RGB 3x2 " + hexOf(kRow1) + hexOf(kRow0);
}

constexpr const wchar_t* PNG_ENCODER = L"com.ostrell.vrd.codecs.PNGEncoder";

class MTLEncoderDirect : public ObjRuntimeTest {
protected:
  /// Runs the MTL encoder over \p materials with \p options into memory
  /// callbacks; the blocks in write order.
  std::vector<Block> encode(const std::vector<MaterialPtr>& materials,
                            const std::function<void(vrd::AttributeMapBuilder&)>& options,
                            vrd::SimpleOutputCallbacks* callbacks = nullptr) {
    const Map host = makeMap(options);
    const Map validated = validate(MTL_ENCODER, host.get());
    vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> memory(vrd::MemoryOutputCallbacks::create());
    const std::shared_ptr<vrdx::Encoder> encoder = vrdx::ExtensionManager::instance().createEncoder(
        MTL_ENCODER, validated.get(), callbacks != nullptr ? callbacks : memory.get());
    encoder->encode(std::vector<std::shared_ptr<vrdx::Content>>(materials.begin(), materials.end()));
    return blocksOf(*memory);
  }
};

// Test a library with every statement, and the specular term's thresholds.
TEST_F(MTLEncoderDirect, Statements) {
  const MaterialPtr m1 = material(fillM1);
  const auto blocks = encode({m1}, [](auto& b) { (void)b.setString(L"baseName", L"lib"); });
  ASSERT_EQ(1u, blocks.size());
  EXPECT_EQ(L"lib.mtl", blocks[0].name);
  EXPECT_EQ("newmtl M1\nillum 3\nKa 0 0 0\nKd 1 0.5 0.25\nKs 0 0 0\nNs 0\nd 1\nTf 1.0 1.0 1.0\nNi 1.0\n\n",
            blocks[0].text);

  struct Case {
    const char* name;
    std::function<void(vrdx::MaterialBuilder&)> fill;
    std::vector<std::string> lines; ///< illum, Ka, Kd, Ks, Ns, d
  };
  const Case cases[] = {
      {"specular below the threshold",
       [](auto& b) {
         b.specularColor({0.0000005, 0, 0});
         b.shininess(20);
       },
       {"illum 3", "Ka 0 0 0", "Kd 1 1 1", "Ks 0 0 0", "Ns 0", "d 1"}},
      {"specular colour",
       [](auto& b) {
         b.specularColor({0.001, 0, 0});
         b.shininess(20);
       },
       {"illum 4", "Ka 0 0 0", "Kd 1 1 1", "Ks 0.001 0 0", "Ns 20", "d 1"}},
      {"reflective",
       [](auto& b) {
         b.reflectivity(0.5);
         b.shininess(7);
       },
       {"illum 4", "Ka 0 0 0", "Kd 1 1 1", "Ks 0 0 0", "Ns 7", "d 1"}},
      {"six digits",
       [](auto& b) {
         b.diffuseColor({0.123456789, 1e-7, 1234567});
         b.ambientColor({0.5, 0.25, 0.125});
         b.opacity(0.75);
       },
       {"illum 3", "Ka 0.5 0.25 0.125", "Kd 0.123457 1e-07 1.23457e+06", "Ks 0 0 0", "Ns 0", "d 0.75"}},
  };
  for (const Case& c : cases) {
    const auto result = encode({material(c.fill)}, [](auto&) {});
    ASSERT_EQ(1u, result.size()) << c.name;
    std::vector<std::string> lines;
    for (const char* prefix : {"illum ", "Ka ", "Kd ", "Ks ", "Ns ", "d "})
      for (const std::string& line : linesStarting(result[0].text, prefix))
        lines.push_back(line);
    EXPECT_EQ(c.lines, lines) << c.name;
  }
}

// Test the library of one material with one diffuse texture, exported by the
// PNG encoder beside it in file row order, byte for byte as specified.
TEST_F(MTLEncoderDirect, OneMaterialWithItsTexture) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  const TexturePtr tex = twoRowTexture(L"file:///maps/tex.png");
  const MaterialPtr m1 = material([&](vrdx::MaterialBuilder& b) {
    fillM1(b);
    b.diffuseMap({tex}, {tex->getURI()->wstring()});
  });
  const auto blocks = encode({m1}, [](auto& b) { (void)b.setString(L"baseName", L"lib"); });
  ASSERT_THAT(namesOf(blocks), ElementsAre("lib.mtl", "tex.png"));
  EXPECT_EQ("newmtl M1\n"
            "illum 3\n"
            "Ka 0 0 0\n"
            "Kd 1 0.5 0.25\n"
            "Ks 0 0 0\n"
            "Ns 0\n"
            "d 1\n"
            "Tf 1.0 1.0 1.0\n"
            "Ni 1.0\n"
            "map_Kd tex.png\n"
            "\n",
            blocks[0].text);
  EXPECT_EQ(PNG_ENCODER, blocks[1].encoder);
  EXPECT_EQ(twoRowTextureInFileRowOrder(), pilReading(blocks[1].bytes));
}

// Test which textures are exported: one shared by two materials once, under
// one name; with collectTextures false one inside a rule package all the
// same, while a plain file is named by its path.
TEST_F(MTLEncoderDirect, TextureExports) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  const TexturePtr shared = twoRowTexture(L"file:///maps/wall.png");
  const TexturePtr packaged = twoRowTexture(
      vrdx::URIUtils::createCompositeURI(vrdx::URI::create(L"file:///rules/city.qbx"), vrdx::URI::SCHEME_QBX,
                                         L"/assets/roof.png", L"", L"")
          ->wstring());
  ASSERT_TRUE(packaged->isValid());
  ASSERT_FALSE(packaged->getURI()->isFilePath());
  const auto withDiffuse = [](const std::wstring& name, const TexturePtr& texture) {
    return material([&](vrdx::MaterialBuilder& b) {
      b.name(name);
      b.diffuseMap({texture}, {texture->getURI()->wstring()});
    });
  };
  const std::vector<MaterialPtr> materials = {withDiffuse(L"a", shared), withDiffuse(L"b", shared),
                                              withDiffuse(L"c", packaged)};

  const auto collected = encode(materials, [](auto&) {});
  ASSERT_THAT(namesOf(collected), ElementsAre("vrd_mtl_encoder.mtl", "wall.png", "roof.png"));
  EXPECT_THAT(linesStarting(collected[0].text, "map_Kd "),
              ElementsAre("map_Kd wall.png", "map_Kd wall.png", "map_Kd roof.png"));
  for (size_t i = 1; i < collected.size(); ++i)
    EXPECT_EQ(twoRowTextureInFileRowOrder(), pilReading(collected[i].bytes)) << narrow(collected[i].name);

  const auto referenced = encode(materials, [](auto& b) { (void)b.setBool(L"collectTextures", false); });
  ASSERT_THAT(namesOf(referenced), ElementsAre("vrd_mtl_encoder.mtl", "roof.png"));
  EXPECT_THAT(linesStarting(referenced[0].text, "map_Kd "),
              ElementsAre("map_Kd /maps/wall.png", "map_Kd /maps/wall.png", "map_Kd roof.png"));
  EXPECT_EQ(twoRowTextureInFileRowOrder(), pilReading(referenced[1].bytes));
}

// Test the texture statements without collecting textures: file textures
// are named by their paths, only the first of a slot counts, and a valid
// texture behind an invalid first one is skipped.
TEST_F(MTLEncoderDirect, TextureReferences) {
  const TexturePtr diffuse = fileTexture(L"file:///maps/wall.png");
  const TexturePtr bump = fileTexture(L"file:///maps/bump.png");
  const TexturePtr second = fileTexture(L"file:///maps/second.png");
  const TexturePtr invalid = fileTexture(L"");
  ASSERT_TRUE(diffuse->isValid());
  ASSERT_FALSE(invalid->isValid());
  const MaterialPtr textured = material([&](vrdx::MaterialBuilder& b) {
    b.name(L"textured");
    b.bumpValue(0.5);
    b.bumpMap({bump}, {bump->getURI()->wstring()});
    b.diffuseMap({diffuse, second}, {diffuse->getURI()->wstring(), second->getURI()->wstring()});
    b.opacityMap({diffuse}, {diffuse->getURI()->wstring()});
    b.specularMap({second}, {second->getURI()->wstring()});
  });
  const MaterialPtr invalidFirst = material([&](vrdx::MaterialBuilder& b) {
    b.name(L"invalidFirst");
    b.diffuseMap({invalid, diffuse}, {L"", diffuse->getURI()->wstring()});
  });
  const auto blocks = encode({textured, invalidFirst}, [](auto& b) { (void)b.setBool(L"collectTextures", false); });
  ASSERT_EQ(1u, blocks.size());
  EXPECT_THAT(linesStarting(blocks[0].text, "bump"), ElementsAre("bump -bm 0.5 /maps/bump.png"));
  EXPECT_THAT(linesStarting(blocks[0].text, "map_"),
              ElementsAre("map_Kd /maps/wall.png", "map_d /maps/wall.png", "map_Ks /maps/second.png"));
  // The specular map makes a specular term.
  EXPECT_THAT(linesStarting(blocks[0].text, "illum "), ElementsAre("illum 4", "illum 3"));
  const PeerModel tiny = readWithTinyObj("mtllib x.mtl\n", blocks[0].text);
  ASSERT_TRUE(tiny.valid) << tiny.error;
  EXPECT_THAT(tiny.diffuseMaps, ElementsAre("/maps/wall.png", ""));
}

// Test the statistics: names, count, and one column per texture ordinal
// with an entry per material.
TEST_F(MTLEncoderDirect, WriteLog) {
  const TexturePtr diffuse = fileTexture(L"file:///maps/wall.png");
  const MaterialPtr plain = material([](auto& b) { b.name(L"a"); });
  const MaterialPtr textured = material([&](vrdx::MaterialBuilder& b) {
    b.name(L"b");
    b.diffuseMap({diffuse}, {diffuse->getURI()->wstring()});
  });
  const MaterialPtr last = material([](auto& b) { b.name(L"c"); });
  LoggingOutputCallbacks callbacks;
  encode(
      {plain, textured, last},
      [](auto& b) {
        (void)b.setBool(L"collectTextures", false);
        (void)b.setBool(L"writeLog", true);
      },
      &callbacks);
  ASSERT_EQ(1u, callbacks.stats.size());
  EXPECT_THAT(callbacks.stats[0], HasSubstr(L"Name=[a,b,c]"));
  EXPECT_THAT(callbacks.stats[0], HasSubstr(L"Total Materials=3"));
  EXPECT_THAT(callbacks.stats[0], HasSubstr(L"Texture_0=[,/maps/wall.png,]"));
  EXPECT_EQ(0u, callbacks.stats[0].rfind(L"vrd_mtl_encoder.mtl type 2 shapes |", 0));
}

// Test that an empty list writes an empty library, and that SKIP keeps an
// existing one with a warning.
TEST_F(MTLEncoderDirect, EmptyListAndSkip) {
  const auto blocks = encode({}, [](auto&) {});
  ASSERT_EQ(1u, blocks.size());
  EXPECT_EQ(L"vrd_mtl_encoder.mtl", blocks[0].name);
  EXPECT_EQ("", blocks[0].text);

  LoggingOutputCallbacks callbacks;
  callbacks.failOpenOf = L"vrd_mtl_encoder.mtl";
  callbacks.openFailure = vrd::STATUS_FILE_ALREADY_EXISTS;
  encode(
      {material([](auto& b) { b.name(L"a"); })}, [](auto& b) { (void)b.setString(L"existingFiles", L"SKIP"); },
      &callbacks);
  EXPECT_THAT(callbacks.calls, ElementsAre(L"open com.ostrell.vrd.codecs.MTLEncoder 2 vrd_mtl_encoder.mtl 1"));
  EXPECT_THAT(logged(L"must not override"),
              ElementsAre(L"Encoder 'com.ostrell.vrd.codecs.MTLEncoder' : must not override, skipping write "
                          L"operation of 'vrd_mtl_encoder.mtl'."));
}

} // namespace
