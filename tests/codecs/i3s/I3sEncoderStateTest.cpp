//===- tests/codecs/i3s/I3sEncoderStateTest.cpp - Options, layers and names
//
// A test factory of the real I3SEncoder, added to the extension manager,
// lets the tests run init and finish with no initial shape and read the run
// state: the options read, the layers formed, the layer of an initial shape,
// the output names and the preparation flags; and the material order.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/I3SCoordSys.h"
#include "codecs/i3s/I3SEncoder.h"
#include "codecs/i3s/I3SOptions.h"
#include "codecs/i3s/SceneLayerWriters.h"

#include "I3sTestFactory.h"

#include "../common/AtlasTestMaterials.h"
#include "../common/InitializedRuntimeTest.h"
#include "../common/RecordingOutputCallbacks.h"
#include "../common/ShapeValidation.h"

#include "support/NullCallbacks.h"
#include "support/StrictWeakOrder.h"

#include "util/StringConversion.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Generate.h"
#include "vrd/InitialShape.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <unistd.h>

namespace {

using BuilderPtr = vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>;
using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;
using Fill = std::function<void(vrd::AttributeMapBuilder&)>;

// The builder lives only in this function: its ObjectPtr releases it on return, and the finished
// map passes to the caller in an ObjectPtr of its own.
MapPtr makeMap(const Fill& fill) {
  BuilderPtr builder(vrd::AttributeMapBuilder::create());
  fill(*builder);
  return MapPtr(builder->createAttributeMap());
}

// The encoder's full key set (the test factory's defaults), then what \p fill sets.
MapPtr makeOptions(const Fill& fill) {
  // The order of the three steps matters. The defaults go in before the test's own values, so a
  // key that a test sets again replaces its default, while the keys it leaves alone keep theirs.
  // With fill first, the defaults would overwrite the values under test.
  return makeMap([&](vrd::AttributeMapBuilder& b) {
    (void)b.setBool(L"errorFallback", true);
    setI3SEncoderDefaultOptions(b);
    fill(b);
  });
}

// The status of the call is dropped, so a key that was not accepted shows up only through a later
// expectation on the state.
void setStrings(vrd::AttributeMapBuilder& b, const wchar_t* key, const std::vector<const wchar_t*>& values) {
  (void)b.setStringArray(key, values.data(), values.size());
}

// The real encoder, which shows its run state to the test before it finishes.
class InspectedI3SEncoder : public I3SEncoder {
public:
  using I3SEncoder::I3SEncoder;
  // The hook runs ahead of the base class, so it sees the state before the real finish acts on it.
  // With no hook set the empty function is skipped, which is how Defaults can call finish
  // directly.
  void finish(vrdx::GenerateContext& context) override {
    if (inspect())
      inspect()(getState());
    I3SEncoder::finish(context);
  }
  // One function object is shared by all encoders of this class, since an encoder made inside
  // vrd::generate gives the test no handle to set a hook on. It stays set until it is cleared, so
  // a hook that captures locals by reference must be reset before they go out of scope.
  static std::function<void(I3SEncodeState&)>& inspect() {
    static std::function<void(I3SEncodeState&)> f;
    return f;
  }
};

using TestI3SFactory = vrdtest::I3sTestFactory<InspectedI3SEncoder>;

// Holds one encoder at a time with what it was built from. A further initWith replaces the
// options, the encoder and the context, so an encoder or state reference from an earlier call must
// not be used after it.
class I3sEncoderState : public vrdtest::InitializedRuntimeTest {
protected:
  // An encoder over \p fill's options, initialised with no initial shape.
  I3SEncoder& initWith(const Fill& fill) {
    // The counter is static, so ids run on over all tests of the process: "test.i3s.state0", then
    // "test.i3s.state1" and so forth. The extension manager is a singleton, and a number restarted
    // for each test would offer it the same id again.
    static int counter = 0;
    const std::wstring id = L"test.i3s.state" + std::to_wstring(counter++);
    vrdx::ExtensionManager::instance().addFactory(new TestI3SFactory(id));
    mOptions = makeOptions(fill);
    mEncoder = vrdx::ExtensionManager::instance().createEncoder(id, mOptions.get(), &mCallbacks);
    // The context covers no initial shapes (null and 0), so what the tests read afterwards comes
    // from the options and init alone.
    mContext = std::make_unique<vrdx::GenerateContext>(nullptr, 0, &mCallbacks, nullptr, nullptr);
    // The cast is to a reference, so an encoder of another class throws std::bad_cast here and
    // fails the test instead of yielding a null pointer.
    auto& encoder = dynamic_cast<I3SEncoder&>(*mEncoder);
    encoder.init(*mContext);
    return encoder;
  }

  // Asks the state for the settings of a lot that carries just the layer id. A null uid leaves the
  // attribute out altogether, which is a different case from an id that matches no layer. The map
  // is declared before the shape and so outlives it.
  i3s::LayerSettings settingsFor(I3SEncoder& encoder, const wchar_t* uid) {
    const MapPtr attributes = makeMap([uid](vrd::AttributeMapBuilder& b) {
      if (uid != nullptr)
        (void)b.setString(L"/enc/layerUID", uid);
    });
    const auto shape = vrdtest::lotWithAttributes(attributes.get());
    return encoder.getState().getLayerSettings(*shape);
  }

  // Declared first and therefore destroyed last: the encoder and the context are both created with
  // a pointer to these callbacks.
  vrdtest::RecordingOutputCallbacks mCallbacks;
  MapPtr mOptions;
  std::shared_ptr<vrdx::Encoder> mEncoder;
  std::unique_ptr<vrdx::GenerateContext> mContext;
};

// Names come back in layer order, so comparing the vector checks the number of layers and their
// order as well.
std::vector<std::string> layerNames(I3SEncodeState& s) {
  std::vector<std::string> names;
  for (const auto& layer : s.layers)
    names.push_back(layer->getName());
  return names;
}

// Test the defaults: one layer after the base name, a global scene, compression and package on; finish
// writes nothing for a layer without features.
TEST_F(I3sEncoderState, Defaults) {
  I3SEncoder& encoder = initWith([](vrd::AttributeMapBuilder&) {});
  I3SEncodeState& s = encoder.getState();
  EXPECT_EQ((std::vector<std::string>{"base_name"}), layerNames(s));
  EXPECT_EQ(0u, s.layers[0]->getIndex());
  // The two counters start differently: feature ids at 1, group ids at 0.
  EXPECT_EQ(1u, s.layers[0]->nextFeatureId);
  EXPECT_EQ(0u, s.layers[0]->nextGroupId);
  EXPECT_FALSE(s.coordinateSystem->isLocal());
  EXPECT_TRUE(s.compression);
  EXPECT_TRUE(s.writePackage);
  EXPECT_FALSE(s.writeLog);
  EXPECT_TRUE(s.ignoreLayers);
  EXPECT_EQ(2, s.maxDepth);
  // Only the length of the version text is checked here; PerLayerOptions checks that two layers
  // get different ones.
  EXPECT_EQ(36u, s.layers[0]->getVersion().size());
  encoder.finish(*mContext);
  EXPECT_TRUE(mCallbacks.calls.empty());
}

// Test a whole run through vrd::generate with no initial shape: init reads the options and forms the
// layer, finish writes nothing for a layer without features, and the call succeeds.
TEST_F(I3sEncoderState, RunThroughGenerate) {
  const std::wstring id = L"test.i3s.generate";
  vrdx::ExtensionManager::instance().addFactory(new TestI3SFactory(id));
  const MapPtr options = makeOptions([](vrd::AttributeMapBuilder& b) {
    (void)b.setString(L"baseName", L"city");
    (void)b.setString(L"sceneType", L"Local");
  });
  std::vector<std::string> names;
  bool local = false;
  // The hook copies out what the test needs, because the encoder is created inside the generate
  // call and the state is reached only while finish runs. Both captures are references to locals,
  // valid as long as the hook is cleared within this test.
  InspectedI3SEncoder::inspect() = [&](I3SEncodeState& s) {
    names = layerNames(s);
    local = s.coordinateSystem->isLocal();
  };
  const wchar_t* ids[] = {id.c_str()};
  const vrd::AttributeMap* maps[] = {options.get()};
  const vrd::Status status =
      vrd::generate(nullptr, 0, nullptr, ids, 1, maps, &mCallbacks, nullptr, nullptr, nullptr, nullptr);
  // Cleared before the expectations and before the captured locals die; otherwise the next encoder
  // of this class to finish would write through dangling references.
  InspectedI3SEncoder::inspect() = nullptr;
  EXPECT_EQ(vrd::STATUS_OK, status);
  // This also proves that the hook ran: had finish not been reached, names would still be empty
  // and local still false.
  EXPECT_EQ((std::vector<std::string>{"city"}), names);
  EXPECT_TRUE(local);
  EXPECT_TRUE(mCallbacks.calls.empty());
}

// Test the preparation flags init sets.
TEST_F(I3sEncoderState, PreparationFlags) {
  // The reference points into the encoder's state, which stays alive because the fixture keeps the
  // encoder after initWith returns.
  const vrdx::EncodePreparator::PreparationFlags& f = initWith([](auto&) {}).getState().preparationFlags;
  EXPECT_TRUE(f.cleanupVertexNormals());
  EXPECT_TRUE(f.cleanupUVs());
  EXPECT_TRUE(f.instancing());
  EXPECT_TRUE(f.triangulate());
  EXPECT_TRUE(f.mergeVertices());
  EXPECT_EQ(vrdx::MeshMerging::NONE, f.meshMerging());
  EXPECT_EQ(2, static_cast<int>(f.processVertexNormals()));
}

// Test the per-layer options as init reads them.
TEST_F(I3sEncoderState, PerLayerOptions) {
  {
    I3SEncodeState& s =
        initWith([](vrd::AttributeMapBuilder& b) {
          (void)b.setBool(L"ignoreLayers", false);
          // The lists differ in length on purpose. Two ids form two layers; the single name covers
          // the first, and the second falls back to "Layer".
          setStrings(b, L"layerUID", {L"a", L"b"});
          setStrings(b, L"layerName", {L"North"});
          setStrings(b, L"layerFeatureGranularity", {L"FEATURE_PER_LEAF_SHAPE", L"bogus", L"FEATURE_PER_LEAF_SHAPE"});
          const bool culling[] = {true};
          (void)b.setBoolArray(L"layerBackfaceCulling", culling, 1);
        }).getState();
    EXPECT_EQ((std::vector<std::string>{"North", "Layer"}), layerNames(s));
    // The unknown text "bogus" reads as 0, and the third entry is dropped because there are just
    // two layers: leaf, bogus, leaf becomes {1, 0}.
    EXPECT_EQ((std::vector<int32_t>{1, 0}), s.layerFeatureGranularities);
    // One culling value was given for two layers; the missing second entry is filled with false.
    EXPECT_EQ((std::vector<bool>{true, false}), s.layerBackfaceCulling);
    EXPECT_EQ(1u, s.layers[1]->getIndex());
    EXPECT_NE(s.layers[0]->getVersion(), s.layers[1]->getVersion());
  }
  {
    I3SEncodeState& s =
        initWith([](vrd::AttributeMapBuilder& b) {
          (void)b.setBool(L"ignoreLayers", false);
          setStrings(b, L"layerFeatureGranularity", {L"FEATURE_PER_LEAF_SHAPE", L"bogus", L"FEATURE_PER_LEAF_SHAPE"});
        }).getState();
    // Without ids the list is not cut to the number of layers: all three entries stay, although a
    // single layer is formed.
    EXPECT_EQ((std::vector<int32_t>{1, 0, 1}), s.layerFeatureGranularities);
    // No layer id: the one default layer.
    EXPECT_EQ((std::vector<std::string>{"Layer"}), layerNames(s));
  }
  {
    I3SEncodeState& s = initWith([](vrd::AttributeMapBuilder& b) {
                          (void)b.setBool(L"ignoreLayers", false);
                          // Both layers are still formed when an id repeats, but the lookup keeps
                          // one entry for "a", and the later index, 1, wins.
                          setStrings(b, L"layerUID", {L"a", L"a"});
                          setStrings(b, L"layerName", {L"Z\u00FCrich", L"\U0001F600"});
                        }).getState();
    ASSERT_EQ(1u, s.layerIndexByUID.size());
    EXPECT_EQ(1u, s.layerIndexByUID.at(L"a"));
    // Layer names are held as UTF-8: U+00FC becomes the two bytes C3 BC and U+1F600 becomes four
    // bytes.
    EXPECT_EQ((std::vector<std::string>{"Z\xC3\xBCrich", "\xF0\x9F\x98\x80"}), layerNames(s));
  }
}

// Test the layer choice of initial shapes by "/enc/layerUID".
TEST_F(I3sEncoderState, LayerChoice) {
  // One row: the options, the id on the initial shape (null for none) and the three settings
  // expected for it. In the last column 1 is a feature per leaf shape and 0 a feature per shape.
  struct Case {
    const char* name;
    Fill options;
    const wchar_t* uid;
    size_t layer;
    bool culling;
    int32_t granularity;
  };
  // The two layers differ in both culling and granularity, so a wrong layer choice shows in every
  // expected column. The run-wide culling is false, so the true expected for "b" can only come
  // from its layer entry.
  const Fill twoLayers = [](vrd::AttributeMapBuilder& b) {
    (void)b.setBool(L"ignoreLayers", false);
    (void)b.setBool(L"backfaceCulling", false);
    setStrings(b, L"layerUID", {L"a", L"b"});
    setStrings(b, L"layerFeatureGranularity", {L"FEATURE_PER_SHAPE", L"FEATURE_PER_LEAF_SHAPE"});
    const bool culling[] = {false, true};
    (void)b.setBoolArray(L"layerBackfaceCulling", culling, 2);
  };
  // The entries at index 0 and index 1 are opposites, which reveals where each setting is taken
  // from. The shape goes to layer 1, the last with this id, yet gets culling true and granularity
  // 1, the entries at index 0.
  const Fill repeated = [](vrd::AttributeMapBuilder& b) {
    (void)b.setBool(L"ignoreLayers", false);
    setStrings(b, L"layerUID", {L"a", L"a"});
    setStrings(b, L"layerFeatureGranularity", {L"FEATURE_PER_LEAF_SHAPE", L"FEATURE_PER_SHAPE"});
    const bool culling[] = {true, false};
    (void)b.setBoolArray(L"layerBackfaceCulling", culling, 2);
  };
  // The option ignoreLayers keeps its default of true here, so the id "b" has no effect: the shape
  // goes to layer 0 and takes the run-wide culling and granularity.
  const Fill combined = [](vrd::AttributeMapBuilder& b) {
    (void)b.setBool(L"backfaceCulling", true);
    (void)b.setString(L"featureGranularity", L"FEATURE_PER_LEAF_SHAPE");
    (void)b.setBool(L"emitReports", false);
    setStrings(b, L"layerUID", {L"a", L"b"});
  };
  const Fill noIds = [](vrd::AttributeMapBuilder& b) { (void)b.setBool(L"ignoreLayers", false); };
  const Case cases[] = {
      {"second layer", twoLayers, L"b", 1, true, 1},
      {"unknown id", twoLayers, L"c", 0, false, 0},
      {"no id", twoLayers, nullptr, 0, false, 0},
      {"repeated id: last layer, first entries", repeated, L"a", 1, true, 1},
      {"layers combined", combined, L"b", 0, true, 1},
      {"layers in use without ids", noIds, L"x", 0, false, 0},
  };
  for (const Case& c : cases) {
    I3SEncoder& encoder = initWith(c.options);
    const i3s::LayerSettings settings = settingsFor(encoder, c.uid);
    EXPECT_EQ(c.layer, settings.layerIndex) << c.name;
    EXPECT_EQ(c.culling, settings.backfaceCulling) << c.name;
    EXPECT_EQ(c.granularity, settings.featureGranularity) << c.name;
    // Reports have no per-layer list in these cases, so the expected value is the run's own
    // option. The combined case turns it off explicitly.
    EXPECT_EQ(encoder.getState().emitReports, settings.emitReports) << c.name;
  }
}

// Test the output names: packages, legalization and uniqueness in the file namespace, the folder
// prefix and the writers chosen.
TEST_F(I3sEncoderState, OutputNames) {
  {
    // With layers ignored the package name is the base name and the suffix, without the index and
    // layer name used further down.
    I3SEncodeState& s = initWith([](auto&) {}).getState();
    EXPECT_EQ(L"base_name.slpk", s.makePackageName(0));
    EXPECT_EQ(L"base_name/layers/0/", s.makeFolderPrefix(0));
    const auto writer = s.createPackageWriter(L"base_name.slpk");
    // Compression is on by default, so the package writer comes wrapped in a gzip writer. The
    // outer cast checks the wrapper, the next one what it wraps; each is asserted non-null before
    // it is dereferenced.
    const auto* gzip = dynamic_cast<const i3s::GZipWriter*>(writer.get());
    ASSERT_NE(nullptr, gzip);
    // The inner writer is a reference; casting its address gives null on a mismatch, where casting
    // the reference would throw.
    const auto* package = dynamic_cast<const i3s::PackageWriter*>(&gzip->getInner());
    ASSERT_NE(nullptr, package);
    EXPECT_EQ(L"base_name.slpk", package->getOutputName());
  }
  {
    I3SEncodeState& s = initWith([](vrd::AttributeMapBuilder& b) {
                          (void)b.setBool(L"ignoreLayers", false);
                          setStrings(b, L"layerUID", {L"a", L"b", L"c"});
                          setStrings(b, L"layerName", {L"North", L"Layer", L"North"});
                          (void)b.setBool(L"compression", false);
                        }).getState();
    // Asking for a name also claims it, so each call changes the state. Code that needs a
    // package's name more than once must keep the first result.
    EXPECT_EQ(L"base_name_0_North.slpk", s.makePackageName(0));
    EXPECT_EQ(L"base_name_1_Layer.slpk", s.makePackageName(1));
    EXPECT_NE(s.makePackageName(1), L"base_name_1_Layer.slpk"); // a second call takes a new name
    const auto folder = s.createFolderWriter(2);
    // With compression off there is no gzip wrapper, so the file writer is the outermost object
    // and the cast reaches it directly.
    const auto* files = dynamic_cast<const i3s::FileSystemWriter*>(folder.get());
    ASSERT_NE(nullptr, files);
    // The folder is named by the layer index, not the layer name, so layers 0 and 2, both called
    // "North", cannot share a folder.
    EXPECT_EQ(L"base_name/layers/2/", files->getPrefix());
  }
  {
    I3SEncodeState& s =
        initWith([](vrd::AttributeMapBuilder& b) { (void)b.setString(L"baseName", L"a:b*c"); }).getState();
    const std::wstring name = s.makePackageName(0);
    // The test does not fix what replaces the illegal characters, only that they are gone and that
    // the suffix survives.
    EXPECT_EQ(std::wstring::npos, name.find_first_of(L":*")) << util::toUTF8FromUTF16(name);
    EXPECT_EQ(L".slpk", name.substr(name.size() - 5));
  }
}

// Test SKIP: an existing package in the output path is skipped; an absent one, or a path whose status
// cannot be read, is written; OVERWRITE always writes.
TEST_F(I3sEncoderState, SkipExistingPackages) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vrd-i3s-skip-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "blocked");
  { std::ofstream(folder / "base_name.slpk") << "x"; }
  const std::wstring out = util::toUTF16FromUTF8(folder.string());
  // Each call initialises a new encoder, since the mode and the output path are options that init
  // reads, and then asks about a single package name.
  auto skipWith = [&](const wchar_t* existing, const std::wstring& outputPath, const std::wstring& name) {
    I3SEncodeState& s = initWith([&](vrd::AttributeMapBuilder& b) {
                          (void)b.setString(L"existingFiles", existing);
                          (void)b.setString(L"outputPath", outputPath.c_str());
                        }).getState();
    return s.skipsPackage(name);
  };
  EXPECT_TRUE(skipWith(L"SKIP", out, L"base_name.slpk"));
  EXPECT_FALSE(skipWith(L"SKIP", out, L"other.slpk"));
  EXPECT_FALSE(skipWith(L"OVERWRITE", out, L"base_name.slpk"));
  // A path through a plain file cannot be examined: written.
  EXPECT_FALSE(skipWith(L"SKIP", out + L"/base_name.slpk", L"inner.slpk"));
  // Reached even after a failed expectation above, because EXPECT macros do not leave the test.
  std::filesystem::remove_all(folder);
}

// Test that callbacks of another class fail init with status 27.
TEST_F(I3sEncoderState, RefusesOtherCallbacks) {
  // Implements the general callback interface but is not an output callbacks class, which is what
  // the encoder needs for its files.
  class PlainCallbacks : public vrdtest::NullCallbacksOf<vrd::Callbacks> {};
  PlainCallbacks plain;
  const std::wstring id = L"test.i3s.plain";
  vrdx::ExtensionManager::instance().addFactory(new TestI3SFactory(id));
  const MapPtr options = makeOptions([](auto&) {});
  // Creating the encoder with these callbacks works; the refusal comes from init, so only that
  // call stands inside the try block.
  const auto encoder = vrdx::ExtensionManager::instance().createEncoder(id, options.get(), &plain);
  vrdx::GenerateContext context(nullptr, 0, &plain, nullptr, nullptr);
  try {
    encoder->init(context);
    // Reached only if init returns normally. An exception of another type is not caught here, and
    // gtest reports it as a failure.
    ADD_FAILURE() << "init passed";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, e.getStatus());
  }
}

// A null texture leaves "diffuseMap" unset rather than setting an empty map. The diffuse colour
// has a default since just a few cases vary it, to show that it does not count.
std::shared_ptr<vrdx::Material> material(double opacity, double reflectivity, double shininess,
                                         const std::vector<double>& specular,
                                         const std::shared_ptr<vrdx::Texture>& texture,
                                         const std::vector<double>& diffuse = {1, 1, 1}) {
  return vrdtest::makeMaterial([&](vrdx::MaterialBuilder& b) {
    b.setFloat(L"opacity", opacity);
    b.setFloat(L"reflectivity", reflectivity);
    b.setFloat(L"shininess", shininess);
    b.setFloatArray(L"specularColor", specular);
    b.setFloatArray(L"diffuseColor", diffuse);
    if (texture)
      vrdtest::setMap(b, L"diffuseMap", texture);
  });
}

// Test the material order: one table, then a strict weak order over 200 seeded materials whose
// equivalence ignores diffuse colour and texture pixels.
TEST_F(I3sEncoderState, MaterialDefinitionOrder) {
  const auto rgb = vrdtest::makeUniformTexture(L"memory://a.png", 2, 2, vrdx::Texture::RGB8, {1, 2, 3});
  // Differs from the first texture in path, size and pixels but not in format, so the two must
  // compare as equivalent; the RGBA8 texture below must not.
  const auto rgbOther = vrdtest::makeUniformTexture(L"memory://b.png", 4, 4, vrdx::Texture::RGB8, {9, 9, 9});
  const auto rgba = vrdtest::makeUniformTexture(L"memory://c.png", 2, 2, vrdx::Texture::RGBA8, {1, 2, 3, 4});
  // The baseline: opaque, untextured and zero in the other compared properties. Most rows change
  // one property of it, so a failing row names the comparison at fault.
  const auto plain = material(1, 0, 0, {0, 0, 0}, nullptr);
  // The two flags are the expected results of less(a, b) and less(b, a). Both false means
  // equivalent; both true would contradict a strict order.
  struct Case {
    const char* name;
    std::shared_ptr<vrdx::Material> a, b;
    bool aFirst, bFirst;
  };
  const Case cases[] = {
      {"same object", plain, plain, false, false},
      {"untextured first", plain, material(1, 0, 0, {0, 0, 0}, rgb), true, false},
      {"pixel format", material(1, 0, 0, {0, 0, 0}, rgb), material(1, 0, 0, {0, 0, 0}, rgba), true, false},
      {"other pixels, same format", material(1, 0, 0, {0, 0, 0}, rgb), material(1, 0, 0, {0, 0, 0}, rgbOther), false,
       false},
      {"opaque first", plain, material(0.5, 0, 0, {0, 0, 0}, nullptr), true, false},
      {"NaN opacity is translucent", plain, material(std::nan(""), 0, 0, {0, 0, 0}, nullptr), true, false},
      {"two translucent", material(0.2, 0, 0, {0, 0, 0}, nullptr), material(0.7, 0, 0, {0, 0, 0}, nullptr), false,
       false},
      {"reflectivity", plain, material(1, 0.5, 0, {0, 0, 0}, nullptr), true, false},
      {"shininess", plain, material(1, 0, 2, {0, 0, 0}, nullptr), true, false},
      {"specular blue", plain, material(1, 0, 0, {0, 0, 0.1}, nullptr), true, false},
      {"diffuse colour ignored", plain, material(1, 0, 0, {0, 0, 0}, nullptr, {1, 0, 0}), false, false},
  };
  for (const Case& c : cases) {
    // Both directions are checked, because a comparison that merely returned false would pass
    // every row that expects equivalence.
    EXPECT_EQ(c.aFirst, i3s::materialDefinitionLess(c.a, c.b)) << c.name;
    EXPECT_EQ(c.bFirst, i3s::materialDefinitionLess(c.b, c.a)) << c.name;
  }

  // The seed is fixed so that a failure can be repeated with the same build. The picks below are
  // function arguments, whose evaluation order C++ leaves open, so another compiler may draw other
  // materials; the checks do not depend on which ones.
  std::mt19937 random(12);
  std::uniform_int_distribution<int> pick(0, 2);
  const std::shared_ptr<vrdx::Texture> textures[] = {nullptr, rgb, rgba};
  const double opacities[] = {1.0, 0.5, std::nan("")};
  std::vector<std::shared_ptr<vrdx::Material>> materials;
  // The draws cover 2 opacity classes (0.5 and NaN count as one) and 3 values each of
  // reflectivity, shininess, specular green and texture, that is 2 * 81 = 162 classes. With 200
  // materials some must be equivalent, so that part of the order is exercised too.
  for (int i = 0; i < 200; ++i)
    materials.push_back(material(opacities[pick(random)], 0.25 * pick(random), pick(random), {0, 0.5 * pick(random), 0},
                                 textures[pick(random)], {0.1 * pick(random), 0, 0}));
  // Equivalent exactly when every compared property agrees.
  auto key = [](const std::shared_ptr<vrdx::Material>& m) {
    const auto& t = m->diffuseMap();
    // No map, a null first texture and an invalid one all count as untextured, -1. The tests must
    // stay in this order: the first guards the access to element 0, the second the call on it.
    const int format = t.empty() || !t[0] || !t[0]->isValid() ? -1 : static_cast<int>(t[0]->getFormat());
    // Opacity enters as opaque or not, never as its value. A NaN in the tuple would make a key
    // unequal to itself, whereas NaN == 1.0 is false and gives a plain 1, the same as 0.5.
    return std::make_tuple(format, m->opacity() == 1.0 ? 0 : 1, m->reflectivity(), m->shininess(), m->specularColor());
  };
  // The expected equivalence is built from the key and not from the comparison function, so the
  // two are checked against each other.
  vrdtest::expectStrictWeakOrder(
      materials, i3s::materialDefinitionLess, [&](const auto& a, const auto& b) { return key(a) == key(b); },
      [&](const auto& m) { return key(m); });
}

} // namespace
