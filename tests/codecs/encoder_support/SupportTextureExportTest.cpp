//===- tests/codecs/encoder_support/SupportTextureExportTest.cpp - Texture export under this layer's names ===//
//
// Through the fake texture encoders under the real ids, plus fakes of chosen
// merits, into the core's memory callbacks.
//
//===----------------------------------------------------------------------===//
#include "codecs/encoder_support/SupportTextureExport.h"

#include "codecs/common/TestTextures.h"
#include "codecs/common/TextureConversions.h"
#include "support/FakeTextureEncoders.h"
#include "support/Thrown.h"

#include "vrd/MemoryOutputCallbacks.h"
#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/FileExtensions.h"
#include "vrdx/TextureEncoder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using PF = vrdx::Texture::PixelFormat;
using MemoryPtr = vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks>;

class SupportTextureExport : public vrdtest::StartedCoreTest {
protected:
  std::wstring write(const std::shared_ptr<vrdx::Texture>& texture, const std::wstring& prefix = L"",
                     common::TextureFormat format = 0) {
    return common::writeTexture(texture, mCallbacks.get(), mPreparator, mNamespace, prefix, false, format);
  }

  MemoryPtr mCallbacks{vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_NATIVE)};
  vrdx::DefaultNamePreparator mPreparator{L"_", L"_"};
  vrdx::NamePreparator::NamespaceInfoPtr mNamespace = mPreparator.newNamespace();
};

std::shared_ptr<vrdx::Texture> memoryTexture(const std::wstring& name, PF format) {
  const size_t bpp = vrdx::Texture::getBytesPerPixel(format);
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[2 * bpp]());
  return common::createRawTexture(buffer, 2, 1, format, name);
}

// The JPEG-with-alpha encoder is left out so that a test can register it at
// another merit: a factory registered under a taken id replaces the old one
// without deleting it.
class WithoutJpgaTest : public SupportTextureExport {
protected:
  std::vector<std::wstring> leaveOut() const override { return {common::textureEncoderIds::jpga()}; }
};

} // namespace

// Test the automatic choice by merit: brick.jpg goes to the best encoder listing ".jpg", never to the JPEG-with-
// alpha one even at a higher merit, and keeps its extension.
TEST_F(WithoutJpgaTest, AutomaticChoiceByMerit) {
  auto& manager = vrdx::ExtensionManager::instance();
  manager.addFactory(new vrdtest::FakeTextureEncoderFactory(L"test.BetterJPG", {L".jpg"}, 2000.0));
  manager.addFactory(new vrdtest::FakeTextureEncoderFactory(common::textureEncoderIds::jpga(), {L".jpg"}, 9000.0));
  const auto brick = vrdtest::makeUniformTexture(L"file:/tex/brick.jpg", 1, 1, PF::RGB8, {1, 2, 3});
  EXPECT_EQ(L"test.BetterJPG", common::selectTextureEncoder(brick));
  EXPECT_EQ(L"brick.jpg", write(brick));
  EXPECT_EQ(1, vrdtest::fakeTextureEncoderControl(L"test.BetterJPG").encodes);
  EXPECT_EQ(0, vrdtest::fakeTextureEncoderControl(common::textureEncoderIds::jpga()).encodes);
}

// Test a texture whose extension no encoder lists: JPEG for RGB8 and GREY8, PNG for RGBA8, each with the chosen
// encoder's first extension; and the extension of an encoder for an empty wanted one.
TEST_F(SupportTextureExport, UnlistedExtension) {
  struct Case {
    PF format;
    const wchar_t* name;
  };
  const Case cases[] = {{PF::RGB8, L"wall.jpg"}, {PF::GREY8, L"wall.jpg"}, {PF::RGBA8, L"wall.png"}};
  for (const Case& c : cases) {
    mNamespace = mPreparator.newNamespace();
    const auto texture = vrdtest::makeTexture(L"file:/tex/wall.bmp", 1, 1, c.format,
                                              std::vector<uint8_t>(vrdx::Texture::getBytesPerPixel(c.format)));
    EXPECT_EQ(c.name, write(texture));
  }
  EXPECT_EQ(L".jpg", common::getTextureFileExtension(common::textureEncoderIds::jpg(), L""));
  EXPECT_EQ(L".jpeg", common::selectTextureExtension(common::textureEncoderIds::jpg(), L".jpeg"));
  EXPECT_EQ(L".png", common::getTextureFileExtension(common::textureEncoderIds::png(), L".jpg"));
}

// Test the name prefix: memory textures get it, file textures do not, and two "wall" textures in one namespace get
// distinct names.
TEST_F(SupportTextureExport, PrefixAndCollisions) {
  const auto memory = memoryTexture(L"wall", PF::RGBA8);
  const std::wstring first = write(memory, L"house");
  EXPECT_EQ(0u, first.rfind(L"house_wall", 0)) << vrdtest::utf8Text(first.c_str());
  const std::wstring second = write(memory, L"house");
  EXPECT_NE(first, second);
  const auto file = vrdtest::makeUniformTexture(L"file:/tex/wall.png", 1, 1, PF::RGB8, {1, 2, 3});
  EXPECT_EQ(L"wall.png", write(file, L"house"));
}

// Test the refusals: an invalid or missing texture is status 30, an unknown format code "unsupported format",
// both before anything is written.
TEST_F(SupportTextureExport, Refusals) {
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, vrdtest::thrownStatus([&] { write(nullptr); }));
  const auto brick = vrdtest::makeUniformTexture(L"file:/tex/brick.jpg", 1, 1, PF::RGB8, {1, 2, 3});
  try {
    write(brick, L"", 7);
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ("unsupported format", e.what());
  }
  EXPECT_EQ(0, vrdtest::fakeTextureEncoderControl(common::textureEncoderIds::jpg()).encodes);
  // Format 2 forces PNG whatever the texture's extension.
  EXPECT_EQ(L"brick.png", write(brick, L"", 2));
}

// Test that the skip flag reaches the texture encoder as "existingFiles" SKIP, and its absence as OVERWRITE, with
// the name and the horizontal flip.
TEST_F(SupportTextureExport, SkipFlagReachesTheEncoder) {
  const auto brick = vrdtest::makeUniformTexture(L"file:/tex/brick.jpg", 1, 1, PF::RGB8, {1, 2, 3});
  const auto& control = vrdtest::fakeTextureEncoderControl(common::textureEncoderIds::jpg());
  EXPECT_EQ(L"brick.jpg", common::writeTexture(brick, mCallbacks.get(), mPreparator, mNamespace, L"", true,
                                               common::TextureFormat(0)));
  EXPECT_EQ(L"brick.jpg true SKIP", control.lastOptions);
  EXPECT_EQ(L"brick_1.jpg", write(brick));
  EXPECT_EQ(L"brick_1.jpg true OVERWRITE", control.lastOptions);
}

namespace {

// A texture encoder whose description has no "textureName": its validated
// options drop the name the export gave it.
class NamelessEncoder : public vrdx::TextureEncoder {
public:
  using TextureEncoder::TextureEncoder;
  void encode(const std::vector<std::shared_ptr<vrdx::Content>>&) override {}
};

class NamelessFactory : public vrdx::EncoderFactory {
public:
  NamelessFactory() : EncoderFactory(describe()) {}
  vrdx::Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override {
    return new NamelessEncoder(getID(), options, callbacks);
  }

private:
  static const vrd::EncoderInfo* describe() {
    vrdx::EncoderInfoBuilder builder;
    builder.setID(L"test.Nameless");
    builder.setName(L"Nameless");
    builder.setType(vrd::CT_TEXTURE);
    builder.setExtensions(vrdx::FileExtensions(std::wstring(L".nl")));
    vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> defaults(vrd::AttributeMapBuilder::create());
    (void)defaults->setBool(L"textureFlipH", false);
    builder.setDefaultOptions(defaults->createAttributeMap());
    return builder.createAndReset();
  }
};

} // namespace

// Test that an encoder whose validated options hold no "textureName" fails the export with the getter's status
// (key not found) rather than answering a name.
TEST_F(SupportTextureExport, EncoderWithoutTextureName) {
  vrdx::ExtensionManager::instance().addFactory(new NamelessFactory());
  const auto brick = vrdtest::makeUniformTexture(L"file:/tex/brick.jpg", 1, 1, PF::RGB8, {1, 2, 3});
  EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, vrdtest::thrownStatus([&] {
              common::writeTextureFile(brick, L"test.Nameless", mCallbacks.get(), L"brick.nl", false);
            }));
}
