//===- tests/codecs/unreal/ConverterFixture.h - A converter on a fresh scene ===//
//
// A started core with the built plug-ins (the PNG encoder writes memory
// textures), an empty scene, an assets folder that does not exist yet, and
// a base-material converter over them; scene documents compared with
// hand-written ones through check_scene.py.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_UNREAL_CONVERTERFIXTURE_H
#define VRD_TESTS_CODECS_UNREAL_CONVERTERFIXTURE_H

#include "codecs/unreal/BaseMaterialConverter.h"
#include "codecs/unreal/UnrealNamePreparator.h"
#include "codecs/unreal/ds/SceneFactory.h"
#include "codecs/unreal/ds/SceneXml.h"
#include "codecs/unreal/ds/String.h"

#include "codecs/common/AtlasTestMaterials.h"
#include "support/BuildTree.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "util/StringConversion.h"

#include "vrd/Init.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace vrdtest {

inline std::string quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

/// A texture whose URI does not parse: never valid.
inline std::shared_ptr<vrdx::Texture> invalidTexture() {
  return makeTexture(L"::not a uri::", 1, 1, vrdx::Texture::RGB8, {1, 2, 3});
}

/// A key-value property as (name, type, value text).
using InstanceProperty = std::tuple<std::wstring, int, std::wstring>;

/// The properties of \p instance in adding order.
inline std::vector<InstanceProperty> properties(const unreal::ds::IDatasmithMaterialInstanceElement& instance) {
  std::vector<InstanceProperty> list;
  for (int32_t i = 0; i < instance.GetPropertiesCount(); ++i) {
    const auto& p = instance.GetProperty(i);
    list.emplace_back(p->GetName(), static_cast<int>(p->GetPropertyType()), p->GetValue());
  }
  return list;
}

class ConverterTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::wstring dir = util::toUTF16FromOSNarrow(pluginFolder());
    const wchar_t* paths[] = {dir.c_str()};
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mHandle = vrdx::VRDUtils::ObjectPtr<const vrd::Object>(vrd::init(paths, 1, vrd::LOG_WARNING, &status));
    ASSERT_EQ(vrd::STATUS_OK, status);
    mScene = unreal::ds::FDatasmithSceneFactory::CreateScene(L"scene");
    mConverter = makeConverter(mAssetsPath);
  }

  std::unique_ptr<unreal::UnrealBaseMaterialConverter> makeConverter(const std::filesystem::path& assets) {
    return std::make_unique<unreal::UnrealBaseMaterialConverter>(
        mScene, &mTextureNames, util::toUTF16FromOSNarrow(assets.string()), mPreparator, mElementSpace, mFileSpace);
  }

  /// A 2 x 2 texture of one pixel on a file "src/<name>" that exists.
  std::shared_ptr<vrdx::Texture> fileTexture(const std::string& name, vrdx::Texture::PixelFormat format,
                                             const std::vector<uint8_t>& pixel) {
    const std::filesystem::path source = mRoot.path() / "src";
    std::filesystem::create_directories(source);
    std::ofstream(source / name) << "the bytes of " << name;
    return makeUniformTexture(L"file:" + util::toUTF16FromOSNarrow((source / name).string()), 2, 2, format, pixel);
  }

  /// The texture cached under the element name \p name.
  std::shared_ptr<vrdx::Texture> textureOfElement(const std::wstring& name) const {
    for (const auto& [key, element] : mTextureNames)
      if (element == name)
        return key.second;
    return nullptr;
  }

  /// The assets folder's path as the elements name it.
  std::wstring assetsText() const { return util::toUTF16FromOSNarrow(mAssetsPath.string()); }

  /// Writes the scene and answers check_scene.py's verdict against
  /// \p expected ("same\n" when equal), where "ASSETS" in \p expected stands
  /// for the assets folder.
  std::string compareScene(std::string expected) const {
    const std::string assets = mAssetsPath.string();
    for (std::size_t at = expected.find("ASSETS"); at != std::string::npos; at = expected.find("ASSETS", at))
      expected.replace(at, 6, assets);
    const auto written = mRoot.path() / "scene.udatasmith";
    const auto wanted = mRoot.path() / "expected.xml";
    const std::string error = unreal::ds::writeSceneFile(written, *mScene);
    if (!error.empty())
      return error;
    std::ofstream(wanted) << expected;
    return runPython("import sys\nsys.argv = ['', " + quoted(written) + ", " + quoted(wanted) + "]\nexec(open('" +
                     VRD_UNREAL_CHECK_SCENE + "').read())\n");
  }

  vrdx::VRDUtils::ObjectPtr<const vrd::Object> mHandle;
  TempFolder mRoot;
  std::filesystem::path mAssetsPath = mRoot.path() / "scene_Assets";
  unreal::ds::TSharedRef<unreal::ds::IDatasmithScene> mScene;
  unreal::TextureNameMap mTextureNames;
  unreal::UnrealNamePreparator mPreparator;
  vrdx::NamePreparator::NamespaceInfoPtr mElementSpace = mPreparator.newNamespace();
  vrdx::NamePreparator::NamespaceInfoPtr mFileSpace = mPreparator.newNamespace();
  std::unique_ptr<unreal::UnrealBaseMaterialConverter> mConverter;
};

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_UNREAL_CONVERTERFIXTURE_H
