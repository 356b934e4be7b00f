//===- tests/codecs/i3s/I3sEncoderGenerateTest.cpp - Scene layers from rules
//
// vrd::generate with the scene-layer encoder over compiled rule fixtures
// into files: packages and folder trees, read back by the structural
// checker slpk_check.py (python's zipfile, gzip, json and PIL) and by
// python's zipfile directly.
//
//===----------------------------------------------------------------------===//
#include "codecs/obj/ObjTestSupport.h"

#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "util/StringConversion.h"
#include "vrd/FileOutputCallbacks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

using namespace objtest;

namespace {

constexpr const wchar_t* I3S_ENCODER = L"com.ostrell.vrd.codecs.I3SEncoder";
const std::string CHECKER = std::string(VRD_TEST_SOURCE_DIR) + "/codecs/i3s/slpk_check.py";

/// The problems slpk_check.py reports on \p path; "ok" when none.
std::string checkLayer(const std::filesystem::path& path) {
  return vrdtest::runPython("import runpy, sys\nchecker, target = sys.stdin.read().split('\\n')[:2]\n"
                            "sys.argv = ['slpk_check.py', target]\n"
                            "try:\n    runpy.run_path(checker, run_name='__main__')\nexcept SystemExit:\n    pass\n",
                            CHECKER + "\n" + path.string() + "\n");
}

/// The entry names of a zip package, by python's zipfile.
std::set<std::string> zipEntries(const std::filesystem::path& path) {
  const std::string out = vrdtest::runPython(
      "import sys, zipfile\nfor n in zipfile.ZipFile(sys.stdin.read()).namelist():\n    print(n)\n", path.string());
  std::set<std::string> names;
  size_t at = 0;
  while (at < out.size()) {
    const size_t end = out.find('\n', at);
    names.insert(out.substr(at, end - at));
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return names;
}

std::set<std::string> folderFiles(const std::filesystem::path& root) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      names.insert(std::filesystem::relative(entry.path(), root).generic_string());
  return names;
}

Footprint texturedLot(double x0, const wchar_t* name, const wchar_t* texture = L"assets/example.png") {
  Footprint lot = rectangle(x0, 0, x0 + 10, 10, name);
  lot.uvs = {0, 0, 0, 1, 1, 1, 1, 0};
  lot.uvIndices = {0, 1, 2, 3};
  lot.textures = {texture};
  return lot;
}

Footprint withLayer(Footprint lot, const wchar_t* uid) {
  const std::wstring id = uid;
  lot.attributes = [id](vrd::AttributeMapBuilder& b) { (void)b.setString(L"/enc/layerUID", id.c_str()); };
  return lot;
}

class I3sEncoderGenerate : public ObjRuntimeTest {
protected:
  void SetUp() override {
    ObjRuntimeTest::SetUp();
    if (!vrdtest::hasPythonModule("PIL"))
      GTEST_SKIP() << "python3-pil missing";
    mClock = std::make_unique<FixedClock>();
    mGeneration = std::make_unique<ObjGeneration>(
        std::vector<std::pair<std::wstring, std::string>>{
            {L"bin/Example.srb", std::string(VRD_TEST_SOURCE_DIR) + "/../examples/data/Example.srb"},
            {L"bin/Reports.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Reports.srb"}},
        std::vector<std::pair<std::wstring, std::wstring>>{
            {L"assets/example.png",
             vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(std::string(VRD_TEST_SOURCE_DIR) +
                                                                     "/../examples/data/example.png"))
                 ->wstring()}});
  }
  void TearDown() override {
    mGeneration.reset();
    mClock.reset();
    ObjRuntimeTest::TearDown();
  }

  vrd::Status generate(const std::vector<Footprint>& footprints,
                       const std::function<void(vrd::AttributeMapBuilder&)>& options, vrd::Callbacks& callbacks) {
    const auto shapes = mGeneration->makeShapes(footprints);
    std::vector<const vrd::InitialShape*> pointers;
    for (const auto& shape : shapes)
      pointers.push_back(shape.get());
    const Map host = makeMap(options);
    const Map used = validate(I3S_ENCODER, host.get());
    EXPECT_TRUE(used);
    const wchar_t* ids[] = {I3S_ENCODER};
    const vrd::AttributeMap* maps[] = {used.get()};
    return vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 1, maps, &callbacks, nullptr,
                         static_cast<const vrd::OcclusionSet*>(nullptr));
  }

  /// generate into files below a new temporary folder.
  vrd::Status generateInto(const vrdtest::TempFolder& folder, const std::vector<Footprint>& footprints,
                           const std::function<void(vrd::AttributeMapBuilder&)>& options) {
    const std::wstring base = util::toUTF16FromOSNarrow(folder.path().string());
    vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> callbacks(vrd::FileOutputCallbacks::create(base.c_str()));
    return generate(footprints, options, *callbacks);
  }

  std::unique_ptr<FixedClock> mClock;
  std::unique_ptr<ObjGeneration> mGeneration;
};

const std::vector<Footprint>& threeLots() {
  static const std::vector<Footprint> lots = {texturedLot(0, L"A"), texturedLot(20, L"B"),
                                              rectangle(40, 0, 50, 10, L"C")};
  return lots;
}

// Test the package: one stored zip of gzipped documents whose structure the checker accepts, with
// "metadata.json" plain and the layer document, root document and node pages present.
TEST_F(I3sEncoderGenerate, DefaultPackage) {
  vrdtest::TempFolder folder("vrd-i3s-");
  ASSERT_EQ(vrd::STATUS_OK, generateInto(folder, threeLots(), [](auto&) {}));
  const std::filesystem::path package = folder.path() / "base_name.slpk";
  ASSERT_TRUE(std::filesystem::exists(package));
  EXPECT_EQ("ok\n", checkLayer(package));
  const std::set<std::string> entries = zipEntries(package);
  for (const char* name : {"3dSceneLayer.json.gz", "metadata.json", "nodes/root/3dNodeIndexDocument.json.gz",
                           "nodes/0/3dNodeIndexDocument.json.gz", "nodepages/0.json.gz"})
    EXPECT_EQ(1u, entries.count(name)) << name;
  bool texture = false;
  for (const std::string& name : entries)
    texture = texture || name.find("/textures/0.jpg") != std::string::npos;
  EXPECT_TRUE(texture) << "no node texture";
}

// Test the folder tree and the uncompressed package: ".gz" files below "base_name/layers/0/", and
// plain ".json"/".bin" entries with compression off; both pass the checker.
TEST_F(I3sEncoderGenerate, FolderAndUncompressed) {
  {
    vrdtest::TempFolder folder("vrd-i3s-");
    ASSERT_EQ(vrd::STATUS_OK,
              generateInto(folder, threeLots(), [](vrd::AttributeMapBuilder& b) { (void)b.setBool(L"writePackage", false); }));
    const std::filesystem::path layer = folder.path() / "base_name" / "layers" / "0";
    ASSERT_TRUE(std::filesystem::is_directory(layer));
    EXPECT_EQ("ok\n", checkLayer(layer));
    const std::set<std::string> files = folderFiles(layer);
    EXPECT_EQ(1u, files.count("3dSceneLayer.json.gz"));
    EXPECT_EQ(1u, files.count("metadata.json"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "base_name.slpk"));
  }
  {
    vrdtest::TempFolder folder("vrd-i3s-");
    ASSERT_EQ(vrd::STATUS_OK,
              generateInto(folder, threeLots(), [](vrd::AttributeMapBuilder& b) { (void)b.setBool(L"compression", false); }));
    const std::filesystem::path package = folder.path() / "base_name.slpk";
    EXPECT_EQ("ok\n", checkLayer(package));
    const std::set<std::string> entries = zipEntries(package);
    for (const std::string& name : entries)
      EXPECT_EQ(std::string::npos, name.find(".gz")) << name;
    EXPECT_EQ(1u, entries.count("3dSceneLayer.json"));
    EXPECT_EQ(1u, entries.count("nodes/1/geometries/0.bin"));
  }
}

// Test layers: with "ignoreLayers" off, UIDs "a" and "b" and names ["North"], one package per layer
// named by index and name ("Layer" for the unnamed one); an unused layer writes nothing.
TEST_F(I3sEncoderGenerate, OnePackagePerLayer) {
  vrdtest::TempFolder folder("vrd-i3s-");
  ASSERT_EQ(vrd::STATUS_OK,
            generateInto(folder, {withLayer(texturedLot(0, L"A"), L"a"), withLayer(rectangle(20, 0, 30, 10, L"B"), L"b")},
                         [](vrd::AttributeMapBuilder& b) {
                           (void)b.setBool(L"ignoreLayers", false);
                           const wchar_t* uids[] = {L"a", L"b", L"c"};
                           (void)b.setStringArray(L"layerUID", uids, 3);
                           const wchar_t* names[] = {L"North"};
                           (void)b.setStringArray(L"layerName", names, 1);
                         }));
  std::set<std::string> packages;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    packages.insert(entry.path().filename().string());
  EXPECT_EQ((std::set<std::string>{"base_name_0_North.slpk", "base_name_1_Layer.slpk"}), packages);
  for (const std::string& name : packages)
    EXPECT_EQ("ok\n", checkLayer(folder.path() / name)) << name;
}

// Test SKIP: an existing package in "outputPath" is left as it was.
TEST_F(I3sEncoderGenerate, SkipKeepsExistingPackage) {
  vrdtest::TempFolder folder("vrd-i3s-");
  { std::ofstream(folder.path() / "base_name.slpk") << "old"; }
  const std::string out = folder.path().string();
  ASSERT_EQ(vrd::STATUS_OK, generateInto(folder, threeLots(), [&](vrd::AttributeMapBuilder& b) {
              (void)b.setString(L"existingFiles", L"SKIP");
              (void)b.setString(L"outputPath", util::toUTF16FromOSNarrow(out).c_str());
            }));
  EXPECT_EQ("old", vrdtest::readFile((folder.path() / "base_name.slpk").string()));
}

// Test the feature granularity through the reports rule: one feature per initial shape by default,
// one per leaf shape (Lot ends in three leaves) with FEATURE_PER_LEAF_SHAPE; the fields carry the
// reports, with their statistics documents.
TEST_F(I3sEncoderGenerate, FeatureGranularity) {
  for (const bool perLeaf : {false, true}) {
    SCOPED_TRACE(perLeaf);
    vrdtest::TempFolder folder("vrd-i3s-");
    Footprint lot = rectangle(0, 0, 10, 10, L"R");
    lot.ruleKey = L"bin/Reports.srb";
    ASSERT_EQ(vrd::STATUS_OK, generateInto(folder, {lot}, [&](vrd::AttributeMapBuilder& b) {
                (void)b.setBool(L"writePackage", false);
                (void)b.setBool(L"compression", false);
                if (perLeaf)
                  (void)b.setString(L"featureGranularity", L"FEATURE_PER_LEAF_SHAPE");
              }));
    const std::filesystem::path layer = folder.path() / "base_name" / "layers" / "0";
    EXPECT_EQ("ok\n", checkLayer(layer));
    const std::string count = vrdtest::runPython(
        "import json, sys\nd = json.load(open(sys.stdin.read()))\n"
        "print(sum(n['mesh']['geometry']['featureCount'] for n in d['nodes'] if n.get('mesh') and "
        "not n.get('children')))\n",
        (layer / "nodepages" / "0.json").string());
    EXPECT_EQ(perLeaf ? "3\n" : "1\n", count);
    const std::string scene = vrdtest::readFile((layer / "3dSceneLayer.json").string());
    EXPECT_NE(std::string::npos, scene.find("\"resourcePattern\":[\"3dNodeIndexDocument\",\"SharedResource\","
                                            "\"Geometry\",\"Texture\",\"Attributes\"]"))
        << scene;
  }
}

// Test a failing host write in package and in folder mode: the call reports the failure, and the
// package's temporary file is removed.
TEST_F(I3sEncoderGenerate, HostWriteFailure) {
  vrdtest::TempFolder temporary("vrd-i3s-tmp-");
  const char* saved = std::getenv("TMPDIR");
  const std::string previous = saved != nullptr ? saved : "";
  setenv("TMPDIR", temporary.path().c_str(), 1);
  for (const bool package : {true, false}) {
    SCOPED_TRACE(package);
    LoggingOutputCallbacks recorder;
    recorder.failOpenOf = package ? L"base_name.slpk" : L"base_name/layers/0/3dSceneLayer.json.gz";
    EXPECT_NE(vrd::STATUS_OK, generate(threeLots(), [&](vrd::AttributeMapBuilder& b) {
                (void)b.setBool(L"writePackage", package);
              },
                                       recorder));
    size_t opened = 0, closed = 0;
    for (const std::wstring& call : recorder.calls) {
      opened += call.rfind(L"open ", 0) == 0 ? 1 : 0;
      closed += call.rfind(L"closed ", 0) == 0 ? 1 : 0;
    }
    // Every output that opened was closed again.
    EXPECT_EQ(opened - 1, closed);
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
  }
  if (saved != nullptr)
    setenv("TMPDIR", previous.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

} // namespace
