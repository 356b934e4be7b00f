//===- tests/codecs/common/TextureAtlasTest.cpp ---------------------------===//
#include "AtlasOracle.h"
#include "AtlasTestMaterials.h"
#include "TestTextures.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/PythonOracle.h"

#include "codecs/common/TextureAtlas.h"
#include "codecs/common/TextureExport.h"
#include "vrd/AttributeMap.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>

using namespace common::TextureAtlas;
using vrdtest::makeMaterial;
using vrdtest::makeUniformTexture;
using vrdtest::setMap;
using vrdx::Texture;
using MaterialPtr = std::shared_ptr<vrdx::Material>;

namespace {

// Fixture for the atlas tests. The inherited SetUp starts the core and registers the fake encoders
// before each test body, so textures, materials and resizing can be used from the first line of a
// test.
class TextureAtlasTest : public vrdtest::StartedCoreTest {
protected:
  // Reads the running count of the fake raw encoder. Tests take it before and after a call and
  // compare the difference, so encodes made while setting up do not matter.
  int rawEncodes() { return vrdtest::fakeTextureEncoderControl(common::textureEncoderIds::raw()).encodes; }
};

// Copies one pixel out of a tightly packed buffer: row y starts at y * width pixels, with no
// padding between rows. The result has as many bytes as the format has per pixel, 3 for RGB8 and 4
// for RGBA8, so comparing it with an expected vector also checks the pixel size. The coordinates
// must lie inside the texture.
std::vector<uint8_t> pixelAt(const std::shared_ptr<Texture>& t, uint32_t x, uint32_t y) {
  const uint32_t b = Texture::getBytesPerPixel(t->getFormat());
  // Widening y first makes the whole offset a size_t computation, so large atlases do not wrap at
  // 32 bits.
  const uint8_t* p = t->getBuffer() + (size_t(y) * t->getWidth() + x) * b;
  return std::vector<uint8_t>(p, p + b);
}

// Builds a region as if one mesh had contributed to it: with a count of 1 the sum is also the
// mean, so the scale passed in is the scale the region stands for. The corners come as minimum
// then maximum, unlike the order used by cell().
AtlasRegion regionOf(const MaterialPtr& material, double u0 = 0, double v0 = 0, double u1 = 1, double v1 = 1,
                     double scale = 1.0) {
  AtlasRegion r;
  r.material = material;
  const double lo[3] = {u0, v0, 0}, hi[3] = {u1, v1, 0};
  r.uvBox = vrdx::BoundingBox(lo, hi);
  r.uvScaleSum = scale;
  r.uvScaleCount = 1;
  return r;
}

// Ends are exclusive, so cell(0, 64, 0, 64) is 64 pixels wide and high. Both x bounds come before
// both y bounds.
AtlasPlacement cell(uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1, int32_t page = 0) {
  return AtlasPlacement{page, x0, x1, y0, y1};
}

// An empty region list gets a one-pixel texture in every channel even though no atlas is forced.
// That differs from regions whose channels are merely constant, which leave the texture null.
TEST_F(TextureAtlasTest, NoRegionsGiveFourOnePixelTextures) {
  const AtlasSet set = writeAtlases(AtlasLayout(), ChannelViews(), {}, false, L"x");
  // One neutral colour for each channel, in channel order.
  const std::vector<std::vector<uint8_t>> expected{{255, 255, 255}, {255, 255, 0}, {0, 0, 0}, {127, 127, 255}};
  for (size_t c = 0; c < CHANNEL_COUNT; ++c) {
    ASSERT_TRUE(set.textures[c]);
    EXPECT_EQ(1u, set.textures[c]->getWidth());
    EXPECT_EQ(1u, set.textures[c]->getHeight());
    EXPECT_EQ(Texture::RGB8, set.textures[c]->getFormat());
    EXPECT_EQ(expected[c], pixelAt(set.textures[c], 0, 0));
  }
  EXPECT_TRUE(set.mappings.empty());
}

// Whether the content digest of \p a, read as four words, is below that of \p b.
bool hashWordsBefore(const Texture& a, const Texture& b) {
  // The digest is compared as four native 32-bit words, not byte by byte, and the two orders can
  // disagree. On a little-endian machine the bytes 1 0 0 0 form the word 1 while 0 1 0 0 form 256.
  // Copying with memcpy avoids any demand on the alignment of the blind data; both textures must
  // already carry the 16-byte digest.
  uint32_t wa[4], wb[4];
  std::memcpy(wa, a.getBlindData(L"/core/MD5Hash"), 16);
  std::memcpy(wb, b.getBlindData(L"/core/MD5Hash"), 16);
  return std::lexicographical_compare(wa, wa + 4, wb, wb + 4);
}

// Checks which materials may share an atlas region and how the others are ordered. Two materials
// are equivalent when neither sorts before the other, which is exactly how std::map decides
// whether a key is already present.
TEST_F(TextureAtlasTest, ComparatorGroupsAtlasCompatibleMaterials) {
  // Each call makes a new texture object. That lets a and sameAsA hold equal pixels at different
  // addresses, so a match between them has to come from the content.
  const auto bytes64 = [](uint8_t v) {
    return makeUniformTexture(L"memory://1/t.png", 8, 8, Texture::RGB8, {v, 1, 2});
  };
  const auto a = bytes64(10), sameAsA = bytes64(10), other = bytes64(11);
  // 16 x 8 has twice the pixels of the 8 x 8 textures, whereas the 16 x 4 one below has the same
  // 64 pixels and differs in shape alone. The two cases thus separate ordering by area from
  // ordering by width.
  const auto large = makeUniformTexture(L"memory://1/l.png", 16, 8, Texture::RGB8, {1, 1, 1});
  const auto wide = makeUniformTexture(L"memory://1/w.png", 16, 4, Texture::RGB8, {1, 1, 1});
  using Fill = std::function<void(vrdx::MaterialBuilder&)>;
  // One pair of materials with the expected relation. The order flag is read for differing pairs
  // alone; the entries with equal materials carry false as a filler.
  struct Case {
    const char* what;
    Fill first, second;
    bool same;
    bool firstBefore; // when not the same
  };
  // Roughness is compared at byte precision: 0.5 and 0.501 scale to 127.5 and 127.755, which give
  // the same byte whether cut or rounded, while 0.51 scales to 130.05. Smaller values sort first,
  // hence 0.9 metallic comes after 0.1. The expected order for differing texture content is
  // computed from the digests, because it cannot be read off the pixel values.
  const Case cases[] = {
      {"diffuse colour",
       [](auto& b) {
         b.diffuseColor({1, 0, 0});
       },
       [](auto& b) {
         b.diffuseColor({0, 1, 0});
       },
       true, false},
      {"roughness within a byte", [](auto& b) { b.roughness(0.5); }, [](auto& b) { b.roughness(0.501); }, true, false},
      {"roughness a byte apart", [](auto& b) { b.roughness(0.5); }, [](auto& b) { b.roughness(0.51); }, false, true},
      {"metallic", [](auto& b) { b.metallic(0.9); }, [](auto& b) { b.metallic(0.1); }, false, false},
      {"emissive",
       [](auto& b) {
         b.emissiveColor({0, 0.2, 0});
       },
       [](auto& b) {
         b.emissiveColor({0, 0.3, 0});
       },
       false, true},
      {"equal texture content", [&](auto& b) { setMap(b, L"diffuseMap", a); },
       [&](auto& b) { setMap(b, L"diffuseMap", sameAsA); }, true, false},
      {"other texture content", [&](auto& b) { setMap(b, L"normalMap", a); },
       [&](auto& b) { setMap(b, L"normalMap", other); }, false, hashWordsBefore(*a, *other)},
      {"no diffuse texture first", [](auto&) {}, [&](auto& b) { setMap(b, L"diffuseMap", a); }, false, true},
      {"larger texture first", [&](auto& b) { setMap(b, L"opacityMap", large); },
       [&](auto& b) { setMap(b, L"opacityMap", a); }, false, true},
      {"wider texture first", [&](auto& b) { setMap(b, L"emissiveMap", wide); },
       [&](auto& b) { setMap(b, L"emissiveMap", a); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MaterialPtr first = makeMaterial(c.first), second = makeMaterial(c.second);
    std::map<MaterialPtr, int, MaterialComparator> groups;
    groups.emplace(first, 1);
    // When the comparator finds both materials equivalent, emplace inserts nothing and the map
    // stays at one entry.
    groups.emplace(second, 2);
    EXPECT_EQ(c.same ? 1u : 2u, groups.size());
    const MaterialComparator less;
    // A strict weak ordering must be irreflexive; std::map misbehaves with a comparator that
    // places a key before itself.
    EXPECT_FALSE(less(first, first));
    if (!c.same) {
      // Both directions are tested, since a comparator that answers the same for swapped arguments
      // could still produce two map entries.
      EXPECT_EQ(c.firstBefore, less(first, second));
      EXPECT_EQ(!c.firstBefore, less(second, first));
    }
  }
  // Hash words decide among equal sizes, in opposite directions for swapped arguments.
  const MaterialPtr withA = makeMaterial([&](auto& b) { setMap(b, L"diffuseMap", a); });
  const MaterialPtr withOther = makeMaterial([&](auto& b) { setMap(b, L"diffuseMap", other); });
  const MaterialComparator less;
  // Exactly one direction may be true. Two false answers would merge materials with different
  // textures, and two true answers would break the ordering.
  EXPECT_NE(less(withA, withOther), less(withOther, withA));
}

// A comparator holds shared ownership of the materials it has compared, so they live at least as
// long as it does.
TEST_F(TextureAtlasTest, ComparatorKeepsTheMaterialsItHasSeen) {
  std::weak_ptr<vrdx::Material> watched;
  {
    // Declared outside the inner block on purpose: once that block ends, the local pointers and
    // the copied comparator are gone and this object alone can keep the material alive.
    MaterialComparator less;
    {
      MaterialPtr a = makeMaterial([](auto& b) { b.roughness(0.1); });
      const MaterialPtr b = makeMaterial([](auto& b) { b.roughness(0.9); });
      // A weak pointer observes the material without adding an owner, which would spoil the check
      // after the block.
      watched = a;
      EXPECT_TRUE(less(a, b));
      // The copy must give consistent answers too, because std::map stores its own copy of the
      // comparator it is given.
      const MaterialComparator copy(less);
      EXPECT_FALSE(copy(b, a));
    }
    EXPECT_FALSE(watched.expired());
  }
  // With the comparator destroyed the last owner is gone, so the retained materials last no longer
  // than the comparator.
  EXPECT_TRUE(watched.expired());
}

// Builds a mesh from flat lists, three numbers per position and two per UV pair. A face uses the
// same indices for its positions and its UVs, so a non-empty UV list needs one pair for every
// vertex, in the same order. An empty list leaves the mesh without UV coordinates.
std::shared_ptr<vrdx::Mesh> meshOf(const std::vector<double>& xyz, const std::vector<double>& uvs,
                                   const std::vector<std::vector<uint32_t>>& faces) {
  vrdx::MeshBuilder builder;
  builder.addVertexCoords(xyz);
  if (!uvs.empty())
    builder.addUVCoords(0, uvs);
  for (const auto& f : faces)
    builder.addFace(f, {}, 0, {},
                    uvs.empty() ? std::vector<std::vector<uint32_t>>{} : std::vector<std::vector<uint32_t>>{f});
  return builder.createSharedAndReset();
}

TEST_F(TextureAtlasTest, TextureCoordinateBoxAndWorldScale) {
  // Without UV coordinates the box falls back to the unit square and both scales are 0, a value
  // that the group accumulation treats as no scale at all.
  const auto noUV = meshOf({0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {{0, 1, 2}});
  EXPECT_EQ((std::vector<double>{0, 0, 0}), computeUVBoundingBox(*noUV).getMin());
  EXPECT_EQ((std::vector<double>{1, 1, 0}), computeUVBoundingBox(*noUV).getMax());
  EXPECT_EQ((std::array<double, 2>{0, 0}), computeUVScale(*noUV));

  // The box is moved by whole tiles until its minimum lies in the first one. Here u runs from 2.25
  // to 2.75 and loses 2, and v runs from -0.5 to 0.25 and gains 1, giving 0.25 to 0.75 and 0.5 to
  // 1.25. The extent is kept, so the maximum may exceed 1.
  const auto shifted = meshOf({0, 0, 0, 1, 0, 0, 0, 1, 0}, {2.25, -0.5, 2.75, -0.5, 2.5, 0.25}, {{0, 1, 2}});
  EXPECT_EQ((std::vector<double>{0.25, 0.5, 0}), computeUVBoundingBox(*shifted).getMin());
  EXPECT_EQ((std::vector<double>{0.75, 1.25, 0}), computeUVBoundingBox(*shifted).getMax());

  // A 2 × 1 rectangle of two triangles mapped onto the unit square.
  const auto rectangle = meshOf({0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0}, {0, 0, 1, 0, 1, 1, 0, 1}, {{0, 1, 2}, {0, 2, 3}});
  // A scale is world length per UV unit along each axis: the rectangle covers 2 units along u and
  // 1 along v.
  const auto scale = computeUVScale(*rectangle);
  EXPECT_DOUBLE_EQ(2.0, scale[0]);
  EXPECT_DOUBLE_EQ(1.0, scale[1]);

  // Three triangles: only the one largest in texture space counts.
  const auto mixed =
      meshOf({0, 0, 0, 4, 0, 0, 0, 4, 0, 10, 0, 0, 11, 0, 0, 10, 1, 0, 20, 0, 0, 23, 0, 0, 20, 3, 0},
             {0, 0, 1, 0, 0, 1, 0, 0, 0.1, 0, 0, 0.1, 0, 0, 0.2, 0, 0, 0.2}, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}});
  // The first triangle has legs of 4 over a UV length of 1, so its scale is 4. The others would
  // give 1 / 0.1 = 10 and 3 / 0.2 = 15, but their UV triangles are smaller, so neither may shift
  // the result.
  const auto mixedScale = computeUVScale(*mixed);
  EXPECT_DOUBLE_EQ(4.0, mixedScale[0]);
  EXPECT_DOUBLE_EQ(4.0, mixedScale[1]);
}

// Test the atlas groups of meshes: a new material takes the mesh's UV box, the mean of its positive
// scales and count 1; an equal material (under a comparator with no keys) adds its box, half the sum
// of both scales and one to the count; null meshes are skipped, unequal lists refused.
TEST_F(TextureAtlasTest, AccumulateAtlasGroups) {
  // Red and green differ in diffuse colour alone, which the atlas order ignores, so they fall into
  // one group. The textured material gets a group of its own.
  const auto red = makeMaterial([](auto& b) { b.diffuseColor({1, 0, 0}); });
  const auto green = makeMaterial([](auto& b) { b.diffuseColor({0, 1, 0}); });
  const auto textured = makeMaterial([](auto& b) {
    setMap(b, L"diffuseMap", makeUniformTexture(L"memory://1/t.png", 8, 8, Texture::RGB8, {1, 2, 3}));
  });
  // 2 x 1 on the unit square: scales (2, 1).
  const auto rectangle = meshOf({0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0}, {0, 0, 1, 0, 1, 1, 0, 1}, {{0, 1, 2}, {0, 2, 3}});
  // Scales (0, 0) without coordinates; its box is the unit square.
  const auto flat = meshOf({0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {{0, 1, 2}});
  const auto shifted = meshOf({0, 0, 0, 1, 0, 0, 0, 1, 0}, {2.25, -0.5, 2.75, -0.5, 2.5, 0.25}, {{0, 1, 2}});
  // Taken from computeUVScale instead of being written out, so the sum checked further down tests
  // the accumulation alone.
  const auto shiftedScale = computeUVScale(*shifted);

  AtlasGroups groups{MaterialComparator()};
  // The null mesh still has a material next to it, which keeps both lists at three entries. If it
  // were counted, the textured group would end with a count of 2 instead of 1.
  accumulateAtlasGroups({rectangle, nullptr, flat}, {red, textured, textured}, groups);
  ASSERT_EQ(2u, groups.size());
  const AtlasGroup& plain = groups.at(red);
  // The rectangle's scales 2 and 1 average to 1.5. The mesh without UVs has no positive scale to
  // average and contributes 0.
  EXPECT_DOUBLE_EQ(1.5, plain.uvScaleSum);
  EXPECT_EQ(1u, plain.count);
  EXPECT_EQ(0.0, groups.at(textured).uvScaleSum);
  EXPECT_EQ(1u, groups.at(textured).count);

  // green equals red under the atlas order: the same group.
  accumulateAtlasGroups({shifted, rectangle}, {green, textured}, groups);
  ASSERT_EQ(2u, groups.size());
  // Looking up red still works although green was added later, because the two are equivalent
  // keys. The new mesh adds the mean of its two scales to the 1.5 already there.
  EXPECT_DOUBLE_EQ(1.5 + 0.5 * (shiftedScale[0] + shiftedScale[1]), groups.at(red).uvScaleSum);
  EXPECT_EQ(2u, groups.at(red).count);
  EXPECT_EQ((std::vector<double>{0, 0, 0}), groups.at(red).uvBox.getMin());
  // Union of the unit square with the shifted box, which reaches 0.75 in u and 1.25 in v: only the
  // v maximum grows.
  EXPECT_EQ((std::vector<double>{1, 1.25, 0}), groups.at(red).uvBox.getMax());
  // The earlier sum was 0, so the rectangle's mean of 1.5 is the whole sum while the count still
  // rises to 2.
  EXPECT_DOUBLE_EQ(1.5, groups.at(textured).uvScaleSum);
  EXPECT_EQ(2u, groups.at(textured).count);

  EXPECT_THROW(accumulateAtlasGroups({rectangle}, {}, groups), std::invalid_argument);
}

TEST_F(TextureAtlasTest, RegionsAreCutToTheUsedPartOfTheirTexture) {
  const auto diffuse =
      vrdtest::makePatternTexture(L"memory://1/d.png", 64, 64, Texture::RGB8, vrdtest::coordinatePixel);
  // The pattern makes a pixel depend on its position, so reading the first pixel of a view tells
  // where the cut began.
  const MaterialPtr material = makeMaterial([&](auto& b) { setMap(b, L"diffuseMap", diffuse); });
  struct Case {
    double u0, v0, u1, v1;
    uint32_t x0, x1, y0, y1;
    double scale;
    bool cut;
  };
  // An axis is cut when its range stays within 0 to 1: u from 0.25 to 0.5 of 64 pixels gives
  // columns 16 to 32, while v from 0 to 3 repeats and keeps the full height. An empty range still
  // yields one pixel, and at u = 1 it is pulled back to the last column, 63. After a cut the
  // region scale of 2 is multiplied by the larger UV extent, 3 in the first case; uncut regions
  // keep 2.
  const Case cases[] = {
      {0.25, 0, 0.5, 3, 16, 32, 0, 64, 2 * 3, true}, {0.5, 0, 0.5, 1, 32, 33, 0, 64, 2 * 1, true},
      {1, 0, 1, 1, 63, 64, 0, 64, 2 * 1, true},      {0, 0, 1, 1, 0, 64, 0, 64, 2, false},
      {0.25, 0, 1.5, 2, 0, 64, 0, 64, 2, false},     {0, 0.5, 1, 0.75, 0, 64, 32, 48, 2 * 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.u0 << " " << c.v0 << " " << c.u1 << " " << c.v1);
    const ChannelViews views = createCutViews({regionOf(material, c.u0, c.v0, c.u1, c.v1, 2.0)});
    // Views are indexed by channel first and region second, and a single region was passed in.
    const TextureViewPtr& v = views.views[DIFFUSE_OPACITY][0];
    EXPECT_EQ(c.x1 - c.x0, v->width());
    EXPECT_EQ(c.y1 - c.y0, v->height());
    // Offsets are fractions of the full texture, not pixels. Column 16 of 64 is reported as 0.25.
    EXPECT_DOUBLE_EQ(double(c.x0) / 64, v->offsetU());
    EXPECT_DOUBLE_EQ(double(c.y0) / 64, v->offsetV());
    EXPECT_EQ(vrdtest::coordinatePixel(c.x0, c.y0)[2], v->pixel(0, 0, 2));
    EXPECT_DOUBLE_EQ(c.scale, views.regionScales[0]);
    // Constant views are never cut.
    for (size_t ch = 1; ch < CHANNEL_COUNT; ++ch) {
      EXPECT_EQ(32u, views.views[ch][0]->width());
      EXPECT_TRUE(views.views[ch][0]->isDefault());
    }
  }
}

// One region of 42 × 42 in the cell [0, 64)² of a 256 × 128 atlas.
AtlasLayout oneCellLayout(uint32_t w = 42, uint32_t h = 42) {
  // The region sits centred in its cell, and the rest is border: a 42-pixel region in a 64-pixel
  // cell leaves 11 on each side, and a 32-pixel one leaves 16. Tests that append a region must
  // extend the sizes, placements and order together, as they describe the same regions.
  AtlasLayout layout;
  layout.width = 256;
  layout.height = 128;
  layout.regionSizes = {Dimension{w, h, 4}};
  layout.placements = {cell(0, 64, 0, 64)};
  layout.regionOrder = {0};
  return layout;
}

TEST_F(TextureAtlasTest, ConstantChannelsGetNoAtlasUnlessForcedOrDiffering) {
  // The diffuse colours differ, yet neither material has a texture, and a colour alone does not
  // call for an atlas.
  const MaterialPtr plain = makeMaterial([](auto& b) { b.diffuseColor({1, 0, 0}); });
  const MaterialPtr plain2 = makeMaterial([](auto& b) { b.diffuseColor({0, 0, 1}); });
  AtlasState state;
  state.regions = {regionOf(plain), regionOf(plain2)};
  state.views = createCutViews(state.regions);
  // The region size matches the 32 x 32 constant views, so no channel is scaled.
  state.layout = oneCellLayout(32, 32);
  state.layout.regionSizes.push_back(Dimension{32, 32, 4});
  state.layout.placements.push_back(cell(64, 128, 0, 64));
  state.layout.regionOrder.push_back(1);
  const AtlasSet set = writeAtlases(state.layout, state.views, state.regions, false, L"p");
  for (uint32_t c = 0; c < CHANNEL_COUNT; ++c) {
    EXPECT_FALSE(set.textures[c]) << c;
    EXPECT_FALSE(needsAtlas(state, AtlasChannel(c)));
    // A channel that needs no atlas reports a size of zero, which agrees with its missing texture.
    EXPECT_EQ(0u, scaledSize(state, AtlasChannel(c)).width);
    EXPECT_EQ(0u, scaledSize(state, AtlasChannel(c)).height);
  }
  // Mappings are produced for every region even when no texture is written.
  EXPECT_EQ(2u, set.mappings.size());

  // The flag in the state drives needsAtlas and scaledSize, while writeAtlases takes its own
  // argument. Both have to be set for the sizes below to agree.
  state.force = true;
  const AtlasSet forced = writeAtlases(state.layout, state.views, state.regions, true, L"p");
  for (uint32_t c = 0; c < CHANNEL_COUNT; ++c) {
    ASSERT_TRUE(forced.textures[c]) << c;
    EXPECT_TRUE(needsAtlas(state, AtlasChannel(c)));
    EXPECT_EQ(forced.textures[c]->getWidth(), scaledSize(state, AtlasChannel(c)).width);
    EXPECT_EQ(forced.textures[c]->getHeight(), scaledSize(state, AtlasChannel(c)).height);
  }

  // Roughness bytes differ: the occlusion-roughness-metallic channel is needed.
  state.force = false;
  // The regions are replaced, so the views must be rebuilt before they are queried. The layout can
  // stay because the new views are again 32 x 32 constants.
  state.regions = {regionOf(makeMaterial([](auto& b) {
                     b.shader(L"PlenwickPBRShader");
                     b.roughness(0.2);
                   })),
                   regionOf(makeMaterial([](auto& b) {
                     b.shader(L"PlenwickPBRShader");
                     b.roughness(0.8);
                   }))};
  state.views = createCutViews(state.regions);
  EXPECT_TRUE(needsAtlas(state, ROUGHNESS_METALLIC));
  EXPECT_FALSE(needsAtlas(state, EMISSIVE));
  EXPECT_FALSE(sameRoughnessMetallic(state.views.views[ROUGHNESS_METALLIC]));
  EXPECT_TRUE(sameFirstColor(state.views.views[EMISSIVE]));
  const AtlasSet pbr = writeAtlases(state.layout, state.views, state.regions, false, L"p");
  ASSERT_TRUE(pbr.textures[ROUGHNESS_METALLIC]);
  EXPECT_FALSE(pbr.textures[EMISSIVE]);
  // The bytes are occlusion, roughness and metallic. Roughness 0.2 gives 0.2 * 255 = 51 in the
  // first cell, and 0.8 gives 204 in the second, which starts at x = 64.
  EXPECT_EQ((std::vector<uint8_t>{255, 51, 0}), pixelAt(pbr.textures[ROUGHNESS_METALLIC], 20, 20));
  EXPECT_EQ((std::vector<uint8_t>{255, 204, 0}), pixelAt(pbr.textures[ROUGHNESS_METALLIC], 100, 20));
}

TEST_F(TextureAtlasTest, AtlasPixelsMappingsAndDescriptions) {
  const auto diffuse =
      vrdtest::makePatternTexture(L"memory://1/d.png", 42, 42, Texture::RGB8, vrdtest::coordinatePixel);
  const auto opacity = makeUniformTexture(L"memory://1/o.png", 42, 42, Texture::RGB8, {100, 100, 100});
  // One texture serves two channels, so both a diffuse and a normal atlas are expected while the
  // other two channels stay empty.
  const MaterialPtr material = makeMaterial([&](auto& b) {
    setMap(b, L"diffuseMap", diffuse);
    setMap(b, L"normalMap", diffuse);
  });
  const std::vector<AtlasRegion> regions{regionOf(material)};
  const ChannelViews views = createCutViews(regions);
  const AtlasLayout layout = oneCellLayout();
  const int before = rawEncodes();
  const AtlasSet set = writeAtlases(layout, views, regions, false, L"scene_");
  EXPECT_EQ(before, rawEncodes()); // every view already has its region's size

  ASSERT_EQ(1u, set.mappings.size());
  const RegionMapping& m = set.mappings[0];
  // The mapping covers the region without its border: 11 pixels in, and 11 + 42 = 53 at the far
  // end. Dividing by 256 and 128 is exact in floating point, so plain equality is enough.
  EXPECT_EQ(double(11.0f / 256.0f), m.uMin);
  EXPECT_EQ(double(53.0f / 256.0f), m.uMax);
  EXPECT_EQ(double(11.0f / 128.0f), m.vMin);
  EXPECT_EQ(double(53.0f / 128.0f), m.vMax);
  // An uncut view covers its whole texture, so coordinates need neither scale nor offset.
  EXPECT_EQ((std::vector<double>{1, 0, 1, 0}), (std::vector<double>{m.scaleU, m.offsetU, m.scaleV, m.offsetV}));

  ASSERT_TRUE(set.textures[DIFFUSE_OPACITY]);
  ASSERT_TRUE(set.textures[NORMAL]);
  EXPECT_FALSE(set.textures[ROUGHNESS_METALLIC]);
  EXPECT_FALSE(set.textures[EMISSIVE]);
  EXPECT_EQ(L"scene_DiffuseAtlas", set.textures[DIFFUSE_OPACITY]->getURI()->getQueryValue(L"name"));
  EXPECT_EQ(L"scene_NormalAtlas", set.textures[NORMAL]->getURI()->getQueryValue(L"name"));
  const auto& atlas = set.textures[DIFFUSE_OPACITY];
  EXPECT_EQ(256u, atlas->getWidth());
  EXPECT_EQ(128u, atlas->getHeight());
  EXPECT_EQ(Texture::RGB8, atlas->getFormat());
  // Region, border (edge and corner repeats) and gaps.
  EXPECT_EQ(vrdtest::coordinatePixel(0, 0), pixelAt(atlas, 11, 11));
  // The region occupies pixels 11 to 52, so atlas pixel 52 is source pixel 41, the last one.
  EXPECT_EQ(vrdtest::coordinatePixel(41, 41), pixelAt(atlas, 52, 52));
  // Border pixels repeat the nearest region pixel. Atlas (16, 63) lies below the region, so it
  // takes column 16 - 11 = 5 and the last row, 41; corners take the corner pixel.
  EXPECT_EQ(vrdtest::coordinatePixel(0, 0), pixelAt(atlas, 0, 0));
  EXPECT_EQ(vrdtest::coordinatePixel(41, 0), pixelAt(atlas, 63, 0));
  EXPECT_EQ(vrdtest::coordinatePixel(5, 41), pixelAt(atlas, 16, 63));
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0}), pixelAt(atlas, 64, 0));
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0}), pixelAt(atlas, 255, 127));
  // Gaps use a background that suits the channel: black in the diffuse atlas, and the colour of a
  // constant normal here.
  EXPECT_EQ((std::vector<uint8_t>{127, 127, 255}), pixelAt(set.textures[NORMAL], 64, 0));
  EXPECT_EQ((std::vector<uint8_t>{127, 127, 255}), pixelAt(set.textures[NORMAL], 10, 100));
  EXPECT_EQ(vrdtest::coordinatePixel(3, 4), pixelAt(set.textures[NORMAL], 14, 15));

  const auto described = describeAtlases(set);
  ASSERT_TRUE(described[DIFFUSE_OPACITY]);
  ASSERT_TRUE(described[NORMAL]);
  EXPECT_FALSE(described[ROUGHNESS_METALLIC]);
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> map(described[DIFFUSE_OPACITY]->createAttributeMap());
  size_t count = 0;
  map->getKeys(&count);
  // A single region is described by plain values: type, atlas size, source name and source size.
  // The count and the patch entries appear once there are several regions.
  EXPECT_EQ(4u, count);
  EXPECT_STREQ(L"Diffuse", map->getString(L"Type"));
  EXPECT_STREQ(L"256x128", map->getString(L"Atlas Size"));
  // The diffuse channel is built from two sources, so the name lists the diffuse and the opacity
  // texture in that order, with a marker where one is absent. The normal channel has one source
  // and no separator.
  EXPECT_STREQ(L"/d.png;<DEFAULT>", map->getString(L"Source Texture Name"));
  EXPECT_STREQ(L"42x42", map->getString(L"Source Size"));
  EXPECT_FALSE(map->hasKey(L"Subtexture Count"));
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> normal(described[NORMAL]->createAttributeMap());
  EXPECT_STREQ(L"Normal", normal->getString(L"Type"));
  EXPECT_STREQ(L"/d.png", normal->getString(L"Source Texture Name"));

  // Two regions: arrays under the report keys, in key order.
  const MaterialPtr second = makeMaterial([&](auto& b) { setMap(b, L"opacityMap", opacity); });
  const std::vector<AtlasRegion> two{regionOf(material), regionOf(second)};
  AtlasLayout twoLayout = oneCellLayout();
  twoLayout.regionSizes.push_back(Dimension{42, 42, 4});
  twoLayout.placements.push_back(cell(64, 128, 0, 64));
  twoLayout.regionOrder.push_back(1);
  const AtlasSet twoSet = writeAtlases(twoLayout, createCutViews(two), two, false, L"");
  ASSERT_EQ(Texture::RGBA8, twoSet.textures[DIFFUSE_OPACITY]->getFormat());
  // The RGB region is opaque over its whole cell in the RGBA atlas.
  for (uint32_t p : {0u, 11u, 40u, 63u})
    EXPECT_EQ(255, pixelAt(twoSet.textures[DIFFUSE_OPACITY], p, p)[3]);
  // The second cell starts at x = 64, so this is already its border, and the opacity value 100 is
  // repeated there as well.
  EXPECT_EQ(100, pixelAt(twoSet.textures[DIFFUSE_OPACITY], 64, 0)[3]);
  // Gaps in an RGBA atlas are fully transparent.
  EXPECT_EQ(0, pixelAt(twoSet.textures[DIFFUSE_OPACITY], 200, 100)[3]);
  const auto twoDescribed = describeAtlases(twoSet);
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> twoMap(twoDescribed[DIFFUSE_OPACITY]->createAttributeMap());
  EXPECT_EQ(2, twoMap->getInt(L"Subtexture Count"));
  size_t keyCount = 0;
  const wchar_t* const* keys = twoMap->getKeys(&keyCount);
  // The map answers its keys in an order of its own: compared as a set.
  const std::set<std::wstring> keySet(keys, keys + keyCount);
  EXPECT_EQ((std::set<std::wstring>{L"Type", L"Atlas Size", L"Subtexture Count", L"Patch Position", L"Patch Size",
                                    L"Source Size", L"Source Texture Name"}),
            keySet);
  const auto strings = [&](const wchar_t* key) {
    size_t n = 0;
    const wchar_t* const* values = twoMap->getStringArray(key, &n);
    return std::vector<std::wstring>(values, values + n);
  };
  // Patch positions are those of the region inside its border: 0 + 11 and 64 + 11.
  EXPECT_EQ((std::vector<std::wstring>{L"11,11", L"75,11"}), strings(L"Patch Position"));
  EXPECT_EQ((std::vector<std::wstring>{L"42x42", L"42x42"}), strings(L"Patch Size"));
  EXPECT_EQ((std::vector<std::wstring>{L"42x42", L"42x42"}), strings(L"Source Size"));
  EXPECT_EQ((std::vector<std::wstring>{L"/d.png;<DEFAULT>", L"<DEFAULT>;/o.png"}), strings(L"Source Texture Name"));
}

TEST_F(TextureAtlasTest, SmallViewsMakeASmallerChannelAndAreResizedOnlyWhenNeeded) {
  // Region 0 is 64 × 64 with a 16 × 16 normal map; region 1 has no normal map
  // (32 × 32 constant). Normal scale: min(16/64, 32/32) → 1/4.
  const auto d64 = vrdtest::makePatternTexture(L"memory://1/d.png", 64, 64, Texture::RGB8, vrdtest::coordinatePixel);
  const auto n16 = makeUniformTexture(L"memory://1/n.png", 16, 16, Texture::RGB8, {1, 2, 3});
  const MaterialPtr a = makeMaterial([&](auto& b) {
    setMap(b, L"diffuseMap", d64);
    setMap(b, L"normalMap", n16);
  });
  const MaterialPtr b = makeMaterial([](auto&) {});
  const std::vector<AtlasRegion> regions{regionOf(a), regionOf(b)};
  AtlasLayout layout;
  layout.width = 256;
  layout.height = 128;
  layout.regionSizes = {Dimension{64, 64, 4}, Dimension{32, 32, 4}};
  layout.placements = {cell(0, 128, 0, 128), cell(128, 192, 0, 64)};
  layout.regionOrder = {0, 1};
  const ChannelViews views = createCutViews(regions);
  EXPECT_DOUBLE_EQ(0.25, computeScale(views.views[NORMAL], layout.regionSizes));
  // Both diffuse views already have the size of their regions, so the small normal map does not
  // affect this channel.
  EXPECT_DOUBLE_EQ(1.0, computeScale(views.views[DIFFUSE_OPACITY], layout.regionSizes));
  const int before = rawEncodes();
  const AtlasSet set = writeAtlases(layout, views, regions, false, L"");
  // Normal: region 0 (16 = 64/4, kept), region 1 (32 → 8, resized); diffuse: none.
  EXPECT_EQ(before + 1, rawEncodes());
  ASSERT_TRUE(set.textures[NORMAL]);
  // The channel shrinks as a whole: a 256 x 128 layout at scale 1/4 becomes 64 x 32, and the cells
  // shrink with it.
  EXPECT_EQ(64u, set.textures[NORMAL]->getWidth());
  EXPECT_EQ(32u, set.textures[NORMAL]->getHeight());
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), pixelAt(set.textures[NORMAL], 16, 16));
  // Region 1's cell, 128 to 192 across, now covers 32 to 48, so this is its centre.
  EXPECT_EQ((std::vector<uint8_t>{127, 127, 255}), pixelAt(set.textures[NORMAL], 40, 8));
}

} // namespace

namespace {

// Regions the packer leaves on a second page are not drawn: their
// coordinates belong to that page and would overwrite page-0 regions.
TEST_F(TextureAtlasTest, RegionsBeyondThePageAreLeftOut) {
  constexpr size_t regionCount = 4100; // 32² cells: 4,096 fit on a 2048² page
  const MaterialPtr untextured = makeMaterial([](auto&) {});
  // Made once and shared by all regions, since the three constant channels are alike for each of
  // them.
  const MaterialViews constants = createMaterialViews(untextured);
  std::vector<AtlasRegion> regions;
  ChannelViews views;
  for (size_t i = 0; i < regionCount; ++i) {
    regions.push_back(regionOf(untextured));
    // The index is split over two colour bytes, because 4,100 values do not fit in one: region
    // 4099 gets 3 and 16. Each region thus has its own colour and an overwritten cell can be told
    // apart.
    views.views[DIFFUSE_OPACITY].push_back(createIdentityView(
        makeUniformTexture(L"memory://1/r.png", 10, 10, Texture::RGB8, {uint8_t(i), uint8_t(i >> 8), 7})));
    for (size_t c = 1; c < CHANNEL_COUNT; ++c)
      views.views[c].push_back(constants[c]);
    views.regionScales.push_back(1.0);
  }
  SingleAtlasPacker packer;
  const AtlasLayout layout = packer.pack(views)[0];
  size_t onLaterPages = 0;
  for (const AtlasPlacement& p : layout.placements)
    onLaterPages += p.page == 0 ? 0 : 1;
  // Confirms the premise of the test: 4,100 regions less the 4,096 that fit leaves 4.
  ASSERT_EQ(4u, onLaterPages);

  vrdtest::RecordingLogHandler handler;
  // The lambda limits the recording to the writeAtlases call, so messages from setup cannot enter
  // the comparison.
  const AtlasSet set = [&] {
    vrdtest::ScopedLogHandler scoped(handler);
    return writeAtlases(layout, views, regions, false, L"");
  }();
  EXPECT_EQ(std::vector<std::wstring>{L"TextureAtlas: 4 regions did not fit on the atlas page and were left out"},
            handler.texts());
  ASSERT_TRUE(set.textures[DIFFUSE_OPACITY]);
  EXPECT_EQ(2048u, set.textures[DIFFUSE_OPACITY]->getWidth());
  for (size_t i = 0; i < regionCount; ++i) {
    const AtlasPlacement& p = layout.placements[i];
    if (p.page != 0)
      continue;
    // An offset of 16 is the middle of a 32-pixel cell. A 10-pixel region centred there spans 11
    // to 20, so the sample hits the region and not its border.
    ASSERT_EQ((std::vector<uint8_t>{uint8_t(i), uint8_t(i >> 8), 7}),
              pixelAt(set.textures[DIFFUSE_OPACITY], p.x0 + 16, p.y0 + 16))
        << i;
  }
  // Left-out regions keep an entry, so a mapping can still be found by its region's index.
  EXPECT_EQ(regionCount, set.mappings.size());
}

// A channel scale of 1/32 rounds a small region to nothing: it still gets a
// pixel, and nothing is written outside its cell.
TEST_F(TextureAtlasTest, RegionsScaledBelowOnePixelStayInTheirCell) {
  const MaterialPtr untextured = makeMaterial([](auto&) {});
  const MaterialPtr small = makeMaterial([](auto& b) {
    setMap(b, L"diffuseMap", makeUniformTexture(L"memory://1/s.png", 15, 15, Texture::RGB8, {9, 8, 7}));
  });
  const std::vector<AtlasRegion> regions{regionOf(untextured), regionOf(small)};
  AtlasLayout layout;
  layout.width = 4096;
  layout.height = 2048;
  layout.regionSizes = {Dimension{1024, 1024, 4}, Dimension{15, 15, 4}};
  layout.placements = {cell(0, 2048, 0, 2048), cell(2048, 2112, 0, 64)};
  layout.regionOrder = {0, 1};
  const ChannelViews views = createCutViews(regions);
  // The 32-pixel constant against a 1024-pixel region gives 1/32, while the small texture matches
  // its region at 1. The smallest ratio wins for the whole channel.
  EXPECT_DOUBLE_EQ(1.0 / 32, computeScale(views.views[DIFFUSE_OPACITY], layout.regionSizes));
  const AtlasSet set = writeAtlases(layout, views, regions, false, L"");
  const auto& atlas = set.textures[DIFFUSE_OPACITY];
  ASSERT_TRUE(atlas);
  EXPECT_EQ(128u, atlas->getWidth());
  EXPECT_EQ(64u, atlas->getHeight());
  EXPECT_EQ((std::vector<uint8_t>{255, 255, 255}), pixelAt(atlas, 63, 63));
  // The small cell, 2048 to 2112 by 0 to 64, shrinks to columns 64 to 65 and rows 0 to 1. Its
  // region would be 15 / 32 of a pixel, yet both sampled corners must show its colour.
  EXPECT_EQ((std::vector<uint8_t>{9, 8, 7}), pixelAt(atlas, 64, 0));
  EXPECT_EQ((std::vector<uint8_t>{9, 8, 7}), pixelAt(atlas, 65, 1));
  // First column to the right of the small cell; the row check after it looks just below. Both
  // must still be background.
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0}), pixelAt(atlas, 66, 0));
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0}), pixelAt(atlas, 64, 2));
}

} // namespace

namespace {

// Random scenes are rebuilt independently by a Python script and compared with the written atlas.
// The scenes are gathered into one input text so that a single process serves them all.
TEST_F(TextureAtlasTest, SeededScenesMatchANumpyRebuild) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  // A fixed seed repeats the same scenes on every run with a given standard library. The draws
  // form one sequence, so adding or moving one changes every scene after it.
  std::mt19937 random(1217);
  // Sides and cuts of at least 32 pixels: no channel is scaled.
  std::uniform_int_distribution<int> side(64, 120), count(1, 8), byte(0, 255), coin(0, 1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int scenes = 12;
  std::string input;
  for (int scene = 0; scene < scenes; ++scene) {
    SCOPED_TRACE(scene);
    std::vector<AtlasRegion> regions;
    const int n = count(random);
    for (int i = 0; i < n; ++i) {
      const uint32_t w = side(random), h = side(random);
      auto noise = [&](size_t bytes) {
        std::vector<uint8_t> v(bytes);
        for (uint8_t& b : v)
          b = uint8_t(byte(random));
        return v;
      };
      const auto diffuse = vrdtest::makeTexture(L"memory://1/d.png", w, h, Texture::RGB8, noise(size_t(w) * h * 3));
      const bool withOpacity = coin(random) == 1;
      const auto opacity =
          withOpacity ? vrdtest::makeTexture(L"memory://1/o.png", w, h, Texture::RGB8, noise(size_t(w) * h * 3))
                      : nullptr;
      const MaterialPtr material = makeMaterial([&](auto& b) {
        setMap(b, L"diffuseMap", diffuse);
        if (opacity)
          setMap(b, L"opacityMap", opacity);
      });
      const bool cut = coin(random) == 1;
      // A cut starts in the first half of the texture and spans at least half of it without
      // passing 1: with u0 = 0.2, u1 lies between 0.7 and 1. Uncut regions end at u = 1.5, which
      // repeats the texture and keeps the view whole.
      const double u0 = cut ? unit(random) * 0.5 : 0, v0 = cut ? unit(random) * 0.5 : 0;
      const double u1 = cut ? u0 + 0.5 + unit(random) * (0.5 - u0) : 1.5;
      const double v1 = cut ? v0 + 0.5 + unit(random) * (0.5 - v0) : 1.0;
      regions.push_back(regionOf(material, u0, v0, u1, v1));
    }
    const ChannelViews views = createCutViews(regions);
    const AtlasLayout layout = SingleAtlasPacker().pack(views)[0];
    const AtlasSet set = writeAtlases(layout, views, regions, false, L"");
    const auto& atlas = set.textures[DIFFUSE_OPACITY];
    ASSERT_TRUE(atlas);
    const uint32_t atlasBytes = Texture::getBytesPerPixel(atlas->getFormat());
    // A scene begins with one line holding the atlas width, height, bytes per pixel and its pixels
    // in hex. One line per region follows, then "end". The script depends on this order.
    input += std::to_string(atlas->getWidth()) + " " + std::to_string(atlas->getHeight()) + " " +
             std::to_string(atlasBytes) + " " + vrdtest::hexOf(atlas->getBuffer(), atlas->getBufferSize()) + "\n";
    for (size_t i = 0; i < regions.size(); ++i) {
      const AtlasPlacement& p = layout.placements[i];
      // A region on a later page would not be drawn, and the rebuild would then differ for a
      // reason this test is not about.
      ASSERT_EQ(0, p.page);
      const TextureViewPtr& view = views.views[DIFFUSE_OPACITY][i];
      // The uncut texture is sent, with diffuse and opacity already combined, so the script has to
      // repeat the cut itself.
      const auto full = createMaterialViews(regions[i].material)[DIFFUSE_OPACITY]->getTexture();
      // Turns the fractional offset back into a pixel column. Rounding is needed because the
      // product can land just below the whole number, and truncation would then be off by one.
      const uint32_t cx0 = uint32_t(std::lround(view->offsetU() * full->getWidth()));
      const uint32_t cy0 = uint32_t(std::lround(view->offsetV() * full->getHeight()));
      // Eleven numbers per region: cell bounds, full texture size, bytes per pixel, then the cut
      // as start and end along x and y, with exclusive ends.
      for (uint32_t v : {p.x0, p.x1, p.y0, p.y1, full->getWidth(), full->getHeight(),
                         uint32_t(Texture::getBytesPerPixel(full->getFormat())), cx0, cx0 + view->width(), cy0,
                         cy0 + view->height()})
        input += std::to_string(v) + " ";
      input += vrdtest::hexOf(full->getBuffer(), full->getBufferSize()) + "\n";
    }
    input += "end\n";
  }
  std::istringstream answers(vrdtest::runPython(vrdtest::ATLAS_ORACLE, input));
  std::string answer;
  for (int scene = 0; scene < scenes; ++scene) {
    SCOPED_TRACE(scene);
    // Stops if the script gave fewer lines than scenes; going on would compare a stale answer.
    ASSERT_TRUE(std::getline(answers, answer));
    EXPECT_EQ("ok", answer);
  }
  // Extra output also counts as a failure, and the unexpected line is shown in the message.
  EXPECT_FALSE(std::getline(answers, answer)) << answer;
}

} // namespace
