//===- tests/core/components/StreetSelectorsEndToEndTest.cpp --------------===//
//
// Street selectors through the host's generate call: the compiled rule's
// street-width function reads the initial shape's "streetWidth" array, and
// the walls of the extruded lot are measured by street side.
//
//===----------------------------------------------------------------------===//
#include "core/entrypoints/RuntimeTestSupport.h"
#include "core/generation/HostFixtures.h"

#include "vrd/Generate.h"
#include "vrd/Init.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using vrdhost::Owned;

/// Callbacks that keep the prints and error texts in call order.
class PrintCallbacks final : public vrdtest::RecordingCallbacks {
public:
  vrd::Status srlPrint(size_t, int32_t, const wchar_t* text) override {
    mPrints += text;
    return vrd::STATUS_OK;
  }
  vrd::Status srlError(size_t, int32_t, vrd::SRLErrorLevel, int32_t, int32_t, const wchar_t* message) override {
    mErrorTexts += std::wstring(message) + L"\n";
    return vrd::STATUS_OK;
  }
  std::wstring mPrints;
  std::wstring mErrorTexts;
};

/// A 4 x 10 rectangle facing up: edges 0 and 2 are 4 long, 1 and 3 are 10.
const std::vector<double> kRectangle{0, 0, 0, 0, 0, 4, 10, 0, 4, 10, 0, 0};

class StreetSelectorsEndToEnd : public ::testing::Test {
protected:
  StreetSelectorsEndToEnd() { mRuntime.reset(vrd::init(nullptr, 0, vrd::LOG_WARNING)); }

  /// The prints of rule Lot on faces of four corners each over
  /// \p vertices, with \p widths as the "streetWidth" array (none when
  /// empty).
  std::wstring run(const std::vector<double>& vertices, const std::vector<double>& widths) {
    Owned<vrd::AttributeMapBuilder> attributes(vrd::AttributeMapBuilder::create());
    if (!widths.empty()) {
      EXPECT_EQ(attributes->setFloatArray(L"streetWidth", widths.data(), widths.size()), vrd::STATUS_OK);
    }
    Owned<const vrd::AttributeMap> map(attributes->createAttributeMap());
    Owned<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    std::vector<uint32_t> indices, faceCounts;
    for (uint32_t k = 0; k < vertices.size() / 3; ++k)
      indices.push_back(k);
    for (size_t f = 0; f < indices.size() / 4; ++f)
      faceCounts.push_back(4);
    EXPECT_EQ(builder->setGeometry(vertices.data(), vertices.size(), indices.data(), indices.size(), faceCounts.data(),
                                   faceCounts.size()),
              vrd::STATUS_OK);
    EXPECT_EQ(builder->setAttributes(L"bin/Street.srb", L"Default$Lot", 1234, L"lot", map.get(), mResolveMap.get()),
              vrd::STATUS_OK);
    Owned<const vrd::InitialShape> shape(builder->createInitialShape());
    const auto strict = vrdhost::intMap(L"errorHandling", 0);
    const auto printOptions = vrdhost::validatedOptions(L"com.ostrell.vrd.core.SRLPrintEncoder", strict.get());
    const auto errorOptions = vrdhost::validatedOptions(L"com.ostrell.vrd.core.SRLErrorEncoder", strict.get());
    const wchar_t* ids[] = {L"com.ostrell.vrd.core.SRLPrintEncoder", L"com.ostrell.vrd.core.SRLErrorEncoder"};
    const vrd::AttributeMap* options[] = {printOptions.get(), errorOptions.get()};
    const vrd::InitialShape* shapes[] = {shape.get()};
    mCallbacks = PrintCallbacks();
    EXPECT_EQ(vrd::generate(shapes, 1, nullptr, ids, 2, options, &mCallbacks, nullptr, nullptr, nullptr, nullptr),
              vrd::STATUS_OK);
    EXPECT_EQ(mCallbacks.mErrorTexts, L"");
    return mCallbacks.mPrints;
  }

  Owned<const vrd::Object> mRuntime;
  const vrdhost::RuleFileMap mResolveMap{"Street", L"bin/Street.srb"};
  PrintCallbacks mCallbacks;
};

// Test the wall areas by street side (front, back, left, right, streetSide,
// noStreetSide) and isOriented(street.front) on the extruded rectangle.
TEST_F(StreetSelectorsEndToEnd, WallAreasBySide) {
  ASSERT_NE(mRuntime, nullptr);
  struct Case {
    const char* name;
    std::vector<double> widths;
    const wchar_t* prints;
  } cases[] = {
      // Edge 0 front, 3 left, 1 right, 2 back.
      {"front edge 0", {10, 0, 0, 0}, L"12\n12\n30\n30\n12\n72\ntrue\n"},
      {"front edge 1", {0, 10, 0, 0}, L"30\n30\n12\n12\n30\n54\ntrue\n"},
      // No positive width (a NaN is none): every edge back.
      {"no positive width", {0, std::nan(""), 0, 0}, L"0\n84\n0\n0\n0\n84\nfalse\n"},
      // Without the array the public width function still runs and
      // finds no width.
      {"no array", {}, L"0\n84\n0\n0\n0\n84\nfalse\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run(kRectangle, c.widths), c.prints) << c.name;
}

// Test that widths number the edges over all faces: with a width only on
// face 1's edge 0 that edge is front, so the walls facing its way are
// streetSide (24: both lots' edge-0 walls). Asked per face, face 1's edge 0
// would read width 0 and nothing would be streetSide. The kinds by nearest
// edge go to face 0's parallel edge 0 first, which is back.
TEST_F(StreetSelectorsEndToEnd, WidthsNumberEdgesOverAllFaces) {
  ASSERT_NE(mRuntime, nullptr);
  std::vector<double> twoLots = kRectangle;
  for (size_t i = 0; i < kRectangle.size(); i += 3) {
    twoLots.push_back(kRectangle[i] + 20);
    twoLots.push_back(kRectangle[i + 1]);
    twoLots.push_back(kRectangle[i + 2]);
  }
  EXPECT_EQ(run(twoLots, {0, 0, 0, 0, 10, 0, 0, 0}), L"0\n168\n0\n0\n24\n168\nfalse\n");
  EXPECT_EQ(run(twoLots, {0, 0, 0, 0, 0, 0, 0, 0}), L"0\n168\n0\n0\n0\n168\nfalse\n");
}

} // namespace
