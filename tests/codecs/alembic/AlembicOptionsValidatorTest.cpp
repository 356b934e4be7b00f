//===- tests/codecs/alembic/AlembicOptionsValidatorTest.cpp - Repaired options and states ===//
#include "codecs/alembic/AlembicEncoderInfo.h"
#include "codecs/common/OptionValidation.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

namespace {

using vrdtest::both;
using vrdtest::Case;

// Checks the encoder's option repairs as a table: SET makes a lambda that writes one option into a
// builder, and expectValidatedCases runs the rows against the encoder info, comparing the listed
// keys with their expected value and state texts. A builder call that does not answer STATUS_OK is
// a fatal failure inside the lambda, which returns from that lambda only. The macro is undefined
// again after the table, so a new row has to stand between the two.
#define SET(kind, key, value) [](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.kind(key, value)); }

} // namespace

// Test the validator's repairs and option states case by case, through the
// host's call; every other key keeps its value, and it never logs.
TEST(AlembicOptionsValidator, RepairsAndStates) {
  // One info serves the whole table; the smart pointer holds it until the test ends.
  const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(alembic::buildAlembicEncoderInfo());
  // An integer out of range moves to the nearer bound: -5 becomes 0, 100000 becomes 32768, an
  // atlas size of 20 becomes 16. A value of the wrong type is not converted but replaced by the
  // default, so 12.0 gives 11 although 12 is in range. Names must match in upper case: "skip"
  // falls back to OVERWRITE, "SKIP" stays. States follow booleans only: createTextureAtlases given
  // as the string "true" leaves the atlas options DISABLED, as false does.
  const Case cases[] = {
      {"cell size below", SET(setInt, L"cellSize", -5), {{L"cellSize", "int 0", ""}}},
      {"cell size above", SET(setInt, L"cellSize", 100000), {{L"cellSize", "int 32768", ""}}},
      {"cell size as a float", SET(setFloat, L"cellSize", 3.5), {{L"cellSize", "int 1000", ""}}},
      {"atlas below", SET(setInt, L"maxAtlasDim", 2), {{L"maxAtlasDim", "int 4", ""}}},
      {"atlas above", SET(setInt, L"maxAtlasDim", 20), {{L"maxAtlasDim", "int 16", ""}}},
      {"atlas as a float", SET(setFloat, L"maxAtlasDim", 12.0), {{L"maxAtlasDim", "int 11", ""}}},
      {"pass",
       SET(setString, L"facesWithHoles", L"PASS"),
       {{L"facesWithHoles", "string TRIANGULATE_FACES_WITH_HOLES", ""}}},
      {"discard holes",
       SET(setString, L"facesWithHoles", L"DISCARD_HOLES"),
       {{L"facesWithHoles", "string DISCARD_HOLES", ""}}},
      {"centroid", SET(setString, L"localOffset", L"centroid"), {{L"localOffset", "string NONE", ""}}},
      {"shape centroid",
       SET(setString, L"localOffset", L"SHAPE_CENTROID"),
       {{L"localOffset", "string SHAPE_CENTROID", ""}}},
      {"offset as an int", SET(setInt, L"localOffset", 3), {{L"localOffset", "string NONE", ""}}},
      {"skip", SET(setString, L"existingFiles", L"skip"), {{L"existingFiles", "string OVERWRITE", ""}}},
      {"SKIP", SET(setString, L"existingFiles", L"SKIP"), {{L"existingFiles", "string SKIP", ""}}},
      {"triangulate", SET(setBool, L"triangulateMeshes", true), {{L"facesWithHoles", "", "DISABLED"}}},
      {"no triangulation", SET(setBool, L"triangulateMeshes", false), {{L"facesWithHoles", "", "ENABLED"}}},
      {"atlases",
       SET(setBool, L"createTextureAtlases", true),
       {{L"maxAtlasDim", "", "ENABLED"}, {L"atlasAddWrapBorder", "", "ENABLED"}}},
      {"no atlases",
       SET(setBool, L"createTextureAtlases", false),
       {{L"maxAtlasDim", "", "DISABLED"}, {L"atlasAddWrapBorder", "", "DISABLED"}}},
      {"atlases as a string",
       SET(setString, L"createTextureAtlases", L"true"),
       {{L"maxAtlasDim", "", "DISABLED"}, {L"atlasAddWrapBorder", "", "DISABLED"}}},
      {"others kept",
       both(SET(setString, L"baseName", L"a/b"), SET(setString, L"shapeNameDelimiter", L"-")),
       {{L"baseName", "string a/b", ""}, {L"shapeNameDelimiter", "string -", ""}}},
      {"defaults",
       [](vrd::AttributeMapBuilder&) {},
       {{L"cellSize", "int 1000", ""},
        {L"maxAtlasDim", "int 11", "DISABLED"},
        {L"atlasAddWrapBorder", "bool true", "DISABLED"},
        {L"localOffset", "string NONE", ""},
        {L"facesWithHoles", "string TRIANGULATE_FACES_WITH_HOLES", "ENABLED"},
        {L"existingFiles", "string OVERWRITE", ""}}},
  };
  vrdtest::expectValidatedCases(*info, cases);
}

#undef SET
