//===- codecs/i3s/BinaryTexture.cpp - The atlas textures of one node ------===//
#include "codecs/i3s/BinaryTexture.h"

#include "codecs/common/TextureExport.h"
#include "codecs/i3s/MaterialDefinition.h"
#include "codecs/i3s/Store.h"
#include "codecs/i3s/TreeNode.h"
#include "codecs/i3s/Writer.h"

#include "vrd/MemoryOutputCallbacks.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"

#include <algorithm>
#include <stdexcept>

namespace i3s {

namespace atlas = common::TextureAtlas;

namespace {

/// The decimal text of a value that may need more than 64 bits.
std::string decimal(unsigned __int128 value) {
  // Digits come off least significant first and are reversed at the end: 120 is collected as "021"
  // and returned as "120". The do loop runs at least once, so that zero gives "0" and not an empty
  // string.
  std::string digits;
  do {
    digits.push_back(static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

} // namespace

// The pre-increment makes the id the counter's new value: a counter at 4 gives id 5. The order in
// which textures are constructed therefore shows up in the ids of the output.
BinaryTexture::BinaryTexture(TreeNode& owner, const atlas::AtlasGroups& atlasGroups, uint8_t format)
    : node(&owner), id(++owner.store->resourceCounter), groups(atlasGroups), formatCode(format) {
  // The steps build on each other: the views are cut from the regions, and the packer places the
  // views. Regions follow the iteration order of the group map, so the same groups are handed over
  // in the same order.
  atlas.regions.reserve(groups.size());
  for (const auto& [material, group] : groups)
    atlas.regions.push_back({material, group.uvBox, group.uvScaleSum, group.count});
  const double featureMetric = owner.getFeatureMetric();
  atlas.views = atlas::createCutViews(atlas.regions);
  atlas::SingleAtlasPacker packer;
  packer.border = NODE_ATLAS_BORDER;
  packer.minimumCellSize = NODE_ATLAS_MINIMUM_CELL;
  packer.minimumSize = NODE_ATLAS_MINIMUM_REGION;
  packer.atlasSize = NODE_ATLAS_SIZE;
  // The largest region is 2048 - 22 = 2026 texels, which leaves room for one border width within
  // the atlas.
  packer.maximumRegionSize = NODE_ATLAS_MAXIMUM_REGION;
  packer.texelSize = featureMetric;
  std::vector<atlas::AtlasLayout> layouts = packer.pack(atlas.views);
  // Only the first layout is kept. When the packer returns none, atlas.layout stays as it was
  // default-constructed.
  if (!layouts.empty())
    atlas.layout = std::move(layouts.front());
}

BinaryTexture::~BinaryTexture() = default;

// Default views do not count, so a channel can have views and still have no source. A channel
// without views gives false as well. The range check has to come before the channel is used as an
// index.
bool BinaryTexture::hasTextureSource(uint32_t channel) const {
  if (channel >= atlas::CHANNEL_COUNT)
    return false;
  const std::vector<atlas::TextureViewPtr>& views = atlas.views.views[channel];
  return std::any_of(views.begin(), views.end(), [](const atlas::TextureViewPtr& v) { return !v->isDefault(); });
}

bool BinaryTexture::needsImage(uint32_t channel) const {
  if (channel >= atlas::CHANNEL_COUNT)
    return false;
  // The cast to the enumeration relies on the range check above.
  return atlas::needsAtlas(atlas, static_cast<atlas::AtlasChannel>(channel));
}

int32_t BinaryTexture::baseColorKind() const {
  if (!hasTextureSource(atlas::DIFFUSE_OPACITY))
    return 0;
  // This scan covers all views of the channel, default ones included, once at least one view with
  // a real source is known to exist.
  const std::vector<atlas::TextureViewPtr>& views = atlas.views.views[atlas::DIFFUSE_OPACITY];
  return std::any_of(views.begin(), views.end(),
                     [](const atlas::TextureViewPtr& v) { return v->format() == vrdx::Texture::RGBA8; })
             ? 2
             : 1;
}

BinaryTexture::AtlasRegions BinaryTexture::getAtlasRegions() const {
  // Handing over the comparator of the groups keeps their notion of equal materials, so the result
  // can be searched the way the groups are.
  AtlasRegions regions{groups.key_comp()};
  for (const atlas::RegionMapping& mapping :
       atlas::mapRegions(atlas.regions, atlas.views.views[atlas::DIFFUSE_OPACITY], atlas.layout))
    regions.emplace(mapping.material, mapping); // the first of two equal ones stays
  return regions;
}

std::wstring BinaryTexture::getTextureFolder() const {
  return node->getPath() + L"textures/";
}

std::array<BinaryTexture::TextureFile, 2> BinaryTexture::textureFileNames(const std::wstring& folder, uint32_t channel,
                                                                          uint8_t format) {
  // Only channel 0 heeds the format argument; the others always pair PNG with DDS. With JPEG,
  // channel 0 gives "0.jpg" and "0_0_1.bin.dds"; with PNG the first name becomes "0.bin". The
  // first entry is the one that carries the statistics in write().
  switch (channel) {
  case 0:
    return {TextureFile{format, folder + (format == TEXTURE_FORMAT_PNG ? L"0.bin" : L"0.jpg")},
            TextureFile{TEXTURE_FORMAT_DDS, folder + L"0_0_1.bin.dds"}};
  case 1:
    return {TextureFile{TEXTURE_FORMAT_PNG, folder + L"0_0_3.png"},
            TextureFile{TEXTURE_FORMAT_DDS, folder + L"0_0_4.dds"}};
  case 2:
    return {TextureFile{TEXTURE_FORMAT_PNG, folder + L"0_0_6.png"},
            TextureFile{TEXTURE_FORMAT_DDS, folder + L"0_0_7.dds"}};
  case 3:
    return {TextureFile{TEXTURE_FORMAT_PNG, folder + L"0_0_9.png"},
            TextureFile{TEXTURE_FORMAT_DDS, folder + L"0_0_10.dds"}};
  default: throw std::invalid_argument("Unknown texture type.");
  }
}

void BinaryTexture::writeTextureDefinitions(JsonWriter& json) const {
  if (!hasTextureSource(atlas::DIFFUSE_OPACITY)) {
    json.writeNull();
    return;
  }
  const atlas::Dimension size = atlas::scaledSize(atlas, atlas::DIFFUSE_OPACITY);
  const std::string encoding = MaterialDefinition::mimeTypeOf(formatCode);
  json.startObject();
  json.writeString(std::to_string(id));
  json.startObject();
  json.writeString("encoding");
  json.startArray();
  json.writeString(encoding);
  json.writeString(MaterialDefinition::mimeTypeOf(TEXTURE_FORMAT_DDS));
  json.endArray();
  json.writeString("wrap");
  json.startArray();
  json.writeString("repeat");
  json.writeString("repeat");
  json.endArray();
  json.writeString("atlas");
  json.writeBool(true);
  json.writeString("uvSet");
  json.writeString("uv0");
  json.writeString("channels");
  // JPEG has no alpha channel, so the channel list follows from the encoding already chosen above.
  json.writeString(encoding.find("jpeg") != std::string::npos ? "rgb" : "rgba");
  json.writeString("images");
  json.startArray();
  json.startObject();
  json.writeString("id");
  // Above 2^53: integers only, a double would round the id.
  const unsigned __int128 imageId = (static_cast<unsigned __int128>(size.width) << 44) +
                                    (static_cast<unsigned __int128>(size.height) << 32) +
                                    (static_cast<unsigned __int128>(1) << 60) + id;
  // The id packs height from bit 32, width from bit 44 and a fixed bit 60 on top of the texture
  // id. A 2048 x 2048 atlas with id 5 gives 2^60 + 2^55 + 2^43 + 5 = 1188959097718833157. Heights
  // below 4096 stay clear of the width's bits, and ids below 2^32 stay clear of the height's.
  json.writeString(decimal(imageId));
  json.writeString("size");
  json.writeUint(size.height);
  json.writeString("pixelInWorldUnits");
  json.writeDouble(1.0);
  json.writeString("href");
  // The references stand in the same order as the encodings above, first format and then DDS. They
  // must match the names from textureFileNames up to the extension.
  json.startArray();
  json.writeString("../textures/0");
  json.writeString("../textures/0_0_1");
  json.endArray();
  json.endObject();
  json.endArray();
  json.endObject();
  json.endObject();
}

void BinaryTexture::write(Writer& writer) {
  atlas::AtlasSet images =
      atlas::writeAtlases(atlas.layout, atlas.views, atlas.regions, atlas.force, getTextureFolder());
  const std::wstring folder = getTextureFolder();

  // Indexed by channel and filled before any file is stored. Without the write log all entries
  // stay empty, and the files are written just the same.
  std::array<StatisticsRecords, atlas::CHANNEL_COUNT> reports;
  if (writer.getWriteLog()) {
    std::array<atlas::AttributeMapBuilderPtr, atlas::CHANNEL_COUNT> builders = atlas::describeAtlases(images);
    for (uint32_t channel = 0; channel < atlas::CHANNEL_COUNT; ++channel) {
      if (images.textures[channel] == nullptr || builders[channel] == nullptr)
        continue;
      const std::array<TextureFile, 2> files = textureFileNames(folder, channel, formatCode);
      const std::wstring paths = files[0].second + L", " + files[1].second;
      (void)builders[channel]->setString(L"Texture Paths", paths.c_str());
      StatisticsRecord record;
      record.contentType = vrd::CT_TEXTURE;
      // The builder hands over ownership of the map, so the shared pointer gets ObjectDestroyer as
      // its deleter in place of a plain delete.
      record.attributes = std::shared_ptr<const vrd::AttributeMap>(builders[channel]->createAttributeMapAndReset(),
                                                                   vrdx::VRDUtils::ObjectDestroyer());
      reports[channel].push_back(std::move(record));
    }
  }

  for (uint32_t channel = 0; channel < atlas::CHANNEL_COUNT; ++channel) {
    const std::shared_ptr<vrdx::Texture>& image = images.textures[channel];
    if (image == nullptr || !image->isValid())
      continue;
    const std::array<TextureFile, 2> files = textureFileNames(folder, channel, formatCode);
    for (size_t f = 0; f < files.size(); ++f) {
      const auto& [format, path] = files[f];
      // Each file gets its own callbacks object, so block 0 belongs to this file alone.
      const vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> memory(
          vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_NATIVE));
      // The name only labels the memory block, whatever the format.
      common::writeTextureFile(image, common::getTextureEncoderId(format), memory.get(), L"dummy.jpg", 0);
      // The bytes belong to the callbacks object, so they have to reach the writer before this
      // iteration ends and releases it.
      size_t size = 0;
      const uint8_t* bytes = memory->getNumBlocks() > 0 ? memory->getBlock(0, &size) : nullptr;
      // An encoder that wrote nothing would leave a texture file without data.
      if (bytes == nullptr || size == 0)
        throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
      // The record goes with the first file only, because it already names both paths; attaching
      // it to the DDS file too would report the channel twice.
      writer.writeBinary(path, bytes, size, format == TEXTURE_FORMAT_DDS,
                         f == 0 ? reports[channel] : StatisticsRecords{});
    }
  }
}

} // namespace i3s
