//===- tests/core/shapeops/InsertionFixtures.h - Served assets for inserts ===//
//
// Assets served by the fake stream adaptor and decoded from small recipes,
// textures of a chosen pixel format, and a fixture whose current shape is a
// 4 x 4 x 4 scope at the origin over a context that serves them.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CORE_SHAPEOPS_INSERTIONFIXTURES_H
#define VRD_TESTS_CORE_SHAPEOPS_INSERTIONFIXTURES_H

#include "core/processor/AssetRowFixtures.h"

#include "support/ShapeOpsFixture.h"
#include "util/StringConversion.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/TextureBuilder.h"

#include <atomic>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vrdinsert {

using V = util::Vector3<double>;
using vrdtest::EnumArgument;
using vrdtest::ShapeOpsFixture;


using util::Vector3;
using V = Vector3<double>;
using vrdtest::EnumArgument;
using vrdtest::ShapeOpsFixture;

// The function-local static gives the whole test program one counter, atomic because inserts may
// decode on several threads at once. Nothing here sets it back, so a test that counts decodes
// first assigns 0.
inline std::atomic<int>& decodeCount() {
  static std::atomic<int> count{0};
  return count;
}

/// Decodes recipes, one instruction a line: "box X0 Y0 Z0 X1 Y1 Z1" (a
/// closed box), "edge" (one line), "warn TEXT", "throw std TEXT" and
/// "throw other".
class RecipeDecoder final : public vrdx::Decoder {
public:
  vrd::ContentType getContentType() const override { return vrd::CT_GEOMETRY; }
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache*,
              const std::wstring& key, const vrdx::ResolveMap*, std::wstring& warnings) override {
    // Counted before the first line is read, so a recipe that throws counts as a decode too.
    ++decodeCount();
    vrdx::GeometryBuilder geometry;
    for (std::string line; std::getline(stream, line);) {
      std::istringstream words(line);
      std::string op;
      words >> op;
      vrdx::MeshBuilder mesh;
      if (op == "box") {
        double a[3], b[3];
        words >> a[0] >> a[1] >> a[2] >> b[0] >> b[1] >> b[2];
        // The bits of i pick the corner: bit 0 for x, bit 1 for y, bit 2 for z, a set bit taking
        // the second point. For "box 1 0 -1 3 2 1", i = 5 gives (3, 0, 1).
        for (int i = 0; i < 8; ++i) {
          const double v[3] = {(i & 1) ? b[0] : a[0], (i & 2) ? b[1] : a[1], (i & 4) ? b[2] : a[2]};
          mesh.addVertexCoords(v);
        }
        // Each side is wound so that its normal points out of the box: 0, 2, 3, 1 faces -z. This
        // relies on the recipe naming the lower corner first; swapping the bounds of one axis
        // turns the box inside out.
        const std::vector<std::vector<uint32_t>> sides{{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                       {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& side : sides)
          mesh.addFace(side, {}, 0, {}, {});
      } else if (op == "edge") {
        // Two points in one flat array, hence the 6 below; a face of two corners ends up as a line
        // of the mesh.
        const double v[6] = {0, 0, 0, 1, 2, 3};
        mesh.addVertexCoords(v, 6);
        mesh.addFace({0, 1}, {}, 0, {}, {});
      } else if (op == "warn") {
        std::string text;
        // Skipping the blank after the word makes "warn odd" yield "odd", while blanks inside the
        // text stay. Texts of several warn lines are joined without a separator.
        std::getline(words >> std::ws, text);
        warnings += util::toUTF16FromUTF8(text);
        continue;
      } else if (op == "throw") {
        std::string kind, text;
        words >> kind;
        std::getline(words >> std::ws, text);
        if (kind == "std")
          throw std::runtime_error(text);
        // An int does not derive from std::exception, so this reaches the caller's handling of
        // unknown exceptions. Either throw leaves results untouched, even after earlier box lines.
        throw 42;
      } else {
        continue;
      }
      geometry.addMesh(mesh.createSharedAndReset());
    }
    // The meshes of all lines form one geometry, so a recipe yields a single result.
    geometry.setURI(vrdx::URI::create(key));
    results.push_back(geometry.createShared());
  }
};

/// Decodes "rgba" or "rgb" into a 2 x 2 texture of that format.
class FormatTextureDecoder final : public vrdx::Decoder {
public:
  vrd::ContentType getContentType() const override { return vrd::CT_TEXTURE; }
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache*,
              const std::wstring& key, const vrdx::ResolveMap*, std::wstring&) override {
    std::string format;
    stream >> format;
    const bool alpha = format == "rgba";
    // Four pixels of 4 or 3 bytes make 16 or 12, all zeroed by the parentheses. The array is
    // handed to the texture and not freed here. Words other than "rgba" give RGB8.
    auto* pixels = new uint8_t[alpha ? 16 : 12]();
    results.push_back(vrdx::TextureBuilder().createTexture(vrdx::URI::create(key), 2, 2,
                                                           alpha ? vrdx::Texture::RGBA8 : vrdx::Texture::RGB8, pixels));
  }
};

inline void registerDecoders() {
  vrdproc::startFakeRuntime();
  // The initialiser of a static runs once, even with concurrent callers, so building many worlds
  // adds each factory a single time.
  static const bool registered = [] {
    auto& manager = vrdx::ExtensionManager::instance();
    auto* geometry = new vrdtest::FakeFactory(L"test.recipe.box", vrdx::Extension::ET_DECODER, vrd::CT_GEOMETRY, 100.0f);
    // The extension alone selects the decoder, so served keys have to end in .box or .tex.
    geometry->handles = [](const std::shared_ptr<vrdx::URI>& uri) { return uri->getExtension() == L".box"; };
    geometry->makeExtension = [] { return new RecipeDecoder(); };
    manager.addFactory(geometry);
    auto* texture = new vrdtest::FakeFactory(L"test.format.tex", vrdx::Extension::ET_DECODER, vrd::CT_TEXTURE, 100.0f);
    texture->handles = [](const std::shared_ptr<vrdx::URI>& uri) { return uri->getExtension() == L".tex"; };
    texture->makeExtension = [] { return new FormatTextureDecoder(); };
    manager.addFactory(texture);
    return true;
  }();
  (void)registered;
}

// Stores each recipe under its plain key and returns resolve-map entries pointing there: "a.box"
// maps to "fake:a.box". Keys left out have no entry, which is how tests get a missing asset.
inline vrdtest::Entries served(const std::vector<std::pair<std::wstring, std::string>>& assets) {
  registerDecoders();
  vrdtest::Entries entries;
  for (const auto& [key, recipe] : assets) {
    vrdtest::FakeWorld::get().serve(key, recipe);
    entries.push_back({key, L"fake:" + key});
  }
  return entries;
}

/// A world of served assets and a fixture whose current shape is a 4 x 4 x
/// 4 scope at the origin.
struct InsertWorld {
  explicit InsertWorld(const std::vector<std::pair<std::wstring, std::string>>& assets = {})
      : world(served(assets)), fixture(world.mContext) {
    // Only the size is set; tests of stretching and centring compute their expected values from
    // these 4 units.
    fixture.shape().mScopeSize = V(4, 4, 4);
  }
  Shape& shape() { return fixture.shape(); }
  void insert(const std::wstring& key) { fixture.call("i", "string", key); }
  // The type list selects the overload and has to match the arguments in number and order. A
  // cleanup of 1 inserts without clean-up.
  void insert(const std::wstring& key, int32_t up, int32_t mode, int32_t cleanup = 0) {
    fixture.call("i", "string,UpAxisSelector,InsertMode,CleanupMode", key, EnumArgument{up}, EnumArgument{mode},
                 EnumArgument{cleanup});
  }
  // Reads the inserted-geometry cache only. Decoder warnings from inserts without clean-up are
  // missing here, as those go to the fixture's messages.
  std::vector<std::shared_ptr<vrdx::AssetError>> problems() const {
    std::vector<std::shared_ptr<vrdx::AssetError>> out;
    world.mContext->mAssetCaches.mInsertedGeometry.collectProblems(out);
    return out;
  }

  // Has to stay declared before the fixture: members are built in this order, and the fixture's
  // constructor takes the context of world.
  vrdproc::AssetRowWorld world;
  ShapeOpsFixture fixture;
};

} // namespace vrdinsert

#endif // VRD_TESTS_CORE_SHAPEOPS_INSERTIONFIXTURES_H
