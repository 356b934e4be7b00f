//===- tests/core/nested/NestedCancelTest.cpp - The host's cancel inside inline ===//
//
// Rules that never end inside an inlined sub-derivation: an endless loop in
// the inlined rule, and a recursion of ten inlines per level that only the
// nesting limit would bound. The host's cancel must reach the nested
// processors, on the calling thread and on workers.
//
//===----------------------------------------------------------------------===//
#include "core/generation/HostFixtures.h"

#include "core/entrypoints/RuntimeTestSupport.h"
#include "core/rules/SRBFixtures.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

template <typename T> using Owned = std::unique_ptr<T, vrdx::VRDUtils::ObjectDestroyer>;

/// Callbacks whose host loses patience: progress answers cancel once 100 ms
/// have passed since the call began.
class ImpatientCallbacks final : public vrdtest::RecordingCallbacks {
public:
  Continuation progress(float) override {
    return std::chrono::steady_clock::now() - mStart < std::chrono::milliseconds(100) ? CONTINUE : CANCEL;
  }
  const std::chrono::steady_clock::time_point mStart = std::chrono::steady_clock::now();
};

// Test an endless loop in an inlined rule and an unbounded recursive inline
// over four initial shapes, on the calling thread and on two workers: the
// call ends with 37 within seconds, and the next call derives.
TEST(NestedCancelTest, HostCancelReachesNestedRuns) {
  Owned<const vrd::Object> runtime(vrd::init(nullptr, 0, vrd::LOG_FATAL));
  ASSERT_NE(runtime, nullptr);
  Owned<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  ASSERT_EQ(builder->setInt(L"errorHandling", 0), vrd::STATUS_OK);
  Owned<const vrd::AttributeMap> strict(builder->createAttributeMap());
  const auto attributes = vrdhost::intMap();
  const vrdhost::RuleFileMap resolveMap("Inline", L"bin/Inline.srb");
  const auto encoderOptions = vrdhost::validatedOptions(L"com.ostrell.vrd.core.SRLPrintEncoder", strict.get());
  const wchar_t* ids[] = {L"com.ostrell.vrd.core.SRLPrintEncoder"};
  const vrd::AttributeMap* encoderOptionList[] = {encoderOptions.get()};
  for (const wchar_t* rule : {L"Default$Spin", L"Default$Fan"})
    for (int32_t workers : {0, 2}) {
      const std::wstring what = std::wstring(rule) + L" on " + std::to_wstring(workers) + L" workers";
      const auto options = vrdhost::intMap(L"numberWorkerThreads", workers);
      {
        const vrdhost::UnitSquares spinning(L"bin/Inline.srb", rule, 0, 4, attributes.get(), resolveMap.get());
        ImpatientCallbacks callbacks;
        EXPECT_EQ(vrd::generate(spinning.pointers.data(), spinning.pointers.size(), nullptr, ids, 1,
                                encoderOptionList, &callbacks, nullptr, nullptr, nullptr, options.get()),
                  vrd::STATUS_CANCELED)
            << what;
      }
      const vrdhost::UnitSquares finals(L"bin/Inline.srb", L"Default$Final", 0, 4, attributes.get(), resolveMap.get());
      vrdtest::RecordingCallbacks callbacks;
      EXPECT_EQ(vrd::generate(finals.pointers.data(), finals.pointers.size(), nullptr, ids, 1, encoderOptionList,
                              &callbacks, nullptr, nullptr, nullptr, options.get()),
                vrd::STATUS_OK)
          << what;
    }
}

} // namespace
