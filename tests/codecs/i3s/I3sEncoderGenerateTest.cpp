//===- tests/codecs/i3s/I3sEncoderGenerateTest.cpp - Scene layers from rules
//
// vrd::generate with the scene-layer encoder over compiled rule fixtures
// into files: packages and folder trees, read back by the structural
// checker slpk_check.py (python's zipfile, gzip, json and PIL) and by
// python's zipfile directly.
//
//===----------------------------------------------------------------------===//
#include "I3sGenerateFixture.h"

#include <cstdlib>
#include <fstream>

using namespace i3stest;

namespace {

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
