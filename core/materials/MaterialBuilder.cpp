//===- core/materials/MaterialBuilder.cpp - Builds materials --------------===//
#include "vrdx/MaterialBuilder.h"

#include "core/materials/MaterialAttributeTable.h"
#include "core/materials/MaterialImpl.h"
#include "util/BuiltinShaderKeyTable.h"
#include "util/StringConversion.h"

#include <stdexcept>

namespace vrdx {

// Builds one MaterialImpl and hands it out, either as a copy or by giving it away. The key-based
// bool, float and string setters try the built-in attribute first and fall back to the shader key
// of that name. The remaining key-based setters, and the named setters generated by the macros,
// forward straight to the held object. A builder started from a material reads that material's
// values through the cast here, which throws std::invalid_argument for a null pointer as well as
// for a Material of another class.
static const MaterialImpl& coreMaterialOf(const std::shared_ptr<Material>& material) {
  const auto* core = dynamic_cast<const MaterialImpl*>(material.get());
  if (core == nullptr)
    throw std::invalid_argument("a material builder needs a material made by the core");
  return *core;
}

MaterialBuilder::MaterialBuilder() : mMaterialImpl(std::make_unique<MaterialImpl>()) {}

MaterialBuilder::MaterialBuilder(const std::shared_ptr<Shader>& shader)
    : mMaterialImpl(std::make_unique<MaterialImpl>(shader)) {}

// The new object is made from the source's util::Material, not from the source MaterialImpl. It
// therefore gets a shader object of its own and starts with empty caches.
MaterialBuilder::MaterialBuilder(const std::shared_ptr<Material>& material)
    : mMaterialImpl(std::make_unique<MaterialImpl>(coreMaterialOf(material).getMaterial())) {}

MaterialBuilder::~MaterialBuilder() = default;

// The result is a separate MaterialImpl, so the builder keeps its object and can be used again
// with the values set so far.
std::shared_ptr<Material> MaterialBuilder::createShared(std::wstring* /*warnings*/) const {
  return std::make_shared<MaterialImpl>(*mMaterialImpl);
}

std::shared_ptr<Material> MaterialBuilder::createSharedAndReset(std::wstring* /*warnings*/) {
  // The replacement is made while the builder still owns its material, so a throw here loses
  // nothing. It keeps the shader object but none of the values set so far.
  auto next = std::make_unique<MaterialImpl>(mMaterialImpl->getShaderObject());
  // Ownership moves into the shared pointer without a copy. The member is null from here until the
  // next line refills it, and every setter dereferences it.
  std::shared_ptr<Material> built(std::move(mMaterialImpl));
  mMaterialImpl = std::move(next);
  return built;
}

void MaterialBuilder::setTexture(const std::wstring& key, const std::shared_ptr<Texture>& texture,
                                 const std::wstring& uri) {
  mMaterialImpl->setTexture(key, texture, uri);
}

void MaterialBuilder::setTextureArray(const std::wstring& key, const std::vector<std::shared_ptr<Texture>>& textures,
                                      const std::vector<std::wstring>& uris) {
  mMaterialImpl->setTextureArray(key, textures, uris);
}

void MaterialBuilder::setTextureArrayItem(const std::wstring& key, size_t index,
                                          const std::shared_ptr<Texture>& texture, const std::wstring& uri) {
  mMaterialImpl->setTextureArrayItem(key, index, texture, uri);
}

// A built-in attribute is given true for 1 alone, so 2 reaches it as false, while a shader key
// receives the byte 2 unchanged.
void MaterialBuilder::setBool(const std::wstring& key, uint8_t value) {
  if (!setBuiltinBool(key, value == 1))
    mMaterialImpl->setBool(key, value);
}

// Goes to the shader key at once, without a built-in attempt as in setBool, setFloat and
// setString.
void MaterialBuilder::setInt(const std::wstring& key, int32_t value) {
  mMaterialImpl->setInt(key, value);
}

void MaterialBuilder::setFloat(const std::wstring& key, double value) {
  if (!setBuiltinFloat(key, value))
    mMaterialImpl->setFloat(key, value);
}

void MaterialBuilder::setString(const std::wstring& key, const std::wstring& value) {
  if (!setBuiltinString(key, value))
    mMaterialImpl->setString(key, value);
}

void MaterialBuilder::setBoolArray(const std::wstring& key, const std::vector<uint8_t>& values) {
  mMaterialImpl->setBoolArray(key, values);
}

void MaterialBuilder::setIntArray(const std::wstring& key, const std::vector<int32_t>& values) {
  mMaterialImpl->setIntArray(key, values);
}

void MaterialBuilder::setFloatArray(const std::wstring& key, const std::vector<double>& values) {
  mMaterialImpl->setFloatArray(key, values);
}

void MaterialBuilder::setStringArray(const std::wstring& key, const std::vector<std::wstring>& values) {
  mMaterialImpl->setStringArray(key, values);
}

void MaterialBuilder::setBlindData(const std::wstring& key, void* value) {
  mMaterialImpl->setBlindData(key, value);
}

// Defines the setter for one attribute by calling the MaterialImpl overload of the same name,
// which writes by built-in key and needs no name look-up here.
#define VRD_FORWARD_SETTER(type, id)                                                                                   \
  void MaterialBuilder::id(type value) {                                                                               \
    mMaterialImpl->id(value);                                                                                          \
  }
#define VRD_FORWARD_FLOAT_SETTER(id) VRD_FORWARD_SETTER(double, id)
#define VRD_FORWARD_BOOL_SETTER(id) VRD_FORWARD_SETTER(bool, id)
#define VRD_FORWARD_STRING_SETTER(id) VRD_FORWARD_SETTER(const std::wstring&, id)
#define VRD_FORWARD_COLOR_SETTER(id) VRD_FORWARD_SETTER(const std::vector<double>&, id)
// Texture arrays need their own form because they take two arguments, the textures and their uris.
#define VRD_FORWARD_TEXTURES_SETTER(id)                                                                                \
  void MaterialBuilder::id(const std::vector<std::shared_ptr<Texture>>& textures,                                      \
                           const std::vector<std::wstring>& uris) {                                                    \
    mMaterialImpl->id(textures, uris);                                                                                 \
  }
// Swallows the entries of the string list that have no setter in the builder. The list macro takes
// three handlers, and only the middle one defines something here.
#define VRD_NO_SETTER(id)
VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(VRD_FORWARD_FLOAT_SETTER)
VRDX_BUILTIN_MATERIAL_BOOL_KEYS(VRD_FORWARD_BOOL_SETTER)
VRDX_BUILTIN_MATERIAL_STRING_KEYS(VRD_NO_SETTER, VRD_FORWARD_STRING_SETTER, VRD_NO_SETTER)
VRDX_BUILTIN_MATERIAL_COLORS(VRD_FORWARD_COLOR_SETTER)
VRDX_BUILTIN_MATERIAL_TEXTURE_ARRAYS(VRD_FORWARD_TEXTURES_SETTER)
#undef VRD_NO_SETTER
#undef VRD_FORWARD_TEXTURES_SETTER
#undef VRD_FORWARD_COLOR_SETTER
#undef VRD_FORWARD_STRING_SETTER
#undef VRD_FORWARD_BOOL_SETTER
#undef VRD_FORWARD_FLOAT_SETTER
#undef VRD_FORWARD_SETTER

std::pair<std::wstring, size_t> Material::getShaderTextureArrayKeyAndIndexFromSRLMapName(const std::wstring& name) {
  const auto& index = vrd::getMaterialAttributeIndex();
  const auto found = index.find(name);
  if (found != index.end()) {
    // The index gives a row number, and the row gives both halves of the answer: a texture row
    // with element 2 yields its key's name and 2.
    const vrd::MaterialAttributeRow& row = vrd::MaterialAttributeTable[found->second.mRow];
    if (row.mType == util::BKT_TEXTURE_ARRAY)
      return {util::BuiltinShaderKeyTable[row.mKeyRow].mName, static_cast<size_t>(row.mElement)};
  }
  // Reached by an unknown name and also by a known one whose row is not a texture item, such as a
  // float attribute.
  throw std::invalid_argument("unknown SRL map name: " + util::toOSNarrowFromUTF16(name));
}

} // namespace vrdx
