//===- tests/codecs/unreal/TextureElementsTest.cpp - Texture files and elements
//
// Texture elements on a fresh assets folder: file copies, the cache by
// (mode, texture), the direct flag, memory textures written by the PNG
// encoder (PIL reads them back) and the failures that leave nothing cached.
//
//===----------------------------------------------------------------------===//
#include "codecs/unreal/TextureElements.h"

#include "ConverterFixture.h"
#include "core/logging/RecordingLogHandler.h"

#include "codecs/common/TextureConversions.h"
#include "vrd/FileOutputCallbacks.h"
#include "vrdx/StatusException.h"

#include <set>

namespace {

namespace fs = std::filesystem;
using PF = vrdx::Texture::PixelFormat;
using TexturePtr = std::shared_ptr<vrdx::Texture>;
using unreal::ds::IDatasmithTextureElement;

class UnrealTextureElementsTest : public vrdtest::ConverterTest {
protected:
  /// A texture over a real file \p name of the source folder.
  TexturePtr fileTexture(const std::string& name) {
    const fs::path source = mRoot.path() / "src";
    fs::create_directories(source);
    std::ofstream(source / name) << "the bytes of " << name;
    return vrdtest::makeUniformTexture(L"file:" + util::toUTF16FromOSNarrow((source / name).string()), 2, 2,
                                       PF::RGB8, {1, 2, 3});
  }
  const IDatasmithTextureElement& element(int32_t index) const { return *mScene->GetTexture(index); }
  std::set<std::string> assetFiles() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(mAssetsPath))
      names.insert(entry.path().filename().string());
    return names;
  }
  /// The names a fresh namespace of the preparator gives \p name twice.
  std::pair<std::wstring, std::wstring> twoUnique(const std::wstring& name, uint32_t kind) const {
    const auto space = mPreparator.newNamespace();
    const std::wstring first = mPreparator.legalizedAndUniquified(name, kind, space);
    return {first, mPreparator.legalizedAndUniquified(name, kind, space)};
  }
};

// Test that one texture in one role is one file and one element however
// often it is asked for, named by its full path with "/" only.
TEST_F(UnrealTextureElementsTest, OneElementPerTextureAndMode) {
  const TexturePtr brick = fileTexture("brick.png");
  EXPECT_FALSE(fs::exists(mAssetsPath));
  EXPECT_EQ(L"T_brick", mConverter->exportTexture(brick, L"ColorMap", 0, 0));
  EXPECT_EQ(L"T_brick", makeConverter(mAssetsPath)->exportTexture(brick, L"ColorMap", 0, 0));
  // The role matters only through the mode.
  EXPECT_EQ(L"T_brick", mConverter->exportTexture(brick, L"RoughnessMap", 0, 0));
  ASSERT_EQ(1, mScene->GetTexturesCount());
  EXPECT_EQ(assetsText() + L"/brick.png", element(0).GetFile());
  EXPECT_EQ(0, element(0).GetTextureMode());
  EXPECT_EQ(0, element(0).GetColorSpace());
  EXPECT_EQ(std::set<std::string>{"brick.png"}, assetFiles());
  EXPECT_EQ("the bytes of brick.png", vrdtest::readFile(mAssetsPath / "brick.png"));
  EXPECT_EQ(1u, mTextureNames.size());

  // As a normal map: another element and another file, both uniquified.
  const std::wstring normal = mConverter->exportTexture(brick, L"NormalMap", 0, 0);
  const auto names = twoUnique(L"T_brick", 4);
  const auto files = twoUnique(L"brick.png", 5);
  EXPECT_EQ(names.second, normal);
  ASSERT_EQ(2, mScene->GetTexturesCount());
  EXPECT_EQ(normal, element(1).GetName());
  EXPECT_EQ(3, element(1).GetTextureMode());
  EXPECT_EQ(assetsText() + L"/" + files.second, element(1).GetFile());
  EXPECT_EQ((std::set<std::string>{"brick.png", util::toOSNarrowFromUTF16(files.second)}), assetFiles());
  EXPECT_EQ(normal, mConverter->exportTexture(brick, L"NormalMap", 0, 0));
  EXPECT_EQ(2, mScene->GetTexturesCount());
}

// Test the colour space of data roles (exact names) and the two flag
// settings, fixed by the first request.
TEST_F(UnrealTextureElementsTest, ColorSpaceAndFlags) {
  const struct {
    const wchar_t* role;
    uint8_t colorSpace;
  } cases[] = {{L"RoughnessMap", 2}, {L"MetallicMap", 2}, {L"OcclusionMap", 2},
               {L"roughnessMap", 0}, {L"ColorMap", 0},    {L"NormalMap", 0}};
  int i = 0;
  for (const auto& c : cases) {
    const std::string file = "t" + std::to_string(i) + ".png";
    mConverter->exportTexture(fileTexture(file), c.role, 0, 0);
    EXPECT_EQ(c.colorSpace, element(i).GetColorSpace()) << util::toUTF8FromUTF16(c.role);
    ++i;
  }

  const TexturePtr flagged = fileTexture("flagged.png");
  const std::wstring name = mConverter->exportTexture(flagged, L"ColorMap", 0, 1);
  const IDatasmithTextureElement& e = element(i);
  EXPECT_TRUE(e.GetFirstFlagSetting());
  EXPECT_TRUE(e.GetSecondFlagSetting());
  EXPECT_EQ(name, mConverter->exportTexture(flagged, L"ColorMap", 0, 0));
  EXPECT_TRUE(e.GetFirstFlagSetting());
  EXPECT_EQ(i + 1, mScene->GetTexturesCount());
}

// Test that the direct flag bypasses the cache: a new element and a new file
// every time, and the cached entry stays the first one.
TEST_F(UnrealTextureElementsTest, DirectBypassesCache) {
  const TexturePtr brick = fileTexture("brick.png");
  const std::wstring cached = mConverter->exportTexture(brick, L"ColorMap", 0, 0);
  const std::wstring direct1 = mConverter->exportTexture(brick, L"ColorMap", 1, 0);
  const std::wstring direct2 = mConverter->exportTexture(brick, L"ColorMap", 1, 0);
  EXPECT_EQ(3u, (std::set<std::wstring>{cached, direct1, direct2}.size()));
  EXPECT_EQ(3, mScene->GetTexturesCount());
  EXPECT_EQ(3u, assetFiles().size());
  EXPECT_EQ(1u, mTextureNames.size());
  EXPECT_EQ(cached, mConverter->exportTexture(brick, L"ColorMap", 0, 0));
  // A direct first request caches nothing.
  const TexturePtr other = fileTexture("other.png");
  mConverter->exportTexture(other, L"ColorMap", 1, 0);
  EXPECT_EQ(1u, mTextureNames.size());
}

// Test a memory texture: written by the PNG encoder (chosen for RGBA8) into the assets folder,
// named by the element, decoded by PIL to its pixels; an invalid one is
// status 30 with nothing cached.
TEST_F(UnrealTextureElementsTest, MemoryTexture) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[2 * 1 * 4]{200, 100, 50, 255, 1, 2, 3, 128});
  const TexturePtr wall = common::createRawTexture(bytes, 2, 1, PF::RGBA8, L"wall");
  const std::wstring name = mConverter->exportTexture(wall, L"ColorMap", 0, 0);
  EXPECT_EQ(L"T_wall", name);
  ASSERT_EQ(1, mScene->GetTexturesCount());
  const std::string file = util::toOSNarrowFromUTF16(element(0).GetFile());
  EXPECT_EQ(assetsText() + L"/wall.png", element(0).GetFile());
  EXPECT_EQ("2 1 RGBA [(200, 100, 50, 255), (1, 2, 3, 128)]\n",
            vrdtest::runPython("from PIL import Image\nim = Image.open('" + file +
                               "')\nprint(im.width, im.height, im.mode, list(im.getdata()))\n"));

  const TexturePtr invalid = vrdtest::invalidTexture();
  try {
    mConverter->exportTexture(invalid, L"ColorMap", 0, 0);
    ADD_FAILURE() << "an invalid texture was written";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, e.getStatus());
  }
  EXPECT_EQ(1u, mTextureNames.size());
  EXPECT_EQ(1, mScene->GetTexturesCount());
}

vrd::FileOutputCallbacks* refusingCallbacks(const wchar_t*, vrd::Status* status) {
  *status = vrd::STATUS_COULD_NOT_OPEN_FILE;
  return nullptr;
}

// Test the assets folder: created (one level) when missing, kept when it
// exists; a missing parent, or callbacks that cannot be made, fail with
// nothing cached or added.
TEST_F(UnrealTextureElementsTest, AssetsFolderAndFailures) {
  fs::create_directories(mAssetsPath);
  std::ofstream(mAssetsPath / "keep.txt") << "kept";
  mConverter->exportTexture(fileTexture("brick.png"), L"ColorMap", 0, 0);
  EXPECT_EQ((std::set<std::string>{"brick.png", "keep.txt"}), assetFiles());

  const fs::path deep = mRoot.path() / "missing" / "scene_Assets";
  const auto orphan = makeConverter(deep);
  EXPECT_THROW(orphan->exportTexture(fileTexture("stone.png"), L"ColorMap", 0, 0), fs::filesystem_error);
  EXPECT_FALSE(fs::exists(deep.parent_path()));
  EXPECT_EQ(1u, mTextureNames.size());
  EXPECT_EQ(1, mScene->GetTexturesCount());

  std::unique_ptr<uint8_t[]> bytes(new uint8_t[3]{1, 2, 3});
  const TexturePtr memory = common::createRawTexture(bytes, 1, 1, PF::RGB8, L"memory");
  vrdtest::RecordingLogHandler log;
  {
    vrdtest::ScopedLogHandler scoped(log, vrd::LOG_ERROR);
    const unreal::AssetCallbacksFactory previous = unreal::setAssetCallbacksFactory(&refusingCallbacks);
    try {
      mConverter->exportTexture(memory, L"ColorMap", 0, 0);
      ADD_FAILURE() << "refused callbacks passed";
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_COULD_NOT_OPEN_FILE, e.getStatus());
    }
    unreal::setAssetCallbacksFactory(previous);
  }
  EXPECT_EQ(std::vector<std::wstring>{L"cannot create callback object for writing asset files"}, log.texts());
  EXPECT_EQ(1u, mTextureNames.size());
  EXPECT_EQ(1, mScene->GetTexturesCount());
  // The default factory is back.
  EXPECT_EQ(L"T_memory", mConverter->exportTexture(memory, L"ColorMap", 0, 0));
}

} // namespace
