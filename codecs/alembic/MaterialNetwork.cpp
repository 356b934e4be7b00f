//===- codecs/alembic/MaterialNetwork.cpp - Preview materials and their textures ===//
#include "codecs/alembic/AlembicEncoderContext.h"

#include "codecs/alembic/abcio/Properties.h"
#include "codecs/alembic/abcio/Schemas.h"
#include "codecs/common/MaterialTextures.h"
#include "codecs/encoder_support/SupportTextureExport.h"
#include "util/StringConversion.h"
#include "vrd/LogLevel.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Material.h"
#include "vrdx/Shader.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

namespace alembic {

namespace {

// Writes a preview material beneath a mesh and exports the texture files it refers to.
// exportMaterialTextures stores each new texture once and remembers its file name; writeMaterial
// creates the material object, sets its shader and lets one helper per parameter fill the shader's
// compound. A parameter gets a number or colour from the material, or a fallback when the key is
// missing or has another type. Where a parameter can have a texture, writeMapPair adds the file
// name and the UV set to read it with. File names are looked up, not produced, while materials are
// written, so the textures have to be exported first.
const char* const kTarget = "abcPreview";
const char* const kShaderType = "surface";
/// Bump, diffuse, normal, opacity and specular maps.
constexpr int kWrittenTextureKinds = 31;

// The presence test comes first, so the type is asked only of a key that exists. Callers use this
// before a typed getter, which keeps a value of another type from being read.
bool hasTyped(const vrdx::Material& material, const std::wstring& key, std::uint8_t type) {
  return material.hasKey(key) && material.getType(key) == type;
}

/// The map pair of \p name when the key's first texture is valid, was
/// written and a UV set carries it.
void writeMapPair(const abcio::OCompoundProperty& params, const vrdx::Material& material,
                  const TextureFileNames& textures, const std::set<int>& uvSets, const std::string& name,
                  const std::wstring& textureKey) {
  // An empty key means that the parameter has no texture at all, as for "metallic".
  if (textureKey.empty() || !material.hasKey(textureKey))
    return;
  // Only the first texture of the array is considered; further layers are not written.
  const auto& array = material.getTextureArray(textureKey);
  if (array.empty() || array[0] == nullptr || !array[0]->isValid())
    return;
  const std::string source = AlembicEncoderContext::uvSetNameForTexture(textureKey, uvSets);
  // Without a usable UV set neither property is written, so a map does not appear without its UV
  // source.
  if (source.empty())
    return;
  const auto found = textures.find(array[0]);
  const std::string fileName = found != textures.end() ? util::toUTF8FromUTF16(found->second) : std::string();
  // The parameter's name is the stem: "baseColor" gives "baseColorMap" and "baseColorMapUVSource".
  abcio::OStringProperty(params, name + "Map").set(fileName);
  abcio::OStringProperty(params, name + "MapUVSource").set(source);
}

} // namespace

std::string AlembicEncoderContext::uvSetNameForTexture(const std::wstring& textureKey, const std::set<int>& uvSets) {
  // Stays -1 for a key without a UV set of its own, which then goes straight to set 0.
  int wanted = -1;
  if (textureKey == L"diffuseMap")
    wanted = 0;
  else if (textureKey == L"specularMap")
    wanted = 3;
  else if (textureKey == L"opacityMap")
    wanted = 4;
  // The map's own set wins, and set 0 stands in for it. For "opacityMap", sets {0, 4} give the
  // name of set 4, {0} that of set 0, and {1} an empty string.
  if (wanted >= 0 && uvSets.count(wanted) != 0)
    return uvSetName(wanted);
  if (uvSets.count(0) != 0)
    return uvSetName(0);
  return std::string();
}

void AlembicEncoderContext::exportMaterialTextures(const std::shared_ptr<vrdx::Material>& material) {
  if (material == nullptr)
    return;
  common::MaterialTextureEnumerator textures(material, kWrittenTextureKinds);
  while (textures.next()) {
    const std::shared_ptr<vrdx::Texture>& texture = textures.getTexture();
    // A texture met before, perhaps through another material, keeps its first file name and is not
    // written again.
    if (mTextureFileNames.count(texture) != 0)
      continue;
    const std::wstring fileName =
        common::writeTexture(texture, mCallbacks, mNamePreparator, mTextureNamespace, mBaseName, mSkipExisting, 0);
    // Used for the log line only. Both tests are needed, since a valid texture may still have no
    // URI to print.
    const std::wstring uri =
        texture->isValid() && texture->getURI() != nullptr ? texture->getURI()->wstring() : L"<invalid>";
    vrdx::LogFwd<1, vrd::LOG_DEBUG, vrdx::LogFormatter>("inserting tex = %1% -> %2%") % util::toUTF8FromUTF16(uri) %
        util::toUTF8FromUTF16(fileName);
    // Recorded only after the write has returned, so a write that throws leaves no entry behind.
    mTextureFileNames.emplace(texture, fileName);
  }
}

void AlembicEncoderContext::writeMaterial(const abcio::OObject& mesh, const std::set<int>& uvSets,
                                          const std::shared_ptr<vrdx::Material>& material,
                                          const TextureFileNames& textures) {
  if (material == nullptr)
    return;
  // The material becomes a child of the mesh object, under the material's own name converted to
  // UTF-8.
  abcio::OMaterial object(mesh, util::toUTF8FromUTF16(material->name()));
  const std::shared_ptr<vrdx::Shader> shader = material->getShader();
  // A material without a shader still gets the entry, with an empty shader name. The target and
  // type have to be the same pair that the parameters are fetched with below.
  object.getSchema().setShader(kTarget, kShaderType,
                               shader != nullptr ? util::toUTF8FromUTF16(shader->getName()) : std::string());
  const abcio::OCompoundProperty params = object.getSchema().getShaderParameters(kTarget, kShaderType);
  writeVersionParameter(params, *material, textures, uvSets);
  writeBaseColorParameter(params, *material, textures, uvSets);
  writeScalarParameter(params, *material, textures, uvSets, "opacity", L"opacity", L"opacityMap", 1.0);
  writeSpecularParameter(params, *material, textures, uvSets);
  // Both keys are empty, so this parameter is constantly 0.0 and has no map.
  writeScalarParameter(params, *material, textures, uvSets, "metallic", L"", L"", 0.0);
  writeRoughnessParameter(params, *material, textures, uvSets);
}

// Takes the same leading arguments as the other parameter writers, though only the compound is
// used.
void AlembicEncoderContext::writeVersionParameter(const abcio::OCompoundProperty& params,
                                                  const vrdx::Material& /*material*/,
                                                  const TextureFileNames& /*textures*/,
                                                  const std::set<int>& /*uvSets*/) {
  abcio::OUInt16Property(params, "version").set(4);
}

void AlembicEncoderContext::writeBaseColorParameter(const abcio::OCompoundProperty& params,
                                                    const vrdx::Material& material, const TextureFileNames& textures,
                                                    const std::set<int>& uvSets) {
  // White is the fallback. A colour from the material replaces the whole vector, so the length
  // written below is that of the material's array.
  std::vector<double> color = {1.0, 1.0, 1.0};
  if (hasTyped(material, L"diffuseColor", vrd::Attributable::PT_FLOAT_ARRAY))
    color = material.getFloatArray(L"diffuseColor");
  abcio::ODoubleArrayProperty(params, "baseColor").set(color.data(), color.size());
  writeMapPair(params, material, textures, uvSets, "baseColor", L"diffuseMap");
}

void AlembicEncoderContext::writeScalarParameter(const abcio::OCompoundProperty& params, const vrdx::Material& material,
                                                 const TextureFileNames& textures, const std::set<int>& uvSets,
                                                 const std::string& name, const std::wstring& valueKey,
                                                 const std::wstring& textureKey, double fallback) {
  // A value of the wrong type is treated like a missing one: opacity stored as an integer leaves
  // the fallback of 1.0.
  double value = fallback;
  if (!valueKey.empty() && hasTyped(material, valueKey, vrd::Attributable::PT_FLOAT))
    value = material.getFloat(valueKey);
  abcio::ODoubleProperty(params, name).set(value);
  writeMapPair(params, material, textures, uvSets, name, textureKey);
}

void AlembicEncoderContext::writeSpecularParameter(const abcio::OCompoundProperty& params,
                                                   const vrdx::Material& material, const TextureFileNames& textures,
                                                   const std::set<int>& uvSets) {
  // Specular is a single number here, so the colour is reduced to its luminance; without a colour
  // it stays 0.
  double value = 0.0;
  if (hasTyped(material, L"specularColor", vrd::Attributable::PT_FLOAT_ARRAY)) {
    // Components past a short array's end read as 0.
    const std::vector<double>& c = material.getFloatArray(L"specularColor");
    const auto at = [&c](std::size_t i) { return i < c.size() ? c[i] : 0.0; };
    // These are the Rec. 709 luminance weights, which add up to 1, so white gives 1. The colour
    // (1, 0.5, 0) gives 0.2126 + 0.3576 = 0.5702.
    value = 0.2126 * at(0) + 0.7152 * at(1) + 0.0722 * at(2);
  }
  abcio::ODoubleProperty(params, "specular").set(value);
  writeMapPair(params, material, textures, uvSets, "specular", L"specularMap");
}

void AlembicEncoderContext::writeRoughnessParameter(const abcio::OCompoundProperty& params,
                                                    const vrdx::Material& material,
                                                    const TextureFileNames& /*textures*/,
                                                    const std::set<int>& /*uvSets*/) {
  // Roughness is the complement of reflectivity: 0.25 gives 0.75. A material without that value
  // counts as fully rough.
  double value = 1.0;
  if (hasTyped(material, L"reflectivity", vrd::Attributable::PT_FLOAT))
    value = 1.0 - material.getFloat(L"reflectivity");
  abcio::ODoubleProperty(params, "roughness").set(value);
}

} // namespace alembic
