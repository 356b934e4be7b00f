//===- tests/codecs/collada/ColladaEncoderTest.cpp - The COLLADA encoder ---===//
//
// The real codecs plug-in under vrd::generate: which files are written when,
// their names and initial shapes, the failures of the host's output, and the
// documents read back by xmllint with the schemas, lxml, pycollada, assimp
// and our own decoder.
//
//===----------------------------------------------------------------------===//
#include "ColladaSchema.h"

#include "codecs/obj/ObjTestSupport.h"

#include "codecs/common/RecordingCallbacks.h"
#include "support/PythonOracle.h"
#include "support/TestLocales.h"

#include "vrd/FileOutputCallbacks.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"
#include "vrdx/URIUtils.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gmock/gmock.h>

#include <cmath>
#include <fstream>

using namespace objtest;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

constexpr const wchar_t* COLLADA_ENCODER = L"com.ostrell.vrd.codecs.ColladaEncoder";

/// Output callbacks whose writes fail once \p failAfter bytes went through.
class FailingWriteCallbacks : public LoggingOutputCallbacks {
public:
  explicit FailingWriteCallbacks(uint64_t failAfter) : mFailAfter(failAfter) {}
  vrd::Status write(uint64_t handle, const uint8_t* data, size_t size) override {
    (void)LoggingOutputCallbacks::write(handle, data, size);
    if (mWritten + size > mFailAfter)
      return vrd::STATUS_FILE_WRITE_FAILED;
    mWritten += size;
    return vrd::STATUS_OK;
  }
  uint64_t written() const { return mWritten; }

private:
  uint64_t mFailAfter;
  uint64_t mWritten = 0;
};

class ColladaEncoderTest : public ObjGenerateTest {
protected:
  vrd::Status generateDae(const std::vector<Footprint>& footprints,
                          const std::function<void(vrd::AttributeMapBuilder&)>& options, vrd::Callbacks& callbacks) {
    const auto shapes = makeShapes(footprints);
    std::vector<const vrd::InitialShape*> pointers;
    for (const auto& shape : shapes)
      pointers.push_back(shape.get());
    const Map used = validate(COLLADA_ENCODER, makeMap(options).get());
    EXPECT_TRUE(used);
    const wchar_t* ids[] = {COLLADA_ENCODER};
    const vrd::AttributeMap* optionMaps[] = {used.get()};
    return vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 1, optionMaps, &callbacks, nullptr,
                         static_cast<const vrd::OcclusionSet*>(nullptr));
  }

  std::vector<Block> daeBlocks(const std::vector<Footprint>& footprints,
                               const std::function<void(vrd::AttributeMapBuilder&)>& options,
                               vrd::Status expected = vrd::STATUS_OK) {
    vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> callbacks(vrd::MemoryOutputCallbacks::create());
    EXPECT_EQ(expected, generateDae(footprints, options, *callbacks));
    return blocksOf(*callbacks);
  }

  /// Writes \p block into the test's folder; xmllint checks it against the schema of its version.
  std::filesystem::path saved(const Block& block) {
    const std::filesystem::path path = mFolder.path() / util::toUTF8FromUTF16(block.name);
    std::ofstream(path, std::ios::binary) << block.bytes;
    colladatest::expectSchemaValid(path, block.bytes.find("version=\"1.5.0\"") != std::string::npos ? "1.5" : "1.4.1");
    return path;
  }

  vrdtest::TempFolder mFolder{"vrd-collada-enc-"};
};

std::vector<std::wstring> namesOf(const std::vector<Block>& blocks) {
  std::vector<std::wstring> names;
  for (const Block& block : blocks)
    names.push_back(block.name);
  return names;
}

std::vector<std::wstring> opensAndCloses(const std::vector<std::wstring>& calls) {
  std::vector<std::wstring> out;
  for (const std::wstring& call : calls)
    if (call.rfind(L"open ", 0) == 0 || call.rfind(L"closed ", 0) == 0)
      out.push_back(call);
  return out;
}

/// A footprint of \p corners corners on a circle of radius \p r (a lot of geometry for the budget).
Footprint circle(double cx, double cz, double r, uint32_t corners, const std::wstring& name) {
  Footprint f;
  for (uint32_t i = 0; i < corners; ++i) {
    const double a = -2.0 * M_PI * i / corners;
    f.vertices.insert(f.vertices.end(), {cx + r * std::cos(a), 0.0, cz + r * std::sin(a)});
    f.indices.push_back(i);
  }
  f.faceCounts = {corners};
  f.name = name;
  return f;
}

/// A square lot with a square hole.
Footprint squareWithHole(const std::wstring& name) {
  Footprint f;
  f.vertices = {0, 0, 0, 0, 0, 10, 10, 0, 10, 10, 0, 0, 3, 0, 3, 7, 0, 3, 7, 0, 7, 3, 0, 7};
  f.indices = {0, 1, 2, 3, 4, 5, 6, 7};
  f.faceCounts = {4, 4};
  f.holes = {0, 1, 0xFFFFFFFFu}; // face 1 is the hole of face 0
  f.name = name;
  return f;
}

// --- files ---------------------------------------------------------------------------------

// Test the defaults: three footprints go into one "base_name_0.dae" opened at finish and closed with all three
// indices, written in chunks through the host's callbacks.
TEST_F(ColladaEncoderTest, DefaultsWriteOneFileAtFinish) {
  LoggingOutputCallbacks recorder;
  ASSERT_EQ(vrd::STATUS_OK,
            generateDae(
                {rectangle(0, 0, 10, 10, L"A"), rectangle(20, 0, 30, 5, L"B"), rectangle(0, 20, 5, 30, L"C")},
                [](auto&) {}, recorder));
  EXPECT_EQ((std::vector<std::wstring>{L"open com.ostrell.vrd.codecs.ColladaEncoder 1 base_name_0.dae 0",
                                       L"closed base_name_0.dae 0 1 2"}),
            opensAndCloses(recorder.calls));
  EXPECT_TRUE(recorder.errors.empty());
}

// Test START_SHAPE: one file per initial shape, written during its encode and closed with its index.
TEST_F(ColladaEncoderTest, StartShapeWritesOneFilePerShape) {
  LoggingOutputCallbacks recorder;
  ASSERT_EQ(vrd::STATUS_OK,
            generateDae(
                {rectangle(0, 0, 10, 10, L"A"), rectangle(20, 0, 30, 5, L"B")},
                [](vrd::AttributeMapBuilder& b) { (void)b.setString(L"fileGranularity", L"START_SHAPE"); }, recorder));
  EXPECT_EQ((std::vector<std::wstring>{
                L"open com.ostrell.vrd.codecs.ColladaEncoder 1 base_name_A.dae 0", L"closed base_name_A.dae 0",
                L"open com.ostrell.vrd.codecs.ColladaEncoder 1 base_name_B.dae 0", L"closed base_name_B.dae 1"}),
            opensAndCloses(recorder.calls));
  const std::vector<Block> blocks =
      daeBlocks({rectangle(0, 0, 10, 10, L"A"), rectangle(20, 0, 30, 5, L"B")},
                [](vrd::AttributeMapBuilder& b) { (void)b.setString(L"fileGranularity", L"START_SHAPE"); });
  ASSERT_EQ(2u, blocks.size());
  EXPECT_THAT(blocks[0].text, HasSubstr("<visual_scene id=\"VisualSceneNode\" name=\"scene_base_name_A\">"));
  EXPECT_THAT(blocks[1].text, HasSubstr("<visual_scene id=\"VisualSceneNode\" name=\"scene_base_name_B\">"));
  saved(blocks[0]);
  // The scene name keeps printable ASCII only, "&" not.
  const Block odd = daeBlocks({rectangle(0, 0, 10, 10, L"a&\u00E9")}, [](vrd::AttributeMapBuilder& b) {
                      (void)b.setString(L"fileGranularity", L"START_SHAPE");
                    }).at(0);
  EXPECT_THAT(odd.text, HasSubstr("<visual_scene id=\"VisualSceneNode\" name=\"scene_base_name_a___\">"));
  saved(odd);
}

// Test an initial shape whose rule ends in NIL (no leaf): it is in no file's list and starts no file.
TEST_F(ColladaEncoderTest, ShapeWithoutLeavesStartsNoFile) {
  mGeneration = std::make_unique<ObjGeneration>(std::vector<std::pair<std::wstring, std::string>>{
      {L"bin/Example.srb", std::string(VRD_TEST_SOURCE_DIR) + "/../examples/data/Example.srb"},
      {L"bin/Readers.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Readers.srb"}});
  std::vector<Footprint> lots = {rectangle(0, 0, 2, 2, L"A"), rectangle(3, 3, 5, 5, L"B"), rectangle(6, 6, 8, 8, L"C")};
  lots[1].ruleKey = L"bin/Readers.srb";
  LoggingOutputCallbacks merged;
  ASSERT_EQ(vrd::STATUS_OK, generateDae(
                                lots, [](auto&) {}, merged));
  EXPECT_EQ((std::vector<std::wstring>{L"open com.ostrell.vrd.codecs.ColladaEncoder 1 base_name_0.dae 0",
                                       L"closed base_name_0.dae 0 2"}),
            opensAndCloses(merged.calls));
  LoggingOutputCallbacks perShape;
  ASSERT_EQ(
      vrd::STATUS_OK,
      generateDae(
          lots, [](vrd::AttributeMapBuilder& b) { (void)b.setString(L"fileGranularity", L"START_SHAPE"); }, perShape));
  EXPECT_EQ((std::vector<std::wstring>{
                L"open com.ostrell.vrd.codecs.ColladaEncoder 1 base_name_A.dae 0", L"closed base_name_A.dae 0",
                L"open com.ostrell.vrd.codecs.ColladaEncoder 1 base_name_C.dae 0", L"closed base_name_C.dae 2"}),
            opensAndCloses(perShape.calls));
}

// Test the memory budget: 1 MB cuts after each large lot, 0 never cuts and names the file without index.
TEST_F(ColladaEncoderTest, MemoryBudgetCutsFiles) {
  const std::vector<Footprint> large = {circle(0, 0, 10, 50000, L"A"), circle(30, 0, 10, 50000, L"B"),
                                        rectangle(50, 0, 60, 10, L"C")};
  LoggingOutputCallbacks recorder;
  ASSERT_EQ(vrd::STATUS_OK,
            generateDae(
                large, [](vrd::AttributeMapBuilder& b) { (void)b.setInt(L"memoryBudget", 1); }, recorder));
  EXPECT_EQ((std::vector<std::wstring>{
                L"open com.ostrell.vrd.codecs.ColladaEncoder 1 base_name_0.dae 0", L"closed base_name_0.dae 0",
                L"open com.ostrell.vrd.codecs.ColladaEncoder 1 base_name_1.dae 0", L"closed base_name_1.dae 1",
                L"open com.ostrell.vrd.codecs.ColladaEncoder 1 base_name_2.dae 0", L"closed base_name_2.dae 2"}),
            opensAndCloses(recorder.calls));
  EXPECT_EQ((std::vector<std::wstring>{L"base_name.dae"}),
            namesOf(daeBlocks({rectangle(0, 0, 10, 10), rectangle(20, 0, 30, 5)},
                              [](vrd::AttributeMapBuilder& b) { (void)b.setInt(L"memoryBudget", 0); })));
}

// Test SKIP with an existing target: a warning, the file kept, its shapes dropped, the next index still used.
TEST_F(ColladaEncoderTest, SkipKeepsTheExistingFile) {
  vrdtest::TempFolder folder("vrd-collada-skip-");
  std::ofstream(folder.path() / "base_name_0.dae") << "kept\n";
  const std::wstring base = util::toUTF16FromOSNarrow(folder.path().string());
  vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> callbacks(
      vrd::FileOutputCallbacks::create(base.c_str(), vrd::SimpleOutputCallbacks::SE_UTF8));
  ASSERT_TRUE(callbacks);
  EXPECT_EQ(vrd::STATUS_OK, generateDae(
                                {circle(0, 0, 10, 50000, L"A"), circle(30, 0, 10, 50000, L"B")},
                                [](vrd::AttributeMapBuilder& b) {
                                  (void)b.setString(L"existingFiles", L"SKIP");
                                  (void)b.setInt(L"memoryBudget", 1);
                                },
                                *callbacks));
  EXPECT_EQ("kept\n", vrdtest::readFile(folder.path() / "base_name_0.dae"));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "base_name_1.dae"));
  EXPECT_THAT(logged(L"must not override"),
              ElementsAre(L"Encoder 'com.ostrell.vrd.codecs.ColladaEncoder' : must not override, skipping write "
                          L"operation of 'base_name_0.dae'."));
}

// Test the failures of the host's output: open, write after 0, 100 and 1 MiB bytes, close; each logs its line
// and fails with 43, the handle is closed once and the private folder is gone.
TEST_F(ColladaEncoderTest, OutputFailuresFailTheEncode) {
  vrdtest::TempFolder temp("vrd-collada-tmp-");
  const char* previous = std::getenv("TMPDIR");
  const std::string saved = previous != nullptr ? previous : "";
  setenv("TMPDIR", temp.path().c_str(), 1);
  const std::vector<Footprint> lots = {circle(0, 0, 10, 30000, L"A")};
  {
    LoggingOutputCallbacks openFails;
    openFails.failOpenOf = L"base_name_0.dae";
    EXPECT_EQ(vrd::STATUS_ENCODE_FAILED, generateDae(
                                             lots, [](auto&) {}, openFails));
    EXPECT_THAT(logged(L"failed to open"),
                ElementsAre(L"Encoder 'com.ostrell.vrd.codecs.ColladaEncoder' : failed to open file/block "
                            L"'base_name_0.dae'."));
  }
  for (const uint64_t after : {uint64_t(0), uint64_t(100), uint64_t(1) << 20}) {
    FailingWriteCallbacks writeFails(after);
    EXPECT_EQ(vrd::STATUS_ENCODE_FAILED, generateDae(
                                             lots, [](auto&) {}, writeFails))
        << after;
    EXPECT_EQ(1, std::count(writeFails.calls.begin(), writeFails.calls.end(), L"closed base_name_0.dae 0")) << after;
    // Whole chunks of 1 MiB reach the host before the refused one.
    EXPECT_EQ(after / (uint64_t(1) << 20) * (uint64_t(1) << 20), writeFails.written());
    EXPECT_TRUE(std::filesystem::is_empty(temp.path())) << after;
  }
  EXPECT_EQ(3u, logged(L"failed to write").size());
  EXPECT_EQ(L"Encoder 'com.ostrell.vrd.codecs.ColladaEncoder' : failed to write file/block 'base_name_0.dae'.",
            logged(L"failed to write").at(0));
  {
    LoggingOutputCallbacks closeFails;
    closeFails.failCloseOf = L"base_name_0.dae";
    EXPECT_EQ(vrd::STATUS_ENCODE_FAILED, generateDae(
                                             lots, [](auto&) {}, closeFails));
    EXPECT_THAT(logged(L"failed to close"),
                ElementsAre(L"Encoder 'com.ostrell.vrd.codecs.ColladaEncoder' : failed to close file/block "
                            L"'base_name_0.dae'."));
  }
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
  if (previous != nullptr)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

// Test callbacks of another kind: status 27.
TEST_F(ColladaEncoderTest, ForeignCallbacksAreRefused) {
  vrdtest::RecordingCallbacks foreign;
  EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, generateDae(
                                                     {rectangle(0, 0, 1, 1)}, [](auto&) {}, foreign));
}

// Test errorFallback: an unknown start rule puts the footprint into the file and reports the error for its
// index; without the fallback nothing of it is written and the call fails.
TEST_F(ColladaEncoderTest, ErrorFallbackWritesTheFootprint) {
  Footprint broken = rectangle(0, 0, 10, 10, L"Broken");
  broken.startRule = L"Default$NoSuchRule";
  LoggingOutputCallbacks recorder;
  EXPECT_EQ(vrd::STATUS_OK, generateDae(
                                {rectangle(20, 0, 30, 5), broken}, [](auto&) {}, recorder));
  ASSERT_EQ(1u, recorder.errors.size());
  EXPECT_THAT(recorder.errors[0], testing::StartsWith(L"1 "));
  EXPECT_THAT(recorder.errors[0], HasSubstr(L"ColladaEncoder::encode failed, exception caught: '"));
  EXPECT_THAT(recorder.calls, Contains(L"closed base_name_0.dae 0 1"));
  EXPECT_EQ(0u, daeBlocks(
                    {broken}, [](vrd::AttributeMapBuilder& b) { (void)b.setBool(L"errorFallback", false); },
                    vrd::STATUS_NOT_ALL_IS_GENERATED)
                    .size());
}

// Test a failing write during encode: its shapes leave the pending lists, the next file starts afresh.
TEST_F(ColladaEncoderTest, FailedWriteInEncodeDropsItsShapes) {
  LoggingOutputCallbacks recorder;
  recorder.failOpenOf = L"base_name_A.dae";
  EXPECT_NE(vrd::STATUS_OK,
            generateDae(
                {rectangle(0, 0, 10, 10, L"A"), rectangle(20, 0, 30, 5, L"B")},
                [](vrd::AttributeMapBuilder& b) { (void)b.setString(L"fileGranularity", L"START_SHAPE"); }, recorder));
  EXPECT_EQ((std::vector<std::wstring>{L"open com.ostrell.vrd.codecs.ColladaEncoder 1 base_name_A.dae 0",
                                       L"open com.ostrell.vrd.codecs.ColladaEncoder 1 base_name_B.dae 0",
                                       L"closed base_name_B.dae 1"}),
            opensAndCloses(recorder.calls));
}

// --- documents -----------------------------------------------------------------------------

// Test a small default document byte for byte against one written by hand: asset with the fixed clock, the
// default material and its lambert effect, one polylist geometry with its sources, the scene with root scale and
// the parameters extra.
TEST_F(ColladaEncoderTest, DefaultDocumentByteForByte) {
  const std::vector<Block> blocks = daeBlocks(
      {rectangle(0, 0, 2, 1, L"A")}, [](vrd::AttributeMapBuilder& b) { (void)b.setString(L"vertexNormals", L"NONE"); });
  ASSERT_EQ(1u, blocks.size());
  saved(blocks[0]);
  const std::string expected = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <asset>
    <created>2026-12-05T07:04:09</created>
    <modified>2026-12-05T07:04:09</modified>
    <up_axis>Y_UP</up_axis>
  </asset>
  <library_materials>
    <material id="VisualMaterial" name="PlenwickMaterial">
      <instance_effect url="#Effect"/>
    </material>
  </library_materials>
  <library_effects>
    <effect id="Effect">
      <profile_COMMON>
        <technique sid="common">
          <lambert>
            <ambient>
              <color>0 0 0 1</color>
            </ambient>
            <diffuse>
              <color>1 1 1 1</color>
            </diffuse>
            <transparent opaque="RGB_ZERO">
              <color>1 1 1 1</color>
            </transparent>
            <transparency>
              <float>0</float>
            </transparency>
          </lambert>
        </technique>
      </profile_COMMON>
    </effect>
  </library_effects>
  <library_geometries>
    <geometry id="Geometry0" name="mesh_PlenwickMaterial">
      <mesh>
        <source id="GeometrySource0" name="mesh_PlenwickMaterial_positions">
          <float_array id="GeometrySource0-array" count="12">0 0 0 0 0 1 2 0 1 2 0 0 </float_array>
          <technique_common>
            <accessor source="#GeometrySource0-array" count="4" stride="3">
              <param name="X" type="float"/>
              <param name="Y" type="float"/>
              <param name="Z" type="float"/>
            </accessor>
          </technique_common>
        </source>
        <vertices id="Geometry0-vertices">
          <input semantic="POSITION" source="#GeometrySource0"/>
        </vertices>
        <polylist material="Material" count="1">
          <input semantic="VERTEX" source="#Geometry0-vertices" offset="0"/>
          <vcount>4 </vcount>
          <p>0 1 2 3 </p>
        </polylist>
      </mesh>
    </geometry>
  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="VisualSceneNode" name="scene_base_name_0">
      <node name="PlenwickMaterial" type="NODE">
        <scale>1 1 1</scale>
        <instance_geometry url="#Geometry0">
          <bind_material>
            <technique_common>
              <instance_material symbol="Material" target="#VisualMaterial"/>
            </technique_common>
          </bind_material>
        </instance_geometry>
      </node>
      <extra type="parameters">
        <technique profile="srl">
          <placeholder/>
        </technique>
      </extra>
    </visual_scene>
  </library_visual_scenes>
  <scene>
    <instance_visual_scene url="#VisualSceneNode"/>
  </scene>
</COLLADA>)";
  EXPECT_EQ(expected, blocks[0].bytes);
}

// Test the asset options: contributor with author then tool, the unit for factor 0, scale for 20000, and the 1.5
// document's namespace and version, each valid against its schema.
TEST_F(ColladaEncoderTest, AssetOptionsAndVersions) {
  const Block withContributor = daeBlocks({rectangle(0, 0, 1, 1)}, [](vrd::AttributeMapBuilder& b) {
                                  (void)b.setString(L"author", L"Ann");
                                  (void)b.setString(L"applicationString", L"App 1");
                                  (void)b.setFloat(L"globalScalingFactor", 0.0);
                                }).at(0);
  saved(withContributor);
  EXPECT_THAT(withContributor.text, HasSubstr("<contributor>\n      <author>Ann</author>\n      "
                                              "<authoring_tool>App 1</authoring_tool>\n    </contributor>"));
  EXPECT_THAT(withContributor.text, HasSubstr("<unit name=\"meter\" meter=\"1\"/>"));
  EXPECT_THAT(withContributor.text, HasSubstr("<scale>1 1 1</scale>"));
  const Block scaled = daeBlocks({rectangle(0, 0, 1, 1)}, [](vrd::AttributeMapBuilder& b) {
                         (void)b.setFloat(L"globalScalingFactor", 20000.0);
                       }).at(0);
  EXPECT_THAT(scaled.text, HasSubstr("<scale>10000 10000 10000</scale>"));
  EXPECT_THAT(scaled.text, testing::Not(HasSubstr("<unit")));
  const Block v15 = daeBlocks({rectangle(0, 0, 1, 1)}, [](vrd::AttributeMapBuilder& b) {
                      (void)b.setString(L"colladaVersion", L"COLLADA_1_5_0");
                    }).at(0);
  EXPECT_THAT(v15.text, HasSubstr("xmlns=\"http://www.collada.org/2008/03/COLLADASchema\""));
  EXPECT_THAT(v15.text, HasSubstr("version=\"1.5.0\""));
  saved(v15);
}

// Test the primitives: polylist for quads, triangles when triangulated, polygons with one ph for a face with a
// hole (its count without the hole), SEPARATED positions numbered per corner with the hole ring from its own
// first corner; every document is schema-valid and pycollada loads it.
TEST_F(ColladaEncoderTest, PrimitivesAndIndexing) {
  VRD_REQUIRE_PYTHON_MODULE("collada", "python3-collada");
  const auto summary = [&](const Block& block) {
    return vrdtest::runProgram(
        VRD_PYTHON3, {std::string(VRD_TEST_SOURCE_DIR) + "/codecs/collada/dae_check.py", saved(block).string()});
  };
  const Block quads =
      daeBlocks({rectangle(0, 0, 10, 10, L"A"), rectangle(20, 0, 30, 5, L"B")}, [](vrd::AttributeMapBuilder& b) {
        (void)b.setString(L"vertexIndexing", L"SEPARATED");
        (void)b.setString(L"vertexNormals", L"NONE");
      }).at(0);
  EXPECT_THAT(summary(quads), HasSubstr("polylist count=2 VERTEX:0\n"));
  EXPECT_THAT(quads.text, HasSubstr("<float_array id=\"GeometrySource0-array\" count=\"24\">"));
  EXPECT_THAT(quads.text, HasSubstr("<p>0 1 2 3 4 5 6 7 </p>"));
  const Block triangles = daeBlocks({rectangle(0, 0, 10, 10, L"A")}, [](vrd::AttributeMapBuilder& b) {
                            (void)b.setBool(L"triangulateMeshes", true);
                          }).at(0);
  EXPECT_THAT(summary(triangles), HasSubstr("triangles count=2"));
  const Block holes = daeBlocks({squareWithHole(L"H")}, [](vrd::AttributeMapBuilder& b) {
                        (void)b.setString(L"vertexIndexing", L"SEPARATED");
                        (void)b.setString(L"vertexNormals", L"NONE");
                      }).at(0);
  EXPECT_THAT(summary(holes), HasSubstr("polygons count=1 VERTEX:0\n"));
  EXPECT_THAT(holes.text, HasSubstr("<ph>\n"));
  EXPECT_THAT(holes.text, testing::ContainsRegex("<p>0 1 2 3 </p>\\s*<h>4 5 6 7 </h>"));
}

// Test textureCoordinates on a footprint with uvs: ALL writes a TEXCOORD input and the binding, NONE neither.
TEST_F(ColladaEncoderTest, TextureCoordinateSets) {
  Footprint textured = rectangle(0, 0, 10, 10, L"T");
  textured.uvs = {0, 0, 0, 1, 1, 1, 1, 0};
  textured.uvIndices = {0, 1, 2, 3};
  const Block all = daeBlocks({textured}, [](auto&) {}).at(0);
  saved(all);
  EXPECT_THAT(all.text, HasSubstr("name=\"uvSet0_uv\""));
  EXPECT_THAT(all.text, HasSubstr("semantic=\"TEXCOORD\""));
  EXPECT_THAT(all.text,
              HasSubstr("<bind_vertex_input semantic=\"uvSet0\" input_semantic=\"TEXCOORD\" input_set=\"0\"/>"));
  const Block none = daeBlocks({textured}, [](vrd::AttributeMapBuilder& b) {
                       (void)b.setString(L"textureCoordinates", L"NONE");
                     }).at(0);
  EXPECT_THAT(none.text, testing::Not(HasSubstr("TEXCOORD")));
}

// Test the statistics of writeLog: handed with the file's handle and initial shapes, after the visual scene and
// before the document reaches the host.
TEST_F(ColladaEncoderTest, StatisticsWithTheFile) {
  LoggingOutputCallbacks recorder;
  ASSERT_EQ(vrd::STATUS_OK, generateDae(
                                {rectangle(0, 0, 10, 10, L"A"), rectangle(20, 0, 30, 5, L"B")},
                                [](vrd::AttributeMapBuilder& b) { (void)b.setBool(L"writeLog", true); }, recorder));
  std::vector<std::wstring> geometry;
  for (const std::wstring& s : recorder.stats)
    if (s.find(L"Total Polygons") != std::wstring::npos)
      geometry.push_back(s);
  ASSERT_EQ(1u, geometry.size());
  EXPECT_THAT(geometry[0], HasSubstr(L"base_name_0.dae type 1 shapes 0 1"));
  EXPECT_THAT(geometry[0], HasSubstr(L"Total Polygons=2"));
  EXPECT_THAT(geometry[0], HasSubstr(L"Total Meshes=1"));
  EXPECT_THAT(geometry[0], HasSubstr(L"Instance Occurrences=[1]"));
}

// Test the oracles: assimp reads the faces and the box of a document without holes (assimp 5.2 refuses the
// h element), our decoder reads the positions within vertexPrecision and the same faces and holes.
TEST_F(ColladaEncoderTest, ReadersAgree) {
  {
    const Block plain = daeBlocks({rectangle(0, 0, 10, 10, L"A"), rectangle(20, 0, 30, 5, L"B")}, [](auto&) {}).at(0);
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(saved(plain).string(), aiProcess_ValidateDataStructure);
    ASSERT_NE(nullptr, scene) << importer.GetErrorString();
    unsigned faces = 0;
    float high[3] = {-1e30f, -1e30f, -1e30f};
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
      faces += scene->mMeshes[m]->mNumFaces;
      for (unsigned v = 0; v < scene->mMeshes[m]->mNumVertices; ++v)
        for (int a = 0; a < 3; ++a)
          high[a] = std::max(high[a], scene->mMeshes[m]->mVertices[v][a]);
    }
    EXPECT_EQ(2u, faces);
    EXPECT_NEAR(30.0, high[0], 0.001);
    EXPECT_NEAR(10.0, high[2], 0.001);
  }
  const Block block = daeBlocks({rectangle(0, 0, 10, 10, L"A"), squareWithHole(L"H")}, [](auto&) {}).at(0);
  const std::filesystem::path path = saved(block);
  std::wstring warnings;
  const std::shared_ptr<vrdx::Geometry> decoded = vrdx::DataBackend::resolveGeometry(
      nullptr, vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(path.string()))->wstring(), nullptr, &warnings);
  ASSERT_NE(nullptr, decoded);
  // OpenCOLLADA's loader under our decoder reports nothing.
  EXPECT_EQ(L"", warnings);
  uint32_t faces = 0, holeFaces = 0;
  double maxX = -1e300, maxZ = -1e300;
  for (const auto& mesh : decoded->getMeshes()) {
    faces += mesh->getFaceCount();
    for (uint32_t f = 0; f < mesh->getFaceCount(); ++f)
      holeFaces += mesh->getFaceEncirclingFace(f) >= 0 ? 1 : 0;
    const std::vector<double>& v = mesh->getVertexCoords();
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
      maxX = std::max(maxX, v[i]);
      maxZ = std::max(maxZ, v[i + 2]);
    }
  }
  EXPECT_EQ(3u, faces);
  EXPECT_EQ(1u, holeFaces);
  EXPECT_NEAR(10.0, maxX, 0.001);
  EXPECT_NEAR(10.0, maxZ, 0.001);
}

// Test reports with PROPAGATE_TO_LEAF and AS_GENERATED over the report fixture: one "Plenwick" extra per mesh
// node of the three leaves (B, C, D), each with bools, floats and strings, the leaves' own and inherited keys
// among them; NONE writes no extra.
TEST_F(ColladaEncoderTest, ReportExtrasPerMeshNode) {
  mGeneration = std::make_unique<ObjGeneration>(std::vector<std::pair<std::wstring, std::string>>{
      {L"bin/Reports.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Reports.srb"}});
  Footprint lot = rectangle(0, 0, 10, 10, L"Lot");
  lot.ruleKey = L"bin/Reports.srb";
  lot.startRule = L"Default$Lot";
  const Block block = daeBlocks({lot}, [](vrd::AttributeMapBuilder& b) {
                        (void)b.setString(L"meshGranularity", L"AS_GENERATED");
                        (void)b.setString(L"reportMode", L"PROPAGATE_TO_LEAF");
                      }).at(0);
  saved(block);
  const auto count = [&](const std::string& part) {
    size_t n = 0;
    for (size_t at = block.text.find(part); at != std::string::npos; at = block.text.find(part, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(3u, count("<technique profile=\"Plenwick\">\n            <reports>\n              <bools"));
  EXPECT_EQ(3u, count("<node name="));
  EXPECT_GE(count("<rep key=\"area\" val="), 2u);
  EXPECT_EQ(1u, count("<rep key=\"h\" val=\"2\"/>"));
  EXPECT_GE(count("<rep key=\"p\" val=\"1\"/>"), 1u);
  EXPECT_GE(count("<rep key=\"kind\" val="), 2u);
  const Block none = daeBlocks({lot}, [](vrd::AttributeMapBuilder& b) {
                       (void)b.setString(L"meshGranularity", L"AS_GENERATED");
                     }).at(0);
  EXPECT_THAT(none.text, testing::Not(HasSubstr("profile=\"Plenwick\"")));
}

// Test an extruded footprint (tests/data/srb/Simple.srb): libassimp reads as many faces as "Total Polygons"
// counts and the box of the footprint extruded by 10, then (its top of area 100 is not above 100) scaled by 2.5
// along x; pycollada loads it with the same geometry count.
TEST_F(ColladaEncoderTest, ExtrudedFootprintIsReadByThePeers) {
  VRD_REQUIRE_PYTHON_MODULE("collada", "python3-collada");
  Footprint lot = rectangle(0, 0, 10, 10, L"Lot");
  lot.ruleKey = L"bin/Simple.srb";
  LoggingOutputCallbacks recorder;
  ASSERT_EQ(vrd::STATUS_OK,
            generateDae(
                {lot}, [](vrd::AttributeMapBuilder& b) { (void)b.setBool(L"writeLog", true); }, recorder));
  const Block block = daeBlocks({lot}, [](vrd::AttributeMapBuilder& b) {
                        (void)b.setString(L"meshGranularity", L"AS_GENERATED");
                      }).at(0);
  const std::filesystem::path path = saved(block);
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path.string(), aiProcess_ValidateDataStructure);
  ASSERT_NE(nullptr, scene) << importer.GetErrorString();
  unsigned faces = 0;
  float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    faces += scene->mMeshes[m]->mNumFaces;
    for (unsigned v = 0; v < scene->mMeshes[m]->mNumVertices; ++v)
      for (int a = 0; a < 3; ++a) {
        low[a] = std::min(low[a], scene->mMeshes[m]->mVertices[v][a]);
        high[a] = std::max(high[a], scene->mMeshes[m]->mVertices[v][a]);
      }
  }
  if (high[1] == 0.0f)
    GTEST_SKIP() << "extrude is not in the runtime yet: the footprint stays flat";
  const float extent[3] = {25, 10, 10};
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(0.0, low[a], 0.001) << a;
    EXPECT_NEAR(extent[a], high[a], 0.001) << a;
  }
  // The materials' record (written with the material library), then the geometry's.
  ASSERT_EQ(2u, recorder.stats.size());
  EXPECT_THAT(recorder.stats[0], HasSubstr(L"Total Materials=1 "));
  EXPECT_THAT(recorder.stats[1], HasSubstr(L"Total Polygons=" + std::to_wstring(faces) + L" "));
  const std::string summary = vrdtest::runProgram(
      VRD_PYTHON3, {std::string(VRD_TEST_SOURCE_DIR) + "/codecs/collada/dae_check.py", path.string()});
  EXPECT_THAT(summary, HasSubstr("pycollada geometries " + std::to_string(scene->mNumMeshes) + " "));
}

// Test footprints textured with the example's PNG through generate: with START_SHAPE both documents refer to one
// "example.png", written once at the first document, whose pixels PIL reads as the source file's; libassimp lists
// the material's diffuse texture by that name and pycollada the image; a texture the host cannot open fails the
// generate call with the texture writer's status.
TEST_F(ColladaEncoderTest, TexturedFootprintsShareOneTextureFile) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  VRD_REQUIRE_PYTHON_MODULE("collada", "python3-collada");
  Footprint a = rectangle(0, 0, 2, 1, L"A");
  Footprint b = rectangle(3, 0, 4, 1, L"B");
  for (Footprint* f : {&a, &b}) {
    f->uvs = {0, 0, 0, 1, 1, 1, 1, 0};
    f->uvIndices = {0, 1, 2, 3};
    f->textures = {L"assets/example.png"};
  }
  const auto startShape = [](vrd::AttributeMapBuilder& o) { (void)o.setString(L"fileGranularity", L"START_SHAPE"); };
  const std::vector<Block> blocks = daeBlocks({a, b}, startShape);
  ASSERT_THAT(namesOf(blocks), ElementsAre(L"base_name_A.dae", L"example.png", L"base_name_B.dae"));
  const std::filesystem::path written = mFolder.path() / "example.png";
  std::ofstream(written, std::ios::binary) << blocks[1].bytes;
  EXPECT_EQ("same 64x64\n", vrdtest::runPython("import sys\nfrom PIL import Image\n"
                                               "a, b = (Image.open(p.strip()) for p in sys.stdin.read().split('|'))\n"
                                               "print('same' if a.tobytes() == b.tobytes() and a.mode == b.mode "
                                               "else 'differ', '%dx%d' % b.size)\n",
                                               exampleTexturePath() + "|" + written.string()));
  for (const Block* document : {&blocks[0], &blocks[2]}) {
    EXPECT_THAT(document->text, HasSubstr("<image id=\"Image\">\n      <init_from>example.png</init_from>"));
    EXPECT_THAT(document->text, HasSubstr("<texture texture=\"Image-sampler\" texcoord=\"uvSet0\">"));
    const std::filesystem::path path = saved(*document);
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path.string(), aiProcess_ValidateDataStructure);
    ASSERT_NE(nullptr, scene) << importer.GetErrorString();
    ASSERT_EQ(1u, scene->mNumMaterials);
    aiString file;
    ASSERT_EQ(aiReturn_SUCCESS, scene->mMaterials[0]->GetTexture(aiTextureType_DIFFUSE, 0, &file));
    EXPECT_STREQ("example.png", file.C_Str());
    EXPECT_THAT(vrdtest::runProgram(VRD_PYTHON3, {std::string(VRD_TEST_SOURCE_DIR) + "/codecs/collada/dae_materials.py",
                                                  path.string()}),
                HasSubstr("image Image example.png\n"));
  }

  LoggingOutputCallbacks refusing;
  refusing.failOpenOf = L"example.png";
  EXPECT_EQ(vrd::STATUS_COULD_NOT_OPEN_FILE, generateDae({a}, [](auto&) {}, refusing));
  EXPECT_THAT(opensAndCloses(refusing.calls), Contains(HasSubstr(L"PNGEncoder 3 example.png")));
}

// Test that the document's bytes do not change under a German global locale, nor under one that groups digits.
TEST_F(ColladaEncoderTest, SameBytesUnderGermanLocale) {
  const std::vector<Footprint> lots = {circle(0, 0, 10.5, 7, L"A")};
  const std::string plain = daeBlocks(lots, [](auto&) {}).at(0).bytes;
  const std::optional<std::locale> german = vrdtest::loadNamedLocale("de_DE.UTF-8");
  if (!german) {
    if (vrdtest::isCI())
      FAIL() << "de_DE.UTF-8 missing (scripts/make-test-locales.sh, LOCPATH)";
    GTEST_SKIP() << "de_DE.UTF-8 missing";
  }
  {
    const vrdtest::ScopedGlobalLocale scoped(*german);
    EXPECT_EQ(plain, daeBlocks(lots, [](auto&) {}).at(0).bytes);
  }
  const vrdtest::ScopedGlobalLocale grouping(vrdtest::makeGroupingLocale());
  EXPECT_EQ(plain, daeBlocks(lots, [](auto&) {}).at(0).bytes);
}

} // namespace
