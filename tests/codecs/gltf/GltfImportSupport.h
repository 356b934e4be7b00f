//===- tests/codecs/gltf/GltfImportSupport.h - glTF assets in a package ----===//
//
// The assets of make_gltf_import_fixtures.py, written once per process into
// a temporary folder and mapped by key ("assets/<name>"), decoded through
// the data backend with the real codecs and adaptors plug-ins loaded, as a
// rule's insert reaches them.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_GLTF_GLTFIMPORTSUPPORT_H
#define VRD_TESTS_CODECS_GLTF_GLTFIMPORTSUPPORT_H

#include "core/logging/RecordingLogHandler.h"
#include "support/BuildTree.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "util/StringConversion.h"
#include "vrd/Init.h"
#include "vrd/Log.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gltftest {

/// The folder holding the generated assets (made on first use).
inline const std::filesystem::path& fixtureFolder() {
  static vrdtest::TempFolder folder("vrd-gltf-import-");
  static const bool written = [] {
    const std::string script = std::string(VRD_TEST_SOURCE_DIR) + "/codecs/gltf/make_gltf_import_fixtures.py";
    vrdtest::runPython("import runpy, sys\nsys.argv = ['fixtures', r'''" + folder.path().string() +
                       "''']\nrunpy.run_path(r'''" + script + "''', run_name='__main__')\n");
    return true;
  }();
  (void)written;
  return folder.path();
}

/// The file URI text of \p path.
inline std::wstring fileURIText(const std::filesystem::path& path) {
  return vrdx::URIUtils::createFileURI(vrdx::URIUtils::percentEncode(util::toUTF16FromOSNarrow(path.string())))
      ->wstring();
}

/// The outcome of one decode.
struct Decoded {
  std::shared_ptr<vrdx::Geometry> geometry;
  std::wstring warnings;
  /// The exception's text and those of its nested causes, outermost first.
  std::vector<std::string> errors;
  bool failed() const { return !errors.empty(); }
};

inline void collectNested(const std::exception& error, std::vector<std::string>& texts) {
  texts.push_back(error.what());
  try {
    std::rethrow_if_nested(error);
  } catch (const std::exception& nested) {
    collectNested(nested, texts);
  } catch (...) {
    texts.push_back("<not a std::exception>");
  }
}

/// The runtime with the built plug-ins at warning level, every record kept.
class GltfImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    fixtureFolder();
    ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&mLog));
    const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
    const wchar_t* paths[] = {dir.c_str()};
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mHandle = vrd::init(paths, 1, vrd::LOG_WARNING, &status);
    ASSERT_EQ(vrd::STATUS_OK, status);
    mLog.clear();
  }
  void TearDown() override {
    if (mHandle != nullptr)
      mHandle->destroy();
    (void)vrd::removeLogHandler(&mLog);
  }

  /// The texts of the records at \p level.
  std::vector<std::wstring> records(vrd::LogLevel level) const {
    std::vector<std::wstring> out;
    for (const auto& record : mLog.records())
      if (record.level == level)
        out.push_back(record.text);
    return out;
  }

  /// A resolve map of every generated file under "assets/", plus \p extra.
  const vrdx::ResolveMap* map(const std::map<std::wstring, std::wstring>& extra = {}) {
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fixtureFolder())) {
      if (!entry.is_regular_file())
        continue;
      const std::wstring key =
          L"assets/" + util::toUTF16FromOSNarrow(std::filesystem::relative(entry.path(), fixtureFolder()).string());
      EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(key.c_str(), fileURIText(entry.path()).c_str(), true));
    }
    for (const auto& [key, value] : extra)
      EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(key.c_str(), value.c_str(), true));
    mMap = vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap>(builder->createResolveMap());
    return dynamic_cast<const vrdx::ResolveMap*>(mMap.get());
  }

  /// Writes \p bytes as the test's own file \p name, mapped as
  /// "own/<name>" by later maps.
  void addOwnFile(const std::string& name, const std::string& bytes) {
    vrdtest::writeFile(mOwnFolder.path() / name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    mOwnFiles[L"own/" + util::toUTF16FromOSNarrow(name)] = fileURIText(mOwnFolder.path() / name);
  }

  /// Decodes \p key through the data backend (no cache).
  Decoded decodeKey(const std::wstring& key) {
    Decoded result;
    const vrdx::ResolveMap* resolveMap = map(mOwnFiles);
    try {
      result.geometry = vrdx::DataBackend::resolveGeometry(nullptr, key, resolveMap, &result.warnings);
    } catch (const std::exception& error) {
      collectNested(error, result.errors);
    }
    return result;
  }

  /// Decodes "assets/<name>" through the data backend (no cache).
  Decoded decode(const std::string& name) {
    Decoded result;
    const vrdx::ResolveMap* resolveMap = map();
    try {
      result.geometry = vrdx::DataBackend::resolveGeometry(nullptr, L"assets/" + util::toUTF16FromOSNarrow(name),
                                                           resolveMap, &result.warnings);
    } catch (const std::exception& error) {
      collectNested(error, result.errors);
    }
    return result;
  }

  vrdtest::RecordingLogHandler mLog;
  const vrd::Object* mHandle = nullptr;
  vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> mMap;
  vrdtest::TempFolder mOwnFolder{"vrd-gltf-own-"};
  std::map<std::wstring, std::wstring> mOwnFiles;
};

/// The corners of every face of \p mesh.
inline std::vector<std::vector<uint32_t>> faces(const vrdx::Mesh& mesh) {
  std::vector<std::vector<uint32_t>> out;
  for (uint32_t f = 0; f < mesh.getFaceCount(); ++f) {
    const uint32_t* corners = mesh.getFaceVertexIndices(f);
    out.emplace_back(corners, corners + mesh.getFaceVertexCount(f));
  }
  return out;
}

} // namespace gltftest

#endif // VRD_TESTS_CODECS_GLTF_GLTFIMPORTSUPPORT_H
