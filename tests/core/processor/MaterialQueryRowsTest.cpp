//===- tests/core/processor/MaterialQueryRowsTest.cpp - The query rows of the dispatch ===//
#include "MaterialFixtures.h"

#include "core/processor/MaterialQueries.h"
#include "core/rules/BuiltinRegistry.h"

#include <map>

using namespace mattest;

namespace {

// Test that the dispatch's query rows are the transcribed table: name,
// index, descriptor, key and element of every row, and the spot rows.
TEST(MaterialQueryRowsTest, RowsMatchTheTranscribedTable) {
  const auto& rows = getMaterialQueryRows();
  const auto& transcribed = transcribedQueryRows();
  // Stops the test on a size mismatch, since the loop reads both tables with one index.
  ASSERT_EQ(transcribed.size(), rows.size());
  std::map<std::string, int> descriptors;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const QueryRow& expected = transcribed[i];
    const MaterialQueryRow& row = rows[i];
    SCOPED_TRACE(expected.mName);
    EXPECT_EQ(row.mName, expected.mName);
    // Looks the name up again, so name and dispatch index must agree in both directions.
    EXPECT_EQ(BuiltinDispatch::findRow(row.mName, ""), expected.mIndex);
    EXPECT_STREQ(BuiltinRegistry::builtinTable[expected.mIndex].name, expected.mName.c_str());
    EXPECT_EQ(BuiltinRegistry::builtinTable[expected.mIndex].descriptor, expected.mDescriptor);
    EXPECT_EQ(util::BuiltinShaderKeyTable[row.mKeyRow].mName, expected.mKey);
    EXPECT_EQ(row.mElement, expected.mElement);
    EXPECT_NE(BuiltinDispatch::handler(expected.mIndex), &BuiltinDispatch::notImplemented);
    // Counts the rows of each descriptor; the three totals checked below add up to 85.
    ++descriptors[expected.mDescriptor];
  }
  EXPECT_EQ(descriptors["()D"], 70);
  EXPECT_EQ(descriptors["()Z"], 1);
  EXPECT_EQ(descriptors["()Ljava/lang/String;"], 14);

  struct Spot {
    uint32_t index;
    const char* name;
    const wchar_t* key;
    uint64_t element;
  };
  for (const Spot& spot :
       {Spot{172, "material$ambient$b", L"ambientColor", 2}, Spot{184, "material$colormap$su", L"colormapTrafo", 0},
        Spot{188, "material$color$a", L"opacity", 0}, Spot{229, "material$opacity", L"opacity", 0},
        Spot{192, "material$color$rgb", L"diffuseColor", 0}, Spot{199, "material$doubleSided", L"doubleSided", 0},
        Spot{246, "material$shader", L"shader", 0}, Spot{249, "material$specularmap$rw", L"specularmapTrafo", 4},
        Spot{256, "material$specular$r", L"specularColor", 0}}) {
    SCOPED_TRACE(spot.name);
    // The rows follow the dispatch without gaps from index 172, so an index turns into a row by
    // subtraction: 188 reads rows[16], and 256 reads rows[84], the last of the 85.
    const MaterialQueryRow& row = rows[spot.index - 172];
    EXPECT_STREQ(row.mName, spot.name);
    EXPECT_STREQ(util::BuiltinShaderKeyTable[row.mKeyRow].mName, spot.key);
    EXPECT_EQ(row.mElement, spot.element);
  }
  // Rows 188 and 229 carry different names but read the same key and element, opacity at 0, and so
  // must share one handler.
  EXPECT_EQ(BuiltinDispatch::handler(188), BuiltinDispatch::handler(229));
}

} // namespace
