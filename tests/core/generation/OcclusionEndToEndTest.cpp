//===- tests/core/generation/OcclusionEndToEndTest.cpp - Occlusion queries of compiled rules ===//
//
// The rows of label and of the occlusion queries run as they are: a rule
// labels its shape and asks the occluders of other initial shapes (made by
// generateOccluders into an occlusion set) or, in a second pass, of its own
// tree.
//
//===----------------------------------------------------------------------===//
#include "core/generation/HostFixtures.h"

#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrd/OcclusionSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vrdhost::Owned;

/// The lines of a print block.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

/// A box initial shape of this file's rules from \p lo to \p hi.
Owned<const vrd::InitialShape> boxShape(const wchar_t* name, const double (&lo)[3], const double (&hi)[3],
                                        const wchar_t* startRule, const vrd::AttributeMap* attributes,
                                        const vrd::ResolveMap* map) {
  return vrdhost::boxShape(name, lo, hi, L"bin/Occlusion.srb", startRule, attributes, map);
}

class OcclusionEndToEnd : public ::testing::Test {
protected:
  OcclusionEndToEnd()
      : mRuntime(vrd::init(nullptr, 0, vrd::LOG_FATAL)) {}

  /// The prints of generating \p shapes with \p handles against \p set.
  std::string prints(const std::vector<const vrd::InitialShape*>& shapes, const uint64_t* handles,
                     const vrd::OcclusionSet* set, int32_t workers = 1) {
    return vrdhost::generatedBlock(shapes, handles, set, L"com.ostrell.vrd.core.SRLPrintEncoder", L"SRLPrint.txt", workers);
  }

  Owned<const vrd::Object> mRuntime;
  const vrdhost::RuleFileMap mRules{"Occlusion", L"bin/Occlusion.srb"};
  const Owned<const vrd::AttributeMap> mAttributes = vrdhost::intMap();
};

// Test inter-shape occlusion: four buildings registered in a set, each
// generated with its own handle, see the three others only.
TEST_F(OcclusionEndToEnd, BuildingsSeeTheOtherInitialShapes) {
  ASSERT_NE(mRuntime, nullptr);
  const auto a = boxShape(L"A", {1000, 0, 0}, {1002, 2, 2}, L"Default$Bldg", mAttributes.get(), mRules.get());
  const auto b =
      boxShape(L"B", {1000.5, 0.5, 0.5}, {1001.5, 1.5, 1.5}, L"Default$Bldg", mAttributes.get(), mRules.get());
  const auto c = boxShape(L"C", {1005, 0, 0}, {1006, 1, 1}, L"Default$Bldg", mAttributes.get(), mRules.get());
  const auto d = boxShape(L"D", {1002.0005, 0, 0}, {1003.0005, 1, 1}, L"Default$Bldg", mAttributes.get(), mRules.get());
  const std::vector<const vrd::InitialShape*> all{a.get(), b.get(), c.get(), d.get()};
  Owned<vrd::OcclusionSet> set(vrd::OcclusionSet::create());
  uint64_t handles[4] = {0, 0, 0, 0};
  const vrd::AttributeMap* none[] = {nullptr};
  Owned<vrd::MemoryOutputCallbacks> callbacks(
      vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_UTF8, L"occluders.log"));
  ASSERT_EQ(vrd::generateOccluders(all.data(), 4, handles, nullptr, 0, none, callbacks.get(), nullptr, set.get()),
            vrd::STATUS_OK);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NE(handles[i], 0u) << i;
    for (size_t j = 0; j < i; ++j)
      EXPECT_NE(handles[i], handles[j]) << i << " " << j;
  }
  // Per building: inside, overlaps, touches, contextCount.
  std::vector<std::vector<std::string>> answers;
  for (size_t i = 0; i < 4; ++i)
    answers.push_back(linesOf(prints({all[i]}, &handles[i], set.get())));
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(answers[i].size(), 4u);
    EXPECT_EQ(answers[i][3], "3");
  }
  EXPECT_EQ(answers[0][0], "false"); // A holds B
  EXPECT_EQ(answers[1][0], "true");  // B inside A
  EXPECT_EQ(answers[2], (std::vector<std::string>{"false", "false", "false", "3"}));
  EXPECT_EQ(answers[3][0], "false"); // D beside A, 0.0005 away
  EXPECT_EQ(answers[3][1], "false");
  EXPECT_EQ(answers[3][2], "true");
  // Without its handle C finds its own registered box.
  const uint64_t noHandle = 0;
  const std::vector<std::string> own = linesOf(prints({c.get()}, &noHandle, set.get()));
  ASSERT_EQ(own.size(), 4u);
  EXPECT_EQ(own[0], "true");
  EXPECT_EQ(own[3], "4");
  // One call for all four, on 1 and on 8 workers, prints the same.
  EXPECT_EQ(prints(all, handles, set.get(), 1), prints(all, handles, set.get(), 8));
}

// Test intra-shape occlusion: Y asks about X, which its sibling made; only
// the second pass's answer is printed, and switching intra occlusion off
// leaves the question unanswered.
TEST_F(OcclusionEndToEnd, SecondPassAnswersWithinTheInitialShape) {
  ASSERT_NE(mRuntime, nullptr);
  const auto lot = boxShape(L"lot", {0, 0, 0}, {1, 1, 1}, L"Default$Lot", mAttributes.get(), mRules.get());
  EXPECT_EQ(prints({lot.get()}, nullptr, nullptr), "true\r\n");
  EXPECT_EQ(prints({lot.get()}, nullptr, nullptr, 8), "true\r\n");
  Owned<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  ASSERT_EQ(builder->setBool(L"/srlenv/occlDisableIntra", true), vrd::STATUS_OK);
  const Owned<const vrd::AttributeMap> disabled(builder->createAttributeMap());
  const auto off = boxShape(L"lot", {0, 0, 0}, {1, 1, 1}, L"Default$Lot", disabled.get(), mRules.get());
  EXPECT_EQ(prints({off.get()}, nullptr, nullptr), "false\r\n");
}

} // namespace
