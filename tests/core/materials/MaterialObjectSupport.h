//===- tests/core/materials/MaterialObjectSupport.h - Material object helpers ===//
#ifndef VRD_TESTS_CORE_MATERIALS_MATERIALOBJECTSUPPORT_H
#define VRD_TESTS_CORE_MATERIALS_MATERIALOBJECTSUPPORT_H

#include "core/materials/MaterialImpl.h"
#include "core/materials/MaterialStringForm.h"
#include "core/materials/PlenwickShader.h"
#include "core/textures/TextureImpl.h"
#include "util/Material.h"
#include "util/SimpleTexture.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vrdx {
/// Test access to a builder's material under construction.
struct MaterialBuilderAccess {
  static const MaterialImpl& underConstruction(const MaterialBuilder& builder) { return *builder.mMaterialImpl; }
};
} // namespace vrdx

namespace vrdtest {

/// Installs the built-in shader once for the whole executable.
class BuiltinShaderEnvironment : public ::testing::Environment {
public:
  void SetUp() override { vrd::definePlenwickShader(); }
};

/// The name-based reads of the built-in attributes, which the interfaces keep
/// for the material's own generic operations.
struct BuiltinPeek : vrdx::BuiltinMaterialAttributes {
  using BuiltinMaterialAttributes::getBuiltinBool;
  using BuiltinMaterialAttributes::getBuiltinFloat;
  using BuiltinMaterialAttributes::getBuiltinString;
};

inline double builtinFloat(const vrdx::Material& material, const std::wstring& key, bool& found) {
  return (material.*(&BuiltinPeek::getBuiltinFloat))(key, found);
}

inline const util::Material& valueOf(const vrdx::Material& material) {
  return dynamic_cast<const vrdx::MaterialImpl&>(material).getMaterial();
}

/// A texture object over its own storage object (so that each is distinct).
inline std::shared_ptr<vrdx::Texture> makeTexture() {
  return std::make_shared<vrdx::TextureImpl>(std::make_shared<const util::SimpleTexture>());
}

inline const util::Texture* storageOf(const std::shared_ptr<vrdx::Texture>& texture) {
  return static_cast<const vrdx::TextureImpl&>(*texture).getStorage().get();
}

/// The set-only string form as plain texts.
inline std::vector<std::wstring> setOnlyTexts(const vrdx::Material& material) {
  std::vector<vrd::SharedText> out;
  vrd::materialToSRLStrings(valueOf(material), true, out);
  std::vector<std::wstring> texts;
  for (const auto& text : out)
    texts.push_back(*text);
  return texts;
}

/// The names of a string form (every second text).
inline std::vector<std::wstring> namesOf(const std::vector<std::wstring>& texts) {
  std::vector<std::wstring> names;
  for (size_t i = 0; i < texts.size(); i += 2)
    names.push_back(texts[i]);
  return names;
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_MATERIALS_MATERIALOBJECTSUPPORT_H
