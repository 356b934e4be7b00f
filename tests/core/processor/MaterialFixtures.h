//===- tests/core/processor/MaterialFixtures.h - A processor over one shape and its asset ===//
#ifndef VRD_TESTS_CORE_PROCESSOR_MATERIALFIXTURES_H
#define VRD_TESTS_CORE_PROCESSOR_MATERIALFIXTURES_H

#include "core/derivation/AssetBackend.h"
#include "core/derivation/DerivationContext.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "core/textures/TextureImpl.h"

#include "util/BuiltinShaderKeyTable.h"
#include "util/Material.h"
#include "util/Mesh.h"
#include "util/SimpleTexture.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "vrd/Init.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace mattest {

/// The key id of a row of the built-in key table.
inline uint64_t keyOf(std::size_t row) {
  return util::BuiltinShaderKeyIds[row];
}

/// The runtime started once for the executable: the built-in shader, its
/// defaults and the material name tables exist from then on.
class RuntimeEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mHandle = vrd::init(nullptr, 0, vrd::LOG_WARNING, &status);
    ASSERT_NE(mHandle, nullptr);
  }
  void TearDown() override {
    if (mHandle != nullptr)
      mHandle->destroy();
  }

private:
  const vrd::Object* mHandle = nullptr;
};

/// Serves the textures it was given under any key that ends in their name;
/// every other key maps to nothing.
class TextureBackend final : public AssetBackend {
public:
  /// A 1×1 texture named \p name, served from now on.
  std::shared_ptr<const util::Texture> add(const std::wstring& name) {
    auto storage = std::make_shared<const util::SimpleTexture>(name, 1, 1, 3, new uint8_t[3]{9, 8, 7});
    mTextures[name] = std::make_shared<vrdx::TextureImpl>(storage);
    return storage;
  }
  std::shared_ptr<vrdx::Texture> textureOf(const std::wstring& name) const { return mTextures.at(name); }

  std::shared_ptr<vrdx::URI> lookupKey(const std::wstring& key) const override {
    return find(key) != nullptr ? vrdx::URI::create(L"file:/textures/" + key) : nullptr;
  }
  std::shared_ptr<vrdx::Texture> loadTexture(const std::wstring& key, std::wstring*) override {
    ++mLoads;
    auto texture = find(key);
    if (texture == nullptr)
      throw std::runtime_error("no such texture");
    return texture;
  }
  std::shared_ptr<vrdx::Geometry> loadGeometry(const std::wstring&, std::wstring*) override { return nullptr; }
  std::shared_ptr<vrdx::CTString> loadText(const std::wstring&, std::wstring*) override { return nullptr; }
  std::shared_ptr<vrdx::Table> loadTable(const std::wstring&, std::wstring*) override { return nullptr; }
  void loadMaterials(const std::wstring&, std::vector<std::shared_ptr<vrdx::Material>>&, std::wstring*) override {}

  int mLoads = 0;

private:
  std::shared_ptr<vrdx::Texture> find(const std::wstring& key) const {
    for (const auto& [name, texture] : mTextures)
      if (key == name ||
          (key.size() > name.size() && key.compare(key.size() - name.size() - 1, std::wstring::npos, L"/" + name) == 0))
        return texture;
    return nullptr;
  }
  std::map<std::wstring, std::shared_ptr<vrdx::Texture>> mTextures;
};

/// A material on the built-in shader with no own values.
inline util::Material defaultMaterial() {
  return util::Material(util::Shader::getDefaultShader());
}

/// A processor whose shape stack holds one shape, with its textures served
/// by a TextureBackend.
struct MaterialRun {
  explicit MaterialRun(bool accessTracking = false)
      : context(std::make_shared<DerivationContext>()), processor(context, accessTracking, false, nullptr) {
    processor.mAssetBackend = &backend;
    auto owned = std::make_unique<Shape>();
    shape = owned.get();
    processor.mShapeStack.push(std::move(owned));
  }

  /// The shape's geometry becomes one mesh carrying \p material.
  void setAsset(const util::Material& material) {
    shape->setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("asset", new util::Mesh("m", material))));
  }
  /// The shape's geometry becomes a proxy without meshes.
  void setNoMesh() {
    shape->setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("none", std::vector<util::Mesh*>{})));
  }

  uint32_t row(const std::string& name) const {
    const uint32_t index = BuiltinDispatch::findRow(name.c_str(), "");
    EXPECT_NE(index, kBuiltinCount) << name;
    return index;
  }
  double queryFloat(const std::string& name) {
    processor.callBuiltin(processor.mOperandStack, row(name));
    return processor.mOperandStack.popDouble();
  }
  bool queryBool(const std::string& name) {
    processor.callBuiltin(processor.mOperandStack, row(name));
    return processor.mOperandStack.popInt() != 0;
  }
  std::shared_ptr<std::wstring> queryString(const std::string& name) {
    processor.callBuiltin(processor.mOperandStack, row(name));
    return processor.mOperandStack.popObject().as<std::wstring>();
  }

  /// The error and warning texts without their method prefix, with "E " or
  /// "W " for the level.
  std::vector<std::wstring> messages() const {
    std::vector<std::wstring> out;
    for (const auto& error : processor.mErrors) {
      const std::wstring& text = error->message;
      const std::size_t end = text.find(L"] ");
      out.push_back((error->level == vrd::SRLERROR_ERROR ? L"E " : L"W ") +
                    (end == std::wstring::npos ? text : text.substr(end + 2)));
    }
    return out;
  }

  /// Opens one record of the dependency recorder and answers its list.
  std::vector<int32_t>& openRecord() {
    processor.mAccessRecorder->mRecords.push_back({L"a", {}});
    return processor.mAccessRecorder->mRecords.back().mIds;
  }

  TextureBackend backend;
  std::shared_ptr<DerivationContext> context;
  Processor processor;
  Shape* shape = nullptr;
};

/// One row of the transcribed query table.
struct QueryRow {
  uint32_t mIndex;
  std::string mName;
  std::string mDescriptor;
  std::wstring mKey;
  uint64_t mElement;
};

/// The rows of tests/data/material/material-queries.tsv.
inline const std::vector<QueryRow>& transcribedQueryRows() {
  static const std::vector<QueryRow> rows = [] {
    std::vector<QueryRow> out;
    std::ifstream in(std::string(VRD_TEST_SOURCE_DIR) + "/data/material/material-queries.tsv");
    if (!in)
      throw std::runtime_error("material-queries.tsv is missing");
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#')
        continue;
      std::istringstream fields(line);
      QueryRow row;
      std::string key;
      fields >> row.mIndex >> row.mName >> row.mDescriptor >> key >> row.mElement;
      row.mKey.assign(key.begin(), key.end());
      out.push_back(row);
    }
    return out;
  }();
  return rows;
}

/// The row of the built-in key table named \p key.
inline std::size_t keyRowNamed(const std::wstring& key) {
  for (std::size_t row = 0; row < util::BUILTIN_KEY_ROW_COUNT; ++row)
    if (key == util::BuiltinShaderKeyTable[row].mName)
      return row;
  throw std::invalid_argument("no built-in key row");
}

} // namespace mattest

#endif // VRD_TESTS_CORE_PROCESSOR_MATERIALFIXTURES_H
