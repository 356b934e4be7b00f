//===- tests/core/components/PrintingGenerate.h - Prints of generate -----===//
#ifndef VRD_TESTS_CORE_COMPONENTS_PRINTINGGENERATE_H
#define VRD_TESTS_CORE_COMPONENTS_PRINTINGGENERATE_H

#include "core/entrypoints/RuntimeTestSupport.h"
#include "core/generation/HostFixtures.h"

#include "vrd/Generate.h"
#include "vrd/Init.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace componentstest {

/// Callbacks that keep the prints and error texts in call order.
class PrintCallbacks final : public vrdtest::RecordingCallbacks {
public:
  // Adds nothing between prints, so line ends in an expected text come from the printed text
  // itself.
  vrd::Status srlPrint(size_t, int32_t, const wchar_t* text) override {
    mPrints += text;
    return vrd::STATUS_OK;
  }
  // Answers OK even for an error; the failure shows up later, when run() compares mErrorTexts with
  // the empty text.
  vrd::Status srlError(size_t, int32_t, vrd::SRLErrorLevel, int32_t, int32_t, const wchar_t* message) override {
    mErrorTexts += std::wstring(message) + L"\n";
    return vrd::STATUS_OK;
  }
  std::wstring mPrints;
  std::wstring mErrorTexts;
};

/// A runtime and the rule fixture \p fixture served as "bin/<fixture>.srb":
/// run() generates one initial shape of four-corner faces and answers the
/// prints; rule errors fail the test.
class PrintingGenerate {
public:
  // Widens the name character by character, which suits plain ASCII names: "Street" gives
  // "bin/Street.srb".
  explicit PrintingGenerate(const std::string& fixture)
      : mKey(L"bin/" + std::wstring(fixture.begin(), fixture.end()) + L".srb"), mResolveMap(fixture.c_str(), mKey.c_str()) {
    mRuntime.reset(vrd::init(nullptr, 0, vrd::LOG_WARNING));
  }
  // False when vrd::init gave no runtime; tests assert this before they call run().
  bool started() const { return mRuntime != nullptr; }

  // Takes x, y, z triples, four corners to a face, so the length should be a multiple of 12: 24
  // numbers make 8 corners and 2 faces.
  std::wstring run(const std::vector<double>& vertices, const wchar_t* startRule, const vrd::AttributeMap* attributes) {
    vrdhost::Owned<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    std::vector<uint32_t> indices, faceCounts;
    // Each corner is its own vertex; faces share none, even where positions coincide.
    for (uint32_t k = 0; k < vertices.size() / 3; ++k)
      indices.push_back(k);
    for (size_t f = 0; f < indices.size() / 4; ++f)
      faceCounts.push_back(4);
    EXPECT_EQ(builder->setGeometry(vertices.data(), vertices.size(), indices.data(), indices.size(), faceCounts.data(),
                                   faceCounts.size()),
              vrd::STATUS_OK);
    // The rule file is named by the same key that mResolveMap was built with, so the lookup can
    // find it.
    EXPECT_EQ(builder->setAttributes(mKey.c_str(), startRule, 1234, L"lot", attributes, mResolveMap.get()),
              vrd::STATUS_OK);
    vrdhost::Owned<const vrd::InitialShape> shape(builder->createInitialShape());
    const auto strict = vrdhost::intMap(L"errorHandling", 0);
    const auto printOptions = vrdhost::validatedOptions(L"com.ostrell.vrd.core.SRLPrintEncoder", strict.get());
    const auto errorOptions = vrdhost::validatedOptions(L"com.ostrell.vrd.core.SRLErrorEncoder", strict.get());
    // ids and options are parallel arrays: the options at an index belong to the encoder at that
    // index.
    const wchar_t* ids[] = {L"com.ostrell.vrd.core.SRLPrintEncoder", L"com.ostrell.vrd.core.SRLErrorEncoder"};
    const vrd::AttributeMap* options[] = {printOptions.get(), errorOptions.get()};
    const vrd::InitialShape* shapes[] = {shape.get()};
    // Starts from empty texts, since one test may call run() several times and compares each
    // answer alone.
    mCallbacks = PrintCallbacks();
    EXPECT_EQ(vrd::generate(shapes, 1, nullptr, ids, 2, options, &mCallbacks, nullptr, nullptr, nullptr, nullptr),
              vrd::STATUS_OK);
    // Checked apart from the status, so a reported rule error fails the test even when generate
    // returns OK.
    EXPECT_EQ(mCallbacks.mErrorTexts, L"");
    return mCallbacks.mPrints;
  }

private:
  // Must stay declared before mResolveMap, whose initializer reads it: members are built in
  // declaration order, whatever the initializer list says.
  std::wstring mKey;
  // Declared before the map, so it is destroyed after it and the runtime outlives the map.
  vrdhost::Owned<const vrd::Object> mRuntime;
  const vrdhost::RuleFileMap mResolveMap;
  PrintCallbacks mCallbacks;
};

/// A 4 x 10 rectangle facing up: edges 0 and 2 are 4 long, 1 and 3 are 10.
inline const std::vector<double> kRectangle{0, 0, 0, 0, 0, 4, 10, 0, 4, 10, 0, 0};

} // namespace componentstest

#endif // VRD_TESTS_CORE_COMPONENTS_PRINTINGGENERATE_H
