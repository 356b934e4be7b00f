//===- core/atlases/TextureAtlasBuilder.cpp - Texture atlases and cut-outs ===//
#include "core/atlases/TextureAtlasBuilder.h"

#include "core/textures/TextureImpl.h"
#include "util/LegacyTextures.h"
#include "util/PixelFormats.h"
#include "util/SimpleTexture.h"
#include "util/TextureInfoHeader.h"
#include "util/TexturePacker.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/Encoder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace vrd {

namespace {

constexpr double kLargestFloat = 3.4028234663852886e38;
constexpr double kLargestDouble = 1.7976931348623157e308;
constexpr double kUVTolerance = 0.0001;
constexpr double kSmallestRegionSide = 1e-25;
constexpr uint64_t kMaxAtlasBytes = uint64_t(1) << 31;
const wchar_t* const kRawEncoderId = L"com.ostrell.vrd.codecs.RAWEncoder";
const char* const kScalingNeedsCodecs = "com.ostrell.vrd.codecs.dll needed for texture atlasing.";

struct TextureSize {
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t format = 0;
};

TextureSize sizeOf(const util::Texture& texture) {
  const auto& info = texture.getInfo();
  if (!info || info->mData == nullptr || info->mSize < util::TextureInfoHeader::SIZE)
    return {};
  const uint8_t* h = info->mData;
  return {util::TextureInfoHeader::readU32(h, util::TextureInfoHeader::WIDTH),
          util::TextureInfoHeader::readU32(h, util::TextureInfoHeader::HEIGHT),
          util::TextureInfoHeader::readI32(h, util::TextureInfoHeader::FORMAT)};
}

bool holdsPixels(const util::Texture& texture) {
  const auto data = texture.getData();
  return data && data->mData != nullptr && data->mSize > 0;
}

/// The candidate order: the pixel digest as four 32-bit words, then height
/// and width; first-seen order stands in for object identity.
std::array<uint32_t, 6> orderKey(const util::Texture& texture) {
  std::array<uint32_t, 6> key{};
  const auto& info = texture.getInfo();
  if (info && info->mData != nullptr && info->mSize >= util::TextureInfoHeader::SIZE)
    for (size_t w = 0; w < 4; ++w)
      key[w] = util::TextureInfoHeader::readU32(info->mData, util::TextureInfoHeader::DIGEST + 4 * w);
  const TextureSize size = sizeOf(texture);
  key[4] = size.height;
  key[5] = size.width;
  return key;
}

std::wstring pairText(int64_t a, int64_t b) {
  return std::to_wstring(a) + L" " + std::to_wstring(b);
}

/// The attribute maps and builders of the reports, released on every path.
struct MapDeleter {
  void operator()(const AttributeMap* map) const {
    if (map != nullptr)
      map->destroy();
  }
};
struct BuilderDeleter {
  void operator()(AttributeMapBuilder* builder) const {
    if (builder != nullptr)
      builder->destroy();
  }
};
using MapPtr = std::unique_ptr<const AttributeMap, MapDeleter>;
using BuilderPtr = std::unique_ptr<AttributeMapBuilder, BuilderDeleter>;

void setStringArray(AttributeMapBuilder& builder, const wchar_t* key, const std::vector<std::wstring>& values) {
  std::vector<const wchar_t*> pointers;
  for (const std::wstring& v : values)
    pointers.push_back(v.c_str());
  (void)builder.setStringArray(key, pointers.data(), pointers.size());
}

void sendReport(SimpleOutputCallbacks& callbacks, AttributeMapBuilder& builder) {
  const MapPtr map(builder.createAttributeMap());
  callbacks.logStats(0, nullptr, 0, CT_TEXTURE, map.get());
}

} // namespace

/// The inputs and result maps of one process() call.
struct TextureAtlasBuilder::Pass {
  const std::vector<std::shared_ptr<const util::Mesh>>& meshes;
  const std::vector<util::Material>& materials;
  MeshCopies& meshCopies;
  MaterialCopies& materialCopies;
  TextureRegions& textureRegions;
  SimpleOutputCallbacks* callbacks;
  bool createTextureAtlases;
  bool forceAtlasing;
  uint32_t maxTexSize;

  util::Mesh& mesh(size_t i) {
    auto it = meshCopies.find(i);
    if (it == meshCopies.end())
      it = meshCopies.emplace(i, std::make_shared<util::Mesh>(*meshes[i])).first;
    return *it->second;
  }
  util::Material& material(size_t i) { return materialCopies.emplace(i, materials[i]).first->second; }
};

TextureAtlasBuilder::TextureAtlasBuilder(uint32_t width, uint32_t height, bool addWrapBorder,
                                         bool atlasRepeatingTextures)
    : mMaxAtlasWidth(static_cast<uint32_t>(util::TexturePackerI3s::roundDownToPowerOfTwo(width))),
      mMaxAtlasHeight(static_cast<uint32_t>(util::TexturePackerI3s::roundDownToPowerOfTwo(height))),
      mAddWrapBorder(addWrapBorder), mAtlasRepeatingTextures(atlasRepeatingTextures) {}

uint32_t TextureAtlasBuilder::border(uint32_t side) const {
  if (!mAddWrapBorder || side == 0)
    return 0;
  return static_cast<uint32_t>(std::lround(std::log2(static_cast<double>(side)))) + 1;
}

bool TextureAtlasBuilder::uvTileShift(double min, double max, double& shift) {
  if (!std::isfinite(min) || !std::isfinite(max))
    return false;
  const double t = std::floor(min);
  // The shift and its neighbour must be 32-bit integers.
  if (!(t >= std::numeric_limits<int32_t>::min() + 1.0 && t <= std::numeric_limits<int32_t>::max() - 1.0))
    return false;
  const double f = min - t;
  const double over = max - t > 1 ? max - t - 1 : 0;
  const double under = 1 - f;
  shift = under > over ? -t : -(t + 1);
  return true;
}

int64_t TextureAtlasBuilder::coveredPixelExtent(uint32_t n, double a, double b) {
  return static_cast<int64_t>(std::ceil(n * b)) - static_cast<int64_t>(std::floor(n * a));
}

namespace {

// Coordinates from decoded assets can be NaN, which the range query skips.
bool usesNonFiniteUV(const util::Mesh& mesh, size_t uvSet) {
  const std::vector<util::Vector2<double>>& set = mesh.mUVSets[uvSet];
  for (const util::MeshFace& face : mesh.mFaces) {
    if (!face.mIndexLayers.hasLayer(static_cast<uint32_t>(uvSet)))
      continue;
    for (uint32_t i = 0; i < face.mIndexLayers.mCount; ++i) {
      const uint32_t k = face.mIndexLayers.at(static_cast<uint32_t>(uvSet), i);
      if (k >= set.size() || !std::isfinite(set[k].x) || !std::isfinite(set[k].y))
        return true;
    }
  }
  return false;
}

} // namespace

bool TextureAtlasBuilder::uvRangeFits(const util::Mesh& mesh, size_t uvSet) const {
  if (uvSet >= mesh.mUVSets.size() || mesh.mUVSets[uvSet].empty() || usesNonFiniteUV(mesh, uvSet))
    return false;
  double umin = kLargestFloat, umax = -kLargestFloat, vmin = kLargestFloat, vmax = -kLargestFloat;
  mesh.getUVRange(static_cast<uint32_t>(uvSet), 0, umin, umax);
  mesh.getUVRange(static_cast<uint32_t>(uvSet), 1, vmin, vmax);
  double su = 0, sv = 0;
  // Non-finite or huge coordinates fit nothing, also when repeating.
  if (!uvTileShift(umin, umax, su) || !uvTileShift(vmin, vmax, sv))
    return false;
  if (mAtlasRepeatingTextures)
    return true;
  return su + umin > -kUVTolerance && su + umax < 1 + kUVTolerance && sv + vmin > -kUVTolerance &&
         sv + vmax < 1 + kUVTolerance;
}

TextureAtlasBuilder::Box TextureAtlasBuilder::normalizedUseRange(const util::Mesh& mesh, size_t uvSet) {
  if (uvSet >= mesh.mUVSets.size() || mesh.mUVSets[uvSet].empty())
    uvSet = 0;
  Box box{{kLargestDouble, kLargestDouble, 0}, {-kLargestDouble, -kLargestDouble, 0}};
  for (int axis = 0; axis < 2; ++axis) {
    mesh.getUVRange(static_cast<uint32_t>(uvSet), axis, box.min[axis], box.max[axis]);
    const double t = std::floor(box.min[axis]);
    if (box.max[axis] - t > 1) {
      box.min[axis] = 0; // the range crosses a tile border: the whole side is needed
      box.max[axis] = 1;
    } else {
      box.min[axis] -= t;
      box.max[axis] -= t;
    }
  }
  box.min[2] = box.max[2] = 0;
  return box;
}

TextureAtlasBuilder::Candidates TextureAtlasBuilder::collectCandidates(Pass& pass) const {
  Candidates local;
  std::map<const util::Texture*, size_t> index;
  std::map<const util::Texture*, std::pair<TexturePtr, uint32_t>> refused;
  std::vector<const util::Texture*> refusedOrder;
  auto refuse = [&](const TexturePtr& t, uint32_t reason) {
    if (pass.callbacks == nullptr)
      return;
    auto [it, added] = refused.emplace(t.get(), std::make_pair(t, 0u));
    if (added)
      refusedOrder.push_back(t.get());
    it->second.second |= reason;
  };
  const uint32_t borderW = border(mMaxAtlasWidth), borderH = border(mMaxAtlasHeight);
  // A size limit that leaves no room inside the borders scales nothing.
  const bool limitTooSmall = pass.maxTexSize != 0 && (pass.maxTexSize <= 2 * borderW || pass.maxTexSize <= 2 * borderH);
  size_t seen = 0;
  for (size_t i = 0; i < pass.meshes.size() && i < pass.materials.size(); ++i) {
    const util::Material& material = pass.materials[i];
    const util::Mesh& mesh = *pass.meshes[i];
    const std::vector<uint64_t>& ids = util::Material::getKeyIds(material.getValues());
    for (size_t s = 0; s < util::LEGACY_TEXTURE_SLOT_COUNT; ++s) {
      const TexturePtr t = util::getLegacyTexture(material, s);
      if (!t || !holdsPixels(*t))
        continue;
      const TextureSize size = sizeOf(*t);
      if (limitTooSmall || (pass.maxTexSize == 0 && (uint64_t(size.width) + 2 * borderW > mMaxAtlasWidth ||
                                                     uint64_t(size.height) + 2 * borderH > mMaxAtlasHeight))) {
        refuse(t, REFUSED_TEXTURE_FORMAT);
        continue;
      }
      if (size.format != 1 && size.format != 3 && size.format != 4) {
        refuse(t, REFUSED_TEXTURE_FORMAT);
        continue;
      }
      uint64_t count = 0;
      const double* trafo = material.findFloats(ids[util::getLegacyTextureSlot(s).transformKey], &count);
      if (trafo == nullptr || count < 5 || trafo[0] != 1 || trafo[1] != 1 || trafo[2] != 0 || trafo[3] != 0 ||
          trafo[4] != 0) {
        refuse(t, REFUSED_LAYER_TRAFO);
        continue;
      }
      const bool fits = uvRangeFits(mesh, s) || (s != 0 && (s >= mesh.mUVSets.size() || mesh.mUVSets[s].empty()) &&
                                                 uvRangeFits(mesh, 0) && util::getLegacyTexture(material, 0) == t);
      if (!fits) {
        refuse(t, REFUSED_UV_RANGE);
        continue;
      }
      auto [it, added] = index.emplace(t.get(), local.size());
      if (added)
        local.push_back(Candidate{t, seen++, {}});
      local[it->second].uses.push_back(TextureUse{i, s});
    }
  }
  std::stable_sort(local.begin(), local.end(), [](const Candidate& a, const Candidate& b) {
    const auto ka = orderKey(*a.texture), kb = orderKey(*b.texture);
    return ka != kb ? ka < kb : a.firstSeen < b.firstSeen;
  });

  if (pass.callbacks != nullptr && !refused.empty()) {
    std::vector<std::wstring> names, reasons;
    for (const util::Texture* key : refusedOrder) {
      const auto& [texture, why] = refused.at(key);
      names.push_back(texture->getName());
      std::wstring text;
      const std::pair<uint32_t, const wchar_t*> texts[] = {{REFUSED_UV_RANGE, L"uv range"},
                                                           {REFUSED_LAYER_TRAFO, L"layer trafo"},
                                                           {REFUSED_TEXTURE_FORMAT, L"texture format"}};
      for (const auto& [bit, name] : texts)
        if (why & bit)
          text += (text.empty() ? L"" : L"; ") + std::wstring(name);
      reasons.push_back(text);
    }
    const BuilderPtr builder(AttributeMapBuilder::create());
    (void)builder->setInt(L"Textures not added to atlas: ", static_cast<int32_t>(names.size()));
    setStringArray(*builder, L"Name", names);
    setStringArray(*builder, L"Reason", reasons);
    sendReport(*pass.callbacks, *builder);
  }
  Candidates unserved;
  applyPlacements(pass, local, &unserved);
  return unserved;
}

void TextureAtlasBuilder::applyPlacements(Pass& pass, const Candidates& candidates, Candidates* unserved) const {
  for (const Candidate& c : candidates) {
    const auto placed = mPlacements.find(c.texture.get());
    const auto source = mTextureSources.find(c.texture.get());
    bool applied = false;
    if (placed != mPlacements.end() && source != mTextureSources.end())
      for (const TextureUse& use : c.uses) {
        const Box r = normalizedUseRange(*pass.meshes[use.meshIndex], use.slot);
        for (const util::AtlasPlacement& p : placed->second.second) {
          const double pmin[3] = {p.minU, p.minV, p.minW}, pmax[3] = {p.maxU, p.maxV, p.maxW};
          bool inside = p.atlasTexture != nullptr;
          for (int axis = 0; axis < 3 && inside; ++axis)
            inside = pmin[axis] <= r.min[axis] && r.max[axis] <= pmax[axis];
          if (inside) {
            applyPlacement(pass, use, source->second.second, p);
            applied = true;
            break;
          }
        }
      }
    if (!applied && unserved != nullptr)
      unserved->push_back(c);
  }
}

void TextureAtlasBuilder::applyPlacement(Pass& pass, const TextureUse& use, const TexturePtr& source,
                                         const util::AtlasPlacement& p) const {
  util::Mesh& mesh = pass.mesh(use.meshIndex);
  const size_t s = use.slot;
  if (s < mesh.mUVSets.size() && !mesh.mUVSets[s].empty()) {
    const TextureSize src = sizeOf(*source), atlas = sizeOf(*p.atlasTexture);
    const double w = src.width, h = src.height, wa = atlas.width, ha = atlas.height;
    const double du = p.maxU - p.minU, dv = p.maxV - p.minV;
    std::vector<util::Vector2<double>>& uvs = mesh.mUVSets[s];
    if (mAtlasRepeatingTextures && (du == 1 || dv == 1)) {
      const std::array<double, 4> region{p.x / wa, p.y / ha, (p.x + du * w) / wa, (p.y + dv * h) / ha};
      std::vector<UVSetRegions>& sets = pass.textureRegions[use.meshIndex];
      if (sets.size() <= s)
        sets.resize(s + 1, UVSetRegions{{{0, 0, 1, 1}}, {}});
      UVSetRegions& entry = sets[s];
      auto found = std::find(entry.regions.begin(), entry.regions.end(), region);
      if (found == entry.regions.end())
        found = entry.regions.insert(entry.regions.end(), region);
      entry.faceRegions.resize(mesh.mFaces.size(), static_cast<int32_t>(found - entry.regions.begin()));
      const double su = du < kSmallestRegionSide ? 1 : 1 / du, sv = dv < kSmallestRegionSide ? 1 : 1 / dv;
      for (util::Vector2<double>& uv : uvs) {
        uv.x = (uv.x - p.minU) * su;
        uv.y = (uv.y - p.minV) * sv;
      }
    } else {
      double umin = kLargestFloat, umax = -kLargestFloat, vmin = kLargestFloat, vmax = -kLargestFloat;
      mesh.getUVRange(static_cast<uint32_t>(s), 0, umin, umax);
      mesh.getUVRange(static_cast<uint32_t>(s), 1, vmin, vmax);
      double su = 0, sv = 0;
      if (!uvTileShift(umin, umax, su) || !uvTileShift(vmin, vmax, sv))
        return; // refused when collected; never reached
      su -= p.minU;
      sv -= p.minV;
      for (util::Vector2<double>& uv : uvs) {
        if (su != 0 || sv != 0) {
          uv.x += su;
          uv.y += sv;
        }
        uv.x = uv.x * w / wa + p.x / wa;
        uv.y = uv.y * h / ha + p.y / ha;
      }
    }
  }
  util::setLegacyTexture(pass.material(use.meshIndex), s, p.atlasTexture);
}

int32_t TextureAtlasBuilder::process(const std::vector<std::shared_ptr<const util::Mesh>>& meshes,
                                     const std::vector<util::Material>& materials, MeshCopies& meshCopies,
                                     MaterialCopies& materialCopies, TextureRegions& textureRegions,
                                     SimpleOutputCallbacks* callbacks, bool createTextureAtlases, bool forceAtlasing,
                                     uint32_t maxTexSize) {
  Pass pass{meshes,        materials, meshCopies, materialCopies, textureRegions, callbacks, createTextureAtlases,
            forceAtlasing, maxTexSize};
  const Candidates candidates = collectCandidates(pass);
  if (candidates.empty())
    return 0;
  std::vector<Item> items;
  for (const Candidate& c : candidates) {
    Item item{c.texture,
              {{kLargestDouble, kLargestDouble, kLargestDouble}, {-kLargestDouble, -kLargestDouble, -kLargestDouble}}};
    for (const TextureUse& use : c.uses) {
      const Box r = normalizedUseRange(*meshes[use.meshIndex], use.slot);
      for (int axis = 0; axis < 3; ++axis) {
        item.box.min[axis] = std::min(item.box.min[axis], r.min[axis]);
        item.box.max[axis] = std::max(item.box.max[axis], r.max[axis]);
      }
    }
    items.push_back(item);
  }
  const int32_t created = buildAtlases(pass, items);
  applyPlacements(pass, candidates, nullptr);
  mAtlasCount += created;
  return created;
}

namespace {

/// What copyIntoAtlas reports of one member.
struct CopiedRegion {
  util::AtlasPlacement placement;
  int64_t posX = 0, posY = 0, coveredWidth = 0, coveredHeight = 0;
};

/// Copies the part of \p source that \p box covers into its slot of the
/// atlas, centred, and fills the rest of the slot by repeating the edge
/// pixels. The covered extent is clipped to the slot, the atlas and the
/// source: a region measured on a scaled copy can be a pixel larger than the
/// slot it was packed for.
CopiedRegion copyIntoAtlas(const util::Texture& source, const double* boxMin, const double* boxMax,
                           const util::ITexturePacker::Rectangle& slot, uint32_t atlasWidth, uint32_t atlasHeight,
                           uint32_t bpp, uint8_t* buffer) {
  const TextureSize size = sizeOf(source);
  const int64_t w = size.width, h = size.height;
  const int64_t srcX = static_cast<int64_t>(std::floor(boxMin[0] * w));
  const int64_t srcY = static_cast<int64_t>(std::floor(boxMin[1] * h));
  const int64_t xMin = std::min<int64_t>(slot.xMin, atlasWidth), xMax = std::min<int64_t>(slot.xMax, atlasWidth);
  const int64_t yMin = std::min<int64_t>(slot.yMin, atlasHeight), yMax = std::min<int64_t>(slot.yMax, atlasHeight);
  const int64_t slotWidth = xMax - xMin, slotHeight = yMax - yMin;
  int64_t cw = TextureAtlasBuilder::coveredPixelExtent(size.width, boxMin[0], boxMax[0]);
  int64_t ch = TextureAtlasBuilder::coveredPixelExtent(size.height, boxMin[1], boxMax[1]);
  cw = std::max<int64_t>(0, std::min({cw, slotWidth, w - srcX}));
  ch = std::max<int64_t>(0, std::min({ch, slotHeight, h - srcY}));
  const int64_t left = (slotWidth - cw) / 2, bottom = (slotHeight - ch) / 2;
  const int64_t posX = xMin + left, posY = yMin + bottom;
  const auto data = source.getData();
  const uint8_t* pixels = data ? data->mData : nullptr;
  auto at = [&](int64_t x, int64_t y) { return buffer + (static_cast<uint64_t>(y) * atlasWidth + x) * bpp; };
  if (pixels != nullptr && cw > 0 && ch > 0 && srcX >= 0 && srcY >= 0) {
    for (int64_t j = 0; j < ch; ++j)
      std::memcpy(at(posX, posY + j), pixels + (static_cast<uint64_t>(srcY + j) * w + srcX) * bpp,
                  static_cast<size_t>(cw * bpp));
    for (int64_t y = yMin; y < posY; ++y)
      std::memcpy(at(posX, y), at(posX, posY), static_cast<size_t>(cw * bpp));
    for (int64_t y = posY + ch; y < yMax; ++y)
      std::memcpy(at(posX, y), at(posX, posY + ch - 1), static_cast<size_t>(cw * bpp));
    for (int64_t y = yMin; y < yMax; ++y) {
      for (int64_t x = xMin; x < posX; ++x)
        std::memcpy(at(x, y), at(posX, y), bpp);
      for (int64_t x = posX + cw; x < xMax; ++x)
        std::memcpy(at(x, y), at(posX + cw - 1, y), bpp);
    }
  }
  CopiedRegion r;
  r.placement.x = static_cast<int32_t>(posX);
  r.placement.y = static_cast<int32_t>(posY);
  r.placement.minU = static_cast<double>(srcX) / w;
  r.placement.minV = static_cast<double>(srcY) / h;
  r.placement.maxU = static_cast<double>(srcX + cw) / w;
  r.placement.maxV = static_cast<double>(srcY + ch) / h;
  r.posX = posX;
  r.posY = posY;
  r.coveredWidth = cw;
  r.coveredHeight = ch;
  return r;
}

} // namespace

int32_t TextureAtlasBuilder::buildAtlases(Pass& pass, const std::vector<Item>& items) {
  util::TexturePackerI3s i3s;
  util::IdentityTexturePacker identity;
  const util::ITexturePacker& packer = pass.createTextureAtlases ? static_cast<const util::ITexturePacker&>(i3s)
                                                                 : static_cast<const util::ITexturePacker&>(identity);
  const uint32_t borderW = border(mMaxAtlasWidth), borderH = border(mMaxAtlasHeight);
  std::vector<util::ITexturePacker::Dimension> dims;
  std::vector<TexturePtr> sources;
  for (const Item& item : items) {
    const TextureSize size = sizeOf(*item.texture);
    const int64_t s = coveredPixelExtent(size.width, item.box.min[0], item.box.max[0]);
    const int64_t o = coveredPixelExtent(size.height, item.box.min[1], item.box.max[1]);
    double p = 1;
    if (pass.maxTexSize != 0)
      p = std::min({1.0, (static_cast<double>(pass.maxTexSize) - 2.0 * borderW) / static_cast<double>(s),
                    (static_cast<double>(pass.maxTexSize) - 2.0 * borderH) / static_cast<double>(o)});
    const int64_t scaledS = static_cast<int64_t>(s * p), scaledO = static_cast<int64_t>(o * p);
    TexturePtr source = item.texture;
    if (scaledS != s || scaledO != o)
      source = scaleTexture(item.texture, static_cast<uint32_t>(std::max(static_cast<int64_t>(size.width * p),
                                                                         static_cast<int64_t>(size.height * p))));
    mTextureSources[item.texture.get()] = {item.texture, source};
    sources.push_back(source);
    auto clamp = [](int64_t n) { return static_cast<uint32_t>(std::clamp<int64_t>(n, 0, UINT32_MAX)); };
    dims.push_back(
        {clamp(scaledS + 2 * borderW), clamp(scaledO + 2 * borderH), util::getPixelFormatBytesPerPixel(size.format)});
  }
  packer.adjustDimensions(dims);
  std::vector<util::ITexturePacker::Dimension> atlasSizes;
  std::vector<util::ITexturePacker::Rectangle> slots;
  packer.pack(mMaxAtlasWidth, mMaxAtlasHeight, dims, atlasSizes, slots);

  int32_t created = 0;
  for (size_t a = 0; a < atlasSizes.size(); ++a) {
    const uint32_t width = std::max<uint32_t>(atlasSizes[a].width, 1);
    const uint32_t height = std::max<uint32_t>(atlasSizes[a].height, 1);
    const uint32_t bpp = atlasSizes[a].bytesPerPixel;
    std::vector<size_t> members;
    for (size_t m = 0; m < slots.size(); ++m)
      if (slots[m].atlasIndex == static_cast<int32_t>(a))
        members.push_back(m);
    if (members.empty())
      continue;
    const TextureSize only = sizeOf(*items[members[0]].texture);
    if (members.size() == 1 && !pass.forceAtlasing && uint64_t(width) * height >= uint64_t(only.width) * only.height)
      continue; // a cut-out that saves nothing
    const uint64_t byteCount = uint64_t(width) * height * bpp;
    if (byteCount >= kMaxAtlasBytes || bpp == 0)
      continue;
    const std::wstring name = L"textureatlas_" + std::to_wstring(mAtlasCount + created);
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[byteCount]());
    std::vector<std::wstring> names, sourceSizes, scaledSizes, positions, extents;
    bool sizeDiffers = false, scaled = false;
    for (size_t m : members) {
      const Item& item = items[m];
      const CopiedRegion r =
          copyIntoAtlas(*sources[m], item.box.min, item.box.max, slots[m], width, height, bpp, buffer.get());
      auto& entry = mPlacements[item.texture.get()];
      entry.first = item.texture;
      entry.second.push_back(r.placement);
      const TextureSize own = sizeOf(*item.texture), copied = sizeOf(*sources[m]);
      names.push_back(item.texture->getName());
      sourceSizes.push_back(pairText(own.width, own.height));
      scaledSizes.push_back(pairText(copied.width, copied.height));
      positions.push_back(pairText(r.posX, r.posY));
      extents.push_back(pairText(r.coveredWidth, r.coveredHeight));
      sizeDiffers = sizeDiffers || r.coveredWidth != own.width || r.coveredHeight != own.height;
      scaled = scaled || sources[m] != item.texture;
    }
    if (pass.callbacks != nullptr) {
      const BuilderPtr builder(AttributeMapBuilder::create());
      const std::wstring summary = std::to_wstring(members.size()) + L" textures, size " + std::to_wstring(width) +
                                   L"x" + std::to_wstring(height) + L"x" + std::to_wstring(bpp);
      (void)builder->setString(name.c_str(), summary.c_str());
      setStringArray(*builder, L"Name", names);
      if (sizeDiffers)
        setStringArray(*builder, L"Source size", sourceSizes);
      if (scaled)
        setStringArray(*builder, L"Scaled size", scaledSizes);
      setStringArray(*builder, L"Pos in atlas", positions);
      setStringArray(*builder, L"Size in atlas", extents);
      sendReport(*pass.callbacks, *builder);
    }
    vrdx::URIUtils::URIPtr uri = vrdx::URIUtils::createMemoryURI(buffer.get(), byteCount, L".raw");
    uri = vrdx::URIUtils::addQuery(uri, vrdx::URI::QUERY_TEXTURE_NAME, name);
    const int32_t format = bpp == 1 ? 1 : (bpp == 3 ? 3 : 4);
    const TexturePtr atlas =
        std::make_shared<util::SimpleTexture>(uri->wstring(), width, height, format, buffer.release());
    for (size_t m : members)
      for (util::AtlasPlacement& p : mPlacements[items[m].texture.get()].second)
        if (!p.atlasTexture)
          p.atlasTexture = atlas;
    ++created;
  }
  return created;
}

TextureAtlasBuilder::TexturePtr TextureAtlasBuilder::scaleTexture(const TexturePtr& texture, uint32_t size) {
  struct CallbacksDeleter {
    void operator()(MemoryOutputCallbacks* c) const {
      if (c != nullptr)
        c->destroy();
    }
  };
  struct InfoDeleter {
    void operator()(const EncoderInfo* i) const {
      if (i != nullptr)
        i->destroy();
    }
  };
  const std::unique_ptr<MemoryOutputCallbacks, CallbacksDeleter> callbacks(MemoryOutputCallbacks::create());
  const BuilderPtr builder(AttributeMapBuilder::create());
  (void)builder->setInt(L"textureMaxDimension", static_cast<int32_t>(std::min<uint32_t>(size, INT32_MAX)));
  const MapPtr options(builder->createAttributeMap());
  std::unique_ptr<const EncoderInfo, InfoDeleter> info;
  std::shared_ptr<vrdx::Encoder> encoder;
  MapPtr validated;
  try {
    info.reset(vrdx::ExtensionManager::instance().createEncoderInfo(kRawEncoderId));
    const AttributeMap* validatedOptions = nullptr;
    info->createValidatedOptionsAndStates(options.get(), &validatedOptions);
    validated.reset(validatedOptions);
    encoder = vrdx::ExtensionManager::instance().createEncoder(kRawEncoderId, validated.get(), callbacks.get());
  } catch (const vrdx::StatusException& e) {
    throw vrdx::StatusException(e.getStatus(), kScalingNeedsCodecs);
  }
  encoder->encode({std::make_shared<vrdx::TextureImpl>(texture)});
  const TextureSize own = sizeOf(*texture);
  const uint64_t larger = std::max(own.width, own.height);
  // The encoder's own rounding: side × size / larger side, in integers.
  const uint32_t w = larger == 0 ? 0 : static_cast<uint32_t>(uint64_t(own.width) * size / larger);
  const uint32_t h = larger == 0 ? 0 : static_cast<uint32_t>(uint64_t(own.height) * size / larger);
  const uint64_t expected = util::computeTextureByteCount(w, h, own.format);
  size_t blockSize = 0;
  const uint8_t* block = callbacks->getNumBlocks() > 0 ? callbacks->getBlock(0, &blockSize) : nullptr;
  if (block == nullptr || blockSize != expected)
    throw std::runtime_error("scaled texture size mismatch");
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[expected]);
  std::memcpy(pixels.get(), block, expected);
  return std::make_shared<util::SimpleTexture>(texture->getName(), w, h, own.format, pixels.release());
}

} // namespace vrd
