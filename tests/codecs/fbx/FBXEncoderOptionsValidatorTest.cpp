//===- tests/codecs/fbx/FBXEncoderOptionsValidatorTest.cpp - Corrected options and states ===//
#include "codecs/common/OptionValidation.h"
#include "codecs/fbx/FBXEncoderInfo.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

namespace {

using vrdtest::both;
using vrdtest::Case;

// Expands to a captureless lambda that calls one setter on the builder it is given. ASSERT_EQ
// leaves only the function it stands in, here the lambda, so a rejected key is reported as a
// failure while the rest of the table can still run.
#define SET(kind, key, value) [](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.kind(key, value)); }

} // namespace

// Test the validator's corrections and option states case by case; it never logs.
TEST(FBXEncoderOptionsValidator, CorrectionsAndStates) {
  // The pointer owns the encoder info for the length of the test, and every row below is checked
  // against this one object.
  const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(fbx::buildFBXEncoderInfo());
  // Each row names a case, fills a builder and lists keys with the corrected value and the state
  // expected of them. Numbers are clamped to their range: a precision of 5.0 becomes 1 and 0.0
  // becomes 1e-05, an atlas dimension of 2 becomes 4 and 20 becomes 16. An unknown choice falls
  // back to the default, and case counts: "text" ends as BINARY and leaves embedTextures enabled,
  // while "TEXT" disables it.
  const Case cases[] = {
      {"embed and collect",
       both(SET(setBool, L"embedTextures", true), SET(setBool, L"collectTextures", true)),
       {{L"collectTextures", "bool false", "DISABLED"}, {L"embedTextures", "bool true", "ENABLED"}}},
      {"embed and atlases",
       both(SET(setBool, L"embedTextures", true), SET(setBool, L"createTextureAtlases", true)),
       {{L"createTextureAtlases", "bool false", "DISABLED"}, {L"maxAtlasDim", "", "DISABLED"}}},
      {"memory budget, shape centroid",
       SET(setString, L"localOffset", L"SHAPE_CENTROID"),
       {{L"localOffset", "string NONE", "DISABLED"}, {L"memoryBudget", "", "ENABLED"}}},
      {"start shape",
       both(SET(setString, L"fileGranularity", L"START_SHAPE"), SET(setString, L"localOffset", L"SHAPE_CENTROID")),
       {{L"memoryBudget", "", "DISABLED"}, {L"localOffset", "string SHAPE_CENTROID", "ENABLED"}}},
      {"text",
       SET(setString, L"fileType", L"TEXT"),
       {{L"embedTextures", "", "DISABLED"}, {L"fileType", "string TEXT", ""}}},
      {"lower-case text",
       SET(setString, L"fileType", L"text"),
       {{L"embedTextures", "", "ENABLED"}, {L"fileType", "string BINARY", ""}}},
      {"unknown mesh granularity",
       SET(setString, L"meshGranularity", L"bogus"),
       {{L"meshGranularity", "string INSTANCED", ""}}},
      {"precisions above",
       both(SET(setFloat, L"vertexPrecision", 5.0), SET(setFloat, L"texcoordPrecision", 5.0)),
       {{L"vertexPrecision", "float 1", ""}, {L"texcoordPrecision", "float 1", ""}}},
      {"precision below", SET(setFloat, L"normalPrecision", 0.0), {{L"normalPrecision", "float 1e-05", ""}}},
      {"atlas below", SET(setInt, L"maxAtlasDim", 2), {{L"maxAtlasDim", "int 4", ""}}},
      {"atlas above", SET(setInt, L"maxAtlasDim", 20), {{L"maxAtlasDim", "int 16", ""}}},
      {"no normals",
       SET(setString, L"vertexNormals", L"NONE"),
       {{L"mergeNormals", "", "DISABLED"}, {L"normalPrecision", "", "DISABLED"}, {L"mergeTexcoords", "", "ENABLED"}}},
      {"no uvs",
       SET(setString, L"textureCoordinates", L"NONE"),
       {{L"mergeTexcoords", "", "DISABLED"}, {L"texcoordPrecision", "", "DISABLED"}}},
      {"no vertex merging",
       SET(setBool, L"mergeVertices", false),
       {{L"vertexPrecision", "", "DISABLED"}, {L"normalPrecision", "", "ENABLED"}}},
      {"no materials",
       SET(setBool, L"includeMaterials", false),
       {{L"collectTextures", "", "DISABLED"},
        {L"createTextureAtlases", "", "DISABLED"},
        {L"maxAtlasDim", "", "DISABLED"},
        {L"atlasAddWrapBorder", "", "DISABLED"}}},
      {"atlases",
       SET(setBool, L"createTextureAtlases", true),
       {{L"maxAtlasDim", "", "ENABLED"}, {L"atlasAddWrapBorder", "", "ENABLED"}}},
      {"triangulate", SET(setBool, L"triangulateMeshes", true), {{L"facesWithHoles", "", "DISABLED"}}},
      {"base name", SET(setString, L"baseName", L"a/b"), {{L"baseName", "string a_b", ""}}},
      {"defaults",
       [](vrd::AttributeMapBuilder&) {},
       {{L"baseName", "string base_name", ""},
        {L"localOffset", "string NONE", "DISABLED"},
        {L"facesWithHoles", "string TRIANGULATE_FACES_WITH_HOLES", "ENABLED"},
        {L"vertexNormals", "string SET_MISSING", ""},
        {L"normalsIndexing", "string INDEXED", ""},
        {L"existingFiles", "string OVERWRITE", ""},
        {L"collectTextures", "bool true", "ENABLED"},
        {L"createTextureAtlases", "bool false", "ENABLED"},
        {L"maxAtlasDim", "int 11", "DISABLED"},
        {L"embedTextures", "bool false", "ENABLED"}}},
  };
  // The rows also fix which option wins. embedTextures forces collectTextures and
  // createTextureAtlases to false, and maxAtlasDim is enabled only while atlases are on.
  // localOffset keeps SHAPE_CENTROID under START_SHAPE, but with the default file granularity it
  // is put back to NONE and disabled. A new dependency between options needs a row for both of its
  // sides.
  vrdtest::expectValidatedCases(*info, cases);
}

#undef SET
