//===- tests/codecs/vob/VOBEncoderGenerateTest.cpp - VOB files of generate calls ===//
//
// The VOB encoder in vrd::generate with the built plug-ins, writing into a
// mkdtemp folder; every file is read back by read_vob_export.py, which is
// written from the format document alone.
//
//===----------------------------------------------------------------------===//
#include "codecs/obj/ObjTestSupport.h"
#include "support/NullCallbacks.h"
#include "support/ProgramRunner.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "vrd/FileOutputCallbacks.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace objtest;

/// Output callbacks that keep every statistics record and error report;
/// with \p removeAtStats set, the first record removes that folder, so the
/// write of the same export fails.
class StatsCallbacks : public vrdtest::NullSimpleOutputCallbacks {
public:
  struct Record {
    uint64_t handle;
    std::vector<uint64_t> indices;
    vrd::ContentType type;
    std::set<std::wstring> keys;
    std::map<std::wstring, std::vector<std::wstring>> strings;
    std::map<std::wstring, int32_t> ints;
  };
  std::vector<Record> records;
  std::vector<std::tuple<size_t, vrd::Status, std::wstring>> errors;
  std::filesystem::path removeAtStats;

  vrd::Status logStats(uint64_t handle, const uint64_t* indices, size_t count, vrd::ContentType type,
                       const vrd::AttributeMap* stats) override {
    Record record{handle, std::vector<uint64_t>(indices, indices + count), type, {}, {}, {}};
    size_t keyCount = 0;
    const wchar_t* const* keys = stats->getKeys(&keyCount);
    for (size_t k = 0; k < keyCount; ++k) {
      record.keys.insert(keys[k]);
      size_t n = 0;
      vrd::Status status = vrd::STATUS_OK;
      const wchar_t* const* values = stats->getStringArray(keys[k], &n, &status);
      if (status == vrd::STATUS_OK)
        record.strings[keys[k]] = std::vector<std::wstring>(values, values + n);
      const int32_t value = stats->getInt(keys[k], &status);
      if (status == vrd::STATUS_OK)
        record.ints[keys[k]] = value;
    }
    records.push_back(std::move(record));
    if (!removeAtStats.empty())
      std::filesystem::remove_all(std::exchange(removeAtStats, {}));
    return vrd::STATUS_OK;
  }
  vrd::Status generateError(size_t index, vrd::Status status, const wchar_t* message) override {
    errors.emplace_back(index, status, message);
    return vrd::STATUS_OK;
  }
};

size_t faceTotal(const nlohmann::json& file) {
  size_t faces = 0;
  for (const auto& node : file["nodes"])
    faces += node["mesh"]["indices"].size() / 3;
  return faces;
}

const wchar_t* const VOB_ENCODER = L"com.ostrell.vrd.codecs.VOBEncoder";

nlohmann::json readBack(const std::filesystem::path& path) {
  return nlohmann::json::parse(vrdtest::runProgram(VRD_PYTHON3, {VRD_VOB_READER_SCRIPT, path.string()}));
}

float fromHex(const std::string& hex) {
  const uint32_t bits = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

Footprint square(const std::wstring& name, double x0, double size = 10) {
  Footprint f;
  f.vertices = {x0, 0, 0, x0, 0, size, x0 + size, 0, size, x0 + size, 0, 0};
  f.indices = {0, 1, 2, 3};
  f.faceCounts = {4};
  f.name = name;
  return f;
}

/// A dense grid of \p cells x \p cells quads of 1 m, from x = \p x0.
Footprint grid(const std::wstring& name, double x0, uint32_t cells) {
  Footprint f;
  f.name = name;
  for (uint32_t j = 0; j <= cells; ++j)
    for (uint32_t i = 0; i <= cells; ++i)
      f.vertices.insert(f.vertices.end(), {x0 + i, 0, double(j)});
  for (uint32_t j = 0; j < cells; ++j)
    for (uint32_t i = 0; i < cells; ++i) {
      const uint32_t a = j * (cells + 1) + i;
      f.indices.insert(f.indices.end(), {a, a + cells + 1, a + cells + 2, a + 1});
      f.faceCounts.push_back(4);
    }
  return f;
}

std::set<std::string> filesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

class VOBEncoderGenerate : public ObjGenerateTest {
protected:
  void SetUp() override {
    VRD_REQUIRE_PYTHON();
    ObjGenerateTest::SetUp();
  }

  /// The VOB encoder alone over \p footprints, with "outputPath" the test's
  /// folder unless \p options sets it, into file callbacks on that folder.
  vrd::Status generateVob(const std::vector<Footprint>& footprints,
                          const std::function<void(vrd::AttributeMapBuilder&)>& options,
                          vrd::Callbacks* hostCallbacks = nullptr) {
    const auto shapes = makeShapes(footprints);
    std::vector<const vrd::InitialShape*> pointers;
    for (const auto& shape : shapes)
      pointers.push_back(shape.get());
    const std::wstring folder = mFolder.path().wstring();
    const Map host = makeMap([&](vrd::AttributeMapBuilder& b) {
      b.setString(L"outputPath", folder.c_str());
      options(b);
    });
    const Map validated = validate(VOB_ENCODER, host.get());
    EXPECT_TRUE(validated);
    const vrd::AttributeMap* maps[] = {validated.get()};
    const wchar_t* ids[] = {VOB_ENCODER};
    vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> callbacks(vrd::FileOutputCallbacks::create(folder.c_str()));
    return vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 1, maps,
                         hostCallbacks != nullptr ? hostCallbacks : callbacks.get(), nullptr,
                         static_cast<const vrd::OcclusionSet*>(nullptr));
  }

  void clearFolder() {
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.path()))
      std::filesystem::remove_all(entry.path());
  }

  vrdtest::TempFolder mFolder{"vrd-vob-"};
};

// Test that the file splits follow the granularity: one file at the end
// without a budget, and one per initial shape under START_SHAPE with the
// second of two alike names made unique.
TEST_F(VOBEncoderGenerate, FilesAreSplitAsAsked) {
  struct Case {
    const char* name;
    std::function<void(vrd::AttributeMapBuilder&)> options;
    std::set<std::string> files;
  };
  const Case cases[] = {
      {"budget 0",
       [](vrd::AttributeMapBuilder& b) {
         b.setString(L"fileGranularity", L"MEMORY_BUDGET");
         b.setInt(L"memoryBudget", 0);
       },
       {"base_name.vob"}},
      {"start shape",
       [](vrd::AttributeMapBuilder& b) { b.setString(L"fileGranularity", L"START_SHAPE"); },
       {"base_name_Lot.vob", "base_name_Lot_1.vob"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.path()))
      std::filesystem::remove_all(entry.path());
    ASSERT_EQ(vrd::STATUS_OK, generateVob({square(L"Lot", 0), square(L"Lot", 20)}, c.options));
    EXPECT_EQ(c.files, filesIn(mFolder.path()));
    for (const std::string& file : c.files)
      EXPECT_NO_THROW(readBack(mFolder.path() / file)) << file;
  }
}

// Test that a footprint arrives in Vue axes, triangulated, with one
// sub-mesh spanning the whole mesh and its material index in range.
TEST_F(VOBEncoderGenerate, FootprintIsWrittenInVueAxes) {
  ASSERT_EQ(vrd::STATUS_OK,
            generateVob({square(L"Lot", 1, 4)}, [](vrd::AttributeMapBuilder& b) { b.setInt(L"memoryBudget", 0); }));
  const nlohmann::json file = readBack(mFolder.path() / "base_name.vob");
  EXPECT_EQ("base_name", file["name"]);
  ASSERT_EQ(1u, file["nodes"].size());
  const nlohmann::json& mesh = file["nodes"][0]["mesh"];
  ASSERT_FALSE(mesh.is_null());
  const auto& positions = mesh["positions"];
  const size_t n = positions.size() / 3;
  ASSERT_GE(n, 4u);
  for (size_t i = 0; i < n; ++i) {
    // (x, y, z) -> (x, -z, y): the footprint lies at y = 0 with z in 0..4.
    const float x = fromHex(positions[3 * i]), y = fromHex(positions[3 * i + 1]), z = fromHex(positions[3 * i + 2]);
    EXPECT_TRUE(x == 1.0f || x == 5.0f) << x;
    EXPECT_TRUE(y == 0.0f || y == -4.0f) << y;
    EXPECT_EQ(0.0f, z);
    // The normal (0, 1, 0) of the face becomes (0, 0, 1).
    EXPECT_NEAR(1.0f, fromHex(mesh["normals"][3 * i + 2]), 1e-6);
  }
  EXPECT_EQ(6u, mesh["indices"].size());
  ASSERT_EQ(1u, mesh["submeshes"].size());
  const auto& sub = mesh["submeshes"][0];
  EXPECT_EQ(0u, sub[0]);
  EXPECT_EQ(6u, sub[1]);
  EXPECT_EQ(0u, sub[2]);
  EXPECT_EQ(n, sub[3].get<size_t>());
  EXPECT_LT(sub[4].get<size_t>(), file["materials"].size());
  for (const auto& material : file["materials"])
    EXPECT_EQ(1.0f, fromHex(material["ior"]));
}

// Test that an existing target is kept under SKIP, byte for byte, with the
// warning, and that the next file still takes the next index.
TEST_F(VOBEncoderGenerate, SkipKeepsAnExistingFile) {
  const std::filesystem::path existing = mFolder.path() / "base_name_Lot.vob";
  { std::ofstream(existing) << "keep"; }
  const auto before = std::filesystem::last_write_time(existing);
  ASSERT_EQ(vrd::STATUS_OK, generateVob({square(L"Lot", 0), square(L"Lot", 20)}, [](vrd::AttributeMapBuilder& b) {
              b.setString(L"fileGranularity", L"START_SHAPE");
              b.setString(L"existingFiles", L"SKIP");
            }));
  EXPECT_EQ("keep", vrdtest::readFile(existing.string()));
  EXPECT_EQ(before, std::filesystem::last_write_time(existing));
  EXPECT_EQ(1u, logged(L"Encoder 'com.ostrell.vrd.codecs.VOBEncoder' : must not override, skipping write operation "
                       L"of 'base_name_Lot.vob'.")
                    .size());
  EXPECT_NO_THROW(readBack(mFolder.path() / "base_name_Lot_1.vob"));
}

// Test that init refuses an output path that is not an existing folder
// instead of writing into the working directory or failing late.
TEST_F(VOBEncoderGenerate, OutputPathMustBeAFolder) {
  const std::filesystem::path regular = mFolder.path() / "plain";
  { std::ofstream(regular) << "x"; }
  const std::wstring paths[] = {L"", (mFolder.path() / "missing").wstring(), regular.wstring()};
  for (const std::wstring& path : paths) {
    SCOPED_TRACE(util::toUTF8FromUTF16(path));
    const size_t before = logged(L"VOB encoder: invalid output path: " + path).size();
    EXPECT_EQ(vrd::STATUS_FILE_NOT_FOUND, generateVob({square(L"Lot", 0)}, [&](vrd::AttributeMapBuilder& b) {
                b.setString(L"outputPath", path.c_str());
              }));
    EXPECT_EQ(before + 1, logged(L"VOB encoder: invalid output path: " + path).size());
  }
  EXPECT_EQ((std::set<std::string>{"plain"}), filesIn(mFolder.path()));
}

// Test that a base name that climbs is legalized and its file stays inside
// the folder.
TEST_F(VOBEncoderGenerate, ClimbingBaseNameStaysInside) {
  ASSERT_EQ(vrd::STATUS_OK, generateVob({square(L"Lot", 0)}, [](vrd::AttributeMapBuilder& b) {
              b.setString(L"baseName", L"../up");
              b.setInt(L"memoryBudget", 0);
            }));
  EXPECT_EQ((std::set<std::string>{"_._up.vob"}), filesIn(mFolder.path()));
}

// Test the two statistics records of a file exactly, and that the polygon
// total matches the faces the file holds.
TEST_F(VOBEncoderGenerate, StatisticsRecordsOfAFile) {
  StatsCallbacks callbacks;
  ASSERT_EQ(vrd::STATUS_OK, generateVob(
                                {square(L"a", 0), square(L"b", 20)},
                                [](vrd::AttributeMapBuilder& b) {
                                  b.setInt(L"memoryBudget", 0);
                                  b.setBool(L"writeLog", true);
                                },
                                &callbacks));
  ASSERT_EQ(2u, callbacks.records.size());
  const StatsCallbacks::Record& geometry = callbacks.records[0];
  EXPECT_EQ(0u, geometry.handle);
  EXPECT_EQ((std::vector<uint64_t>{0, 1}), geometry.indices);
  EXPECT_EQ(vrd::CT_GEOMETRY, geometry.type);
  EXPECT_EQ((std::set<std::wstring>{L"Total Polygons", L"Total Meshes", L"Name", L"Polygons", L"Material"}),
            geometry.keys);
  const StatsCallbacks::Record& materials = callbacks.records[1];
  EXPECT_EQ(0u, materials.handle);
  EXPECT_TRUE(materials.indices.empty());
  EXPECT_EQ(vrd::CT_MATERIAL, materials.type);
  EXPECT_EQ(1u, materials.keys.count(L"Total Materials"));
  EXPECT_EQ(1u, materials.keys.count(L"Name"));

  const nlohmann::json file = readBack(mFolder.path() / "base_name.vob");
  EXPECT_EQ(faceTotal(file), static_cast<size_t>(geometry.ints.at(L"Total Polygons")));
  EXPECT_EQ(file["nodes"].size(), static_cast<size_t>(geometry.ints.at(L"Total Meshes")));
  EXPECT_EQ(file["materials"].size(), static_cast<size_t>(materials.ints.at(L"Total Materials")));
  ASSERT_EQ(file["materials"].size(), materials.strings.at(L"Name").size());
}

// Test that statistics need output callbacks: plain callbacks fail the
// first export with status 27.
TEST_F(VOBEncoderGenerate, WriteLogNeedsOutputCallbacks) {
  vrdtest::NullCallbacks plain;
  EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, generateVob(
                                                     {square(L"Lot", 0)},
                                                     [](vrd::AttributeMapBuilder& b) {
                                                       b.setInt(L"memoryBudget", 0);
                                                       b.setBool(L"writeLog", true);
                                                     },
                                                     &plain));
}

// Test that a write that fails (the folder is gone) is reported as status
// 10 with an error line, and that the export lock is free again afterwards.
TEST_F(VOBEncoderGenerate, FailedWriteIsReported) {
  const std::filesystem::path doomed = mFolder.path() / "doomed";
  std::filesystem::create_directory(doomed);
  StatsCallbacks callbacks;
  callbacks.removeAtStats = doomed;
  EXPECT_EQ(vrd::STATUS_FILE_WRITE_FAILED, generateVob(
                                               {square(L"Lot", 0)},
                                               [&](vrd::AttributeMapBuilder& b) {
                                                 b.setString(L"outputPath", doomed.wstring().c_str());
                                                 b.setInt(L"memoryBudget", 0);
                                                 b.setBool(L"writeLog", true);
                                               },
                                               &callbacks));
  EXPECT_EQ(1u, logged(L"VOB encoder: could not write file: " + (doomed / "base_name.vob").wstring()).size());
  EXPECT_FALSE(std::filesystem::exists(doomed));
  // A second export would wait forever on a lock left held.
  ASSERT_EQ(vrd::STATUS_OK,
            generateVob({square(L"Lot", 0)}, [](vrd::AttributeMapBuilder& b) { b.setInt(L"memoryBudget", 0); }));
  const nlohmann::json file = readBack(mFolder.path() / "base_name.vob");
  EXPECT_EQ(1u, file["nodes"].size());
}

// Test the error fallback of a failing initial shape: reported and written
// as its footprint, or, without the fallback, leaving nothing behind.
TEST_F(VOBEncoderGenerate, FailingShapeFallsBackToItsFootprint) {
  Footprint broken = square(L"Lot", 0);
  broken.startRule = L"Default$NoSuchRule";
  for (const bool fallback : {true, false}) {
    SCOPED_TRACE(fallback);
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.path()))
      std::filesystem::remove_all(entry.path());
    StatsCallbacks callbacks;
    const vrd::Status status = generateVob(
        {broken},
        [&](vrd::AttributeMapBuilder& b) {
          b.setInt(L"memoryBudget", 0);
          b.setBool(L"errorFallback", fallback);
        },
        &callbacks);
    if (fallback) {
      EXPECT_EQ(vrd::STATUS_OK, status);
      ASSERT_EQ(1u, callbacks.errors.size());
      EXPECT_EQ(0u, std::get<0>(callbacks.errors[0]));
      // The status exception's own status is handed on.
      EXPECT_EQ(vrd::STATUS_UNKNOWN_RULE, std::get<1>(callbacks.errors[0]));
      EXPECT_EQ(0u, std::get<2>(callbacks.errors[0]).find(L"VOBEncoder::encode failed, exception caught: '"))
          << util::toUTF8FromUTF16(std::get<2>(callbacks.errors[0]));
      const nlohmann::json file = readBack(mFolder.path() / "base_name.vob");
      EXPECT_EQ(2u, faceTotal(file));
    } else {
      EXPECT_NE(vrd::STATUS_OK, status);
      EXPECT_TRUE(filesIn(mFolder.path()).empty());
    }
  }
}

// Test the memory budget: each dense grid brings the estimate past 1 MiB
// and is written at its encode under the next index; the small rest goes
// at finish.
TEST_F(VOBEncoderGenerate, BudgetSplitsAfterEachLargeShape) {
  StatsCallbacks callbacks;
  ASSERT_EQ(vrd::STATUS_OK, generateVob(
                                {grid(L"a", 0, 300), grid(L"b", 400, 300), grid(L"c", 800, 300), square(L"d", 1200)},
                                [](vrd::AttributeMapBuilder& b) {
                                  b.setInt(L"memoryBudget", 1);
                                  b.setBool(L"writeLog", true);
                                },
                                &callbacks));
  EXPECT_EQ((std::set<std::string>{"base_name_0.vob", "base_name_1.vob", "base_name_2.vob", "base_name_3.vob"}),
            filesIn(mFolder.path()));
  ASSERT_EQ(8u, callbacks.records.size());
  for (uint64_t file = 0; file < 4; ++file)
    EXPECT_EQ(std::vector<uint64_t>{file}, callbacks.records[2 * file].indices) << file;
  EXPECT_EQ(2u, faceTotal(readBack(mFolder.path() / "base_name_3.vob")));
  EXPECT_EQ(2u * 300 * 300, faceTotal(readBack(mFolder.path() / "base_name_0.vob")));
}

// Test the geometry against the OBJ encoder of the same generate call (both
// with a global offset): every VOB position mapped back to the rule's axes
// is an OBJ position as libassimp reads it, and the face totals agree with
// each other and with the statistics.
TEST_F(VOBEncoderGenerate, GeometryMatchesTheObjEncoder) {
  const auto shapes = makeShapes({grid(L"a", 0, 3), square(L"b", 20)});
  std::vector<const vrd::InitialShape*> pointers;
  for (const auto& shape : shapes)
    pointers.push_back(shape.get());
  const std::wstring folder = mFolder.path().wstring();
  const double offset[] = {10, 0, 0};
  const Map vobRaw = makeMap([&](vrd::AttributeMapBuilder& b) {
    b.setString(L"outputPath", folder.c_str());
    b.setInt(L"memoryBudget", 0);
    b.setBool(L"writeLog", true);
    b.setFloatArray(L"globalOffset", offset, 3);
    b.setString(L"localOffset", L"NONE");
  });
  const Map objRaw = makeMap([&](vrd::AttributeMapBuilder& b) {
    b.setBool(L"triangulateMeshes", true);
    b.setFloatArray(L"globalOffset", offset, 3);
    b.setString(L"localOffset", L"NONE");
  });
  const Map vobOptions = validate(VOB_ENCODER, vobRaw.get());
  const Map objOptions = validate(OBJ_ENCODER, objRaw.get());
  ASSERT_TRUE(vobOptions && objOptions);
  const vrd::AttributeMap* maps[] = {vobOptions.get(), objOptions.get()};
  const wchar_t* ids[] = {VOB_ENCODER, OBJ_ENCODER};
  StatsCallbacks stats;
  {
    vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> files(vrd::FileOutputCallbacks::create(folder.c_str()));
    ASSERT_EQ(vrd::STATUS_OK, vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 2, maps, files.get(),
                                            nullptr, static_cast<const vrd::OcclusionSet*>(nullptr)));
  }
  ASSERT_EQ(vrd::STATUS_OK, vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 1, maps, &stats, nullptr,
                                          static_cast<const vrd::OcclusionSet*>(nullptr)));

  std::filesystem::path objPath;
  for (const auto& entry : std::filesystem::directory_iterator(mFolder.path()))
    if (entry.path().extension() == ".obj")
      objPath = entry.path();
  ASSERT_FALSE(objPath.empty());
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(objPath.string(), aiProcess_ValidateDataStructure);
  ASSERT_NE(nullptr, scene) << importer.GetErrorString();
  std::vector<aiVector3D> objPositions;
  size_t objTriangles = 0;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    objPositions.insert(objPositions.end(), mesh->mVertices, mesh->mVertices + mesh->mNumVertices);
    for (unsigned f = 0; f < mesh->mNumFaces; ++f)
      objTriangles += mesh->mFaces[f].mNumIndices == 3 ? 1 : 0;
  }

  const nlohmann::json file = readBack(mFolder.path() / "base_name.vob");
  for (const auto& node : file["nodes"]) {
    const auto& positions = node["mesh"]["positions"];
    for (size_t i = 0; i + 2 < positions.size(); i += 3) {
      // (x, -z, y) back to (x, y, z).
      const aiVector3D p(fromHex(positions[i]), fromHex(positions[i + 2]), -fromHex(positions[i + 1]));
      const bool found = std::any_of(objPositions.begin(), objPositions.end(),
                                     [&](const aiVector3D& q) { return (p - q).Length() <= 1e-5f; });
      EXPECT_TRUE(found) << p.x << " " << p.y << " " << p.z;
    }
  }
  EXPECT_EQ(2u * 3 * 3 + 2, objTriangles);
  EXPECT_EQ(objTriangles, faceTotal(file));
  ASSERT_FALSE(stats.records.empty());
  EXPECT_EQ(objTriangles, static_cast<size_t>(stats.records[0].ints.at(L"Total Polygons")));
}

/// square() with uvs over the example's texture.
Footprint textured(const std::wstring& name, double x0) {
  Footprint f = square(name, x0);
  f.uvs = {0, 0, 0, 1, 1, 1, 1, 0};
  f.uvIndices = {0, 1, 2, 3};
  f.textures = {L"assets/example.png"};
  return f;
}

// Test texture layers: the shared texture is written once through the
// callbacks and every file of the run refers to it by the same name, as a
// colour-map layer of strength 1; without texture coordinates there are no
// layers, no texture file and no "Texture_" statistics.
TEST_F(VOBEncoderGenerate, TextureIsWrittenOnceAndReferenced) {
  ASSERT_EQ(vrd::STATUS_OK, generateVob({textured(L"Lot", 0), textured(L"Lot", 20)}, [](vrd::AttributeMapBuilder& b) {
              b.setString(L"fileGranularity", L"START_SHAPE");
            }));
  std::set<std::string> images;
  for (const std::string& name : filesIn(mFolder.path()))
    if (name.size() < 4 || name.substr(name.size() - 4) != ".vob")
      images.insert(name);
  ASSERT_EQ(1u, images.size());
  for (const char* name : {"base_name_Lot.vob", "base_name_Lot_1.vob"}) {
    SCOPED_TRACE(name);
    const nlohmann::json file = readBack(mFolder.path() / name);
    size_t layers = 0;
    for (const auto& material : file["materials"])
      for (const auto& layer : material["layers"]) {
        ++layers;
        EXPECT_EQ(2, layer["type"]);
        EXPECT_EQ(*images.begin(), layer["reference"]);
        EXPECT_EQ(1.0f, fromHex(layer["strength"]));
      }
    EXPECT_EQ(1u, layers);
    EXPECT_FALSE(file["nodes"][0]["mesh"]["uvs"].is_null());
  }

  for (const auto& entry : std::filesystem::directory_iterator(mFolder.path()))
    std::filesystem::remove_all(entry.path());
  StatsCallbacks stats;
  ASSERT_EQ(vrd::STATUS_OK, generateVob(
                                {textured(L"Lot", 0)},
                                [](vrd::AttributeMapBuilder& b) {
                                  b.setInt(L"memoryBudget", 0);
                                  b.setString(L"textureCoordinates", L"NONE");
                                  b.setBool(L"writeLog", true);
                                },
                                &stats));
  EXPECT_EQ((std::set<std::string>{"base_name.vob"}), filesIn(mFolder.path()));
  const nlohmann::json file = readBack(mFolder.path() / "base_name.vob");
  for (const auto& material : file["materials"])
    EXPECT_TRUE(material["layers"].empty());
  EXPECT_TRUE(file["nodes"][0]["mesh"]["uvs"].is_null());
  ASSERT_EQ(2u, stats.records.size());
  for (const std::wstring& key : stats.records[1].keys)
    EXPECT_EQ(std::wstring::npos, key.find(L"Texture_")) << util::toUTF8FromUTF16(key);
}

// Test collectTextures false: a texture that lies in a file is referred to
// by that file's path, and nothing is written beside the scene file.
TEST_F(VOBEncoderGenerate, UncollectedTextureIsReferredToWhereItLies) {
  ASSERT_EQ(vrd::STATUS_OK, generateVob({textured(L"Lot", 0)}, [](vrd::AttributeMapBuilder& b) {
              b.setInt(L"memoryBudget", 0);
              b.setBool(L"collectTextures", false);
            }));
  EXPECT_EQ((std::set<std::string>{"base_name.vob"}), filesIn(mFolder.path()));
  const nlohmann::json file = readBack(mFolder.path() / "base_name.vob");
  size_t layers = 0;
  for (const auto& material : file["materials"])
    for (const auto& layer : material["layers"]) {
      ++layers;
      const std::string reference = layer["reference"];
      EXPECT_EQ(std::filesystem::path(reference).filename(), "example.png");
      EXPECT_TRUE(std::filesystem::is_regular_file(reference)) << reference;
    }
  EXPECT_EQ(1u, layers);
}

/// The material and node names of a file, and every sub-mesh's material
/// index.
struct FileNames {
  std::vector<std::string> materials, nodes;
  std::vector<int> materialIndices;
};

FileNames namesIn(const nlohmann::json& file) {
  FileNames names;
  for (const auto& material : file["materials"])
    names.materials.push_back(material["name"]);
  for (const auto& node : file["nodes"]) {
    names.nodes.push_back(node["name"]);
    for (const auto& sub : node["mesh"]["submeshes"])
      names.materialIndices.push_back(sub[4]);
  }
  return names;
}

// Test the material table: materials of equal values from different shapes
// share one entry, a textured one gets its own; without includeMaterials
// one default material at index 0 serves every mesh, its layers and the
// shapes' colours left out.
TEST_F(VOBEncoderGenerate, MaterialsAreSharedByValue) {
  struct Case {
    const char* name;
    bool includeMaterials;
    size_t materials;
    size_t layers;
  };
  const Case cases[] = {{"included", true, 2, 1}, {"default only", false, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearFolder();
    ASSERT_EQ(vrd::STATUS_OK,
              generateVob({square(L"a", 0), square(L"b", 20), textured(L"c", 40)}, [&](vrd::AttributeMapBuilder& b) {
                b.setInt(L"memoryBudget", 0);
                b.setBool(L"includeMaterials", c.includeMaterials);
              }));
    const nlohmann::json file = readBack(mFolder.path() / "base_name.vob");
    ASSERT_EQ(c.materials, file["materials"].size());
    size_t layers = 0;
    for (const auto& material : file["materials"])
      layers += material["layers"].size();
    EXPECT_EQ(c.layers, layers);
    // The two plain squares' meshes merge, being of one material.
    const FileNames names = namesIn(file);
    ASSERT_EQ(2u, names.materialIndices.size());
    if (c.includeMaterials) {
      EXPECT_EQ((std::vector<int>{0, 1}), names.materialIndices);
    } else {
      EXPECT_EQ((std::vector<int>{0, 0}), names.materialIndices);
      const nlohmann::json& only = file["materials"][0];
      EXPECT_EQ(1.0f, fromHex(only["ior"]));
      EXPECT_EQ(0u, only["layers"].size());
    }
  }
}

// Test node names: per material the material's name, as generated the
// mesh's own (the names the statistics list), legalized (a tab becomes
// "_") and unique within the file. The node namespace is the file's: one
// material in two files names a node alike in each, while mesh names are
// the run's and stay apart.
TEST_F(VOBEncoderGenerate, NodeNamesPerGranularityAndFile) {
  for (const bool perMaterial : {true, false}) {
    SCOPED_TRACE(perMaterial);
    const wchar_t* granularity = perMaterial ? L"PER_MATERIAL" : L"AS_GENERATED";
    clearFolder();
    StatsCallbacks stats;
    ASSERT_EQ(vrd::STATUS_OK, generateVob(
                                  {square(L"Lo\tt", 0), textured(L"Lo\tt", 20)},
                                  [&](vrd::AttributeMapBuilder& b) {
                                    b.setInt(L"memoryBudget", 0);
                                    b.setString(L"meshGranularity", granularity);
                                    b.setBool(L"writeLog", true);
                                    // These callbacks take no texture file.
                                    b.setBool(L"collectTextures", false);
                                  },
                                  &stats));
    const FileNames names = namesIn(readBack(mFolder.path() / "base_name.vob"));
    ASSERT_EQ(2u, names.nodes.size());
    ASSERT_EQ(2u, stats.records.size());
    std::vector<std::string> expected;
    if (perMaterial) {
      // Nodes follow the material each mesh uses.
      for (const int index : names.materialIndices)
        expected.push_back(names.materials.at(static_cast<size_t>(index)));
    } else {
      for (const std::wstring& mesh : stats.records[0].strings.at(L"Name"))
        expected.push_back(util::toUTF8FromUTF16(mesh));
      EXPECT_EQ((std::vector<std::string>{"Lo_t", "Lo_t_1"}), expected);
    }
    EXPECT_EQ(expected, names.nodes);
    EXPECT_NE(names.nodes[0], names.nodes[1]);

    clearFolder();
    ASSERT_EQ(vrd::STATUS_OK, generateVob({square(L"Lot", 0), square(L"Lot", 20)}, [&](vrd::AttributeMapBuilder& b) {
                b.setString(L"fileGranularity", L"START_SHAPE");
                b.setString(L"meshGranularity", granularity);
              }));
    const FileNames first = namesIn(readBack(mFolder.path() / "base_name_Lot.vob"));
    const FileNames second = namesIn(readBack(mFolder.path() / "base_name_Lot_1.vob"));
    ASSERT_EQ(1u, first.nodes.size());
    ASSERT_EQ(1u, second.nodes.size());
    if (perMaterial) {
      EXPECT_EQ(first.materials, second.materials);
      EXPECT_EQ(first.materials.at(0), second.nodes[0]);
      EXPECT_EQ(first.nodes, second.nodes);
    } else {
      EXPECT_EQ("Lot", first.nodes[0]);
      EXPECT_EQ("Lot_1", second.nodes[0]);
    }
  }
}

// Test a shape whose rule leaves no leaf (tests/data/srb/Readers.srb ends
// in NIL): it starts no file and is in no file's index list, and finish
// writes nothing when it was all there was.
TEST_F(VOBEncoderGenerate, ShapeWithoutLeavesWritesNothing) {
  mGeneration = std::make_unique<ObjGeneration>(std::vector<std::pair<std::wstring, std::string>>{
      {L"bin/Example.srb", std::string(VRD_TEST_SOURCE_DIR) + "/../examples/data/Example.srb"},
      {L"bin/Readers.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Readers.srb"}});
  std::vector<Footprint> lots = {square(L"A", 0), square(L"B", 20), square(L"C", 40)};
  lots[1].ruleKey = L"bin/Readers.srb";

  StatsCallbacks perShape;
  ASSERT_EQ(vrd::STATUS_OK, generateVob(
                                lots,
                                [](vrd::AttributeMapBuilder& b) {
                                  b.setString(L"fileGranularity", L"START_SHAPE");
                                  b.setBool(L"writeLog", true);
                                },
                                &perShape));
  EXPECT_EQ((std::set<std::string>{"base_name_A.vob", "base_name_C.vob"}), filesIn(mFolder.path()));
  ASSERT_EQ(4u, perShape.records.size());
  EXPECT_EQ(std::vector<uint64_t>{0}, perShape.records[0].indices);
  EXPECT_EQ(std::vector<uint64_t>{2}, perShape.records[2].indices);

  clearFolder();
  StatsCallbacks once;
  ASSERT_EQ(vrd::STATUS_OK, generateVob(
                                lots,
                                [](vrd::AttributeMapBuilder& b) {
                                  b.setInt(L"memoryBudget", 0);
                                  b.setBool(L"writeLog", true);
                                },
                                &once));
  ASSERT_EQ(2u, once.records.size());
  EXPECT_EQ((std::vector<uint64_t>{0, 2}), once.records[0].indices);

  clearFolder();
  StatsCallbacks alone;
  ASSERT_EQ(vrd::STATUS_OK, generateVob(
                                {lots[1]},
                                [](vrd::AttributeMapBuilder& b) {
                                  b.setInt(L"memoryBudget", 0);
                                  b.setBool(L"writeLog", true);
                                },
                                &alone));
  EXPECT_TRUE(filesIn(mFolder.path()).empty());
  EXPECT_TRUE(alone.records.empty());
}

} // namespace
