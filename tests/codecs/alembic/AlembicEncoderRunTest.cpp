//===- codecs/alembic/AlembicEncoderRunTest.cpp - Alembic generate calls --===//
//
// The Alembic encoder of the built plug-in in vrd::generate; every archive
// is read back by the walker. Initial shapes whose rule cannot be resolved
// fall back to their footprints, which gives geometry without a rule file.
//
//===----------------------------------------------------------------------===//
#include "AbcValues.h"
#include "codecs/common/PluginEncoderTesting.h"
#include "codecs/common/RecordingOutputCallbacks.h"
#include "support/ObjGeneration.h"

#include "support/TestFiles.h"
#include "vrd/FileOutputCallbacks.h"
#include "vrd/Generate.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrdx/AsciiFileNamePreparator.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;
const wchar_t* const ALEMBIC_ENCODER = L"com.ostrell.vrd.codecs.AlembicEncoder";

// Fixture for generate calls through the built plug-in. run() collects the output in mCallbacks,
// from which archive() reads it back, while runOn() takes callbacks and resolve assets of the
// test's choice. Both leave the shapes in mShapes until the next call or TearDown().
class AlembicEncoderRun : public vrdtest::PluginRuntimeTest {
protected:
  // The level is chosen in the constructor because gtest calls SetUp() afterwards. Several tests
  // search the log for the encoder's offset, memory and texture lines.
  AlembicEncoderRun() { mLogLevel = vrd::LOG_DEBUG; }
  // Shapes over cached textures go while the runtime still runs.
  void TearDown() override {
    // The order matters: the shapes refer to the cache held by mAssets, so they are released
    // first, and both go before the base class ends the runtime.
    mShapes.clear();
    mAssets.reset();
    vrdtest::PluginRuntimeTest::TearDown();
  }

  // Runs the encoder over \p footprints (their rules unresolved) with
  // \p fill's options; the status of the call.
  vrd::Status run(const std::vector<objtest::Footprint>& footprints,
                  const std::function<void(vrd::AttributeMapBuilder&)>& fill) {
    // Each run gets a fresh object, so the blocks of an earlier run in the same test are not
    // mistaken for new ones.
    mCallbacks = vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks>(vrd::MemoryOutputCallbacks::create());
    return runOn(footprints, fill, *mCallbacks);
  }
  vrd::Status runOn(const std::vector<objtest::Footprint>& footprints,
                    const std::function<void(vrd::AttributeMapBuilder&)>& fill, vrd::Callbacks& callbacks,
                    objtest::ObjGeneration* rules = nullptr) {
    std::vector<objtest::Map> attributeMaps;
    // With rules, the shapes get the resolve map and cache of that object. Without it no rule file
    // can be found and the footprints are used as geometry. The assignment also drops the shapes
    // of the previous call.
    mShapes = rules != nullptr ? rules->makeShapes(footprints)
                               : objtest::makeShapes(footprints, nullptr, nullptr, attributeMaps);
    // These are borrowed pointers in the order of the footprints, so index i in the close and
    // statistics checks means footprint i. An empty list is valid and gives a call with no shapes.
    std::vector<const vrd::InitialShape*> pointers;
    for (const auto& shape : mShapes)
      pointers.push_back(shape.get());
    const objtest::Map options = validatedOptions(ALEMBIC_ENCODER, fill);
    const vrd::AttributeMap* optionMaps[] = {options.get()};
    const wchar_t* ids[] = {ALEMBIC_ENCODER};
    return vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 1, optionMaps, &callbacks, nullptr,
                         static_cast<const vrd::OcclusionSet*>(nullptr));
  }

  // EXPECT_GT only records a failure and carries on, so at() is what stops a missing block, by
  // throwing. The default of 0 suits runs whose only or first block is the archive.
  json archive(size_t block = 0) {
    const auto blocks = objtest::blocksOf(*mCallbacks);
    EXPECT_GT(blocks.size(), block);
    return vrdtest::walkArchive(blocks.at(block).bytes);
  }

  /// Resolve map and cache of the shapes over assets; outlives them.
  std::unique_ptr<objtest::ObjGeneration> mAssets;
  std::vector<vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>> mShapes;
  vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> mCallbacks;
};

// Returns the first child of that name and throws if there is none, which ends the test with the
// name in the message. The reference points into object: a caller that passes a temporary, as in
// child(archive()["top"], ...), has to copy the result into a json value, since a reference would
// dangle after the statement.
const json& child(const json& object, const std::string& name) {
  for (const auto& c : object["children"])
    if (c["name"] == name)
      return c;
  throw std::runtime_error("no child " + name);
}

// Gives the first sample of the child bounds as hex text of its raw bytes: six doubles, minimum x,
// y, z and then maximum x, y, z. Comparing it with hexOf() therefore demands bit-equal numbers,
// not merely close ones.
std::string boundsOf(const json& xform) {
  return vrdtest::walkedProperty(vrdtest::walkedProperty(xform["properties"], ".xform")["properties"],
                                 ".childBnds")["sampleData"][0]["bytes"];
}

// Strings are compared as stored, with their terminating zero: "app" is 61 70 70 00 and "me" is 6d
// 65 00. With no shape there is no cell below the root, and the root's bounds stay the inverted
// box, whose minimum is the largest double and whose maximum is its negative.
TEST_F(AlembicEncoderRun, EmptyRunWritesTheTopOfTheArchive) {
  VRD_REQUIRE_PYTHON();
  ASSERT_EQ(vrd::STATUS_OK, run({}, [](vrd::AttributeMapBuilder& b) {
              (void)b.setString(L"applicationString", L"app");
              (void)b.setString(L"author", L"me");
            }));
  const auto blocks = objtest::blocksOf(*mCallbacks);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].name, L"base_name.abc");
  EXPECT_TRUE(blocks[0].initialShapes.empty());
  const json tree = archive();
  const json& plenwick = vrdtest::walkedProperty(tree["top"]["properties"], "Plenwick");
  EXPECT_EQ(vrdtest::walkedProperty(plenwick["properties"], "source")["sampleData"][0]["bytes"], "61707000");
  EXPECT_EQ(vrdtest::walkedProperty(plenwick["properties"], "author")["sampleData"][0]["bytes"], "6d6500");
  const json& root = child(tree["top"], "PlenwickRoot");
  const double big = std::numeric_limits<double>::max();
  const double empty[6] = {big, big, big, -big, -big, -big};
  EXPECT_EQ(boundsOf(root), vrdtest::hexOf(empty, sizeof empty));
  EXPECT_TRUE(root["children"].empty());
}

// Default options and no shapes are compared byte for byte, so a change in layout that the walker
// would read without complaint still fails here.
TEST_F(AlembicEncoderRun, EmptyRunEqualsTheHandWrittenArchive) {
  VRD_REQUIRE_PYTHON();
  ASSERT_EQ(vrd::STATUS_OK, run({}, {}));
  EXPECT_EQ(objtest::blocksOf(*mCallbacks).at(0).bytes, vrdtest::handWrittenArchive("empty_run.hex"));
}

// With the x offset of 100 the centres become (99, 2500), (1099.9, 0) and (98, 2600). Cells of
// 1000 units then give c_0_2, c_1_0 and c_0_2, so the first and third lot share a cell. Without
// the offset those two would have negative x and the second would lie below 1000.
TEST_F(AlembicEncoderRun, FallbackShapesLandInTheirCellsAtTheirOffsets) {
  VRD_REQUIRE_PYTHON();
  // Centres (-1, 2500), (999.9, 0) and (-2, 2600).
  const std::vector<objtest::Footprint> lots = {objtest::rectangle(-2, 2499, 0, 2501, L"lot 1"),
                                                objtest::rectangle(999.8, -1, 1000, 1, L"lot 2"),
                                                objtest::rectangle(-3, 2599, -1, 2601, L"lot 3")};
  ASSERT_EQ(vrd::STATUS_OK, run(lots, [](vrd::AttributeMapBuilder& b) {
              const double offset[] = {100, 0, 0};
              (void)b.setFloatArray(L"globalOffset", offset, 3);
            }));
  const auto blocks = objtest::blocksOf(*mCallbacks);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].initialShapes, (std::vector<size_t>{0, 1, 2}));
  const json root = child(archive()["top"], "PlenwickRoot");
  ASSERT_EQ(root["children"].size(), 2u);
  // Bounds are translated by (100, 0, 0) before the cell is chosen.
  const json& west = child(root, "c_0_2");
  const json& east = child(root, "c_1_0");
  EXPECT_EQ(west["children"].size(), 2u);
  EXPECT_EQ(child(west, "lot 1")["name"], "lot 1");
  // A cell's bounds include the offset of its shapes. Lot 1 spans x from 98 to 100 and lot 3 from
  // 97 to 99 after the move, which joins to 97 to 100, and z runs from 2499 to 2601.
  const double westBounds[6] = {97, 0, 2499, 100, 0, 2601};
  EXPECT_EQ(boundsOf(west), vrdtest::hexOf(westBounds, sizeof westBounds));
  const json& lot2 = child(east, "lot 2");
  // The shape's own transform carries the offset, so the bounds of its children stay in
  // untranslated coordinates: x ends at 1000 here, but at 1100 in the bounds of the root.
  const double lot2Bounds[6] = {999.8, 0, -1, 1000, 0, 1};
  EXPECT_EQ(boundsOf(lot2), vrdtest::hexOf(lot2Bounds, sizeof lot2Bounds));
  const double rootBounds[6] = {97, 0, -1, 1100, 0, 2601};
  EXPECT_EQ(boundsOf(root), vrdtest::hexOf(rootBounds, sizeof rootBounds));
  EXPECT_FALSE(mLog.textsStartingWith(L"global offset = [100, 0, 0]").empty());
  EXPECT_FALSE(mLog.textsStartingWith(L"actual offset = [100, 0, 0]").empty());

  const auto init = mLog.textsStartingWith(L"AlembicEncoder::init: #initial shapes = 3");
  EXPECT_EQ(init.size(), 1u);
  const auto begins = mLog.textsStartingWith(L"AlembicEncoder::encode begin: initial shape 'lot 1', index = 0");
  EXPECT_EQ(begins.size(), 1u);
  EXPECT_EQ(mLog.textsStartingWith(L"AlembicEncoder::encode done: mem usage = ").size(), 3u);
  // The indents are part of the texts: 23 spaces after init, 30 after
  // each encode begin.
  const std::wregex initMemory(L" {23}mem usage = [0-9]+\\.[0-9]{6} MiB");
  const std::wregex encodeMemory(L" {30}mem usage = [0-9]+\\.[0-9]{6} MiB");
  size_t initLines = 0;
  size_t encodeLines = 0;
  // regex_match has to cover the whole text, so the number of leading spaces alone tells the line
  // after init from the lines after each encode begin. A match adds 1 and anything else adds 0.
  for (const std::wstring& text : mLog.texts()) {
    initLines += std::regex_match(text, initMemory);
    encodeLines += std::regex_match(text, encodeMemory);
  }
  EXPECT_EQ(initLines, 1u);
  EXPECT_EQ(encodeLines, 3u);
  EXPECT_EQ(mLog.textsStartingWith(L"AlembicEncoder::finish done: mem usage = ").size(), 1u);
}

// The footprint spans x from 5 to 15 and z from 0 to 10, so the centre is (10, 0, 5) and the
// offset its negative. The small cell size makes the result depend on the order of the steps: 10 /
// 8 would fall into column 1, while the moved centre falls into column 0.
TEST_F(AlembicEncoderRun, ModelCentroidMovesTheModelToTheOrigin) {
  VRD_REQUIRE_PYTHON();
  // Centred at (10, 0, 5): with cells of 8 the untranslated bounds would
  // lie in c_1_0, the translated ones (centre 0, 0) lie in c_0_0.
  ASSERT_EQ(vrd::STATUS_OK, run({objtest::rectangle(5, 0, 15, 10, L"lot 1")}, [](vrd::AttributeMapBuilder& b) {
              (void)b.setString(L"localOffset", L"MODEL_CENTROID");
              (void)b.setInt(L"cellSize", 8);
            }));
  EXPECT_FALSE(mLog.textsStartingWith(L"actual offset = [-10, 0, -5]").empty());
  const json root = child(archive()["top"], "PlenwickRoot");
  ASSERT_EQ(root["children"].size(), 1u);
  EXPECT_EQ(root["children"][0]["name"], "c_0_0");
  const json& lot = child(root["children"][0], "lot 1");
  const json& ops = vrdtest::walkedProperty(lot["properties"], ".xform");
  // The translation is searched for by value among the transform's properties, whatever the
  // property is called. Compounds and properties without a sample or without bytes are passed
  // over, since reading their first sample would fail.
  bool translated = false;
  const double by[3] = {-10, 0, -5};
  for (const auto& p : ops["properties"])
    if (p["kind"] != "compound" && !p["sampleData"].empty() && p["sampleData"][0].contains("bytes"))
      translated = translated || p["sampleData"][0]["bytes"] == vrdtest::hexOf(by, sizeof by);
  EXPECT_TRUE(translated) << ops.dump();
}

// The expected name comes from the same preparator, so the test does not fix which characters
// replace the umlaut. The last check is needed for that reason: a preparator that changed nothing
// would otherwise satisfy the comparison.
TEST_F(AlembicEncoderRun, OutputNameIsTheBaseNameAsAnAsciiFileName) {
  ASSERT_EQ(vrd::STATUS_OK,
            run({}, [](vrd::AttributeMapBuilder& b) { (void)b.setString(L"baseName", L"m\u00f6del"); }));
  std::wstring expected = L"m\u00f6del.abc";
  vrdx::AsciiFileNamePreparator().legalize(expected, 5);
  EXPECT_EQ(objtest::blocksOf(*mCallbacks).at(0).name, expected);
  EXPECT_EQ(expected.find(L'\u00f6'), std::wstring::npos);
}

// With the fallback turned off, the unresolved rule makes the call fail instead of yielding the
// footprint. An archive is still written, but its root has no cell and the block names no initial
// shape.
TEST_F(AlembicEncoderRun, WithoutErrorFallbackTheShapeFailsAndIsLeftOut) {
  VRD_REQUIRE_PYTHON();
  const vrd::Status status = run({objtest::rectangle(0, 0, 2, 2, L"lot 1")},
                                 [](vrd::AttributeMapBuilder& b) { (void)b.setBool(L"errorFallback", false); });
  EXPECT_NE(vrd::STATUS_OK, status);
  const json root = child(archive()["top"], "PlenwickRoot");
  EXPECT_TRUE(root["children"].empty());
  EXPECT_TRUE(objtest::blocksOf(*mCallbacks).at(0).initialShapes.empty());
}

// The lots are centred at (-4500, -4500) and (7500, 7500), far apart and on both sides of the
// origin, so any positive cell size of a few thousand units would separate them. Zero must put
// both into c_0_0.
TEST_F(AlembicEncoderRun, CellSizeZeroMakesOneCell) {
  VRD_REQUIRE_PYTHON();
  ASSERT_EQ(vrd::STATUS_OK, run({objtest::rectangle(-5000, -5000, -4000, -4000, L"a"),
                                 objtest::rectangle(7000, 7000, 8000, 8000, L"b")},
                                [](vrd::AttributeMapBuilder& b) { (void)b.setInt(L"cellSize", 0); }));
  const json root = child(archive()["top"], "PlenwickRoot");
  ASSERT_EQ(root["children"].size(), 1u);
  EXPECT_EQ(root["children"][0]["name"], "c_0_0");
  EXPECT_EQ(root["children"][0]["children"].size(), 2u);
}

/// Output callbacks that answer what a test sets and record the close's and
/// the statistics' arguments.
class StatsRecordingCallbacks : public vrdtest::RecordingOutputCallbacks {
public:
  // The indices are recorded before the base class answers, so a close that is told to fail is
  // counted as well. The tests use the size of closedIndices as the number of close calls.
  vrd::Status close(uint64_t handle, const size_t* indices, size_t count) override {
    closedIndices.emplace_back(indices, indices + count);
    return RecordingOutputCallbacks::close(handle, indices, count);
  }
  vrd::Status logStats(uint64_t handle, const uint64_t* indices, size_t count, vrd::ContentType contentType,
                       const vrd::AttributeMap* stats) override {
    // Everything is copied out of the arguments, so the tests can look at it after generate has
    // returned. Unlike close(), this does not pass the call on to the base class.
    statsHandle = handle;
    statsIndices.assign(indices, indices + count);
    statsContentType = contentType;
    size_t keyCount = 0;
    const wchar_t* const* keys = stats->getKeys(&keyCount);
    for (size_t i = 0; i < keyCount; ++i)
      statsKeys.insert(keys[i]);
    size_t n = 99;
    totalPolygons = stats->getInt(L"Total Polygons");
    totalMeshes = stats->getInt(L"Total Meshes");
    const wchar_t* const* meshNames = stats->getStringArray(L"Name", &n);
    nameCount = n;
    names.assign(meshNames, meshNames + n);
    n = 99;
    const int32_t* counts = stats->getIntArray(L"Polygons", &n);
    polygonCount = n;
    polygons.assign(counts, counts + n);
    ++statsCalls;
    return vrd::STATUS_OK;
  }
  std::vector<std::vector<size_t>> closedIndices;
  int statsCalls = 0;
  uint64_t statsHandle = 0;
  std::vector<uint64_t> statsIndices;
  vrd::ContentType statsContentType = vrd::CT_UNDEFINED;
  std::set<std::wstring> statsKeys;
  // The start values are ones no test expects, so a total or count that was never delivered cannot
  // pass for a real one.
  int32_t totalPolygons = -1, totalMeshes = -1;
  size_t nameCount = 99, polygonCount = 99;
  std::vector<std::wstring> names;
  std::vector<int32_t> polygons;
};

/// A row of \p faces unit squares from x = \p x0 at z = \p z0.
objtest::Footprint strip(double x0, double z0, uint32_t faces, const std::wstring& name) {
  objtest::Footprint f;
  // A row of n squares has n + 1 edges, hence the <=. Each edge adds two vertices, the one at z0
  // with an even index and the one at z0 + 1 with the odd index after it.
  for (uint32_t i = 0; i <= faces; ++i) {
    const double x = x0 + i;
    f.vertices.insert(f.vertices.end(), {x, 0, z0, x, 0, z0 + 1});
  }
  for (uint32_t i = 0; i < faces; ++i) {
    // Neighbouring squares share an edge. For two faces the six vertices give the corners 0, 1, 3,
    // 2 and 2, 3, 5, 4, both running round the square in the same direction.
    f.indices.insert(f.indices.end(), {2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2});
    f.faceCounts.push_back(4);
  }
  f.name = name;
  return f;
}

// Both lots lie close to the origin and share one cell under the default options, which the
// restart test relies on when it expects a single child below the root.
const std::vector<objtest::Footprint> twoLots = {objtest::rectangle(0, 0, 2, 2, L"lot 1"),
                                                 objtest::rectangle(5, 5, 7, 7, L"lot 2")};

// The strips have 4, 6 and 2 faces, so the sum of 12 differs from every single count, and the
// order 4, 6, 2 is neither rising nor falling: a sorted or reordered array would be noticed. The
// second run shows that no statistics are sent unless writeLog is set.
TEST_F(AlembicEncoderRun, StatisticsOnlyWithWriteLogAndNamingEveryWrittenShape) {
  StatsRecordingCallbacks callbacks;
  const std::vector<objtest::Footprint> strips = {strip(0, 0, 4, L"four"), strip(0, 10, 6, L"six"),
                                                  strip(0, 20, 2, L"two")};
  ASSERT_EQ(vrd::STATUS_OK,
            runOn(
                strips, [](vrd::AttributeMapBuilder& b) { (void)b.setBool(L"writeLog", true); }, callbacks));
  EXPECT_EQ(callbacks.statsCalls, 1);
  EXPECT_EQ(callbacks.statsHandle, callbacks.openHandle);
  EXPECT_EQ(callbacks.statsContentType, vrd::CT_GEOMETRY);
  EXPECT_EQ(callbacks.statsIndices, (std::vector<uint64_t>{0, 1, 2}));
  EXPECT_EQ(callbacks.statsKeys, (std::set<std::wstring>{L"Total Polygons", L"Total Meshes", L"Name", L"Polygons"}));
  EXPECT_EQ(callbacks.totalPolygons, 12);
  EXPECT_EQ(callbacks.totalMeshes, 3);
  EXPECT_EQ(callbacks.polygons, (std::vector<int32_t>{4, 6, 2}));
  ASSERT_EQ(callbacks.names.size(), 3u);
  ASSERT_EQ(callbacks.closedIndices.size(), 1u);
  EXPECT_EQ(callbacks.closedIndices[0], (std::vector<size_t>{0, 1, 2}));

  StatsRecordingCallbacks silent;
  ASSERT_EQ(vrd::STATUS_OK, runOn(twoLots, {}, silent));
  EXPECT_EQ(silent.statsCalls, 0);
}

// Open, write and close are made to fail one at a time, each with callbacks of its own. The log is
// shared by the three parts, but each expected message names a different operation, so an earlier
// failure cannot satisfy a later check.
TEST_F(AlembicEncoderRun, OutputFailuresAreNeverReportedAsSuccess) {
  const std::wstring prefix = L"Encoder 'com.ostrell.vrd.codecs.AlembicEncoder' : failed to ";
  {
    StatsRecordingCallbacks refused;
    refused.openStatus = vrd::STATUS_COULD_NOT_OPEN_FILE;
    EXPECT_NE(vrd::STATUS_OK, runOn(twoLots, {}, refused));
    EXPECT_FALSE(mLog.textsStartingWith(prefix + L"open file/block 'base_name.abc'.").empty());
    // No handle was opened, so there must be no close either.
    EXPECT_TRUE(refused.closedIndices.empty());
  }
  {
    StatsRecordingCallbacks failing;
    failing.writeStatus = vrd::STATUS_FILE_WRITE_FAILED;
    EXPECT_NE(vrd::STATUS_OK, runOn(twoLots, {}, failing));
    EXPECT_FALSE(mLog.textsStartingWith(prefix + L"write file/block 'base_name.abc'.").empty());
    // After a failed write the open handle still has to be closed, exactly once.
    EXPECT_EQ(failing.closedIndices.size(), 1u);
  }
  {
    StatsRecordingCallbacks unclosed;
    unclosed.closeStatus = vrd::STATUS_COULD_NOT_CLOSE_FILE;
    EXPECT_NE(vrd::STATUS_OK, runOn(twoLots, {}, unclosed));
    EXPECT_FALSE(mLog.textsStartingWith(prefix + L"close file/block.").empty());
  }
}

// An existing target under SKIP counts as success. The single recorded call shows that nothing is
// written or closed after the refused open, and writeLog is set to show that statistics are left
// out as well. No shape is encoded, yet finish still runs and logs its line.
TEST_F(AlembicEncoderRun, ExistingTargetWithSkipWritesNothing) {
  StatsRecordingCallbacks existing;
  existing.openStatus = vrd::STATUS_FILE_ALREADY_EXISTS;
  EXPECT_EQ(vrd::STATUS_OK, runOn(
                                twoLots,
                                [](vrd::AttributeMapBuilder& b) {
                                  (void)b.setString(L"existingFiles", L"SKIP");
                                  (void)b.setBool(L"writeLog", true);
                                },
                                existing));
  EXPECT_EQ(existing.calls,
            (std::vector<std::wstring>{L"open com.ostrell.vrd.codecs.AlembicEncoder 1 base_name.abc 1"}));
  EXPECT_EQ(existing.statsCalls, 0);
  EXPECT_TRUE(mLog.textsStartingWith(L"AlembicEncoder::encode begin").empty());
  EXPECT_EQ(mLog.textsStartingWith(L"AlembicEncoder::finish done").size(), 1u);
}

// The second round repeats the run after the runtime was destroyed and started again in the same
// process. State that the encoder or its libraries keep between runs would show as a missing cell
// or shape in the second archive.
TEST_F(AlembicEncoderRun, ArchivesAreWholeAcrossAShutDownAndRestart) {
  VRD_REQUIRE_PYTHON();
  for (int round = 0; round < 2; ++round) {
    if (round == 1) {
      mHandle->destroy();
      mHandle = nullptr;
      // The path array holds only a pointer into dir, so the string has to stay alive until init
      // has returned.
      const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
      const wchar_t* paths[] = {dir.c_str()};
      vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
      // The new handle replaces the fixture's own, so later code of the fixture works with the
      // running runtime and not with the destroyed one.
      mHandle = vrd::init(paths, 1, mLogLevel, &status);
      ASSERT_EQ(vrd::STATUS_OK, status);
    }
    ASSERT_EQ(vrd::STATUS_OK, run(twoLots, {})) << "round " << round;
    const json root = child(archive()["top"], "PlenwickRoot");
    ASSERT_EQ(root["children"].size(), 1u) << "round " << round;
    EXPECT_EQ(root["children"][0]["children"].size(), 2u) << "round " << round;
  }
}

TEST_F(AlembicEncoderRun, ShapesWithoutLeavesAreNamedNowhere) {
  VRD_REQUIRE_PYTHON();
  // Lot 1's rule ends in NIL: no leaves. Lots 0 and 2 have no rule file and
  // fall back to their footprints.
  objtest::ObjGeneration rules({{L"bin/Readers.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Readers.srb"}});
  std::vector<objtest::Footprint> lots = {objtest::rectangle(0, 0, 2, 2, L"lot 0"),
                                          objtest::rectangle(3, 3, 5, 5, L"lot 1"),
                                          objtest::rectangle(6, 6, 8, 8, L"lot 2")};
  // Only the middle lot gets the rule file. That leaves a gap in the written shapes and makes the
  // expected indices {0, 2}: they keep the positions of the call and are not renumbered to {0, 1}.
  lots[1].ruleKey = L"bin/Readers.srb";
  StatsRecordingCallbacks callbacks;
  ASSERT_EQ(vrd::STATUS_OK,
            runOn(
                lots, [](vrd::AttributeMapBuilder& b) { (void)b.setBool(L"writeLog", true); }, callbacks, &rules));
  ASSERT_EQ(callbacks.closedIndices.size(), 1u);
  EXPECT_EQ(callbacks.closedIndices[0], (std::vector<size_t>{0, 2}));
  EXPECT_EQ(callbacks.statsIndices, (std::vector<uint64_t>{0, 2}));
  // Encoding starts for all three shapes, but the one without leaves ends before its done line,
  // hence three begins and two dones.
  EXPECT_EQ(mLog.textsStartingWith(L"AlembicEncoder::encode begin").size(), 3u);
  EXPECT_EQ(mLog.textsStartingWith(L"AlembicEncoder::encode done").size(), 2u);
}

// The object implements only the base callback interface, which gives the encoder nowhere to
// write. The call has to report that with its own status.
TEST_F(AlembicEncoderRun, CallbacksOtherThanOutputCallbacksAreRefused) {
  vrdtest::NullCallbacksOf<vrd::Callbacks> plain;
  EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, runOn(twoLots, {}, plain));
}

/// Every object below \p object whose schema is \p schema, depth first,
/// with the transforms above it (outermost first).
struct Found {
  // Both members point into the walked tree and own nothing, so the tree must outlive every Found.
  const json* object;
  std::vector<const json*> transforms;
};
void collect(const json& object, const std::string& schema, std::vector<const json*>& path, std::vector<Found>& out) {
  // One path is shared by the whole descent. A match copies it before the object itself could be
  // added, so transforms holds only the ancestors. Each push is undone after the recursion,
  // otherwise a sibling would inherit transforms that are not above it. Objects that are no
  // transforms are searched too but leave the path alone.
  for (const auto& c : object["children"]) {
    if (c["metaData"].value("schema", "") == schema)
      out.push_back({&c, path});
    const bool xform = c["metaData"].value("schema", "") == "AbcGeom_Xform_v3";
    if (xform)
      path.push_back(&c);
    collect(c, schema, path, out);
    if (xform)
      path.pop_back();
  }
}
// The results come in the order of the archive and point into top, so top has to be a named value
// that lives as long as they are used, not a temporary.
std::vector<Found> objectsOf(const json& top, const std::string& schema) {
  std::vector<Found> found;
  std::vector<const json*> path;
  collect(top, schema, path, found);
  return found;
}

const char* const POLY_MESH = "AbcGeom_PolyMesh_v1";

std::string firstText(const json& properties, const std::vector<std::string>& path) {
  const auto texts = vrdtest::textsOf(vrdtest::propertyAt(properties, path));
  return texts.empty() ? std::string("<none>") : texts[0];
}

/// The example's texture through the resolve map, and lots with uvs over it.
std::unique_ptr<objtest::ObjGeneration>
exampleAssets(const std::vector<std::pair<std::wstring, std::string>>& rules = {}) {
  // The resolve map translates the key assets/example.png, which texturedLot() uses as its
  // texture, into the file's URI. The two spellings must stay equal or the texture will not be
  // found.
  const std::string png = std::string(VRD_TEST_SOURCE_DIR) + "/../examples/data/example.png";
  return std::make_unique<objtest::ObjGeneration>(
      rules, std::vector<std::pair<std::wstring, std::wstring>>{
                 {L"assets/example.png", vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(png))->wstring()}});
}
objtest::Footprint texturedLot(const std::wstring& name, double x) {
  objtest::Footprint f = objtest::rectangle(x, 0, x + 2, 2, name);
  // One uv pair for each corner of the rectangle, in the order of its corners, so the texture
  // covers the lot exactly once.
  f.uvs = {0, 0, 0, 1, 1, 1, 1, 0};
  f.uvIndices = {0, 1, 2, 3};
  f.textures = {L"assets/example.png"};
  return f;
}

// Test the objects of two fallback lots: per lot its transform with the
// initial-shape compounds, one group transform named after the shape, the
// mesh "mesh_" + material with its material and reports compounds and the
// preview material named after the material.
TEST_F(AlembicEncoderRun, EachLotGetsItsMeshMaterialAndProperties) {
  // The two lots differ only in place and name. That separates what must be distinct for each
  // shape, the group's name, from what must be equal, the material's name and preview parameters.
  VRD_REQUIRE_PYTHON();
  ASSERT_EQ(vrd::STATUS_OK, run(twoLots, {}));
  const json top = archive()["top"];
  const auto meshes = objectsOf(top, POLY_MESH);
  ASSERT_EQ(meshes.size(), 2u) << top.dump(1);
  for (const Found& m : meshes) {
    ASSERT_EQ(m.transforms.size(), 4u); // root, cell, initial shape, group
    const json& lot = *m.transforms[2];
    EXPECT_TRUE(vrdtest::hasProperty(lot["properties"], "pkObjectAttributes"));
    EXPECT_TRUE(vrdtest::hasProperty(lot["properties"], "pkRuleAttributes"));
    // The group transform has child bounds but no sample.
    const json& group = *m.transforms[3];
    EXPECT_FALSE(vrdtest::hasProperty(vrdtest::walkedProperty(group["properties"], ".xform")["properties"], ".ops"));
    const std::string name = (*m.object)["name"];
    // rfind with position 0 can match only at the start of the string, so this is a test for the
    // prefix.
    ASSERT_EQ(name.rfind("mesh_", 0), 0u) << name;
    ASSERT_EQ((*m.object)["children"].size(), 1u);
    const json& material = (*m.object)["children"][0];
    EXPECT_EQ(material["metaData"]["schema"], "AbcMaterial_Material_v1");
    // The material's name is made unique once more in the material
    // namespace, where the preparator's own name already lives.
    const std::string materialName = material["name"];
    EXPECT_EQ(name.rfind("mesh_" + materialName + "_", 0), 0u) << name;
    const json& user = vrdtest::propertyAt((*m.object)["properties"], {".geom", ".userProperties"})["properties"];
    // The comparison of vectors also fixes the order of the compounds and excludes further ones.
    // The reports compound is there even though a fallback lot has no reports, and is then empty.
    EXPECT_EQ(vrdtest::propertyNames(user), (std::vector<std::string>{"material", "reports"}));
    EXPECT_TRUE(vrdtest::walkedProperty(user, "reports")["properties"].empty());
    EXPECT_EQ(vrdtest::valuesOf<int32_t>(vrdtest::propertyAt((*m.object)["properties"], {".geom", ".faceCounts"})),
              (std::vector<int32_t>{4}));
  }
  EXPECT_NE((*meshes[0].transforms[3])["name"], (*meshes[1].transforms[3])["name"]);
  // One material: two material objects of one name and equal parameters.
  const json& first = (*meshes[0].object)["children"][0];
  const json& second = (*meshes[1].object)["children"][0];
  EXPECT_EQ(first["name"], second["name"]);
  EXPECT_EQ(vrdtest::propertyAt(first["properties"], {".material", "abcPreview.surface.params"}),
            vrdtest::propertyAt(second["properties"], {".material", "abcPreview.surface.params"}));
}

// Test textures: the example texture of two lots is written once, named by
// both preview materials with the uv set "uv" and by the material
// compounds, logged once, and decodes to the source's pixels.
TEST_F(AlembicEncoderRun, ATextureIsWrittenOnceAndNamedByEveryMaterial) {
  VRD_REQUIRE_PYTHON();
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  mAssets = exampleAssets();
  // runOn() is called directly because run() cannot pass the assets, so the callbacks have to be
  // created here.
  mCallbacks = vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks>(vrd::MemoryOutputCallbacks::create());
  ASSERT_EQ(vrd::STATUS_OK,
            runOn({texturedLot(L"lot 1", 0), texturedLot(L"lot 2", 5)}, {}, *mCallbacks, mAssets.get()));
  const auto blocks = objtest::blocksOf(*mCallbacks);
  ASSERT_EQ(blocks.size(), 2u);
  // The order of the two blocks is not assumed: whichever does not end in .abc is the texture. The
  // length is tested first because size() - 4 would wrap round for a shorter name and substr would
  // throw.
  const objtest::Block& texture =
      blocks[0].name.size() > 4 && blocks[0].name.substr(blocks[0].name.size() - 4) == L".abc" ? blocks[1] : blocks[0];
  const std::string file = util::toUTF8FromUTF16(texture.name);
  const auto inserts = mLog.textsStartingWith(L"inserting tex = ");
  // Two lots use the texture, yet it may be inserted only once. The line also has to link the
  // source file to the name of the block that was written.
  ASSERT_EQ(inserts.size(), 1u);
  EXPECT_NE(inserts[0].find(L"example.png -> " + texture.name), std::wstring::npos)
      << util::toUTF8FromUTF16(inserts[0]);

  const json top = vrdtest::walkArchive((&texture == &blocks[0] ? blocks[1] : blocks[0]).bytes)["top"];
  const auto meshes = objectsOf(top, POLY_MESH);
  ASSERT_EQ(meshes.size(), 2u);
  for (const Found& m : meshes) {
    const json& material = (*m.object)["children"][0];
    const json& params =
        vrdtest::propertyAt(material["properties"], {".material", "abcPreview.surface.params"})["properties"];
    // The preview material and the user property must both give the name of the written block, not
    // the key or path of the source image.
    EXPECT_EQ(firstText(params, {"baseColorMap"}), file);
    EXPECT_EQ(firstText(params, {"baseColorMapUVSource"}), "uv");
    const json& user = vrdtest::propertyAt((*m.object)["properties"], {".geom", ".userProperties"})["properties"];
    EXPECT_EQ(firstText(user, {"material", "diffuseMap"}), file);
  }

  const std::string written = ::testing::TempDir() + "abc_written_texture.png";
  // The stream is a temporary and is closed at the end of this statement, so the file is complete
  // before Python opens it.
  std::ofstream(written, std::ios::binary) << texture.bytes;
  const std::string source = std::string(VRD_TEST_SOURCE_DIR) + "/../examples/data/example.png";
  // The images are compared as RGBA pixels because the written file may be encoded differently and
  // still hold the same picture. The sizes are compared as well, since equal pixel lists alone
  // would not show a different shape.
  EXPECT_EQ(vrdtest::runPython("from PIL import Image\n"
                               "a = Image.open('" +
                               written +
                               "').convert('RGBA')\n"
                               "b = Image.open('" +
                               source +
                               "').convert('RGBA')\n"
                               "print(a.size == b.size and list(a.getdata()) == list(b.getdata()))\n"),
            "True\n");
}

// Test existing textures with existingFiles SKIP: a texture file already in
// the output folder is kept as it is and still named by the material.
TEST_F(AlembicEncoderRun, SkipKeepsAnExistingTextureFile) {
  VRD_REQUIRE_PYTHON();
  mAssets = exampleAssets();
  vrdtest::TempFolder folder("vrd-abc-skip-");
  // Every call writes into the same folder, so the second run meets the files of the first. Only
  // the treatment of existing files differs between the calls.
  const auto generateInto = [&](const wchar_t* existing) {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> files(
        vrd::FileOutputCallbacks::create(util::toUTF16FromOSNarrow(folder.path().string()).c_str(),
                                         vrd::SimpleOutputCallbacks::SE_UTF8, nullptr, &status));
    EXPECT_EQ(vrd::STATUS_OK, status);
    EXPECT_EQ(vrd::STATUS_OK, runOn(
                                  {texturedLot(L"lot", 0)},
                                  [&](vrd::AttributeMapBuilder& b) { (void)b.setString(L"existingFiles", existing); },
                                  *files, mAssets.get()));
  };
  generateInto(L"OVERWRITE");
  // The texture's file name is chosen by the encoder, so it is found as the one file that is not
  // an archive.
  std::vector<std::filesystem::path> textures;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    if (entry.path().extension() != ".abc")
      textures.push_back(entry.path());
  ASSERT_EQ(textures.size(), 1u);
  // The old archive has to go: under SKIP an existing target ends the run before any shape is
  // encoded, and the texture would never be reached.
  std::filesystem::remove(folder.path() / "base_name.abc");
  // The new content is no image, so a texture that was written again could not be mistaken for the
  // kept file.
  std::ofstream(textures[0], std::ios::binary | std::ios::trunc) << "kept";

  generateInto(L"SKIP");
  EXPECT_EQ(vrdtest::readFile(textures[0].string()), "kept");
  const json top = vrdtest::walkArchive(vrdtest::readFile((folder.path() / "base_name.abc").string()))["top"];
  const auto meshes = objectsOf(top, POLY_MESH);
  ASSERT_EQ(meshes.size(), 1u);
  const json& params = vrdtest::propertyAt((*meshes[0].object)["children"][0]["properties"],
                                           {".material", "abcPreview.surface.params"})["properties"];
  // The material must still name the file, although this run did not write it.
  EXPECT_EQ(firstText(params, {"baseColorMap"}), textures[0].filename().string());
}

// Test reports: each leaf of the reports fixture has a reports object of
// its own and so a mesh group of its own, whose "reports" compound holds
// the leaf's reports.
TEST_F(AlembicEncoderRun, LeavesWithReportsGetGroupsOfTheirOwn) {
  VRD_REQUIRE_PYTHON();
  objtest::ObjGeneration rules({{L"bin/Reports.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Reports.srb"}});
  objtest::Footprint lot = objtest::rectangle(0, 0, 2, 2, L"lot");
  lot.ruleKey = L"bin/Reports.srb";
  mCallbacks = vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks>(vrd::MemoryOutputCallbacks::create());
  ASSERT_EQ(vrd::STATUS_OK, runOn({lot}, {}, *mCallbacks, &rules));
  const json top = archive()["top"];
  const auto meshes = objectsOf(top, POLY_MESH);
  ASSERT_EQ(meshes.size(), 3u);
  // The reports are gathered over all meshes because each leaf carries only its own. An entry is
  // the name followed by the type, for example "area float64", and a property without a pod type
  // is entered as a compound.
  std::set<std::string> reported;
  for (const Found& m : meshes) {
    const json& reports =
        vrdtest::propertyAt((*m.object)["properties"], {".geom", ".userProperties", "reports"})["properties"];
    for (const auto& p : reports)
      reported.insert(p.at("name").get<std::string>() + " " + p.value("pod", std::string("compound")));
  }
  EXPECT_TRUE(reported.count("area float64")) << ::testing::PrintToString(reported);
  EXPECT_TRUE(reported.count("kind string")) << ::testing::PrintToString(reported);
  EXPECT_TRUE(reported.count("h float64")) << ::testing::PrintToString(reported);
}

using Face = std::vector<std::array<float, 3>>;

/// The faces of every mesh of the archive with corners in their original
/// order, moved by the translations of the transforms above them.
std::vector<Face> alembicFaces(const json& top) {
  std::vector<Face> faces;
  for (const Found& m : objectsOf(top, POLY_MESH)) {
    // The shifts of root, cell, shape and group are added up in double precision and rounded to
    // float only together with the point, so large offsets lose as little as possible.
    std::array<double, 3> shift = {0, 0, 0};
    for (const json* xform : m.transforms) {
      const json& xf = vrdtest::walkedProperty((*xform)["properties"], ".xform")["properties"];
      // A transform without operations is the identity, as the group transforms are, and has no
      // values to read.
      if (!vrdtest::hasProperty(xf, ".ops"))
        continue;
      // The sum is right only if each transform is a single translation. Any other operation, or a
      // second one, fails here instead of being added as if it were a shift.
      EXPECT_EQ(vrdtest::valuesOf<uint8_t>(vrdtest::walkedProperty(xf, ".ops")), (std::vector<uint8_t>{1 << 4}));
      const auto by = vrdtest::valuesOf<double>(vrdtest::walkedProperty(xf, ".vals"));
      for (int c = 0; c < 3; ++c)
        shift[c] += by.at(c);
    }
    const json& geom = vrdtest::walkedProperty((*m.object)["properties"], ".geom")["properties"];
    const auto p = vrdtest::valuesOf<float>(vrdtest::walkedProperty(geom, "P"));
    const auto counts = vrdtest::valuesOf<int32_t>(vrdtest::walkedProperty(geom, ".faceCounts"));
    const auto indices = vrdtest::valuesOf<int32_t>(vrdtest::walkedProperty(geom, ".faceIndices"));
    // Start of the current face in the index array. It advances by the face's corner count, so
    // counts of {4, 3} read the indices 0 to 3 and then 4 to 6.
    size_t at = 0;
    for (int32_t n : counts) {
      Face face;
      // The archive stores the corners of a face in reverse, so they are read backwards: a face of
      // four at position 0 is taken as 3, 2, 1, 0. Without this the faces would not match the OBJ
      // file corner by corner.
      for (int32_t k = n - 1; k >= 0; --k) {
        const size_t v = static_cast<size_t>(indices.at(at + k));
        face.push_back({static_cast<float>(p.at(3 * v) + shift[0]), static_cast<float>(p.at(3 * v + 1) + shift[1]),
                        static_cast<float>(p.at(3 * v + 2) + shift[2])});
      }
      at += static_cast<size_t>(n);
      faces.push_back(face);
    }
  }
  return faces;
}

bool sameFaces(std::vector<Face> a, std::vector<Face> b, std::string& why) {
  const auto less = [](const Face& x, const Face& y) { return x < y; };
  // The two encoders may write their faces in different orders, so both lists, taken by value, are
  // sorted before they are paired. The corners inside a face are not reordered: the first corner
  // and the direction must agree.
  std::sort(a.begin(), a.end(), less);
  std::sort(b.begin(), b.end(), less);
  if (a.size() != b.size()) {
    why = "face counts " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    return false;
  }
  for (size_t f = 0; f < a.size(); ++f) {
    if (a[f].size() != b[f].size()) {
      why = "corner counts of face " + std::to_string(f);
      return false;
    }
    // The tolerance is relative to the coordinate but never below 1e-5: a value of 20 may differ
    // by 0.0002, a value of 0 by 0.00001. On a mismatch, why names the face by its position after
    // sorting, not by its place in the file.
    for (size_t k = 0; k < a[f].size(); ++k)
      for (int c = 0; c < 3; ++c)
        if (std::fabs(a[f][k][c] - b[f][k][c]) > 1e-5f * std::max(1.0f, std::fabs(b[f][k][c]))) {
          why = "corner " + std::to_string(k) + " of face " + std::to_string(f);
          return false;
        }
  }
  return true;
}

// Test the archive against the OBJ encoder of the same generate call, read
// by libassimp: a textured lot, a lot with another material and the
// reports fixture's leaves give the same faces, corner by corner, and one
// material per mesh group.
TEST_F(AlembicEncoderRun, GeometryEqualsTheObjEncodersReadByAssimp) {
  VRD_REQUIRE_PYTHON();
  mAssets = exampleAssets({{L"bin/Reports.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Reports.srb"}});
  std::vector<objtest::Footprint> lots = {texturedLot(L"textured", 0), objtest::rectangle(10, 0, 13, 1, L"plain"),
                                          objtest::rectangle(20, 5, 24, 9, L"reports")};
  lots[2].ruleKey = L"bin/Reports.srb";
  // Both encoders work on these same shapes in one generate call, so a difference in the faces can
  // only come from the encoders or the readers.
  mShapes = mAssets->makeShapes(lots);
  vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> callbacks(vrd::MemoryOutputCallbacks::create());
  ASSERT_EQ(vrd::STATUS_OK,
            objtest::generateObj(mShapes, [](vrd::AttributeMapBuilder&) {}, *callbacks, {ALEMBIC_ENCODER}));
  const auto blocks = objtest::blocksOf(*callbacks);
  std::wstring objName;
  const objtest::Block* abc = nullptr;
  // The blocks of both encoders arrive in one list, so they are told apart by the encoder's id.
  // For the OBJ output the ending matters too, because only the .obj file is the entry point for
  // the reader.
  for (const auto& b : blocks) {
    if (b.encoder == objtest::OBJ_ENCODER && b.name.size() > 4 && b.name.substr(b.name.size() - 4) == L".obj")
      objName = b.name;
    if (b.encoder == ALEMBIC_ENCODER)
      abc = &b;
  }
  ASSERT_NE(abc, nullptr);
  const objtest::ReadModel model = objtest::readObj(blocks, objName);
  ASSERT_TRUE(model.valid) << model.error;
  // The faces of all meshes go into one flat list, because the two formats may divide the geometry
  // into meshes differently.
  std::vector<Face> objFaces;
  for (const auto& mesh : model.meshes)
    for (const auto& corners : mesh.faces) {
      Face face;
      for (const aiVector3D& c : corners)
        face.push_back({c.x, c.y, c.z});
      objFaces.push_back(face);
    }
  const json top = vrdtest::walkArchive(abc->bytes)["top"];
  std::string why;
  EXPECT_TRUE(sameFaces(alembicFaces(top), objFaces, why)) << why;
  const auto meshes = objectsOf(top, POLY_MESH);
  // Each mesh has exactly one material, and the set counts distinct names. Several meshes may
  // repeat a material, but across all lots only two different ones may appear.
  std::set<std::string> materials;
  for (const Found& m : meshes) {
    ASSERT_EQ((*m.object)["children"].size(), 1u);
    materials.insert((*m.object)["children"][0]["name"].get<std::string>());
  }
  EXPECT_EQ(materials.size(), 2u) << ::testing::PrintToString(materials);
}

} // namespace
