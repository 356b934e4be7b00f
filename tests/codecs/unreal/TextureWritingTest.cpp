//===- tests/codecs/unreal/TextureWritingTest.cpp - Texture files, for real ===//
//
// The texture writer with the codecs plug-in's PNG encoder into file output
// callbacks on a temporary folder; PIL reads the file back.
//
//===----------------------------------------------------------------------===//
#include "codecs/unreal/TextureWriting.h"
#include "codecs/unreal/UnrealNamePreparator.h"

#include "codecs/common/TestTextures.h"
#include "support/BuildTree.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "util/StringConversion.h"

#include "vrd/FileOutputCallbacks.h"
#include "vrd/Init.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

// Test that a texture file left by an earlier export is replaced.
TEST(UnrealTextureFiles, ExistingFileIsReplaced) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {dir.c_str()};
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrdx::VRDUtils::ObjectPtr<const vrd::Object> handle(vrd::init(paths, 1, vrd::LOG_WARNING, &status));
  ASSERT_EQ(vrd::STATUS_OK, status);

  const vrdtest::TempFolder folder;
  std::ofstream(folder.path() / "brick.png") << "an older export's bytes";
  const vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> callbacks(
      vrd::FileOutputCallbacks::create(util::toUTF16FromOSNarrow(folder.path().string()).c_str()));
  ASSERT_TRUE(callbacks);
  const unreal::UnrealNamePreparator preparator;
  const auto space = preparator.newNamespace();
  const auto brick =
      vrdtest::makeUniformTexture(L"file:/tex/brick.png", 3, 2, vrdx::Texture::PixelFormat::RGB8, {10, 200, 30});
  EXPECT_EQ(L"brick.png", unreal::writeTexture(brick, callbacks.get(), preparator, space, L"", 0));
  EXPECT_EQ("3 2 RGB {(10, 200, 30)}\n",
            vrdtest::runPython("from PIL import Image\n"
                               "im = Image.open('" +
                               (folder.path() / "brick.png").string() +
                               "')\n"
                               "print(im.width, im.height, im.mode, set(im.getdata()))\n"));
}
