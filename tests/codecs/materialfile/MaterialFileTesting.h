//===- tests/codecs/materialfile/MaterialFileTesting.h - Material files on disk and in memory ===//
#ifndef VRD_TESTS_CODECS_MATERIALFILE_MATERIALFILETESTING_H
#define VRD_TESTS_CODECS_MATERIALFILE_MATERIALFILETESTING_H

#include "codecs/common/PluginEncoderTesting.h"
#include "codecs/common/TestTextures.h"
#include "support/TestFiles.h"

#include "codecs/common/TextureExport.h"

#include "util/StringConversion.h"
#include "vrd/FileOutputCallbacks.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mftest {

constexpr const wchar_t* ENCODER_ID = L"com.ostrell.vrd.codecs.SRLMatEncoder";
constexpr const wchar_t* DECODER_ID = L"com.ostrell.vrd.codecs.SRLMatDecoder";
constexpr const wchar_t* PNG_ENCODER_ID = L"com.ostrell.vrd.codecs.PNGEncoder";

using MaterialPtr = std::shared_ptr<vrdx::Material>;
using TexturePtr = std::shared_ptr<vrdx::Texture>;
using ResolveMapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap>;

inline MaterialPtr makeMaterial(const std::function<void(vrdx::MaterialBuilder&)>& fill) {
  vrdx::MaterialBuilder builder;
  fill(builder);
  return builder.createSharedAndReset();
}

/// A 2 x 2 RGB texture of one colour named by a file URI.
inline TexturePtr colourTexture(const std::wstring& path, uint8_t red) {
  return vrdtest::makeUniformTexture(L"file://" + path, 2, 2, vrdx::Texture::RGB8, {red, 20, 30});
}

/// The core over the built plug-ins, with a temporary folder whose files a
/// resolve map names by their paths relative to the folder.
class MaterialFileTest : public vrdtest::PluginRuntimeTest {
protected:
  std::filesystem::path path(const std::string& relative) const { return mFolder.path() / relative; }

  void writeText(const std::string& relative, const std::string& text) const {
    std::filesystem::create_directories(path(relative).parent_path());
    vrdtest::writeFile(path(relative), std::vector<unsigned char>(text.begin(), text.end()));
  }

  /// File callbacks writing into the temporary folder.
  vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> fileCallbacks() const {
    const std::wstring base = util::toUTF16FromOSNarrow(mFolder.path().string());
    return vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks>(vrd::FileOutputCallbacks::create(base.c_str()));
  }

  /// Writes \p texture as a PNG file at \p relative.
  void writePng(const TexturePtr& texture, const std::wstring& relative) const {
    auto callbacks = fileCallbacks();
    ASSERT_TRUE(callbacks);
    common::writeTextureFile(texture, PNG_ENCODER_ID, callbacks.get(), relative, 0);
  }

  /// A resolve map over every file of the folder, keyed by relative path.
  ResolveMapPtr folderMap() const {
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mFolder.path())) {
      if (!entry.is_regular_file())
        continue;
      const std::wstring key =
          util::toUTF16FromOSNarrow(std::filesystem::relative(entry.path(), mFolder.path()).generic_string());
      const auto uri = vrdx::URIUtils::createFileURI(
          vrdx::URIUtils::percentEncode(util::toUTF16FromOSNarrow(entry.path().string())));
      EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(key.c_str(), uri->wstring().c_str(), false));
    }
    return ResolveMapPtr(builder->createResolveMap());
  }

  /// The materials the data backend decodes for \p key through \p map.
  std::vector<MaterialPtr> decode(const std::wstring& key, const vrd::ResolveMap* map, std::wstring& warnings) const {
    std::vector<MaterialPtr> materials;
    vrdx::DataBackend::resolveMaterial(nullptr, materials, key, dynamic_cast<const vrdx::ResolveMap*>(map), &warnings);
    return materials;
  }

  vrdtest::TempFolder mFolder;
};

} // namespace mftest

#endif // VRD_TESTS_CODECS_MATERIALFILE_MATERIALFILETESTING_H
