//===- tests/core/processor/AssetQueryRowsTest.cpp - Asset queries of rules ===//
#include "AssetRowFixtures.h"

#include "core/processor/AttributeDependencyRecorder.h"
#include "core/values/Constants.h"

#include "util/StringConversion.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/MeshBuilder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using vrdproc::RowRun;

/// Decodes a recipe into geometry, one instruction a line: "box X Y Z" (the
/// box from the origin; a flat one is one face), "group NAME" (a mesh of
/// the box per group; its material named by "mat NAME", repeated as the
/// last one) and typed metadata "int|float|bool|string|ints|floats|bools|
/// strings KEY VALUES...".
class RecipeGeometryDecoder final : public vrdx::Decoder {
public:
  vrd::ContentType getContentType() const override { return vrd::CT_GEOMETRY; }
  // Reads the whole recipe before building any mesh, so the last box line sets the size for all
  // groups, wherever it stands. Metadata goes straight into the geometry builder as it is read.
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache*,
              const std::wstring& key, const vrdx::ResolveMap*, std::wstring&) override {
    ++decodes();
    double x = 1, y = 1, z = 1;
    // Pairs of group name and material name, in recipe order. Repeated group names stay separate
    // entries and become separate meshes.
    std::vector<std::pair<std::wstring, std::wstring>> groups;
    vrdx::GeometryBuilder geometry;
    for (std::string line; std::getline(stream, line);) {
      std::istringstream words(line);
      std::string op, k;
      words >> op;
      if (op == "box")
        words >> x >> y >> z;
      else if (op == "group") {
        words >> k;
        // A new group starts with the material of the one before it: after "group g1", "mat m1",
        // "group g2", the mesh g2 also has m1 until a mat line of its own replaces it.
        groups.push_back({wide(k), groups.empty() ? L"" : groups.back().second});
      } else if (op == "mat") {
        words >> k;
        // Changes the latest group only, so a recipe has to name a group before its first mat
        // line.
        groups.back().second = wide(k);
      } else {
        // Any other word is taken as a metadata type, with the key first and then all remaining
        // words as values. Scalar types read the first value, and at(0) throws if there is none;
        // array types accept an empty list. An unknown type is passed over.
        words >> k;
        std::vector<std::string> values;
        for (std::string v; words >> v;)
          values.push_back(v);
        const std::wstring wk = wide(k);
        if (op == "int")
          geometry.setInt(wk, std::stoi(values.at(0)));
        else if (op == "float")
          geometry.setFloat(wk, std::stod(values.at(0)));
        else if (op == "bool")
          geometry.setBool(wk, static_cast<uint8_t>(std::stoi(values.at(0))));
        else if (op == "string")
          geometry.setString(wk, wide(values.at(0)));
        else if (op == "ints") {
          std::vector<int32_t> v;
          for (const auto& s : values)
            v.push_back(std::stoi(s));
          geometry.setIntArray(wk, v);
        } else if (op == "floats") {
          std::vector<double> v;
          for (const auto& s : values)
            v.push_back(std::stod(s));
          geometry.setFloatArray(wk, v);
        } else if (op == "bools") {
          std::vector<uint8_t> v;
          for (const auto& s : values)
            v.push_back(static_cast<uint8_t>(std::stoi(s)));
          geometry.setBoolArray(wk, v);
        } else if (op == "strings") {
          std::vector<std::wstring> v;
          for (const auto& s : values)
            v.push_back(wide(s));
          geometry.setStringArray(wk, v);
        }
      }
    }
    // A recipe without groups still needs a mesh to carry its box, so it gets one without a name
    // or material.
    if (groups.empty())
      groups.push_back({L"", L""});
    for (const auto& [group, material] : groups) {
      // Eight corners: the first four at height 0, the last four at height y. Only the bottom and
      // top faces are made, which is enough to span the full extents, so an ordinary box counts
      // two faces per group.
      const double corners[] = {0, 0, 0, x, 0, 0, x, 0, z, 0, 0, z, 0, y, 0, 0, y, z, x, y, z, x, y, 0};
      static const uint32_t kBottom[] = {0, 1, 2, 3}, kTop[] = {4, 5, 6, 7};
      vrdx::MeshBuilder mesh;
      mesh.addVertexCoords(corners, 24);
      mesh.addFace(kBottom, 4, nullptr, 0, 0, nullptr, 0, {}, {});
      // With y = 0 the top would coincide with the bottom, so a flat box keeps a single face.
      if (y != 0)
        mesh.addFace(kTop, 4, nullptr, 0, 0, nullptr, 0, {}, {});
      mesh.setName(group);
      if (!material.empty()) {
        // Each mesh gets a material object of its own, even when the name is inherited. Queries
        // that list a material once therefore have to recognise equal materials in different
        // objects.
        vrdx::MaterialBuilder m;
        m.setString(L"name", material);
        mesh.addMaterial(m.createShared());
      }
      geometry.addMesh(mesh.createSharedAndReset());
    }
    geometry.setURI(vrdx::URI::create(key));
    results.push_back(geometry.createShared());
  }
  // The count is shared by all decoder instances, because the factory makes new ones, and is
  // atomic because worker threads decode too. The reference lets a test set it back to 0.
  static std::atomic<int>& decodes() {
    static std::atomic<int> count{0};
    return count;
  }

private:
  static std::wstring wide(const std::string& s) { return util::toUTF16FromOSNarrow(s); }
};

/// Decodes "W H" into an RGB8 texture of that size.
class SizedTextureDecoder final : public vrdx::Decoder {
public:
  vrd::ContentType getContentType() const override { return vrd::CT_TEXTURE; }
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache*,
              const std::wstring& key, const vrdx::ResolveMap*, std::wstring&) override {
    uint32_t w = 1, h = 1;
    stream >> w >> h;
    // Widening w first keeps the product from wrapping at 32 bits, and the parentheses zero the
    // pixels. "4 2" takes 24 bytes; "3 0" would take none, so the minimum of 1 still gives a real
    // buffer.
    auto* pixels = new uint8_t[std::max<size_t>(1, size_t(w) * h * 3)]();
    results.push_back(vrdx::TextureBuilder().createTexture(vrdx::URI::create(key), w, h, vrdx::Texture::RGB8, pixels));
  }
};

/// The runtime with the fakes and the two recipe decoders.
void startRuntime() {
  vrdproc::startFakeRuntime();
  // The extension manager is a singleton and every world calls this function, so the static
  // initialiser adds the two factories once per process, even if several threads get here
  // together.
  static const bool registered = [] {
    auto& manager = vrdx::ExtensionManager::instance();
    auto* geometry =
        new vrdtest::FakeFactory(L"test.recipe.geometry", vrdx::Extension::ET_DECODER, vrd::CT_GEOMETRY, 100.0f);
    // The file extension alone picks the decoder: .asset for recipes and .img for texture sizes.
    geometry->handles = [](const std::shared_ptr<vrdx::URI>& uri) { return uri->getExtension() == L".asset"; };
    geometry->makeExtension = [] { return new RecipeGeometryDecoder(); };
    manager.addFactory(geometry);
    auto* texture =
        new vrdtest::FakeFactory(L"test.sized.texture", vrdx::Extension::ET_DECODER, vrd::CT_TEXTURE, 100.0f);
    texture->handles = [](const std::shared_ptr<vrdx::URI>& uri) { return uri->getExtension() == L".img"; };
    texture->makeExtension = [] { return new SizedTextureDecoder(); };
    manager.addFactory(texture);
    return true;
  }();
  (void)registered;
}

/// A derivation context over assets served by the fake adaptor: each entry
/// maps a key to "fake:<key>" and serves the recipe.
vrdtest::Entries servedAssets(const std::vector<std::pair<std::wstring, std::string>>& assets) {
  // Comes first so that the fakes and decoders are in place before any asset is served or
  // resolved.
  startRuntime();
  vrdtest::Entries entries;
  for (const auto& [key, recipe] : assets) {
    vrdtest::FakeWorld::get().serve(key, recipe);
    entries.push_back({key, L"fake:" + key});
  }
  return entries;
}

// The fixture world of these tests, built from pairs of key and recipe text.
class AssetWorld : public vrdproc::AssetRowWorld {
public:
  // servedAssets runs as an argument of the base constructor, so the runtime is started and the
  // assets are served before the base class sees the entries.
  explicit AssetWorld(const std::vector<std::pair<std::wstring, std::string>>& assets)
      : AssetRowWorld(servedAssets(assets)) {}
};

using vrdproc::pushText;

// Pushes the texts as one array argument, with a string object of its own for each text. No texts
// give an empty array.
void pushTexts(RowRun& run, const std::vector<std::wstring>& texts) {
  auto elements = std::make_shared<std::vector<GC::StringPtr>>();
  for (const std::wstring& t : texts)
    elements->push_back(std::make_shared<std::wstring>(t));
  run.stack().pushObject(StackObject(GC::makeArray(std::move(elements), 1)));
}

/// The messages without the method and builtin prefix.
std::vector<std::wstring> bare(const std::vector<std::wstring>& messages) {
  // Cuts each message after the first "] " and then after the first "(): ". Only one prefix goes,
  // so a message that names its function again keeps that part, as in "assetInfo(): could not load
  // file 'x' - returning 0.".
  std::vector<std::wstring> out;
  for (std::wstring m : messages) {
    const size_t method = m.find(L"] ");
    if (method != std::wstring::npos)
      m.erase(0, method + 2);
    const size_t at = m.find(L"(): ");
    out.push_back(at == std::wstring::npos ? m : m.substr(at + 4));
  }
  return out;
}

// Pushes the arguments in the order of the row's signature, name first and selector second, and
// answers the float result.
double info(RowRun& run, const char* row, const char* types, const std::wstring& name, int32_t selector) {
  pushText(run, name);
  run.pushEnum(selector);
  return run.floatOf(row, types);
}

} // namespace

// Test assetInfo's extents and corner of a unit cube at the origin, an
// unknown selector, and a missing asset; imageInfo of a missing image and of
// the unknown texture itself.
TEST(AssetQueryRowsTest, InfoOfAssetsAndImages) {
  AssetWorld world({{L"box.asset", "box 2 3 4\n"}, {L"i.img", "16 8"}});
  RowRun run(world.mContext);
  const char* asset = "string,AttributeSelector";
  // Selectors 0, 1 and 2 ask for the extents along x, y and z, so box.asset with "box 2 3 4"
  // answers 3 for selector 1 and 4 for selector 2 below. Selector 3 is a corner coordinate, 0 for
  // a cube at the origin, and 6 is the unknown selector, also answered with 0.
  EXPECT_EQ(info(run, "assetInfo", asset, L"builtin:cube", 0), 1.0);
  EXPECT_EQ(info(run, "assetInfo", asset, L"builtin:cube", 3), 0.0);
  EXPECT_EQ(info(run, "assetInfo", asset, L"builtin:cube", 6), 0.0);
  EXPECT_EQ(info(run, "assetInfo", asset, L"box.asset", 1), 3.0);
  EXPECT_EQ(info(run, "assetInfo", asset, L"box.asset", 2), 4.0);
  EXPECT_TRUE(run.messages().empty());
  EXPECT_EQ(info(run, "assetInfo", asset, L"x", 0), 0.0);
  // Taking the messages also empties the list, so each later check sees only what was reported
  // since.
  std::vector<std::wstring> reported = bare(run.messages());
  // A failed load is reported twice, first by the loader and then by the query with the value it
  // returns.
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0], L"Asset 'x' (project ''): error, could not be loaded.");
  EXPECT_EQ(reported[1], L"assetInfo(): could not load file 'x' - returning 0.");

  const char* image = "string,AttributeSelectorXY";
  EXPECT_EQ(info(run, "imageInfo", image, L"i.img", 0), 16.0);
  EXPECT_EQ(info(run, "imageInfo", image, L"i.img", 1), 8.0);
  EXPECT_EQ(info(run, "imageInfo", image, L"builtin:unknowntexture.png", 0), 256.0);
  EXPECT_TRUE(run.messages().empty());
  // The loader's message speaks of the replacement texture, but the answer is -1 and not that
  // texture's width of 256. The replacement counts as a failure unless it was asked for by name.
  EXPECT_EQ(info(run, "imageInfo", image, L"x.png", 0), -1.0);
  reported = bare(run.messages());
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0], L"Texture 'x.png' (project ''): error, using 'builtin:unknowntexture.png'.");
  EXPECT_EQ(reported[1], L"imageInfo() : could not load image 'x.png' - returning -1.");
}

// Test assetMetadata per type: defaults for missing keys and missing
// assets, an integer read as a float, new objects for strings and arrays,
// and the float forms ending the rule when neither getter can read the key
// (kept as the system behaves).
TEST(AssetQueryRowsTest, Metadata) {
  AssetWorld world({{L"m.asset", "int n 3\nfloat f 1.5\nbool b 1\nstring s abc\nints ia 1 2\nfloats fa 0.5\n"
                                 "bools ba 1 0\nstrings sa p q\n"}});
  RowRun run(world.mContext);
  // Pushes the name, the key and the default in signature order and leaves the result on the
  // stack. The caller has to pop it with the type that matches the row before making the next
  // call.
  const auto call = [&](const std::wstring& name, const std::wstring& key, const char* types, auto pushDefault) {
    pushText(run, name);
    pushText(run, key);
    pushDefault();
    run.call("assetMetadata", types);
  };
  // Booleans travel on the stack as the integers 0 and 1. The inner lambda copies v because it
  // outlives the parameter.
  const auto pushBool = [&](bool v) { return [&run, v] { run.stack().pushInt(v ? 1 : 0); }; };
  // The default is the opposite of the stored value, so the 1 can only come from the asset.
  call(L"m.asset", L"b", "string,string,bool", pushBool(false));
  EXPECT_EQ(run.stack().popInt(), 1);
  call(L"m.asset", L"nope", "string,string,bool", pushBool(true));
  EXPECT_EQ(run.stack().popInt(), 1);
  call(L"m.asset", L"n", "string,string,bool", pushBool(false));
  EXPECT_EQ(run.stack().popInt(), 0) << "another type gives the default";
  call(L"m.asset", L"f", "string,string,float", [&] { run.stack().pushDouble(9); });
  EXPECT_EQ(run.stack().popDouble(), 1.5);
  // The key holds an integer, so the float row falls back to the integer getter: 3 becomes 3.0 and
  // the default 9 stays unused.
  call(L"m.asset", L"n", "string,string,float", [&] { run.stack().pushDouble(9); });
  EXPECT_EQ(run.stack().popDouble(), 3.0);

  const auto fallback = std::make_shared<std::wstring>(L"d");
  call(L"m.asset", L"s", "string,string,string", [&] { run.stack().pushObject(StackObject(fallback)); });
  EXPECT_EQ(*run.stack().popObjectAs<std::wstring>(), L"abc");
  call(L"m.asset", L"nope", "string,string,string", [&] { run.stack().pushObject(StackObject(fallback)); });
  EXPECT_EQ(run.stack().popObjectAs<std::wstring>().get(), fallback.get()) << "the default object itself";

  const GC::FloatArrayPtr floats = GC::makeArray(std::make_shared<std::vector<double>>(1, 7.0), 1);
  call(L"m.asset", L"fa", "string,string,FloatArray", [&] { run.stack().pushObject(StackObject(floats)); });
  EXPECT_EQ(run.stack().popObjectAs<GC::FloatArray>()->elements(), std::vector<double>{0.5});
  // The integers 1 and 2 are converted into a new float array of one row, and the default {7.0} is
  // not used.
  call(L"m.asset", L"ia", "string,string,FloatArray", [&] { run.stack().pushObject(StackObject(floats)); });
  const GC::FloatArrayPtr converted = run.stack().popObjectAs<GC::FloatArray>();
  EXPECT_EQ(converted->elements(), (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(converted->rows(), 1u);
  const GC::BoolArrayPtr bools = GC::makeArray(std::make_shared<std::vector<unsigned char>>(), 1);
  call(L"m.asset", L"ba", "string,string,BoolArray", [&] { run.stack().pushObject(StackObject(bools)); });
  EXPECT_EQ(run.stack().popObjectAs<GC::BoolArray>()->elements(), (std::vector<unsigned char>{1, 0}));
  call(L"m.asset", L"sa", "string,string,StringArray", [&] { pushTexts(run, {}); });
  const GC::StringArrayPtr strings = run.stack().popObjectAs<GC::StringArray>();
  EXPECT_EQ(run.texts(*strings), (std::vector<std::wstring>{L"p", L"q"}));
  call(L"missing.asset", L"sa", "string,string,BoolArray", [&] { run.stack().pushObject(StackObject(bools)); });
  // Compares addresses: a missing asset hands back the very array that was pushed, not a copy of
  // it.
  EXPECT_EQ(run.stack().popObjectAs<GC::BoolArray>().get(), bools.get());
  run.messages();

  // Neither a float nor an integer: the getter's error leaves the builtin.
  EXPECT_THROW(call(L"m.asset", L"s", "string,string,float", [&] { run.stack().pushDouble(9); }), std::exception);
  EXPECT_THROW(
      call(L"m.asset", L"sa", "string,string,FloatArray", [&] { run.stack().pushObject(StackObject(floats)); }),
      std::exception);
}

// Test the naming rows: groups in mesh order, materials once per distinct
// material, an unknown asset, and the unknown asset asked for by its name.
TEST(AssetQueryRowsTest, Naming) {
  // The meshes come out as g1 with m1, g2 with the inherited m1, and a second g1 with m2. Group
  // names are listed per mesh, giving g1, g2, g1, while the materials m1, m1, m2 shrink to m1, m2.
  AssetWorld world({{L"g.asset", "group g1\nmat m1\ngroup g2\ngroup g1\nmat m2\n"}});
  RowRun run(world.mContext);
  const auto infos = [&](const std::wstring& name, int32_t selector) {
    pushText(run, name);
    run.pushEnum(selector);
    return run.stringsOf("assetNamingInfos", "string,NamingAttributeSelector");
  };
  // The text form of the same query: every name is followed by a semicolon, the last one too.
  const auto infoText = [&](const std::wstring& name, int32_t selector) {
    pushText(run, name);
    run.pushEnum(selector);
    run.call("assetNamingInfo", "string,NamingAttributeSelector");
    return run.stack().popObjectAs<std::wstring>();
  };
  EXPECT_EQ(run.texts(*infos(L"g.asset", 0)), (std::vector<std::wstring>{L"g1", L"g2", L"g1"}));
  EXPECT_EQ(*infoText(L"g.asset", 0), L"g1;g2;g1;");
  EXPECT_EQ(run.texts(*infos(L"g.asset", 1)), (std::vector<std::wstring>{L"m1", L"m2"}));
  EXPECT_EQ(infos(L"g.asset", 2)->rows(), 0u);
  // No names give the shared empty string object itself, so the address is compared and not just
  // the text.
  EXPECT_EQ(infoText(L"g.asset", 2).get(), GC::emptyString().get());
  EXPECT_TRUE(run.messages().empty());

  EXPECT_EQ(infos(L"x", 0).get(), GC::emptyStringArray().get());
  std::vector<std::wstring> reported = bare(run.messages());
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0], L"Asset 'x' (project ''): error, using 'builtin:unknownasset'.");
  EXPECT_EQ(reported[1], L"could not load file 'x'.");
  infos(L"builtin:unknownasset", 0);
  EXPECT_TRUE(run.messages().empty()) << "the unknown asset asked for by name is no failure";
}

// Test assetsSortRatio and assetsSortSize: scores, equal scores in input
// order, a flat asset sorting last after its warning, the tolerance, the
// text overloads and one shape read per sort.
TEST(AssetQueryRowsTest, SortingAssets) {
  // The ratio sort compares x / y with the scope, which is 2 / 1 = 2. a.asset matches exactly,
  // b.asset and c.asset both have 1, and flat.asset divides by zero.
  AssetWorld world({{L"a.asset", "box 2 1 1\n"},
                    {L"b.asset", "box 1 1 1\n"},
                    {L"c.asset", "box 1 1 1\n"},
                    {L"flat.asset", "box 1 0 1\n"},
                    {L"big.asset", "box 4 1 1\n"},
                    {L"near.asset", "box 2.8 1 1\n"}});
  RowRun run(world.mContext, true);
  run.shape().mScopeSize = util::Vector3<double>(2.0, 1.0, 1.0);
  AttributeDependencyRecorder& recorder = *run.mProcessor.mAccessRecorder;
  // Opens a record without ids, so that the scope reads of the sort have a place to land and can
  // be counted in back().
  recorder.mRecords.push_back({L"a", {}});

  pushTexts(run, {L"b.asset", L"a.asset", L"c.asset"});
  run.pushEnum(0);
  EXPECT_EQ(run.texts(*run.stringsOf("assetsSortRatio", "StringArray,AxisSelectorRatio")),
            (std::vector<std::wstring>{L"a.asset", L"b.asset", L"c.asset"}));
  EXPECT_EQ(recorder.mRecords.back().mIds, std::vector<int32_t>(1, AttributeDependencyRecorder::NON_ATTRIBUTE))
      << "one shape read for three names";

  // The flat asset is listed first to show that its place at the end comes from the score and not
  // from the input order.
  pushText(run, L"flat.asset;c.asset;a.asset;");
  run.pushEnum(0);
  run.call("assetsSortRatio", "string,AxisSelectorRatio");
  EXPECT_EQ(*run.stack().popObjectAs<std::wstring>(), L"a.asset;c.asset;flat.asset;");
  EXPECT_EQ(bare(run.messages()),
            (std::vector<std::wstring>{L"division by zero, zero dimension in geometry 'flat.asset'!"}));

  run.shape().mScopeSize = util::Vector3<double>(2.0, 1.0, 1.0);
  // Only x differs between the assets: against the scope's 2 they are off by 0, 0.8 and 2.
  // Tolerance 0.5 still keeps near.asset, so it is not an absolute distance. Tolerance 0 does not
  // demand an exact match; it turns the limit off and keeps all three.
  for (const auto& [tolerance, expected] : std::vector<std::pair<double, std::vector<std::wstring>>>{
           {0.5, {L"a.asset", L"near.asset"}}, {0.0, {L"a.asset", L"near.asset", L"big.asset"}}}) {
    pushTexts(run, {L"big.asset", L"near.asset", L"a.asset"});
    run.pushEnum(0);
    run.stack().pushDouble(tolerance);
    EXPECT_EQ(run.texts(*run.stringsOf("assetsSortSize", "StringArray,AxisSelectorSize,float")), expected) << tolerance;
  }

  // Text lists: ";a" is an empty name, left out after its load warning.
  pushText(run, L";a.asset");
  run.pushEnum(0);
  run.stack().pushDouble(0.0);
  run.call("assetsSortSize", "string,AxisSelectorSize,float");
  EXPECT_EQ(*run.stack().popObjectAs<std::wstring>(), L"a.asset;");
  const std::vector<std::wstring> reported = bare(run.messages());
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[1], L"could not load file '' - ignoring.");
  pushText(run, L"");
  run.pushEnum(0);
  run.stack().pushDouble(0.0);
  run.call("assetsSortSize", "string,AxisSelectorSize,float");
  EXPECT_EQ(run.stack().popObjectAs<std::wstring>().get(), GC::emptyString().get());
  pushTexts(run, {});
  run.pushEnum(0);
  EXPECT_EQ(run.stringsOf("assetsSortRatio", "StringArray,AxisSelectorRatio").get(), GC::emptyStringArray().get());

  // A name outside ASCII comes through intact in both warning forms.
  const std::wstring odd = L"h\u00e4\u00df\u4e2d.asset";
  pushTexts(run, {odd});
  run.pushEnum(0);
  run.stringsOf("assetsSortRatio", "StringArray,AxisSelectorRatio");
  pushTexts(run, {odd});
  run.pushEnum(0);
  run.stack().pushDouble(0.0);
  run.stringsOf("assetsSortSize", "StringArray,AxisSelectorSize,float");
  const std::vector<std::wstring> oddReports = bare(run.messages());
  // These are all the messages since the list was last taken: two for each sort of this name, from
  // the loader and then the query. The two calls before them therefore reported nothing.
  ASSERT_EQ(oddReports.size(), 4u);
  EXPECT_EQ(oddReports[1], L"could not load file '" + odd + L"' - ignoring.");
  EXPECT_EQ(oddReports[3], L"could not load file '" + odd + L"' - ignoring.");
}

// Test imagesSortRatio: ratios against the scope, the degenerate selector
// warning once, and images with an infinite or NaN score sorting last.
TEST(AssetQueryRowsTest, SortingImages) {
  // Against a scope ratio of 2 / 1 = 2, w.img has 4 / 2 = 2 and fits, s.img has 1 and is off by a
  // factor of 2, and t.img has 0.5 and is off by 4. That is the order expected below.
  AssetWorld world({{L"w.img", "4 2"}, {L"s.img", "2 2"}, {L"t.img", "2 4"}, {L"z.img", "3 0"}, {L"n.img", "0 0"}});
  RowRun run(world.mContext);
  run.shape().mScopeSize = util::Vector3<double>(2.0, 1.0, 1.0);
  pushTexts(run, {L"t.img", L"s.img", L"w.img", L"x.img"});
  run.pushEnum(0);
  EXPECT_EQ(run.texts(*run.stringsOf("imagesSortRatio", "StringArray,AxisSelector")),
            (std::vector<std::wstring>{L"w.img", L"s.img", L"t.img"}));
  std::vector<std::wstring> reported = bare(run.messages());
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[1], L"could not load image 'x.img' - ignoring.");

  pushText(run, L"s.img;w.img;");
  run.pushEnum(7);
  run.call("imagesSortRatio", "string,AxisSelector");
  // The score is DBL_MAX / 2 for w.img and DBL_MAX / 1 for s.img. The smaller score goes first, so
  // w.img overtakes although it is listed second.
  EXPECT_EQ(*run.stack().popObjectAs<std::wstring>(), L"w.img;s.img;") << "R / H with R = DBL_MAX";
  EXPECT_EQ(bare(run.messages()), (std::vector<std::wstring>{L"division by zero, zero dimension in scope!"}));

  // Height 0 makes H infinite, 0 by 0 makes the score NaN: both go last,
  // NaN after infinity, and the finite scores keep their order.
  pushTexts(run, {L"n.img", L"z.img", L"s.img", L"n.img", L"w.img"});
  run.pushEnum(0);
  // NaN compares false with everything, so a plain less-than would give the sort no consistent
  // order. Starting the input with a NaN image puts that to the test, and both n.img entries
  // survive because duplicates are not merged.
  EXPECT_EQ(run.texts(*run.stringsOf("imagesSortRatio", "StringArray,AxisSelector")),
            (std::vector<std::wstring>{L"w.img", L"s.img", L"z.img", L"n.img", L"n.img"}));
  EXPECT_TRUE(run.messages().empty());
}

// Test the loader: one (project, key) loads once for racing workers with one
// entry and one problem record, a missing key reports on every use, and
// the offset and no-clean-up forms.
TEST(AssetQueryRowsTest, InsertGeometryAsset) {
  AssetWorld world({{L"once.asset", "box 1 2 3\n"}});
  // Earlier decodes in the same process have raised the shared count, so it has to be reset before
  // the threads start.
  RecipeGeometryDecoder::decodes() = 0;
  // Sized up front so that each thread writes its own element and the vector never reallocates; no
  // lock is needed. The raw pointers are only compared, never followed.
  std::vector<const GeometryAssetProxy*> seen(8);
  std::vector<std::thread> threads;
  for (size_t k = 0; k < seen.size(); ++k)
    threads.emplace_back([&, k] {
      // Each worker has its own run and stack, while the context and its asset caches are shared.
      // That sharing is what the race is about.
      RowRun run(world.mContext);
      seen[k] = run.mProcessor.insertGeometryAsset(L"once.asset", nullptr, true).get();
      run.mProcessor.insertGeometryAsset(L"gone.asset", nullptr, true);
    });
  // All threads must have finished before seen, the decode count and the problems are read.
  for (std::thread& t : threads)
    t.join();
  for (const GeometryAssetProxy* proxy : seen)
    EXPECT_EQ(proxy, seen[0]);
  EXPECT_EQ(RecipeGeometryDecoder::decodes().load(), 1);
  std::vector<std::shared_ptr<vrdx::AssetError>> problems;
  world.mContext->mAssetCaches.collectProblems(problems);
  // Eight workers asked for the missing key, yet it is recorded once.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0]->key, L"gone.asset");
  EXPECT_EQ(problems[0]->message, L"Geometry asset not found in ResolveMap.");

  RowRun run(world.mContext);
  // The second use finds the failure already known and must still report it, unlike the problem
  // record, which is not repeated.
  for (int use = 0; use < 2; ++use) {
    const GeometryAssetProxyRef proxy = run.mProcessor.insertGeometryAsset(L"gone.asset", nullptr, true);
    EXPECT_EQ(proxy->mName, "builtin:unknownasset");
    EXPECT_EQ(bare(run.messages()),
              (std::vector<std::wstring>{L"Asset 'gone.asset' (project ''): error, using 'builtin:unknownasset'."}));
  }
  // An offset asked for on a cache hit is the cached proxy; without clean-up
  // the geometry is converted apart from the cached one.
  double offset[3] = {0.0, 0.0, 0.0};
  // The offset pointer is not null, but the asset is already cached, so the answer is the proxy
  // the workers got.
  EXPECT_EQ(run.mProcessor.insertGeometryAsset(L"once.asset", offset, true).get(), seen[0]);
  const GeometryAssetProxyRef raw = run.mProcessor.insertGeometryAsset(L"once.asset", nullptr, false);
  EXPECT_NE(raw.get(), seen[0]);
  // "box 1 2 3" has a height other than 0 and no groups, so it is one mesh with a bottom and a top
  // face.
  EXPECT_EQ(GeometryAssetProxy::countFaces(*raw), 2u);
}
