//===- tests/core/massing/MassingRowsTest.cpp - Argument checks of rows ---===//
#include "core/massing/MassingRows.h"
#include "core/massing/PerimeterSetback.h"

#include "SetbackFixture.h"

#include "core/components/RunningRuleFixture.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/splits/SplitNode.h"
#include "core/values/Array.h"

#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

class MassingRows : public RunningRuleFixture {
protected:
  MassingRows() {
    massing::installMassingRows();
    shape().setGeometryProxy(
        GeometryAssetProxyRef(new GeometryAssetProxy("lot", {massingtest::flatFace(massingtest::kSquare).release()})));
    shape().fitScopeToGeometry(false);
    auto root = std::make_shared<GC::CSplitNode>();
    root->mSelector = -1;
    mPattern = root;
  }

  /// Row \p name(\p types) with \p floats and \p objects at their positions.
  void call(const char* name, const char* types, const std::vector<std::pair<size_t, double>>& floats,
            const std::vector<std::pair<size_t, StackObject>>& objects) {
    const uint32_t row = BuiltinDispatch::findRow(name, types);
    ASSERT_LT(row, kBuiltinCount);
    BuiltinArguments a{};
    for (const auto& [k, v] : floats)
      a.mFloats[k] = v;
    for (const auto& [k, v] : objects)
      a.mObjects[k] = v;
    BuiltinResult r;
    BuiltinDispatch::handler(row)(mProcessor, a, r);
  }

  static StackObject floats(size_t n) {
    return StackObject(GC::makeArray(std::make_shared<std::vector<double>>(n, 1.0), 1));
  }

  std::shared_ptr<GC::SplitNode> mPattern;
};

// Test that uv sets that are no int32 once rounded are illegal, NaN
// included (float checks off), with the value saturated in the text.
TEST_F(MassingRows, UVSetsOutsideInt32AreIllegal) {
  const struct {
    double mValue;
    const wchar_t* mText;
  } cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), L"Illegal uvset 0! Keeping original geometry."},
      {1e300, L"Illegal uvset 2147483647! Keeping original geometry."},
      {-1e300, L"Illegal uvset -2147483648! Keeping original geometry."},
      {9.6, L"Illegal uvset 10! Keeping original geometry."},
  };
  for (const auto& c : cases) {
    mProcessor.mErrors.clear();
    call("setback", "float,float,SplitNode", {{0, 2.0}, {1, c.mValue}}, {{2, StackObject(mPattern)}});
    EXPECT_EQ(warnings(), std::vector<std::wstring>{c.mText}) << c.mValue;
  }
}

// Test that the checks come in their order: the area first (and alone),
// then the distances before the maxima, then the uv set.
TEST_F(MassingRows, ChecksComeInOrder) {
  call("setbackToArea", "float,FloatArray,FloatArray,float,SplitNode", {{0, 0.005}, {3, 10.0}},
       {{1, floats(2)}, {2, floats(9)}, {4, StackObject(mPattern)}});
  EXPECT_EQ(warnings(),
            std::vector<std::wstring>{L"Provided area 0.005 too small (<0.008). Keeping original geometry."});
  mProcessor.mErrors.clear();
  call("setbackToArea", "float,FloatArray,FloatArray,float,SplitNode", {{0, 50.0}, {3, 10.0}},
       {{1, floats(9)}, {2, floats(2)}, {4, StackObject(mPattern)}});
  EXPECT_EQ(warnings(), (std::vector<std::wstring>{
                            L"Provided array size larger than face edge count, ignoring some values.",
                            L"Provided array (maximum distances) size smaller than face edge count, ignoring some "
                            L"values.",
                            L"Illegal uvset 10! Keeping original geometry."}));
}

// Test that a mask of the wrong size only warns, shorter and longer, and
// that an unselected face without a remainder entry gives nothing else.
TEST_F(MassingRows, PerimeterMaskSizesWarn) {
  const struct {
    size_t mSize;
    std::vector<std::wstring> mTexts;
  } cases[] = {
      {2, {L"Provided array (selectedEdgesMask) size smaller than face edge count, using default value (false)."}},
      {9, {L"Provided array (selectedEdgesMask) size larger than face edge count, ignoring some values."}},
      {4, {}},
  };
  for (const auto& c : cases) {
    mProcessor.mErrors.clear();
    auto mask = GC::makeArray(std::make_shared<std::vector<unsigned char>>(c.mSize, 0), 1);
    auto parts = std::make_shared<GC::SSplitNode>();
    std::shared_ptr<GC::SplitNode> perimeter = parts;
    call("splitAndSetbackPerimeter", "Scale,float,float,BoolArray,SplitNode,SplitNode", {{1, 0.0}, {2, 0.0}},
         {{3, StackObject(mask)}, {4, StackObject(perimeter)}, {5, StackObject(perimeter)}});
    EXPECT_EQ(warnings(), c.mTexts) << c.mSize;
  }
}

// Test that a start edge that is no int32 once rounded takes edge 0, NaN
// included, and that others are rounded.
TEST_F(MassingRows, PerimeterStartEdgesOutsideInt32TakeEdgeZero) {
  EXPECT_EQ(massing::perimeterStartEdge(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(massing::perimeterStartEdge(1e300), 0);
  EXPECT_EQ(massing::perimeterStartEdge(-1e300), 0);
  EXPECT_EQ(massing::perimeterStartEdge(2.6), 3);
  EXPECT_EQ(massing::perimeterStartEdge(-1.2), -1);
}

} // namespace
