//===- tests/core/atlases/TextureAtlasBuilderTest.cpp - Atlases and cut-outs ===//
//
// Runs the real runtime (built-in shader, extension manager); scaling goes
// through a stand-in raw texture encoder registered under the codecs' id.
//
//===----------------------------------------------------------------------===//
#include "core/atlases/TextureAtlasBuilder.h"

#include "core/entrypoints/RuntimeTestSupport.h"
#include "support/TestLocales.h"
#include "support/Thrown.h"
#include "util/LegacyTextures.h"
#include "util/SimpleTexture.h"
#include "util/TextureInfoHeader.h"
#include "vrd/Init.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

namespace {

using vrd::TextureAtlasBuilder;
using TexturePtr = std::shared_ptr<const util::Texture>;
using Report = std::map<std::wstring, std::vector<std::wstring>>;
using UV = util::Vector2<double>;

/// Output callbacks that keep every statistics record as key → texts.
class StatsCallbacks : public vrdtest::NullSimpleOutputCallbacks {
public:
  // Holds one logStats call. Only the pointer of the index array is kept, not its elements, so a
  // test may compare it with null but must not read through it later.
  struct Record {
    uint64_t handle;
    const uint64_t* indices;
    size_t count;
    vrd::ContentType type;
    Report values;
  };
  // Grows in call order over a whole test. A test that makes several passes either clears it first
  // or reads back() for the newest report.
  std::vector<Record> records;

  // Turns the attribute map into plain text lists: an int 1 becomes {"1"}, a string becomes a list
  // of one, and a string array is copied element by element. The texts are copied, so a record
  // does not depend on the map after the call returns.
  vrd::Status logStats(uint64_t handle, const uint64_t* isIndices, size_t isIndicesCount, vrd::ContentType type,
                       const vrd::AttributeMap* stats) override {
    Record r{handle, isIndices, isIndicesCount, type, {}};
    size_t n = 0;
    const wchar_t* const* keys = stats->getKeys(&n);
    for (size_t k = 0; k < n; ++k) {
      // Taking the reference creates the entry at once, so a key with an empty array still shows
      // up in the record and in comparisons of the whole report.
      std::vector<std::wstring>& out = r.values[keys[k]];
      switch (stats->getType(keys[k])) {
      case vrd::Attributable::PT_INT: out.push_back(std::to_wstring(stats->getInt(keys[k]))); break;
      case vrd::Attributable::PT_STRING: out.push_back(stats->getString(keys[k])); break;
      case vrd::Attributable::PT_STRING_ARRAY: {
        size_t count = 0;
        const wchar_t* const* values = stats->getStringArray(keys[k], &count);
        out.assign(values, values + count);
        break;
      }
      // A value of another type leaves a visible mark, so a comparison of the whole report fails
      // instead of silently missing the key.
      default: out.push_back(L"?");
      }
    }
    records.push_back(r);
    return vrd::STATUS_OK;
  }
};

/// The raw encoder's stand-in: scales a texture so that its larger side is
/// "textureMaxDimension" (box filter) and writes the pixels as one block.
/// With sWriteShort it writes one byte less.
class FakeRawEncoder : public vrdx::Encoder {
public:
  // Static because the encoder is created through the factory and a test never holds the object.
  // It keeps its value between tests, so whoever sets it must set it back.
  static inline bool sWriteShort = false;

  FakeRawEncoder(const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
      : Encoder(L"com.ostrell.vrd.codecs.RAWEncoder", options, callbacks) {}
  vrd::ContentType getContentType() const override { return vrd::CT_TEXTURE; }
  // Reads only the first content, which must be a texture; the reference cast throws std::bad_cast
  // otherwise. The callbacks must be SimpleOutputCallbacks, since the result leaves through open,
  // write and close.
  void encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) override {
    const auto& t = dynamic_cast<const vrdx::Texture&>(*contents.at(0));
    const uint32_t n = static_cast<uint32_t>(getOptions()->getInt(L"textureMaxDimension"));
    const uint32_t W = t.getWidth(), H = t.getHeight(), larger = std::max(W, H);
    // Multiplying before dividing keeps the larger side exact: 197 * 16 / 197 is 16. The smaller
    // side is cut down: 100 x 60 with a limit of 16 gives 16 x 9.
    const uint32_t w = W * n / larger, h = H * n / larger;
    const uint32_t bpp = vrdx::Texture::getBytesPerPixel(t.getFormat());
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * bpp);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        for (uint32_t c = 0; c < bpp; ++c) {
          // The source columns that feed output column x. From 197 to 16 columns, x = 0 covers 0
          // to 11 and x = 1 covers 12 to 23. The max keeps at least one column when scaling up:
          // from 4 to 8, x = 0 would otherwise give the empty range 0 to 0 and a division by zero
          // below.
          const uint32_t x0 = x * W / w, x1 = std::max(x0 + 1, (x + 1) * W / w);
          const uint32_t y0 = y * H / h, y1 = std::max(y0 + 1, (y + 1) * H / h);
          uint64_t sum = 0;
          for (uint32_t yy = y0; yy < y1; ++yy)
            for (uint32_t xx = x0; xx < x1; ++xx)
              sum += t.getBuffer()[(static_cast<size_t>(yy) * W + xx) * bpp + c];
          // The mean is cut down, not rounded. The scaling test computes its expected byte in the
          // same way, so both must change together.
          out[(static_cast<size_t>(y) * w + x) * bpp + c] = static_cast<uint8_t>(sum / ((x1 - x0) * (y1 - y0)));
        }
    auto* callbacks = dynamic_cast<vrd::SimpleOutputCallbacks*>(getCallbacks());
    const uint64_t handle = callbacks->open(getID().c_str(), vrd::CT_TEXTURE, L"scaled.raw");
    (void)callbacks->write(handle, out.data(), out.size() - (sWriteShort ? 1 : 0));
    (void)callbacks->close(handle, nullptr, 0);
  }
};

class FakeRawEncoderFactory : public vrdx::EncoderFactory {
public:
  // describe() has to be static: it runs to build the argument of the base constructor, before any
  // part of this object exists.
  FakeRawEncoderFactory() : EncoderFactory(describe()) {}
  vrdx::Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override {
    return new FakeRawEncoder(options, callbacks);
  }

private:
  static const vrd::EncoderInfo* describe() {
    vrdx::EncoderInfoBuilder builder;
    builder.setID(L"com.ostrell.vrd.codecs.RAWEncoder");
    builder.setName(L"raw");
    builder.setDescription(L"raw");
    builder.setType(vrd::CT_TEXTURE);
    // The option needs a real value from the caller: with the default 0, encode computes both
    // output sides as 0 and writes no pixels.
    vrdtest::MapPtr defaults =
        vrdtest::makeOptions([](vrd::AttributeMapBuilder& b) { (void)b.setInt(L"textureMaxDimension", 0); });
    // release() gives up the map, so the smart pointer does not destroy it when describe()
    // returns.
    builder.setDefaultOptions(defaults.release());
    return builder.createAndReset();
  }
};

// Gives each position and channel a reproducible byte, so that a shifted or skewed copy shows up
// in a comparison. Sums wrap at 256. For x = 2, y = 3, c = 1 it is 14 + 39 + 61 + 1 = 115.
uint8_t patternByte(uint32_t x, uint32_t y, uint32_t c) {
  return static_cast<uint8_t>(x * 7 + y * 13 + c * 61 + (x * y) % 5);
}

// Fills the pixels row by row from patternByte. Formats 1, 2 and 3 take as many bytes per pixel as
// their number, and any other format takes 4. The buffer is passed on to SimpleTexture and is not
// freed here.
TexturePtr makeTexture(const std::wstring& name, uint32_t w, uint32_t h, int32_t format) {
  const size_t bpp = format == 1 ? 1 : format == 2 ? 2 : format == 3 ? 3 : 4;
  auto* pixels = new uint8_t[w * h * bpp];
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (uint32_t c = 0; c < bpp; ++c)
        pixels[(static_cast<size_t>(y) * w + x) * bpp + c] = patternByte(x, y, c);
  return std::make_shared<util::SimpleTexture>(name, w, h, format, pixels);
}

struct TextureSize {
  uint32_t w, h;
  int32_t format;
};
// Decodes size and format from the bytes of the info header, so source textures, atlases and
// scaled copies are all measured in the same way.
TextureSize sizeOf(const TexturePtr& t) {
  const uint8_t* h = t->getInfo()->mData;
  return {util::TextureInfoHeader::readU32(h, util::TextureInfoHeader::WIDTH),
          util::TextureInfoHeader::readU32(h, util::TextureInfoHeader::HEIGHT),
          util::TextureInfoHeader::readI32(h, util::TextureInfoHeader::FORMAT)};
}

/// A quad whose uv set \p set holds the four corners (u0, v0) … (u1, v1).
std::shared_ptr<const util::Mesh> quad(double u0, double u1, double v0, double v1, uint32_t set = 0) {
  util::MeshFace face(util::IndexList{0, 1, 2, 3});
  const uint32_t uvIndices[] = {0, 1, 2, 3};
  // The uv indices equal the corner indices, so entry k of the uv set belongs to corner k. The
  // tests rely on this order: 0 is (u0, v0), 1 is (u1, v0), 2 is (u1, v1).
  face.mIndexLayers.setLayer(set, uvIndices, 4);
  auto mesh = std::make_shared<util::Mesh>(
      "quad", std::vector<util::Vector3<double>>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
      std::vector<util::MeshFace>{face});
  mesh->mUVSets[set] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  return mesh;
}

// Puts the texture into item 0 of the default shader's "diffuseMap", with the texture's name as
// its string. The tests read the same slot back with util::getLegacyTexture(material, 0).
util::Material colormapMaterial(const TexturePtr& texture) {
  util::Material m(util::Shader::getDefaultShader());
  const uint64_t key = util::Shader::getDefaultShader().getKeyIndex(L"diffuseMap");
  m.setTextureArrayItem(key, 0, texture, texture->getName());
  return m;
}

// The results of one process call. Entry i of the meshes, materials or regions belongs to input i,
// and the containers stay empty when no use was moved to an atlas.
struct Pass {
  TextureAtlasBuilder::MeshCopies meshes;
  TextureAtlasBuilder::MaterialCopies materials;
  TextureAtlasBuilder::TextureRegions regions;
  int32_t created = 0;
};

// The runtime is shared by the whole suite, so an encoder factory registered by one test stays
// known to the tests after it. The callbacks are new for each test.
class TextureAtlasBuilderTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Starts as an error, so the assertion below also fails if init returns without writing a
    // status.
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    sHandle = vrd::init(nullptr, 0, vrd::LOG_FATAL, &status);
    ASSERT_EQ(status, vrd::STATUS_OK);
  }
  static void TearDownTestSuite() {
    // init may have failed in the set-up, in which case there is no handle to destroy.
    if (sHandle != nullptr)
      sHandle->destroy();
    sHandle = nullptr;
  }

  // Runs one pass with fresh result containers but appends to the shared records. The builder
  // belongs to the caller because it remembers its atlases between passes. A maxTex of 0 sets no
  // size limit.
  Pass process(TextureAtlasBuilder& builder, const std::vector<std::shared_ptr<const util::Mesh>>& meshes,
               const std::vector<util::Material>& materials, bool atlases, bool force = false, uint32_t maxTex = 0) {
    Pass r;
    r.created =
        builder.process(meshes, materials, r.meshes, r.materials, r.regions, &mCallbacks, atlases, force, maxTex);
    return r;
  }

  static const vrd::Object* sHandle;
  StatsCallbacks mCallbacks;
};

const vrd::Object* TextureAtlasBuilderTest::sHandle = nullptr;

// Points at the first byte of a pixel, counting rows in memory order. Suited to formats 1, 3 and 4
// only, since every format other than 1 and 3 is taken as 4 bytes per pixel.
const uint8_t* pixelAt(const TexturePtr& t, uint32_t x, uint32_t y) {
  const TextureSize s = sizeOf(t);
  const uint32_t bpp = s.format == 1 ? 1 : s.format == 3 ? 3 : 4;
  return t->getData()->mData + (static_cast<size_t>(y) * s.w + x) * bpp;
}

// Test that nothing qualifying answers 0 with empty maps and only the
// refusal report, and that without callbacks nothing is reported.
TEST_F(TextureAtlasBuilderTest, NothingQualifies) {
  // The third argument switches on the border around each placement, the fourth the handling of
  // repeating textures through regions.
  TextureAtlasBuilder builder(2048, 2048, true, false);
  const util::Material plain(util::Shader::getDefaultShader());
  Pass r = process(builder, {quad(0, 1, 0, 1)}, {plain}, true);
  EXPECT_EQ(r.created, 0);
  EXPECT_TRUE(r.meshes.empty() && r.materials.empty() && r.regions.empty());
  // A material without a texture is not a refusal, so not even a report is written.
  EXPECT_TRUE(mCallbacks.records.empty());

  const TexturePtr grey16 = makeTexture(L"g16", 8, 8, 2);
  r = process(builder, {quad(0, 1, 0, 1)}, {colormapMaterial(grey16)}, true);
  EXPECT_EQ(r.created, 0);
  EXPECT_TRUE(r.meshes.empty() && r.materials.empty());
  ASSERT_EQ(mCallbacks.records.size(), 1u);
  EXPECT_EQ(
      mCallbacks.records[0].values,
      (Report{{L"Textures not added to atlas: ", {L"1"}}, {L"Name", {L"g16"}}, {L"Reason", {L"texture format"}}}));
  TextureAtlasBuilder::MeshCopies m;
  TextureAtlasBuilder::MaterialCopies mat;
  TextureAtlasBuilder::TextureRegions reg;
  // The same refused input without callbacks: the answer is still 0, and the record count below
  // stays at the one from the pass before.
  EXPECT_EQ(builder.process({quad(0, 1, 0, 1)}, {colormapMaterial(grey16)}, m, mat, reg, nullptr, true, false, 0), 0);
  EXPECT_EQ(mCallbacks.records.size(), 1u);
}

// Test a cut-out of the used half of a texture: atlas size and name, uv
// mapped onto [0, 1], pixels equal to the crop, the slot and its URI; the
// given mesh and material stay as they were.
TEST_F(TextureAtlasBuilderTest, CutOutOfTheUsedPart) {
  TextureAtlasBuilder builder(2048, 2048, false, false);
  const TexturePtr t = makeTexture(L"photo", 1024, 1024, 3);
  // The range 0.25 to 0.75 of 1024 columns is columns 256 to 767, hence an atlas 512 wide; v uses
  // all 1024 rows.
  const auto mesh = quad(0.25, 0.75, 0, 1);
  const util::Material material = colormapMaterial(t);
  Pass r = process(builder, {mesh}, {material}, false);
  ASSERT_EQ(r.created, 1);
  const TexturePtr atlas = util::getLegacyTexture(r.materials.at(0), 0);
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(sizeOf(atlas).w, 512u);
  EXPECT_EQ(sizeOf(atlas).h, 1024u);
  EXPECT_EQ(sizeOf(atlas).format, 3);
  const auto uri = vrdx::URI::create(atlas->getName());
  EXPECT_EQ(uri->getScheme(), L"memory");
  EXPECT_NE(atlas->getName().find(L".raw?name=textureatlas_0"), std::wstring::npos) << atlas->getName();
  const uint64_t diffuse = util::Shader::getDefaultShader().getKeyIndex(L"diffuseMap");
  EXPECT_EQ(r.materials.at(0).findStrings(diffuse)[0], L"<generated texture atlas>");
  const std::vector<UV> uvs = r.meshes.at(0)->mUVSets[0];
  // Exact equality works because the border is off and the crop fills the atlas: u = 0.75 becomes
  // (0.75 - 0.25) * 1024 / 512 = 1.
  EXPECT_EQ(uvs, (std::vector<UV>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  // First, middle and last rows and columns; atlas column x must hold source column x + 256.
  for (uint32_t y : {0u, 511u, 1023u})
    for (uint32_t x : {0u, 100u, 511u})
      EXPECT_EQ(std::memcmp(pixelAt(atlas, x, y), pixelAt(t, x + 256, y), 3), 0) << x << " " << y;
  EXPECT_EQ(mesh->mUVSets[0][1], (UV{0.75, 0}));
  EXPECT_EQ(util::getLegacyTexture(material, 0), t);
  ASSERT_EQ(mCallbacks.records.size(), 1u);
  // The atlas name is itself a key, and the other lists run in parallel, one entry for each placed
  // texture.
  EXPECT_EQ(mCallbacks.records[0].values, (Report{{L"textureatlas_0", {L"1 textures, size 512x1024x3"}},
                                                  {L"Name", {L"photo"}},
                                                  {L"Source size", {L"1024 1024"}},
                                                  {L"Pos in atlas", {L"0 0"}},
                                                  {L"Size in atlas", {L"512 1024"}}}));
  EXPECT_EQ(mCallbacks.records[0].handle, 0u);
  EXPECT_EQ(mCallbacks.records[0].indices, nullptr);
  EXPECT_EQ(mCallbacks.records[0].count, 0u);
  EXPECT_EQ(mCallbacks.records[0].type, vrd::CT_TEXTURE);
}

// Test a texture used whole with the border on: no cut-out unless forced.
TEST_F(TextureAtlasBuilderTest, WholeTextureCutOutOnlyWhenForced) {
  const TexturePtr t = makeTexture(L"whole", 256, 256, 4);
  TextureAtlasBuilder builder(2048, 2048, true, false);
  EXPECT_EQ(process(builder, {quad(0, 1, 0, 1)}, {colormapMaterial(t)}, false).created, 0);
  Pass forced = process(builder, {quad(0, 1, 0, 1)}, {colormapMaterial(t)}, false, true);
  ASSERT_EQ(forced.created, 1);
  // The border is log2(2048) + 1 = 12 pixels on each side, so the cut-out is 256 + 24 = 280 wide.
  EXPECT_EQ(sizeOf(util::getLegacyTexture(forced.materials.at(0), 0)).w, 256u + 2 * 12);
}

// Test the uv range rule: the tolerance, a range over a tile border, and a
// range in the next tile shifted back.
TEST_F(TextureAtlasBuilderTest, UVRanges) {
  struct Case {
    double u0, u1;
    bool fits;
  };
  // In order: just below 0 within the tolerance, just above 1 within it, across the tile border at
  // 1, and wholly inside the next tile, which moves back by 1.
  const Case cases[] = {{-0.00005, 0.7, true}, {0.3, 1.00005, true}, {0.2, 1.3, false}, {1.0, 2.0, true}};
  for (const Case& c : cases) {
    mCallbacks.records.clear();
    // A new builder for each case, so that no placement from an earlier range can be reused.
    TextureAtlasBuilder builder(2048, 2048, false, false);
    const TexturePtr t = makeTexture(L"t", 64, 64, 1);
    Pass r = process(builder, {quad(c.u0, c.u1, 0, 1)}, {colormapMaterial(t)}, true, true);
    EXPECT_EQ(r.created, c.fits ? 1 : 0) << c.u0 << " " << c.u1;
    if (!c.fits) {
      ASSERT_EQ(mCallbacks.records.size(), 1u);
      EXPECT_EQ(mCallbacks.records[0].values.at(L"Reason"), std::vector<std::wstring>{L"uv range"});
    } else {
      for (const UV& uv : r.meshes.at(0)->mUVSets[0]) {
        // A tolerated overshoot such as -0.00005 may survive the mapping, so the bounds allow a
        // little room beyond 0 and 1.
        EXPECT_GE(uv.x, -0.001) << c.u0;
        EXPECT_LE(uv.x, 1.001) << c.u1;
      }
    }
  }
}

// Test the refusals: a transform, two formats, a texture too wide for the
// atlas with its border, and one texture refused on two meshes for two
// reasons in one row.
TEST_F(TextureAtlasBuilderTest, Refusals) {
  TextureAtlasBuilder builder(2048, 2048, true, false);
  const uint64_t trafoKey = util::Shader::getDefaultShader().getKeyIndex(L"colormapTrafo");
  const TexturePtr shared = makeTexture(L"shared", 32, 32, 3);
  util::Material transformed = colormapMaterial(shared);
  transformed.setFloatArray(trafoKey, {2, 1, 0, 0, 0});
  // With a border of 12 on both sides the wide texture needs 2048 + 24 = 2072 columns, more than
  // the atlas has. Such a size refusal is reported as "texture format" too.
  const TexturePtr grey16 = makeTexture(L"grey16", 4, 4, 2), float32 = makeTexture(L"float32", 4, 4, 5),
                   wide = makeTexture(L"wide", 2048, 1, 1);
  // Meshes and materials pair up by position. The texture "shared" is used twice, once with a
  // range over the tile border and once with a transform.
  Pass r =
      process(builder, {quad(0.2, 1.3, 0, 1), quad(0, 1, 0, 1), quad(0, 1, 0, 1), quad(0, 1, 0, 1), quad(0, 1, 0, 1)},
              {colormapMaterial(shared), transformed, colormapMaterial(grey16), colormapMaterial(float32),
               colormapMaterial(wide)},
              true);
  EXPECT_EQ(r.created, 0);
  ASSERT_EQ(mCallbacks.records.size(), 1u);
  const Report& report = mCallbacks.records[0].values;
  // Counts textures, not uses: five uses, but "shared" is one row whose reasons are joined with a
  // semicolon.
  EXPECT_EQ(report.at(L"Textures not added to atlas: "), std::vector<std::wstring>{L"4"});
  // Collected by name, so the test does not depend on the order of the rows.
  std::map<std::wstring, std::wstring> reasons;
  for (size_t i = 0; i < report.at(L"Name").size(); ++i)
    reasons[report.at(L"Name")[i]] = report.at(L"Reason")[i];
  EXPECT_EQ(reasons, (std::map<std::wstring, std::wstring>{{L"shared", L"uv range; layer trafo"},
                                                           {L"grey16", L"texture format"},
                                                           {L"float32", L"texture format"},
                                                           {L"wide", L"texture format"}}));
}

// Test repeating textures: the whole width in region mode, coordinates kept,
// faces pointing at the region.
TEST_F(TextureAtlasBuilderTest, RepeatingTexturesGetRegions) {
  TextureAtlasBuilder builder(2048, 2048, true, true);
  const TexturePtr t = makeTexture(L"brick", 64, 64, 4);
  const TexturePtr other = makeTexture(L"other", 128, 128, 4);
  // The brick repeats five times in u but uses only a quarter of its height in v.
  Pass r =
      process(builder, {quad(0, 5, 0.25, 0.5), quad(0, 1, 0, 1)}, {colormapMaterial(t), colormapMaterial(other)}, true);
  ASSERT_EQ(r.created, 1);
  const auto& sets = r.regions.at(0);
  ASSERT_EQ(sets.size(), 1u);
  ASSERT_EQ(sets[0].regions.size(), 2u);
  // Region 0 is the whole image, so the region of a placed texture starts at index 1 and the faces
  // below point at 1.
  EXPECT_EQ(sets[0].regions[0], (std::array<double, 4>{0, 0, 1, 1}));
  EXPECT_EQ(sets[0].faceRegions, std::vector<int32_t>{1});
  const TexturePtr atlas = util::getLegacyTexture(r.materials.at(0), 0);
  const auto& region = sets[0].regions[1];
  const double wa = sizeOf(atlas).w, ha = sizeOf(atlas).h;
  EXPECT_EQ(region[2] - region[0], 64 / wa);
  // A quarter of the 64 rows is 16; only the used part in v is packed, while u takes the full 64
  // columns.
  EXPECT_EQ(region[3] - region[1], 16 / ha);
  const std::vector<UV>& uvs = r.meshes.at(0)->mUVSets[0];
  // u keeps its 0 to 5 and repeats inside the region, while v is stretched from 0.25 to 0.5 onto 0
  // to 1.
  EXPECT_EQ(uvs[0].x, 0);
  EXPECT_EQ(uvs[1].x, 5);
  EXPECT_EQ(uvs[0].y, 0);
  EXPECT_EQ(uvs[2].y, 1);
  // The other texture is used whole: one tile wide, so it gets a region too.
  EXPECT_EQ(r.regions.at(1).at(0).faceRegions, std::vector<int32_t>{1});
}

// Test a second pass: the same texture and range reuse the placement; a new
// texture continues the numbering.
TEST_F(TextureAtlasBuilderTest, LaterPassesReusePlacements) {
  TextureAtlasBuilder builder(2048, 2048, true, false);
  const TexturePtr a = makeTexture(L"a", 100, 60, 3), b = makeTexture(L"b", 30, 30, 3);
  const std::vector<std::shared_ptr<const util::Mesh>> meshes{quad(0, 1, 0, 1), quad(0, 1, 0, 1)};
  Pass first = process(builder, meshes, {colormapMaterial(a), colormapMaterial(b)}, true);
  ASSERT_EQ(first.created, 1);
  const TexturePtr atlas = util::getLegacyTexture(first.materials.at(0), 0);
  // This range lies inside the whole-texture placement of the first pass, so no atlas is created,
  // yet the material is still pointed at the existing one.
  Pass second = process(builder, {quad(0.1, 0.9, 0.2, 0.8)}, {colormapMaterial(a)}, true);
  EXPECT_EQ(second.created, 0);
  EXPECT_EQ(util::getLegacyTexture(second.materials.at(0), 0), atlas);
  Pass third = process(builder, {quad(0, 1, 0, 1)}, {colormapMaterial(makeTexture(L"c", 20, 20, 3))}, true, true);
  ASSERT_EQ(third.created, 1);
  EXPECT_NE(util::getLegacyTexture(third.materials.at(0), 0)->getName().find(L"name=textureatlas_1"),
            std::wstring::npos);
  // Counts over the life of the builder, not for the last pass.
  EXPECT_EQ(builder.getAtlasCount(), 2);
}

// Test the pixels of a packed atlas with borders: each region equals its
// source, the border repeats edge pixels and corners, the slot is filled, and
// the nearest texel at each new uv is the source texel at the old uv.
TEST_F(TextureAtlasBuilderTest, PixelsAndBorders) {
  for (int32_t format : {1, 3, 4}) {
    const uint32_t bpp = format == 1 ? 1 : format == 3 ? 3 : 4;
    TextureAtlasBuilder builder(1024, 1024, true, false);
    const TexturePtr a = makeTexture(L"a", 40, 30, format), b = makeTexture(L"b", 17, 9, format);
    const std::vector<std::shared_ptr<const util::Mesh>> meshes{quad(0, 1, 0, 1), quad(0, 1, 0, 1)};
    Pass r = process(builder, meshes, {colormapMaterial(a), colormapMaterial(b)}, true);
    ASSERT_EQ(r.created, 1);
    const TexturePtr atlas = util::getLegacyTexture(r.materials.at(0), 0);
    EXPECT_EQ(util::getLegacyTexture(r.materials.at(1), 0), atlas);
    // Records pile up over the three formats, so only the newest one belongs to this pass.
    const auto& report = mCallbacks.records.back().values;
    for (size_t m = 0; m < 2; ++m) {
      // The packing order may differ from the input order, so the source is found by its name in
      // the report row.
      const TexturePtr src = report.at(L"Name")[m] == L"a" ? a : b;
      const TextureSize s = sizeOf(src);
      int px = 0, py = 0;
      swscanf(report.at(L"Pos in atlas")[m].c_str(), L"%d %d", &px, &py);
      const uint32_t border = 11; // log2(1024) + 1
      // Signed counters, because the walk starts in the border at -11. The reported position is
      // the first pixel of the texture itself, so px + x stays inside the atlas there.
      for (int64_t y = -int64_t(border); y < int64_t(s.h + border); ++y)
        for (int64_t x = -int64_t(border); x < int64_t(s.w + border); ++x) {
          // Clamping names the source pixel that a border pixel must repeat: x = -11 gives column
          // 0, and in a corner both coordinates clamp to the corner pixel.
          const uint32_t sx = static_cast<uint32_t>(std::clamp<int64_t>(x, 0, s.w - 1));
          const uint32_t sy = static_cast<uint32_t>(std::clamp<int64_t>(y, 0, s.h - 1));
          ASSERT_EQ(std::memcmp(pixelAt(atlas, static_cast<uint32_t>(px + x), static_cast<uint32_t>(py + y)),
                                pixelAt(src, sx, sy), bpp),
                    0)
              << format << " " << m << " " << x << " " << y;
        }
      const size_t mesh = src == a ? 0 : 1;
      const TextureSize at = sizeOf(atlas);
      const std::vector<UV>& before = meshes[mesh]->mUVSets[0];
      const std::vector<UV>& after = r.meshes.at(mesh)->mUVSets[0];
      for (size_t k = 0; k < before.size(); ++k) {
        // In atlas pixels each corner must keep its offset in the source: for the 40 wide texture,
        // u = 1 has to land at px + 40.
        EXPECT_NEAR(after[k].x * at.w, px + before[k].x * s.w, 1e-9) << k;
        EXPECT_NEAR(after[k].y * at.h, py + before[k].y * s.h, 1e-9) << k;
      }
    }
  }
}

// Test scaling through the raw encoder: the integer size rule, the report's
// "Scaled size", a short block refused, and the codecs' error without it.
TEST_F(TextureAtlasBuilderTest, ScalingThroughTheRawEncoder) {
  const TexturePtr t = makeTexture(L"big", 197, 197, 3);
  {
    TextureAtlasBuilder builder(2048, 2048, false, false);
    // Has to run before the factory is registered below, because the missing encoder is what it
    // tests. The call is repeated afterwards since thrownText yields only the message, not the
    // status.
    EXPECT_EQ(vrdtest::thrownText<vrdx::StatusException>(
                  [&] { process(builder, {quad(0, 1, 0, 1)}, {colormapMaterial(t)}, true, false, 16); }),
              "Encoder not found. com.ostrell.vrd.codecs.dll needed for texture atlasing.");
    try {
      process(builder, {quad(0, 1, 0, 1)}, {colormapMaterial(t)}, true, false, 16);
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(e.getStatus(), 20);
    }
  }
  // From here on scaling finds an encoder by its id. Nothing in this test removes the factory
  // again.
  vrdx::ExtensionManager::instance().addFactory(new FakeRawEncoderFactory());
  {
    // A limit of 17: the whole texture scaled to 17 × 17.
    TextureAtlasBuilder builder(2048, 2048, false, false);
    mCallbacks.records.clear();
    Pass r = process(builder, {quad(0, 1, 0, 1)}, {colormapMaterial(t)}, true, false, 17);
    ASSERT_EQ(r.created, 1);
    const Report& report = mCallbacks.records.back().values;
    EXPECT_EQ(report.at(L"Scaled size"), std::vector<std::wstring>{L"17 17"});
    EXPECT_EQ(report.at(L"Source size"), std::vector<std::wstring>{L"197 197"});
    EXPECT_EQ(report.at(L"Size in atlas"), std::vector<std::wstring>{L"17 17"});
    // The placement is 17 x 17, but the atlas around it is larger, so the two sizes are checked
    // separately.
    EXPECT_EQ(report.at(L"textureatlas_0"), std::vector<std::wstring>{L"1 textures, size 32x32x3"});
  }
  {
    // 197 × 16 / 197 in integers is 16 (a float scale factor gives 15 and
    // skews every row of the encoder's 16 × 16 block).
    const TexturePtr scaled = TextureAtlasBuilder::scaleTexture(t, 16);
    EXPECT_EQ(sizeOf(scaled).w, 16u);
    EXPECT_EQ(sizeOf(scaled).h, 16u);
    EXPECT_EQ(scaled->getName(), L"big");
    uint64_t sum = 0; // the box filter: pixel (0, 0) averages 12 × 12
    for (uint32_t y = 0; y < 12; ++y)
      for (uint32_t x = 0; x < 12; ++x)
        sum += patternByte(x, y, 0);
    EXPECT_EQ(pixelAt(scaled, 0, 0)[0], static_cast<uint8_t>(sum / 144));
  }
  {
    // A region measured on the scaled copy can be a pixel wider than the
    // cut-out it was packed for: find such a range; the copy stays inside.
    double start = -1;
    int64_t packed = 0;
    // The start stays below 0.5, so the range of width 0.5 never leaves the first tile.
    for (int k = 0; k < 1000 && start < 0; ++k) {
      const double a = k * 0.0005, b = a + 0.5;
      const int64_t s = TextureAtlasBuilder::coveredPixelExtent(197, a, b), o = 197;
      // The scale that brings both the used part and the whole texture under 17. The whole texture
      // decides: 17 / 197 is about 0.086.
      const double p = std::min({1.0, 17.0 / s, 17.0 / o});
      const auto size = static_cast<uint32_t>(std::max(static_cast<int64_t>(197 * p), static_cast<int64_t>(197 * p)));
      const uint32_t scaledWidth = 197 * size / 197;
      // Looks for a range that covers more columns on the scaled copy than were packed. If s is
      // 99, then 99 * 17 / 197 = 8.54 is cut down to 8, while half of 17 scaled columns is already
      // 8.5.
      if (TextureAtlasBuilder::coveredPixelExtent(scaledWidth, a, b) > static_cast<int64_t>(s * p)) {
        start = a;
        packed = static_cast<int64_t>(s * p);
      }
    }
    ASSERT_GE(start, 0);
    TextureAtlasBuilder builder(2048, 2048, false, false);
    mCallbacks.records.clear();
    Pass r = process(builder, {quad(start, start + 0.5, 0, 1)}, {colormapMaterial(t)}, false, true, 17);
    // The atlas counts as created and is reported, although in the end no material points at it.
    ASSERT_EQ(r.created, 1);
    const Report& report = mCallbacks.records.back().values;
    // Position 0 means the text begins this way; the height is left open because the search fixed
    // only the width.
    EXPECT_EQ(report.at(L"textureatlas_0")[0].find(L"1 textures, size " + std::to_wstring(packed) + L"x"), 0u);
    // The placement covers one pixel less than the use: the use keeps its
    // texture.
    EXPECT_TRUE(r.materials.empty());
    int w = 0, h = 0;
    swscanf(report.at(L"Size in atlas")[0].c_str(), L"%d %d", &w, &h);
    EXPECT_EQ(w, packed);
  }
  // The 16 x 16 x 3 block should have 768 bytes; now 767 arrive, and the scaled texture must be
  // refused.
  FakeRawEncoder::sWriteShort = true;
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { TextureAtlasBuilder::scaleTexture(t, 16); }),
            "scaled texture size mismatch");
  FakeRawEncoder::sWriteShort = false;
}

// Test the limits: a size limit inside the two borders refuses, coordinates
// that are not numbers refuse, also when repeating.
TEST_F(TextureAtlasBuilderTest, HostileLimitsAndCoordinates) {
  TextureAtlasBuilder builder(2048, 2048, true, false);
  const TexturePtr t = makeTexture(L"t", 64, 64, 3);
  // The limit of 24 is used up by the two borders of 12, which leaves no pixel for the texture.
  Pass r = process(builder, {quad(0, 1, 0, 1)}, {colormapMaterial(t)}, true, false, 24);
  EXPECT_EQ(r.created, 0);
  ASSERT_EQ(mCallbacks.records.size(), 1u);
  EXPECT_EQ(mCallbacks.records[0].values.at(L"Reason"), std::vector<std::wstring>{L"texture format"});
  for (bool repeating : {false, true}) {
    mCallbacks.records.clear();
    TextureAtlasBuilder b(2048, 2048, true, repeating);
    // quad() creates the mesh as a non-const object and only returns it as const, so writing
    // through the cast is well defined.
    auto mesh = std::const_pointer_cast<util::Mesh>(quad(0, 1, 0, 1));
    // Every ordered comparison with NaN is false, so a test such as u > 1 would let it pass. Only
    // one corner is spoilt; the others still span a valid range.
    mesh->mUVSets[0][2].x = std::nan("");
    Pass n = process(b, {mesh}, {colormapMaterial(t)}, true);
    EXPECT_EQ(n.created, 0);
    ASSERT_EQ(mCallbacks.records.size(), 1u);
    EXPECT_EQ(mCallbacks.records[0].values.at(L"Reason"), std::vector<std::wstring>{L"uv range"});
  }
}

// Test that report numbers do not follow the global locale.
TEST_F(TextureAtlasBuilderTest, ReportsIgnoreTheLocale) {
  const vrdtest::ScopedGlobalLocale grouping(vrdtest::makeGroupingLocale());
  TextureAtlasBuilder builder(4096, 4096, false, false);
  // Sizes of four digits, since a grouping locale would only change numbers from 1000 up.
  const TexturePtr t = makeTexture(L"t", 2000, 1500, 1);
  Pass r = process(builder, {quad(0.25, 0.75, 0, 1)}, {colormapMaterial(t)}, false);
  ASSERT_EQ(r.created, 1);
  EXPECT_EQ(mCallbacks.records.back().values.at(L"textureatlas_0"),
            std::vector<std::wstring>{L"1 textures, size 1000x1500x1"});
  EXPECT_EQ(mCallbacks.records.back().values.at(L"Source size"), std::vector<std::wstring>{L"2000 1500"});
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  const vrdtest::ScopedGlobalLocale de(*german);
  // A new builder is needed: the earlier one already holds this placement and would answer 0
  // created atlases.
  TextureAtlasBuilder again(4096, 4096, false, false);
  ASSERT_EQ(process(again, {quad(0.25, 0.75, 0, 1)}, {colormapMaterial(t)}, false).created, 1);
  EXPECT_EQ(mCallbacks.records.back().values.at(L"Size in atlas"), std::vector<std::wstring>{L"1000 1500"});
}

} // namespace
