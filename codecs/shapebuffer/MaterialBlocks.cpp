//===- codecs/shapebuffer/MaterialBlocks.cpp - Material blocks of MultiPatch records ===//
#include "codecs/shapebuffer/MaterialBlocks.h"

#include "codecs/common/MultiPatchRecord.h"
#include "codecs/shapebuffer/TextureEncoderCache.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <algorithm>
#include <cmath>

namespace shapebuffer {

namespace mpr = common::mpr;

namespace {

// Fills the material part of a MultiPatch record: a list of property blocks and a table of their
// byte offsets. createMaterialBlocks walks the materials once, converts colour, opacity and
// shininess to bytes, has the TextureSource encode the first diffuse map, and adds up the block
// sizes as it goes. Optional statistics are collected in the same walk and handed over as one
// attribute map at the end, so an exception from a texture leaves the record partly filled and the
// statistics list untouched.
constexpr uint32_t FLAG_MATERIALS = 0x01000000u;
constexpr int32_t COMPRESSED_TEXTURE = 3;

// A component out of [0, 1] would wrap when stored as its low byte; NaN has
// no colour at all.
uint8_t colourByte(double component) {
  const double clamped = std::isnan(component) ? 0.0 : std::clamp(component, 0.0, 1.0);
  return static_cast<uint8_t>(std::rint(clamped * 255.0));
}

// Stores transparency in percent, the inverse of opacity: 0.25 gives 0.75 and so 75. The caller
// asks only for opacities below 1, which keeps NaN out.
uint8_t transparencyByte(double opacity) {
  const float t = std::clamp(1.0f - static_cast<float>(opacity), 0.0f, 1.0f);
  return static_cast<uint8_t>(std::rint(t * 100.0f));
}

// Maps shininess 0 to 128 onto 0 to 100, so 64 gives 50 and anything above 128 gives 100. NaN is
// replaced first because clamp would let it through to the integer cast.
uint8_t shininessByte(double shininess) {
  float s = static_cast<float>(shininess);
  s = std::isnan(s) ? 0.0f : std::clamp(s, 0.0f, 128.0f);
  return static_cast<uint8_t>(std::rint(s * (1.0f / 128.0f) * 100.0f));
}

// Built once and shared by all null entries, so it must be treated as read-only.
const std::shared_ptr<vrdx::Material>& defaultMaterial() {
  static const std::shared_ptr<vrdx::Material> material = vrdx::MaterialBuilder().createShared();
  return material;
}

// The property of the encoded bytes; null when there are none to embed.
std::unique_ptr<mpr::MaterialPropertyTexture> textureProperty(const vrdx::Texture& texture,
                                                              const EncodedTexture& encoded) {
  if (encoded.size == 0 || !encoded.bytes)
    return nullptr;
  auto property = std::make_unique<mpr::MaterialPropertyTexture>();
  property->bpp = texture.getFormat() == vrdx::Texture::RGBA8 ? 4 : 3;
  property->width = static_cast<uint16_t>(texture.getWidth());
  property->height = static_cast<uint16_t>(texture.getHeight());
  property->tcType = COMPRESSED_TEXTURE;
  property->size = static_cast<uint32_t>(encoded.size);
  const std::vector<uint8_t>& bytes = *encoded.bytes;
  if (property->hasTrailingAlphaOffset()) {
    // The record holds the JPEG and alpha bytes, then the alpha plane's
    // offset; the encoder's trailing count is that offset.
    if (bytes.size() < 4)
      return nullptr;
    // The last four bytes are the offset, lowest byte first: 0x10 0x27 0x00 0x00 reads as 10000.
    // They are cut from the data because the offset is kept in its own field.
    const size_t body = bytes.size() - 4;
    property->data = std::make_shared<std::vector<uint8_t>>(bytes.begin(), bytes.begin() + static_cast<long>(body));
    property->alphaOffset = static_cast<uint32_t>(bytes[body]) | static_cast<uint32_t>(bytes[body + 1]) << 8 |
                            static_cast<uint32_t>(bytes[body + 2]) << 16 | static_cast<uint32_t>(bytes[body + 3]) << 24;
  } else {
    // Shares the encoder's vector instead of copying it. The cast only fits the field's type;
    // writing through data would change the encoded texture for its other holders too.
    property->data = std::const_pointer_cast<std::vector<uint8_t>>(encoded.bytes);
  }
  return property;
}

// Turns a builder status into an exception, so a failed statistics value ends the whole write.
void check(vrd::Status status) {
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status, "cannot write a statistics value");
}

} // namespace

std::wstring textureStatisticsName(const vrdx::URI& uri) {
  std::wstring name = uri.getQueryValue(vrdx::URI::QUERY_TEXTURE_NAME);
  if (!name.empty())
    return name;
  const std::wstring path = uri.getPath();
  const size_t slash = path.find_last_of(L'/');
  name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  // The dot is searched after the folders are cut off, so a dot in a folder name does not count.
  // "/maps.v2/brick.old.jpg" gives "brick.old", and a file named ".png" gives an empty name.
  const size_t dot = name.find_last_of(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

void createMaterialBlocks(mpr::MultiPatchRecord& record, const std::vector<std::shared_ptr<vrdx::Material>>& materials,
                          TextureSource& textures, StatisticsList* stats) {
  if (materials.empty())
    return;
  // The flag is added, not OR-ed, so this may run only once per record; a second run would carry
  // into the next bit.
  record.shapeType += FLAG_MATERIALS;
  std::vector<std::wstring> materialNames;
  std::vector<std::wstring> textureNames;
  // One entry more than there are blocks: entry i is where block i starts and the last is the end
  // of all blocks. Sizes 20 and 30 give 0, 20, 50.
  record.materials.assign(materials.size() + 1, 0);
  record.blocks.clear();
  bool anyTexture = false;
  uint64_t offset = 0;
  for (size_t i = 0; i < materials.size(); ++i) {
    const vrdx::Material& material = materials[i] ? *materials[i] : *defaultMaterial();
    if (stats != nullptr)
      materialNames.push_back(material.name());
    record.materials[i] = static_cast<int32_t>(offset);
    auto block = std::make_unique<mpr::MaterialBlock>();

    auto colour = std::make_unique<mpr::MaterialPropertyColor>();
    const std::vector<double>& diffuse = material.diffuseColor();
    // Missing components count as 0, so a diffuse colour holding only 1.0 becomes 255, 0, 0.
    for (size_t c = 0; c < 3; ++c)
      colour->rgb[c] = colourByte(c < diffuse.size() ? diffuse[c] : 0.0);
    block->properties.push_back(std::move(colour));

    const auto& maps = material.diffuseMap();
    if (!maps.empty() && maps.front() && maps.front()->isValid()) {
      const std::shared_ptr<vrdx::Texture>& texture = maps.front();
      // The name is taken before encoding, so a texture that yields no bytes is still listed in
      // the statistics.
      if (stats != nullptr)
        textureNames.push_back(texture->getURI() ? textureStatisticsName(*texture->getURI()) : std::wstring());
      if (auto property = textureProperty(*texture, textures.encode(texture))) {
        block->properties.push_back(std::move(property));
        anyTexture = true;
      }
    }
    // Adds an empty name when this material had no valid texture, which keeps row i of both
    // columns on the same material.
    if (stats != nullptr)
      textureNames.resize(materialNames.size());

    if (material.opacity() < 1.0) {
      auto transparency = std::make_unique<mpr::MaterialPropertyTransparency>();
      transparency->value = transparencyByte(material.opacity());
      block->properties.push_back(std::move(transparency));
    }
    auto shininess = std::make_unique<mpr::MaterialPropertyShininess>();
    shininess->value = shininessByte(material.shininess());
    block->properties.push_back(std::move(shininess));
    if (!material.doubleSided())
      block->properties.push_back(std::make_unique<mpr::MaterialPropertyCullBackFaces>());

    // The size is taken after the last property is added; a property pushed later would leave the
    // following offsets too small.
    offset += block->getSize();
    record.blocks.push_back(std::move(block));
  }
  record.materials[materials.size()] = static_cast<int32_t>(offset);
  // A single embedded texture shifts the whole table, end entry included, so the differences
  // between entries stay the block sizes: 0, 20, 50 becomes 4, 24, 54.
  if (anyTexture)
    for (int32_t& entry : record.materials)
      entry += 4;

  if (stats != nullptr) {
    vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
    // These hold pointers into the name strings, so the two name vectors must stay unchanged until
    // the arrays are set.
    const std::vector<const wchar_t*> names = cStrings(materialNames);
    const std::vector<const wchar_t*> textureColumn = cStrings(textureNames);
    check(builder->setInt(L"Total Materials", static_cast<int32_t>(materialNames.size())));
    check(builder->setStringArray(L"Name", names.data(), names.size()));
    check(builder->setStringArray(L"Texture", textureColumn.data(), textureColumn.size()));
    stats->push_back(
        {vrd::CT_MATERIAL, vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>(builder->createAttributeMap())});
  }
}

} // namespace shapebuffer
