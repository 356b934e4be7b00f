//===- codecs/fbx/FBXMaterialConversion.cpp - Materials as FBX materials --===//
#include "codecs/fbx/FBXMaterialConversion.h"

#include "codecs/common/MaterialTextures.h"
#include "codecs/common/OptionHelpers.h"
#include "codecs/common/TextureExport.h"
#include "codecs/fbx/FBXConstants.h"
#include "codecs/fbx/FBXEncoderState.h"

#include "util/StringConversion.h"
#include "vrd/LogLevel.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"
#include "vrdx/VRDUtils.h"

#include <cmath>
#include <filesystem>

namespace fbx {

namespace {

using Kind = common::MaterialTextureEnumerator::TextureKind;
using TextureArray = std::vector<std::shared_ptr<vrdx::Texture>>;

// FBX enumeration values of the texture properties.
constexpr int64_t TEXTURE_USE_STANDARD = 0;
constexpr int64_t TEXTURE_USE_BUMP_NORMAL_MAP = 5;
constexpr int64_t MAPPING_UV = 6;
constexpr int64_t MATERIAL_USE_MODEL = 0;
constexpr int64_t ALPHA_FROM_RGB_INTENSITY = 1;
constexpr int64_t ALPHA_FROM_ALPHA_CHANNEL = 2;

// Below this a specular component or the reflectivity counts as none.
constexpr double SPECULAR_THRESHOLD = 0.000001;
// Colours are stored linear.
constexpr double GAMMA = 2.2;

std::string utf8(const std::wstring& text) {
  return util::toUTF8FromUTF16(text);
}

// Raises the first three components to the power 2.2, so 0.5 becomes about 0.218 while 0 and 1
// stay. Missing components stay 0 and a fourth is ignored. Components must not be negative, as a
// fractional power of a negative number is NaN.
fbxio::Vec3 linear(const std::vector<double>& color) {
  fbxio::Vec3 out{0, 0, 0};
  for (size_t c = 0; c < 3 && c < color.size(); ++c)
    out[c] = std::pow(color[c], GAMMA);
  return out;
}

bool isValid(const std::shared_ptr<vrdx::Texture>& texture) {
  return texture != nullptr && texture->isValid();
}

// Kinds without a case of their own get the specular map; among the five kinds used here that is
// only Kind::SPECULAR.
const TextureArray& texturesOf(const vrdx::Material& material, int kind) {
  switch (kind) {
  case Kind::BUMP: return material.bumpMap();
  case Kind::DIFFUSE: return material.diffuseMap();
  case Kind::NORMAL: return material.normalMap();
  case Kind::OPACITY: return material.opacityMap();
  default: return material.specularMap();
  }
}

/// The placement of texture \p index of a slot: only the first texture of
/// a slot, and the dirt map, have their own transform values.
TextureKey textureKey(const vrdx::Material& m, int kind, size_t index) {
  // createTextures stores under this key and firstTexture and connectTextures rebuild it to look
  // the texture up, so the result must depend on nothing but the material, the kind and the index.
  TextureKey key;
  key.texture = texturesOf(m, kind)[index];
  key.uvSet = static_cast<unsigned>(common::getUVSetIndex(kind, index));
  const auto place = [&key](double su, double sv, double tu, double tv, double rw) {
    key.su = su;
    key.sv = sv;
    key.tu = tu;
    key.tv = tv;
    key.rw = rw;
  };
  // This test has to come before the one for index != 0, which would otherwise return the dirt
  // map, the second diffuse texture, with the default placement.
  if (kind == Kind::DIFFUSE && index == 1)
    place(m.dirtmap_su(), m.dirtmap_sv(), m.dirtmap_tu(), m.dirtmap_tv(), m.dirtmap_rw());
  else if (index != 0)
    return key;
  else if (kind == Kind::BUMP)
    place(m.bumpmap_su(), m.bumpmap_sv(), m.bumpmap_tu(), m.bumpmap_tv(), m.bumpmap_rw());
  else if (kind == Kind::DIFFUSE)
    place(m.colormap_su(), m.colormap_sv(), m.colormap_tu(), m.colormap_tv(), m.colormap_rw());
  else if (kind == Kind::NORMAL)
    place(m.normalmap_su(), m.normalmap_sv(), m.normalmap_tu(), m.normalmap_tv(), m.normalmap_rw());
  else if (kind == Kind::OPACITY)
    place(m.opacitymap_su(), m.opacitymap_sv(), m.opacitymap_tu(), m.opacitymap_tv(), m.opacitymap_rw());
  else
    place(m.specularmap_su(), m.specularmap_sv(), m.specularmap_tu(), m.specularmap_tv(), m.specularmap_rw());
  return key;
}

[[noreturn]] void illegalCombination() {
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>(
      "Encoder '%1%' : illegal combination of options %2% (%3%) and %4% (%5%).") %
      utf8(encoder::id()) % "embedTextures" % 1 % "collectTextures" % 1;
  throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE);
}

/// Renders an embedded texture in memory: its bytes go into the file, and
/// nothing lands on disk.
TextureFileNames embed(FBXEncoderState& s, const std::shared_ptr<vrdx::Texture>& texture) {
  const vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> memory(
      vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_NATIVE));
  common::TextureFormat format = 0;
  const std::wstring fileName = common::writeTexture(texture, memory.get(), s.namePreparator, s.textures, s.baseName,
                                                     s.skipExistingFiles ? 1 : 0, format);
  // The blocks are joined into one string of their own, so the result no longer depends on the
  // memory callbacks once this function returns.
  std::string bytes;
  for (size_t b = 0; b < memory->getNumBlocks(); ++b) {
    size_t size = 0;
    const uint8_t* block = memory->getBlock(b, &size);
    if (block != nullptr)
      bytes.append(reinterpret_cast<const char*>(block), size);
  }
  TextureFileNames names;
  // Nothing is stored in a directory, so both names are the bare file name and the output path is
  // not applied.
  names.absolute = names.relative = utf8(fileName);
  names.content = std::make_shared<const std::string>(std::move(bytes));
  return names;
}

TextureFileNames fileNames(FBXEncoderState& s, const std::shared_ptr<vrdx::Texture>& texture,
                           vrd::SimpleOutputCallbacks* output) {
  const std::shared_ptr<vrdx::URI> uri = texture->getURI();
  // An embedded texture is always rendered: its bytes are what the file
  // carries, whatever the texture's own file holds.
  const bool written = s.collectTextures || s.embedTextures || uri == nullptr || !uri->isFilePath();
  // Neither option is set and the texture already is a file, so the FBX file refers to it where it
  // lies. Only the absolute name is filled in; writeTexture is not called.
  if (!written) {
    TextureFileNames names;
    names.absolute = utf8(uri->getPath());
    return names;
  }
  // embedTextures alone makes "written" true, so the forbidden pair of options cannot leave
  // through the early return above. It is noticed when the first valid texture needs its names,
  // not before.
  if (s.embedTextures) {
    if (s.collectTextures)
      illegalCombination();
    return embed(s, texture);
  }
  common::TextureFormat format = 0;
  const std::wstring fileName = common::writeTexture(texture, output, s.namePreparator, s.textures, s.baseName,
                                                     s.skipExistingFiles ? 1 : 0, format);
  TextureFileNames names;
  names.relative = utf8(fileName);
  // With the output path "out" and the file "a.png" this gives "out/a.png", with forward slashes
  // on every platform. Without an output path both names are the same.
  names.absolute =
      s.outputPath.empty() ? names.relative : (std::filesystem::path(s.outputPath) / fileName).generic_string();
  return names;
}

void placeTexture(fbxio::Texture& out, const TextureKey& key, int kind) {
  fbxio::PropertyTable& p = out.properties;
  // Only the normal map slot is marked as a normal map; a texture of the bump slot is written as a
  // standard one and told apart by its "Bump" connection.
  p.setInteger("TextureTypeUse", "enum", kind == Kind::NORMAL ? TEXTURE_USE_BUMP_NORMAL_MAP : TEXTURE_USE_STANDARD);
  p.setInteger("CurrentMappingType", "enum", MAPPING_UV);
  p.setInteger("UseMaterial", "enum", MATERIAL_USE_MODEL);
  p.set({"UVSwap", "bool", "", "", {fbxio::Property(false)}});
  // Placement is two-dimensional: no shift along z, a z scale of 1 so that nothing collapses, and
  // a rotation about z only.
  p.setVector("Translation", "Vector", {key.tu, key.tv, 0}, "");
  p.setVector("Scaling", "Vector", {key.su, key.sv, 1}, "");
  p.setVector("Rotation", "Vector", {0, 0, key.rw}, "");
  // An opacity map with an alpha channel supplies opacity from that channel; one without, such as
  // a grey RGB image, supplies it from its colour intensity.
  if (kind == Kind::OPACITY)
    p.setInteger("AlphaSource", "enum",
                 vrdx::Texture::hasAlpha(key.texture->getFormat()) ? ALPHA_FROM_ALPHA_CHANNEL
                                                                   : ALPHA_FROM_RGB_INTENSITY);
  // Readers find the coordinates by this name, so it has to equal the layer name that addUVSets
  // gives the set, for example "uvSet0".
  p.setText("UVSet", "KString", utf8(common::uvSetName(static_cast<int>(key.uvSet))));
}

void createTextures(FBXEncoderState& s, const vrdx::Material& material, int kind, size_t& textureCounter,
                    vrd::SimpleOutputCallbacks* output) {
  const TextureArray& textures = texturesOf(material, kind);
  for (size_t j = 0; j < textures.size(); ++j) {
    // An invalid texture is passed over without advancing textureCounter, so it leaves no empty
    // row in the log table. The index j still counts it, which keeps the key of a later texture
    // tied to its real position.
    if (!isValid(textures[j]))
      continue;
    const TextureKey key = textureKey(material, kind, j);
    auto found = s.textureMap.find(key);
    if (found == s.textureMap.end()) {
      // The map's size is read before the new entry goes in, so the first texture is "tex_0" and
      // the next new key gives "tex_1". A repeated key adds no object and uses up no number.
      fbxio::Texture& texture = s.scene->addTexture(s.newId(), "tex_" + std::to_string(s.textureMap.size()));
      // File names are kept per texture, not per key. A texture used with two placements gets two
      // texture objects but is written or rendered once, and both objects share its names.
      auto names = s.textureFiles.find(key.texture);
      if (names == s.textureFiles.end())
        names = s.textureFiles.emplace(key.texture, fileNames(s, key.texture, output)).first;
      texture.fileName = names->second.absolute;
      texture.relativeFileName = names->second.relative;
      // The image the texture shows, with its bytes when embedded; readers
      // pair the two by file name.
      fbxio::Video& video = s.scene->addVideo(s.newId(), texture.name);
      video.fileName = names->second.absolute;
      video.relativeFileName = names->second.relative;
      if (names->second.content != nullptr) {
        video.content = *names->second.content;
        video.hasContent = true;
      }
      texture.video = video.id;
      placeTexture(texture, key, kind);
      // The map keeps the address of the scene's object, so addTexture must not move textures
      // added earlier.
      found = s.textureMap.emplace(key, &texture).first;
    }
    if (s.writeLog) {
      // The table has a row for each texture position within a material and a column for each
      // material. Both grow on demand: if only the material with index 2 has textures, its first
      // one makes row 0 three cells long, with the first two empty.
      if (s.textureTable.size() <= textureCounter)
        s.textureTable.resize(textureCounter + 1);
      std::vector<std::wstring>& row = s.textureTable[textureCounter];
      if (row.size() <= s.materialIndex)
        row.resize(s.materialIndex + 1);
      row[s.materialIndex] = util::toUTF16FromUTF8(found->second->fileName);
    }
    // The caller passes the same counter for all five slots, so rows run on from one slot to the
    // next. A texture that was already in the map counts as well.
    ++textureCounter;
  }
}

fbxio::Material& createSurfaceMaterial(FBXEncoderState& s, const vrdx::Material& m) {
  const std::string name = utf8(m.name() + L"_mat");
  const std::vector<double>& specular = m.specularColor();
  // Phong is chosen when at least one sign of shine is found: reflectivity, a specular component
  // or a valid specular map. A black specular colour with reflectivity 0 but a valid specular map
  // is still Phong, so the map has a SpecularColor property to connect to.
  bool phong = m.reflectivity() >= SPECULAR_THRESHOLD;
  for (size_t c = 0; c < 3 && c < specular.size(); ++c)
    phong = phong || specular[c] >= SPECULAR_THRESHOLD;
  for (const auto& texture : m.specularMap())
    phong = phong || isValid(texture);
  fbxio::Material& out = s.scene->addMaterial(s.newId(), name, phong ? "Phong" : "Lambert");
  fbxio::PropertyTable& p = out.properties;
  if (phong) {
    p.setVector("SpecularColor", "Color", linear(specular));
    p.setNumber("ShininessExponent", "Number", m.shininess());
    // White leaves the strength of the reflection to ReflectionFactor alone.
    p.setVector("ReflectionColor", "Color", {1, 1, 1});
    p.setNumber("ReflectionFactor", "Number", m.reflectivity());
  }
  p.setVector("DiffuseColor", "Color", linear(m.diffuseColor()));
  p.setVector("AmbientColor", "Color", linear(m.ambientColor()));
  p.setNumber("BumpFactor", "double", m.bumpValue(), "");
  // FBX stores transparency, the opposite of opacity: an opacity of 0.75 becomes 0.25. The white
  // TransparentColor below leaves that factor unchanged.
  p.setNumber("TransparencyFactor", "Number", 1.0 - m.opacity());
  p.setVector("TransparentColor", "Color", {1, 1, 1});
  return out;
}

/// The texture object of the first valid texture of a slot, if any.
fbxio::Texture* firstTexture(FBXEncoderState& s, const vrdx::Material& m, int kind) {
  const TextureArray& textures = texturesOf(m, kind);
  for (size_t j = 0; j < textures.size(); ++j)
    if (isValid(textures[j])) {
      // The search ends at the first valid texture even when the map does not hold it; later
      // textures of the slot are not tried. The textures must have been created before.
      const auto found = s.textureMap.find(textureKey(m, kind, j));
      return found != s.textureMap.end() ? found->second : nullptr;
    }
  return nullptr;
}

void connectTextures(FBXEncoderState& s, const vrdx::Material& m, fbxio::Material& out) {
  const std::pair<int, const char*> afterDiffuse[] = {
      {Kind::NORMAL, "NormalMap"}, {Kind::OPACITY, "TransparentColor"}, {Kind::SPECULAR, "SpecularColor"}};
  // Unlike the other slots, which connect just their first valid texture, the diffuse slot
  // collects all of its valid ones, in slot order.
  std::vector<fbxio::ObjectId> diffuse;
  const TextureArray& diffuseMap = m.diffuseMap();
  for (size_t j = 0; j < diffuseMap.size(); ++j)
    if (isValid(diffuseMap[j])) {
      const auto found = s.textureMap.find(textureKey(m, Kind::DIFFUSE, j));
      if (found != s.textureMap.end())
        diffuse.push_back(found->second->id);
    }
  if (fbxio::Texture* bump = firstTexture(s, m, Kind::BUMP))
    out.textures.push_back({"Bump", bump->id});
  // A single texture is connected directly; the layered object is made only when there is
  // something to blend.
  if (diffuse.size() == 1) {
    out.textures.push_back({"DiffuseColor", diffuse.front()});
  } else if (diffuse.size() >= 2) {
    fbxio::LayeredTexture& layered = s.scene->addLayeredTexture(s.newId(), "DiffuseLayeredTexture");
    for (size_t k = 0; k < diffuse.size(); ++k) {
      layered.sources.push_back(diffuse[k]);
      // The first texture is the base and each later one multiplies what lies below it. With alpha
      // 1, a base of 0.8 under a dirt map of 0.5 gives 0.4. Sources, blend modes and alphas are
      // parallel lists and must grow together.
      layered.blendModes.push_back(static_cast<int32_t>(k == 0 ? fbxio::BlendMode::Over : fbxio::BlendMode::Modulate));
      layered.alphas.push_back(1.0);
    }
    out.textures.push_back({"DiffuseColor", layered.id});
  }
  for (const auto& [kind, property] : afterDiffuse)
    if (fbxio::Texture* texture = firstTexture(s, m, kind))
      out.textures.push_back({property, texture->id});
}

// The order matters: the material object comes first, then the textures of all slots, then the
// connections, which look those textures up in textureMap. The material must not be null, since it
// is dereferenced at once.
void addMaterial(FBXEncoderState& s, const std::shared_ptr<vrdx::Material>& material,
                 vrd::SimpleOutputCallbacks* output) {
  fbxio::Material& out = createSurfaceMaterial(s, *material);
  s.materialMap.emplace(material, &out);
  size_t textureCounter = 0;
  for (int kind : {Kind::BUMP, Kind::DIFFUSE, Kind::NORMAL, Kind::OPACITY, Kind::SPECULAR})
    createTextures(s, *material, kind, textureCounter, output);
  connectTextures(s, *material, out);
  // One name is added per material, in step with materialIndex, so that names and log table
  // columns line up.
  if (s.writeLog)
    s.materialNames.push_back(material->name() + L"_mat");
  // Advanced last, because createTextures uses the index as the column of the current material.
  ++s.materialIndex;
}

} // namespace

void createMaterials(FBXEncoderState& s, const std::vector<std::shared_ptr<vrdx::Material>>& materials,
                     vrd::SimpleOutputCallbacks* output) {
  // A filled materialMap is the sign that the default material exists, so later calls for the same
  // state add nothing. Its key is a material built here, so a mesh's own material does not lead to
  // it.
  if (!s.includeMaterials) {
    // Every mesh node carries a material: one default stands for all.
    if (s.materialMap.empty())
      addMaterial(s, vrdx::MaterialBuilder().createSharedAndReset(), output);
    return;
  }
  // The map is asked again for each entry and addMaterial fills it at once, so a material listed
  // twice is added once. Null entries are skipped.
  for (const std::shared_ptr<vrdx::Material>& material : materials)
    if (material != nullptr && s.materialMap.find(material) == s.materialMap.end())
      addMaterial(s, material, output);
}

} // namespace fbx
