//===- tests/codecs/obj/OBJDecoderTest.cpp - OBJ text into meshes ---------===//
//
// Snippets of OBJ text decoded on a stream: the meshes (names, compact
// coordinates in first-use order, per-face indices, materials), the
// warnings, and the exact failures.
//
//===----------------------------------------------------------------------===//
#include "codecs/obj/OBJDecoder.h"

#include "codecs/obj/ObjTestSupport.h"
#include "support/TestLocales.h"

#include "util/StringConversion.h"
#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"

#include <gtest/gtest.h>

#include <sstream>
#include <system_error>

namespace {

// Positions whose x is their 1-based number, so a corner's global index
// can be read back from the compact mesh.
const std::string FOUR_POSITIONS = "v 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\n";
const std::string THREE_POSITIONS = "v 1 0 0\nv 2 0 0\nv 3 0 0\n";

struct ObjDecoded {
  std::shared_ptr<vrdx::Geometry> geometry;
  std::wstring warnings;
  std::string error;
  std::error_code code;
};

ObjDecoded decodeObj(const std::string& text) {
  ObjDecoded decoded;
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::istringstream stream(text);
  try {
    obj::OBJDecoder().decode(results, stream, nullptr, L"models/house.obj", nullptr, decoded.warnings);
    EXPECT_EQ(1u, results.size());
    decoded.geometry = std::dynamic_pointer_cast<vrdx::Geometry>(results.at(0));
  } catch (const std::system_error& error) {
    decoded.error = error.what();
    decoded.code = error.code();
  } catch (const std::exception& error) {
    decoded.error = error.what();
  }
  return decoded;
}

// A mesh as text: "name: f 0 1 2; f 3 2 1" with the corners' global
// position numbers (from x) - 1, after checking that every coordinate is
// used and none twice (compact).
std::string describeMesh(const vrdx::Mesh& mesh) {
  std::string text = util::toUTF8FromUTF16(mesh.getName()) + ":";
  const std::vector<double>& coords = mesh.getVertexCoords();
  std::vector<bool> used(coords.size() / 3, false);
  for (uint32_t f = 0; f < mesh.getFaceCount(); ++f) {
    text += f == 0 ? " f" : "; f";
    const uint32_t* corners = mesh.getFaceVertexIndices(f);
    for (uint32_t c = 0; c < mesh.getFaceVertexCount(f); ++c) {
      used.at(corners[c]) = true;
      text += " " + std::to_string(static_cast<int>(coords.at(corners[c] * 3)) - 1);
    }
  }
  for (size_t v = 0; v < used.size(); ++v)
    if (!used[v])
      text += " (unused " + std::to_string(v) + ")";
  return text;
}

std::string describeGeometry(const ObjDecoded& decoded) {
  if (!decoded.geometry)
    return "error: " + decoded.error;
  std::string text;
  for (const auto& mesh : decoded.geometry->getMeshes())
    text += (text.empty() ? "" : " | ") + describeMesh(*mesh);
  return text;
}

class OBJDecoderTest : public objtest::ObjRuntimeTest {};

// Test the snippet table: corners by absolute and relative indices, the
// first-use order of compact coordinates, groups as meshes, skipped
// statements and the exact failures.
TEST_F(OBJDecoderTest, SnippetsGiveMeshesOrExactFailures) {
  const struct {
    std::string text;
    std::string meshes;
  } cases[] = {
      {FOUR_POSITIONS + "f 1 2 3\n", ": f 0 1 2"},
      {FOUR_POSITIONS + "f -1 -2 -3\n", ": f 3 2 1"},
      {FOUR_POSITIONS + "f 0 1 2\n", "error: OBJ Decoder: detected invalid vertex index 5 in face statement: 0 1 2"},
      {FOUR_POSITIONS + "f 5 1 2\n", "error: OBJ Decoder: detected invalid vertex index 5 in face statement: 5 1 2"},
      {THREE_POSITIONS + "f -2147483648 1 2\n",
       "error: OBJ Decoder: detected invalid vertex index -2147483644 in face statement: -2147483648 1 2"},
      {FOUR_POSITIONS + "f 99999999999\n", "error: OBJ Decoder:: detected invalid index 99999999999"},
      {FOUR_POSITIONS + "f 1 -- 2\n", "error: OBJ Decoder:: detected invalid index --"},
      {FOUR_POSITIONS + "f 1///2\n", "error: OBJ Decoder: syntax error in face list"},
      // Indices refer only to what was defined before the face.
      {"v 1 0 0\nf 1 2 3\nv 2 0 0\nv 3 0 0\n",
       "error: OBJ Decoder: detected invalid vertex index 2 in face statement: 1 2 3"},
      {FOUR_POSITIONS + "f 1 2 3 # x\n", ": f 0 1 2"},
      {FOUR_POSITIONS + "f 1 2 3 +4\n", ": f 0 1 2"},
      {FOUR_POSITIONS + "f 4\\\n 3 2\n", ": f 3 2 1"},
      {FOUR_POSITIONS + "fo 2 3 4\r\n", ": f 1 2 3"},
      {FOUR_POSITIONS + "o f 1 2 3\n", ": f 0 1 2"},
      {FOUR_POSITIONS + "s 1\nl 1 2\np 3\nf 1 2 3\n", ": f 0 1 2"},
      {"v 1 0 0 9 9 9\nv 2 0 0\nv 3 0 0\nf 1 2 3\n", ": f 0 1 2"},
      {"v 1 0 \\\n0\nv 2 0 0\nv 3 0 0\nf 1 2 3\n", ": f 0 1 2"},
      {FOUR_POSITIONS + "g wall-1 north\nf 1 2 3\n", "wall_1_north: f 0 1 2"},
      {FOUR_POSITIONS + "g a\ng b\nf 1 2 3\n", "b: f 0 1 2"},
      {FOUR_POSITIONS + "f 1 2 3\ng a\nf 2 3 4\ng b\n", ": f 0 1 2 | a: f 1 2 3"},
      {FOUR_POSITIONS + "g a\nf 1 2 3\ng b\nf 4 3 2\n", "a: f 0 1 2 | b: f 3 2 1"},
      {FOUR_POSITIONS + "# f 1 2 3\n$ f 1 2 3\n", "error: VRDX mesh violation: mesh must contain one face at least"},
      {FOUR_POSITIONS + "f\n", "error: VRDX mesh violation: faces with zero vertex indices are not allowed"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.meshes, describeGeometry(decodeObj(c.text))) << c.text;
}

// Test the coordinate lines: the number rules (no empty field, no leading
// plus, finite only) with the conversion's error code, "illegal format"
// for missing fields, and the values kept.
TEST_F(OBJDecoderTest, NumberLinesFollowTheConversionRules) {
  const struct {
    std::string line;
    std::string error;
    std::errc code;
  } cases[] = {
      {"v 1  2 3", "OBJ Decoder: invalid number ''", std::errc::invalid_argument},
      {"v +1 2 3", "OBJ Decoder: invalid number '+1'", std::errc::invalid_argument},
      {"v 1 x 3", "OBJ Decoder: invalid number 'x'", std::errc::invalid_argument},
      {"v 1e999 0 0", "OBJ Decoder: invalid number '1e999'", std::errc::result_out_of_range},
      {"vt 1", "illegal format", std::errc()},
      {"vt", "illegal format", std::errc()},
      {"vn 0 1", "illegal format", std::errc()},
      {"v nan 0 0", "illegal format", std::errc()},
      {"vn 0 inf 0", "illegal format", std::errc()},
      {"vt -Infinity 0", "illegal format", std::errc()},
  };
  for (const auto& c : cases) {
    const ObjDecoded decoded = decodeObj(c.line + "\n");
    EXPECT_EQ(0u, decoded.error.rfind(c.error, 0)) << c.line << ": " << decoded.error;
    EXPECT_EQ(c.code == std::errc() ? std::error_code() : std::make_error_code(c.code), decoded.code) << c.line;
  }

  const ObjDecoded decoded = decodeObj("v 1.5 -2e-3 .25\nvt 0.5 1 7\nvn 0 0 1\nf 1/1/1\n");
  ASSERT_TRUE(decoded.geometry) << decoded.error;
  const vrdx::Mesh& mesh = *decoded.geometry->getMeshes().at(0);
  EXPECT_EQ((std::vector<double>{1.5, -2e-3, 0.25}), mesh.getVertexCoords());
  EXPECT_EQ((std::vector<double>{0.5, 1}), mesh.getUVCoords(0));
  EXPECT_EQ((std::vector<double>{0, 0, 1}), mesh.getVertexNormalsCoords());
}

// Test the same number lines under a German locale and a grouping facet:
// the global locale changes nothing.
TEST_F(OBJDecoderTest, NumbersIgnoreTheGlobalLocale) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  for (const std::locale& locale : {vrdtest::makeGroupingLocale(), *german}) {
    vrdtest::ScopedGlobalLocale scoped(locale);
    const ObjDecoded decoded = decodeObj("v 1.5 1234567 0.5\nf 1\n");
    ASSERT_TRUE(decoded.geometry) << decoded.error;
    EXPECT_EQ((std::vector<double>{1.5, 1234567, 0.5}), decoded.geometry->getMeshes().at(0)->getVertexCoords());
  }
}

// Test that uv and normal references beyond the entries read so far are
// dropped with one warning per kind, while the other kind is kept.
TEST_F(OBJDecoderTest, OutOfRangeUVsAndNormalsAreDroppedOnce) {
  const std::string entries = THREE_POSITIONS + "vt 0 0\nvt 1 1\nvn 0 0 1\n";
  {
    const ObjDecoded decoded = decodeObj(entries + "f 1/9/1 2/9/1 3/9/1\n");
    ASSERT_TRUE(decoded.geometry) << decoded.error;
    const vrdx::Mesh& mesh = *decoded.geometry->getMeshes().at(0);
    EXPECT_EQ(L"OBJ Decoder: dropped at least one invalid UV index.\n", decoded.warnings);
    EXPECT_EQ(3u, mesh.getFaceVertexNormalCount(0));
    EXPECT_EQ(0u, mesh.getFaceUVCount(0, 0));
    EXPECT_EQ((std::vector<double>{0, 0, 1}), mesh.getVertexNormalsCoords());
    EXPECT_TRUE(mesh.getUVCoords(0).empty());
  }
  {
    const ObjDecoded decoded = decodeObj(entries + "f 1/2/9 2/-1/-9 3/1/0\n");
    ASSERT_TRUE(decoded.geometry) << decoded.error;
    const vrdx::Mesh& mesh = *decoded.geometry->getMeshes().at(0);
    EXPECT_EQ(L"OBJ Decoder: dropped at least one invalid vertex normal index.\n", decoded.warnings);
    EXPECT_EQ(0u, mesh.getFaceVertexNormalCount(0));
    ASSERT_EQ(3u, mesh.getFaceUVCount(0, 0));
    // uv 2 first, then uv 1: compact in first-use order.
    EXPECT_EQ((std::vector<double>{1, 1, 0, 0}), mesh.getUVCoords(0));
    const uint32_t* uvs = mesh.getFaceUVIndices(0, 0);
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 1}), std::vector<uint32_t>(uvs, uvs + 3));
  }
}

// Test the corner forms p, p/t, p//n and p/t/n mixed over faces, and that
// two groups over one vertex list each hold only their own entries.
TEST_F(OBJDecoderTest, GroupsHoldOnlyTheirOwnEntries) {
  const ObjDecoded decoded = decodeObj(FOUR_POSITIONS + "vt 0 0\nvt 0.5 0\nvt 1 1\nvn 1 0 0\nvn 0 1 0\n"
                                                        "g a\nf 1/1 2/2 3/3\nf 1//2 2//2 3//2\n"
                                                        "g b\nf 4/3/1 3/3/1 2/3/1\n");
  ASSERT_TRUE(decoded.geometry) << decoded.error;
  EXPECT_EQ("a: f 0 1 2; f 0 1 2 | b: f 3 2 1", describeGeometry(decoded));
  const vrdx::Mesh& a = *decoded.geometry->getMeshes().at(0);
  const vrdx::Mesh& b = *decoded.geometry->getMeshes().at(1);
  EXPECT_EQ((std::vector<double>{0, 0, 0.5, 0, 1, 1}), a.getUVCoords(0));
  EXPECT_EQ((std::vector<double>{0, 1, 0}), a.getVertexNormalsCoords());
  EXPECT_EQ(9u, b.getVertexCoords().size());
  EXPECT_EQ((std::vector<double>{1, 1}), b.getUVCoords(0));
  EXPECT_EQ((std::vector<double>{1, 0, 0}), b.getVertexNormalsCoords());
}

// Test the group statement's warning for a missing name: nothing changes.
TEST_F(OBJDecoderTest, EmptyGroupNamesWarnAndChangeNothing) {
  for (const std::string group : {"g\n", "g   \n", "g \t\r\n"}) {
    const ObjDecoded decoded = decodeObj(FOUR_POSITIONS + group + "f 1 2 3\n");
    EXPECT_EQ(": f 0 1 2", describeGeometry(decoded));
    EXPECT_EQ(L"OBJ Reader: missing or empty argument to obj group tag, tag is ignored.\n", decoded.warnings);
  }
}

// Test that each usemtl name gets a material of its own, in order of first
// use, with the first word only; without a library they are all the
// default material.
TEST_F(OBJDecoderTest, UsemtlNamesIndexMaterialsInFirstUseOrder) {
  const ObjDecoded decoded = decodeObj(FOUR_POSITIONS + "usemtl a b\nf 1 2 3\nusemtl c\nf 2 3 4\nusemtl a\nf 1 3 4\n");
  ASSERT_TRUE(decoded.geometry) << decoded.error;
  const vrdx::Mesh& mesh = *decoded.geometry->getMeshes().at(0);
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 0}), mesh.getFaceMaterialIndices());
  ASSERT_EQ(2u, mesh.getMaterials().size());
  EXPECT_EQ(L"", decoded.warnings);
}

// Test statements that straddle the reader's 256 KiB block boundary at
// every offset near it: tokens, numbers, continued lines and group names
// read the same as anywhere else.
TEST_F(OBJDecoderTest, StatementsAcrossTheReadBlockBoundary) {
  const std::string body = "v 1.5 -2 3\nv 4 5 \\\n6\nv 7 8 9\nvt 0.25 1\ng wall-1\nusemtl m\nf 1/1 2/1 3/1\n";
  constexpr size_t BLOCK = 1 << 18;
  for (size_t padding = BLOCK - body.size() - 4; padding < BLOCK + 2; ++padding) {
    const ObjDecoded decoded = decodeObj("#" + std::string(padding, 'x') + "\n" + body);
    ASSERT_TRUE(decoded.geometry) << padding << ": " << decoded.error;
    const vrdx::Mesh& mesh = *decoded.geometry->getMeshes().at(0);
    EXPECT_EQ(L"wall_1", mesh.getName()) << padding;
    EXPECT_EQ((std::vector<double>{1.5, -2, 3, 4, 5, 6, 7, 8, 9}), mesh.getVertexCoords()) << padding;
    EXPECT_EQ((std::vector<double>{0.25, 1}), mesh.getUVCoords(0)) << padding;
    EXPECT_EQ(3u, mesh.getFaceUVCount(0, 0)) << padding;
  }
}

// Test the start-up listing lines of both decoders through the built
// plug-in: id padded to 45 characters, the merit and the description.
TEST(OBJDecoderListing, StartupListsBothDecoders) {
  objtest::expectListedOnceAtStartup({L"    com.ostrell.vrd.codecs.OBJDecoder             (1.0) Decodes geometry "
                                      L"from the Wavefront OBJ format.",
                                      L"    com.ostrell.vrd.codecs.MTLDecoder             (1.0) Reads materials in "
                                      L"Wavefront MTL format."});
}

} // namespace
