//===- tests/codecs/vob/ExportLayerTest.cpp - The VOB export layer --------===//
//
// Objects built through the layer's operations, written, and read back by
// read_vob_export.py, which follows docs/vob-export-format.md and not the
// writer's code.
//
//===----------------------------------------------------------------------===//
#include "codecs/vob/vxp/FunctionTable.h"
#include "codecs/vob/vxp/Operations.h"

#include "support/ProgramRunner.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {

using namespace vxp;

// Gives the float's bit pattern as eight hex digits, 1.0f as "3f800000". Comparing these strings
// tells -0 from 0 and lets a NaN match itself, which comparing floats cannot do. The buffer holds
// the eight digits and the terminator with room to spare.
std::string bits(float value) {
  uint32_t raw;
  std::memcpy(&raw, &value, sizeof raw);
  char text[16];
  std::snprintf(text, sizeof text, "%08x", raw);
  return text;
}

// The reverse of `bits`, for values that arithmetic cannot produce reliably, such as a NaN with a
// chosen payload.
float fromBits(uint32_t raw) {
  float value;
  std::memcpy(&value, &raw, sizeof value);
  return value;
}

// Runs the reader script on the file and parses what it prints. The parser throws on text that is
// not JSON, so a reader that rejects the file without printing JSON fails the test.
nlohmann::json readBack(const std::filesystem::path& path) {
  return nlohmann::json::parse(vrdtest::runProgram(VRD_PYTHON3, {VRD_VOB_READER_SCRIPT, path.string()}));
}

class ExportLayer : public ::testing::Test {
protected:
  void SetUp() override { VRD_REQUIRE_PYTHON(); }
  // The layer keeps its objects outside the fixture, so they would outlive the test. Freeing them
  // here lets a later test count live objects from zero.
  void TearDown() override { VXPFreeAll(); }
  vrdtest::TempFolder mFolder{"vrd-vxp-"};
};

// The quiet bit is set, so copying the value does not change its payload; 7fc01234 must come back
// digit for digit.
const float NAN_WITH_PAYLOAD = fromBits(0x7fc01234u);
// Equal to 0.0f in any float comparison, so only the sign bit in the file shows whether it was
// kept.
const float NEGATIVE_ZERO = -0.0f;

// Two materials (the first with three layers) and two nodes, one mesh with
// uvs and one without: every value the format carries, the odd floats
// included.
Handle buildTwoNodeObject() {
  // The checks in this function are EXPECTs because ASSERT returns without a value and so cannot
  // be used in a function that returns a handle.
  Handle object = VXPObjectCreateUTF16(L"Zürich \u2713");
  // This setting and the next take no object handle, yet their values are expected in the written
  // file as "unit" and "keepYZ".
  VXPSetInternalUnitToMetersFactor(1.0f);
  VXPKeepYZAtImport(true);
  Handle brick = VXPMaterialCreateUTF16(L"brick é");
  VXPMaterialSetDiffuse(brick, 0.5f, NEGATIVE_ZERO, NAN_WITH_PAYLOAD);
  VXPMaterialSetSpecular(brick, 0.1f, 0.2f, 0.3f);
  VXPMaterialSetSpecularShine(brick, 12.5f);
  VXPMaterialSetSpecularStrength(brick, 100.0f);
  VXPMaterialSetOpacity(brick, 0.75f);
  VXPMaterialSetIOR(brick, 1.0f);
  const int32_t types[3] = {2, 5, 4};
  const wchar_t* references[3] = {L"brick.jpg", L"bump \u00fc.png", L""};
  // Each layer gets its own numbers, so swapped fields or layers would show. Layer 1 has offset
  // (0.25, -0.5) and tiling (2, 3), layer 2 has offset (0.5, -1) and tiling (3, 4).
  for (int i = 0; i < 3; ++i) {
    Handle layer = VXPMaterialLayerCreateUTF16(types[i], references[i], 1.0f);
    VXPMaterialLayerSetUOffset(layer, 0.25f * i);
    // For i = 0 the product is -0.0f, so layer 0 carries a negative zero as well. The expected
    // value is computed with the same expression to match.
    VXPMaterialLayerSetVOffset(layer, -0.5f * i);
    VXPMaterialLayerSetUTiling(layer, 1.0f + i);
    VXPMaterialLayerSetVTiling(layer, 2.0f + i);
    EXPECT_TRUE(VXPMaterialAddMaterialLayer(brick, layer));
  }
  // Only the name is set. The opacity of 1 and the empty layer list expected later are what
  // creation alone gives.
  Handle glass = VXPMaterialCreateUTF16(L"glass");
  // The result is the material's index in the object, counted from 0 in the order of adding; -1
  // means refusal.
  EXPECT_EQ(VXPObjectAddMaterial(object, brick), 0);
  EXPECT_EQ(VXPObjectAddMaterial(object, glass), 1);

  // Three vertices, one triangle, with uvs: nine floats each for positions and normals, six for
  // uvs and three indices. The loops below fill exactly these sizes through the pointers the layer
  // returns.
  Handle triangle = VXPMeshCreate(3, 1, true, 0);
  for (int i = 0; i < 9; ++i) {
    VXPMeshGetPositions(triangle)[i] = i == 4 ? NEGATIVE_ZERO : 0.5f * i;
    VXPMeshGetNormals(triangle)[i] = i == 2 ? NAN_WITH_PAYLOAD : -1.0f * i;
  }
  for (int i = 0; i < 6; ++i)
    VXPMeshGetUVCoords(triangle)[i] = 0.125f * i;
  const int32_t triangleIndices[3] = {0, 1, 2};
  std::memcpy(VXPMeshGetIndices(triangle), triangleIndices, sizeof triangleIndices);
  EXPECT_TRUE(VXPMeshAddSubMesh(triangle, 0, 3, 0, 3, 0));

  Handle quad = VXPMeshCreate(4, 2, false, 0);
  // Positions run from 10 to 21 without repeats, so a shifted or shortened array would be noticed.
  // The normals all point along +y.
  for (int i = 0; i < 12; ++i) {
    VXPMeshGetPositions(quad)[i] = 10.0f + i;
    VXPMeshGetNormals(quad)[i] = i % 3 == 1 ? 1.0f : 0.0f;
  }
  const int32_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
  std::memcpy(VXPMeshGetIndices(quad), quadIndices, sizeof quadIndices);
  // Six indices over four vertices. The last argument is 1 here and 0 for the triangle, and is
  // read back as the fifth number of the sub-mesh.
  EXPECT_TRUE(VXPMeshAddSubMesh(quad, 0, 6, 0, 4, 1));

  const wchar_t* names[2] = {L"brick", L"glass\u00e9"};
  Handle meshes[2] = {triangle, quad};
  for (int i = 0; i < 2; ++i) {
    Handle node = VXPNodeCreateUTF16(names[i]);
    EXPECT_TRUE(VXPNodeSetMesh(node, meshes[i]));
    EXPECT_TRUE(VXPNodeAddChild(object, node));
  }
  return object;
}

// Test that the reader finds every name, float (bit for bit), index and flag
// of an object with two materials, three layers and two meshes.
TEST_F(ExportLayer, ObjectReadsBackComplete) {
  Handle object = buildTwoNodeObject();
  const auto path = mFolder.path() / "object.vob";
  // An ASSERT, because the reader needs the file.
  ASSERT_TRUE(VXPWrite(path.c_str(), object));
  const nlohmann::json file = readBack(path);

  EXPECT_EQ(file["version"], 1);
  EXPECT_EQ(file["name"], "Zürich \u2713");
  EXPECT_EQ(file["unit"], bits(1.0f));
  EXPECT_EQ(file["keepYZ"], 1);
  // The JSON is const, so indexing past the end is undefined behaviour and not a null result.
  // Sizes are therefore asserted before elements are used.
  ASSERT_EQ(file["materials"].size(), 2u);
  const auto& brick = file["materials"][0];
  EXPECT_EQ(brick["name"], "brick é");
  // The odd values are spelled out as hex, so this check does not rest on `bits` for them.
  EXPECT_EQ(brick["diffuse"], nlohmann::json({bits(0.5f), "80000000", "7fc01234"}));
  EXPECT_EQ(brick["specular"], nlohmann::json({bits(0.1f), bits(0.2f), bits(0.3f)}));
  EXPECT_EQ(brick["shine"], bits(12.5f));
  EXPECT_EQ(brick["strength"], bits(100.0f));
  EXPECT_EQ(brick["opacity"], bits(0.75f));
  EXPECT_EQ(brick["ior"], bits(1.0f));
  ASSERT_EQ(brick["layers"].size(), 3u);
  const int types[3] = {2, 5, 4};
  const char* references[3] = {"brick.jpg", "bump \u00fc.png", ""};
  for (int i = 0; i < 3; ++i) {
    const auto& layer = brick["layers"][i];
    EXPECT_EQ(layer["type"], types[i]);
    EXPECT_EQ(layer["reference"], references[i]);
    EXPECT_EQ(layer["strength"], bits(1.0f));
    EXPECT_EQ(layer["offset"], nlohmann::json({bits(0.25f * i), bits(-0.5f * i)}));
    EXPECT_EQ(layer["tiling"], nlohmann::json({bits(1.0f + i), bits(2.0f + i)}));
  }
  const auto& glass = file["materials"][1];
  EXPECT_EQ(glass["name"], "glass");
  EXPECT_EQ(glass["opacity"], bits(1.0f));
  EXPECT_TRUE(glass["layers"].empty());

  ASSERT_EQ(file["nodes"].size(), 2u);
  const auto& first = file["nodes"][0];
  EXPECT_EQ(first["name"], "brick");
  const auto& triangle = first["mesh"];
  for (int i = 0; i < 9; ++i) {
    // Entry 4 is the y of the second vertex and entry 2 below is the z of the first normal. Normal
    // entry 0 is -1.0f * 0, again a negative zero.
    EXPECT_EQ(triangle["positions"][i], bits(i == 4 ? NEGATIVE_ZERO : 0.5f * i)) << i;
    EXPECT_EQ(triangle["normals"][i], i == 2 ? "7fc01234" : bits(-1.0f * i)) << i;
  }
  ASSERT_EQ(triangle["uvs"].size(), 6u);
  EXPECT_EQ(triangle["uvs"][5], bits(0.625f));
  EXPECT_EQ(triangle["indices"], nlohmann::json({0, 1, 2}));
  EXPECT_EQ(triangle["submeshes"], nlohmann::json({{0, 3, 0, 3, 0}}));
  const auto& second = file["nodes"][1];
  EXPECT_EQ(second["name"], "glass\u00e9");
  const auto& quad = second["mesh"];
  // The quad was created without texture coordinates, which reads back as null and not as an empty
  // array.
  EXPECT_TRUE(quad["uvs"].is_null());
  EXPECT_EQ(quad["positions"].size(), 12u);
  EXPECT_EQ(quad["positions"][11], bits(21.0f));
  EXPECT_EQ(quad["indices"], nlohmann::json({0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(quad["submeshes"], nlohmann::json({{0, 6, 0, 4, 1}}));

  const auto again = mFolder.path() / "again.vob";
  ASSERT_TRUE(VXPWrite(again.c_str(), object));
  // Writing the same object twice must give the same bytes: the writer may neither alter the
  // object nor put anything that varies, such as a time, into the file.
  EXPECT_EQ(vrdtest::readFile(path), vrdtest::readFile(again));
}

// Test that a one-material, one-triangle file equals, byte for byte, what a
// script composes from the format document.
TEST_F(ExportLayer, SmallFileMatchesTheDocumentedBytes) {
  Handle object = VXPObjectCreateUTF16(L"tri");
  VXPSetInternalUnitToMetersFactor(1.0f);
  VXPKeepYZAtImport(true);
  Handle material = VXPMaterialCreateUTF16(L"m");
  VXPMaterialSetDiffuse(material, 1.0f, 0.5f, 0.25f);
  VXPMaterialSetSpecular(material, 0.0f, 0.0f, 0.5f);
  VXPMaterialSetSpecularShine(material, 8.0f);
  VXPMaterialSetSpecularStrength(material, 100.0f);
  VXPMaterialSetOpacity(material, 1.0f);
  VXPMaterialSetIOR(material, 1.0f);
  Handle layer = VXPMaterialLayerCreateUTF16(2, L"a.png", 1.0f);
  // Only the u tiling is set. The script expects offsets of 0 and a v tiling of 1, so the defaults
  // of a new layer are checked too.
  VXPMaterialLayerSetUTiling(layer, 2.0f);
  VXPMaterialAddMaterialLayer(material, layer);
  ASSERT_EQ(VXPObjectAddMaterial(object, material), 0);
  Handle mesh = VXPMeshCreate(3, 1, true, 0);
  const float positions[9] = {0, 0, 0, 1, 0, 0, 0, -1, 0};
  const float normals[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  const float uvs[6] = {0, 0, 1, 0, 0, 1};
  const int32_t indices[3] = {0, 1, 2};
  std::memcpy(VXPMeshGetPositions(mesh), positions, sizeof positions);
  std::memcpy(VXPMeshGetNormals(mesh), normals, sizeof normals);
  std::memcpy(VXPMeshGetUVCoords(mesh), uvs, sizeof uvs);
  std::memcpy(VXPMeshGetIndices(mesh), indices, sizeof indices);
  VXPMeshAddSubMesh(mesh, 0, 3, 0, 3, 0);
  Handle node = VXPNodeCreateUTF16(L"n");
  VXPNodeSetMesh(node, mesh);
  VXPNodeAddChild(object, node);
  const auto path = mFolder.path() / "tri.vob";
  ASSERT_TRUE(VXPWrite(path.c_str(), object));

  // The "<" in the formats means little-endian without padding. Texts are a byte count followed by
  // UTF-8 without a terminator, so "tri" becomes 03 00 00 00 74 72 69. The bytes are printed as
  // hex to pass through standard output unchanged.
  const std::string expected = vrdtest::runPython(R"(
import struct, sys
def text(s):
    b = s.encode("utf-8")
    return struct.pack("<I", len(b)) + b
out = b"VXPF" + struct.pack("<I", 1) + text("tri") + struct.pack("<fB", 1.0, 1)
out += struct.pack("<I", 1) + text("m") + struct.pack("<10f", 1, 0.5, 0.25, 0, 0, 0.5, 8, 100, 1, 1)
out += struct.pack("<I", 1) + struct.pack("<i", 2) + text("a.png") + struct.pack("<5f", 1, 0, 0, 2, 1)
out += struct.pack("<I", 1) + text("n") + struct.pack("<BIIB", 1, 3, 1, 1)
out += struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, -1, 0) + struct.pack("<9f", 0, 0, 1, 0, 0, 1, 0, 0, 1)
out += struct.pack("<6f", 0, 0, 1, 0, 0, 1) + struct.pack("<3i", 0, 1, 2)
out += struct.pack("<I", 1) + struct.pack("<IIIIi", 0, 3, 0, 3, 0)
sys.stdout.write(out.hex())
)");
  std::string actual;
  // The unsigned type matters: a negative char would be widened and print as ffffff80, which does
  // not fit the three-byte buffer.
  for (unsigned char c : vrdtest::readFile(path)) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", c);
    actual += hex;
  }
  EXPECT_EQ(actual, expected);
}

// Test that arrays follow the mesh's creation: no uvs without texture
// coordinates, refused creation flags and sub-mesh ranges outside the mesh.
TEST_F(ExportLayer, MeshArraysFollowTheirSizes) {
  Handle plain = VXPMeshCreate(3, 1, false, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(VXPMeshGetUVCoords(plain), nullptr);
  EXPECT_NE(VXPMeshGetPositions(plain), nullptr);
  EXPECT_NE(VXPMeshGetIndices(plain), nullptr);
  // Same sizes as above, but a flags argument other than 0 is refused.
  EXPECT_EQ(VXPMeshCreate(3, 1, false, 1), nullptr);
  struct Range {
    uint32_t firstIndex, indexCount, firstVertex, vertexCount;
    bool accepted;
  };
  // The mesh has three indices and three vertices, so a range may end at 3 at most; starting at 1
  // with three entries ends at 4. In the last two rows 0xFFFFFFFF + 4 wraps to 3 in 32 bits and
  // would pass a check of the plain sum, yet must be refused.
  const Range ranges[] = {{0, 3, 0, 3, true},
                          {1, 3, 0, 3, false},
                          {0, 3, 1, 3, false},
                          {0xFFFFFFFFu, 4, 0, 3, false},
                          {0, 3, 0xFFFFFFFFu, 4, false}};
  for (const Range& r : ranges)
    EXPECT_EQ(VXPMeshAddSubMesh(plain, r.firstIndex, r.indexCount, r.firstVertex, r.vertexCount, 0), r.accepted)
        << r.firstIndex << " " << r.firstVertex;
}

#ifdef NDEBUG
// Test that a handle of another kind, and any handle after VXPFreeAll, make
// the call fail without touching anything (release builds; debug builds
// assert).
TEST_F(ExportLayer, ForeignAndFreedHandlesFail) {
  Handle object = VXPObjectCreateUTF16(L"o");
  Handle material = VXPMaterialCreateUTF16(L"m");
  Handle mesh = VXPMeshCreate(3, 1, true, 0);
  Handle node = VXPNodeCreateUTF16(L"n");
  // A failed call answers in its own return type: null for an array, false for a setter, -1 for an
  // index.
  EXPECT_EQ(VXPMeshGetPositions(material), nullptr);
  EXPECT_FALSE(VXPNodeSetMesh(node, material));
  EXPECT_EQ(VXPObjectAddMaterial(object, mesh), -1);
  EXPECT_FALSE(VXPMaterialSetOpacity(object, 0.5f));
  EXPECT_FALSE(VXPNodeAddChild(node, object));
  // The refused calls neither created nor destroyed anything: the four objects made above are
  // still there.
  EXPECT_EQ(vxp::liveObjectCount(), 4u);

  VXPFreeAll();
  EXPECT_EQ(vxp::liveObjectCount(), 0u);
  EXPECT_EQ(VXPMeshGetPositions(mesh), nullptr);
  EXPECT_EQ(VXPMeshGetUVCoords(mesh), nullptr);
  EXPECT_EQ(VXPObjectAddMaterial(object, material), -1);
  EXPECT_FALSE(VXPMaterialSetIOR(material, 1.5f));
  EXPECT_FALSE(VXPNodeSetMesh(node, mesh));
  const auto path = mFolder.path() / "freed.vob";
  EXPECT_FALSE(VXPWrite(path.c_str(), object));
  // The handle must be checked before the file is opened, otherwise an empty file would stay
  // behind.
  EXPECT_FALSE(std::filesystem::exists(path));
  // A fresh object never answers to a freed handle's value.
  Handle fresh = VXPObjectCreateUTF16(L"fresh");
  // The new object must not get the old value, or stale handles held by a caller would reach it.
  EXPECT_NE(fresh, object);
  EXPECT_EQ(VXPMeshGetPositions(fresh), nullptr);
}

// Test that an object whose node refers to a freed mesh is not written.
TEST_F(ExportLayer, ObjectWithFreedPartsIsNotWritten) {
  Handle object = buildTwoNodeObject();
  // This ends the object itself along with its nodes, meshes and materials, so `object` is a stale
  // handle from here on.
  VXPFreeAll();
  Handle again = VXPObjectCreateUTF16(L"again");
  const auto path = mFolder.path() / "again.vob";
  // The layer stays usable after VXPFreeAll, and an object without materials or nodes can be
  // written.
  EXPECT_TRUE(VXPWrite(path.c_str(), again));
  EXPECT_FALSE(VXPWrite((mFolder.path() / "old.vob").c_str(), object));
  EXPECT_FALSE(std::filesystem::exists(mFolder.path() / "old.vob"));
}
#else
TEST_F(ExportLayer, ForeignHandleAssertsInDebugBuilds) {
  Handle material = VXPMaterialCreateUTF16(L"m");
  // EXPECT_DEATH runs the call in a child process and matches the text against its error output,
  // so the handle stays valid in this process for the steps below.
  EXPECT_DEATH(VXPMeshGetPositions(material), "another kind");
  VXPFreeAll();
  EXPECT_DEATH(VXPMaterialSetIOR(material, 1.5f), "after VXPFreeAll");
}
#endif

// Test that writing to a path below a regular file or into a missing folder
// answers failure and leaves no file behind.
TEST_F(ExportLayer, FailedWriteLeavesNoFile) {
  Handle object = buildTwoNodeObject();
  const auto regular = mFolder.path() / "regular";
  vrdtest::writeFile(regular, std::vector<unsigned char>{'x'});
  // The first path fails because its parent is a file, the second because its parent does not
  // exist. The writer must not create the missing folder.
  const std::filesystem::path paths[] = {regular / "below.vob", mFolder.path() / "missing" / "file.vob"};
  for (const auto& path : paths) {
    EXPECT_FALSE(VXPWrite(path.c_str(), object)) << path;
    std::error_code ec;
    // The error_code overload does not throw, so an odd path cannot end the loop early.
    EXPECT_FALSE(std::filesystem::exists(path, ec)) << path;
  }
  // The file standing in the way keeps its content.
  EXPECT_EQ(vrdtest::readFile(regular), "x");
  EXPECT_FALSE(VXPWrite(nullptr, object));
}

// Test that each of the 28 names resolves to its operation, an unknown name
// to null, and that a resolver missing one name binds nothing.
TEST(ExportLayerFunctionTable, ResolvesEveryOperationByName) {
  const FunctionTable& table = builtinFunctionTable();
  size_t count = 0;
// VRD_VXP_OPERATIONS applies this macro to each listed name. Both the table entry and the lookup
// by name must give the same function, and the count catches an operation added to or dropped from
// the list.
#define VRD_CHECK_OPERATION(name)                                                                                      \
  EXPECT_EQ(reinterpret_cast<void*>(table.name), reinterpret_cast<void*>(&vxp::name)) << #name;                        \
  EXPECT_EQ(findBuiltinOperation(#name), reinterpret_cast<void*>(&vxp::name)) << #name;                                \
  ++count;
  VRD_VXP_OPERATIONS(VRD_CHECK_OPERATION)
#undef VRD_CHECK_OPERATION
  EXPECT_EQ(count, 28u);
  EXPECT_EQ(findBuiltinOperation("VXPNoSuchOperation"), nullptr);
  // Names are matched with their case.
  EXPECT_EQ(findBuiltinOperation("vxpwrite"), nullptr);
  EXPECT_EQ(findBuiltinOperation(nullptr), nullptr);

  FunctionTable partial;
  // The resolver knows every name but VXPWrite. Binding is all or nothing: the entries that did
  // resolve must not be left in the table, as the null VXPObjectCreateUTF16 below shows.
  const bool bound = bindFunctionTable(
      [](const char* name) -> void* {
        return std::strcmp(name, "VXPWrite") == 0 ? nullptr : findBuiltinOperation(name);
      },
      partial);
  EXPECT_FALSE(bound);
  EXPECT_EQ(partial.VXPObjectCreateUTF16, nullptr);
}

} // namespace
