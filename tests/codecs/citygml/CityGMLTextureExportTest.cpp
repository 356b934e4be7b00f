//===- tests/codecs/citygml/CityGMLTextureExportTest.cpp - Members and texture files ===//
//
// Materials becoming appearance members with the real PNG and JPEG texture
// encoders of the codecs plug-in: shared members, the encoder and file
// name chosen for a texture, and the extension chosen from an encoder's
// list.
//
//===----------------------------------------------------------------------===//
#include "DocumentFixtures.h"
#include "ScriptedCallbacks.h"

#include "codecs/citygml/TextureExport.h"

#include "vrd/EncoderInfo.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace cgtest;
using CityGMLTextureExport = CoreTest;

std::shared_ptr<vrdx::Texture> texture(const std::wstring& path, vrdx::Texture::PixelFormat format,
                                       uint8_t fill = 128) {
  const uint32_t side = 4;
  const size_t bytes = size_t(side) * side * vrdx::Texture::getBytesPerPixel(format);
  auto* buffer = new uint8_t[bytes];
  for (size_t i = 0; i < bytes; ++i)
    buffer[i] = static_cast<uint8_t>(fill + i);
  vrdx::TextureBuilder builder;
  return builder.createTextureAndReset(vrdx::URIUtils::createFileURI(path), side, side, format, buffer);
}

std::shared_ptr<vrdx::Material> textured(const std::shared_ptr<vrdx::Texture>& map) {
  vrdx::MaterialBuilder builder;
  builder.setTextureArray(L"diffuseMap", {map}, {map->getURI()->wstring()});
  return builder.createSharedAndReset();
}

std::wstring firstExtension(const wchar_t* encoder) {
  const vrdx::VRDUtils::ObjectPtr<vrd::EncoderInfo> info(vrdx::ExtensionManager::instance().createEncoderInfo(encoder));
  const std::wstring all = info->getExtensions();
  return all.substr(0, all.find(L';'));
}

// Test the extension of a texture file against the real encoders' lists:
// only a whole listed item is kept, anything else gives the first.
TEST_F(CityGMLTextureExport, ExtensionIsAWholeListedItem) {
  struct Case {
    const wchar_t* encoder;
    const wchar_t* extension;
    std::wstring expected;
  };
  const Case cases[] = {
      {gml::JPG_ENCODER_ID, L".jpg", L".jpg"},
      {gml::JPG_ENCODER_ID, L".jp", firstExtension(gml::JPG_ENCODER_ID)},
      {gml::JPG_ENCODER_ID, L"", firstExtension(gml::JPG_ENCODER_ID)},
      {gml::PNG_ENCODER_ID, L".png", L".png"},
      {gml::PNG_ENCODER_ID, L"png", firstExtension(gml::PNG_ENCODER_ID)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, gml::chooseTextureExtension(c.encoder, c.extension))
        << testing::PrintToString(std::wstring(c.extension));
}

// Test the encoder and file of a texture: a JPEG texture a ".jpg" file of
// the JPEG encoder, RGBA pixels from a ".jpg" the PNG encoder with its first
// extension, two "wall.png" of different folders two names.
TEST_F(CityGMLTextureExport, ChoosesEncoderAndUniqueName) {
  ScriptedCallbacks callbacks;
  DocumentRun run(4, &callbacks);
  run.addShape(0, {texturedQuads(L"a", 0, 1, textured(texture(L"/t/photo.jpg", vrdx::Texture::RGB8))),
                   texturedQuads(L"b", 3, 1, textured(texture(L"/t/alpha.jpg", vrdx::Texture::RGBA8))),
                   texturedQuads(L"c", 6, 1, textured(texture(L"/one/wall.png", vrdx::Texture::RGB8, 1))),
                   texturedQuads(L"d", 9, 1, textured(texture(L"/two/wall.png", vrdx::Texture::RGB8, 2)))});
  // The preparator orders the meshes: the files come in its order.
  std::map<std::wstring, std::wstring> files;
  for (size_t i = 0; i < callbacks.names.size(); ++i)
    files[callbacks.names[i]] = callbacks.encoders[i];
  const std::map<std::wstring, std::wstring> expected = {
      {L"photo.jpg", gml::JPG_ENCODER_ID},
      {L"alpha" + firstExtension(gml::PNG_ENCODER_ID), gml::PNG_ENCODER_ID},
      {L"wall.png", gml::PNG_ENCODER_ID},
      {L"wall_1.png", gml::PNG_ENCODER_ID}};
  EXPECT_EQ(expected, files);
  for (size_t i = 0; i < callbacks.bytes.size(); ++i)
    EXPECT_FALSE(callbacks.bytes[i].empty()) << i;
  const std::string text = run.text();
  for (const char* image : {"photo.jpg", "wall.png", "wall_1.png"})
    EXPECT_NE(std::string::npos, text.find(std::string("<app:imageURI>") + image + "</app:imageURI>")) << image;
}

// Test sharing: equal materials of two shapes give one member and one
// texture file; a material of defaults no member and no "app" prefix.
TEST_F(CityGMLTextureExport, EqualMaterialsShareOneMember) {
  ScriptedCallbacks callbacks;
  DocumentRun run(4, &callbacks);
  const auto map = texture(L"/t/wall.png", vrdx::Texture::RGB8);
  run.addShape(0, {texturedQuads(L"a", 0, 2, textured(map))});
  run.addShape(1, {texturedQuads(L"b", 5, 1, textured(map)), quads(L"c", 9, 1, gml::defaultMaterial())});
  EXPECT_EQ(1u, run.document().mAppearanceMembers.size());
  EXPECT_EQ(1u, callbacks.names.size()) << testing::PrintToString(callbacks.names);
  const std::string text = run.text();
  EXPECT_EQ(3u, [&] {
    size_t n = 0;
    for (size_t at = text.find("<app:TexCoordList"); at != std::string::npos; at = text.find("<app:TexCoordList", at + 1))
      ++n;
    return n;
  }());

  DocumentRun plain(4, &callbacks);
  plain.addShape(0, {quads(L"c", 0, 1, gml::defaultMaterial()), quads(L"d", 3, 1)});
  EXPECT_TRUE(plain.document().mAppearanceMembers.empty());
  EXPECT_EQ(0u, plain.document().mNamespacePrefixes.count(L"app"));
  EXPECT_EQ(std::string::npos, plain.text().find("xmlns:app"));
}

} // namespace
