//===- tests/core/generation/OccludersEndToEndTest.cpp - Sets through the host API ===//
//
// Initial shapes whose start rule only prints stay leaves with the host's
// geometry: a closed box registers one entry, a flat lot none.
//
//===----------------------------------------------------------------------===//
#include "core/generation/HostFixtures.h"
#include "support/NullCallbacks.h"
#include "support/ObjectXML.h"

#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrd/OcclusionSet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vrdhost::Owned;
using vrdtest::xmlOf;

/// Callbacks that keep the initial-shape index of every generate error.
class ErrorCallbacks : public vrdtest::NullCallbacks {
public:
  vrd::Status generateError(size_t isIndex, vrd::Status, const wchar_t*) override {
    mErrors.push_back(isIndex);
    return vrd::STATUS_OK;
  }
  std::vector<size_t> mErrors;
};

/// An initial shape named \p name with a box from \p lo to \p hi (six
/// outward quads), or the flat unit square when \p flat.
Owned<const vrd::InitialShape> makeShape(const wchar_t* name, const double (&lo)[3], const double (&hi)[3], bool flat,
                                         const wchar_t* ruleFile, const vrd::ResolveMap* map) {
  std::vector<double> vertices;
  for (int k = 0; k < 8; ++k) {
    vertices.push_back(k & 1 ? hi[0] : lo[0]);
    vertices.push_back(k & 2 ? hi[1] : lo[1]);
    vertices.push_back(k & 4 ? hi[2] : lo[2]);
  }
  const std::vector<uint32_t> box{0, 2, 3, 1, 4, 5, 7, 6, 0, 1, 5, 4, 2, 6, 7, 3, 0, 4, 6, 2, 1, 3, 7, 5};
  const std::vector<uint32_t> square{0, 1, 5, 4};
  const std::vector<uint32_t>& indices = flat ? square : box;
  const std::vector<uint32_t> counts(indices.size() / 4, 4);
  Owned<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
  EXPECT_EQ(builder->setGeometry(vertices.data(), vertices.size(), indices.data(), indices.size(), counts.data(),
                                 counts.size()),
            vrd::STATUS_OK);
  // The shape keeps the attribute map it is given: one for all, alive
  // longer than every test.
  static const auto attributes = vrdhost::intMap();
  EXPECT_EQ(builder->setAttributes(ruleFile, L"Default$Final", 1, name, attributes.get(), map), vrd::STATUS_OK);
  return Owned<const vrd::InitialShape>(builder->createInitialShape());
}

std::string entriesCount(size_t n) {
  return "<attribute key=\"entriesCount\" value=\"" + std::to_string(n) + "\" type=\"int\"/>";
}

class OccludersEndToEnd : public ::testing::Test {
protected:
  OccludersEndToEnd() : mRuntime(vrd::init(nullptr, 0, vrd::LOG_FATAL)), mSet(vrd::OcclusionSet::create()) {}

  vrd::Status run(const std::vector<const vrd::InitialShape*>& shapes, uint64_t* handles) {
    return vrd::generateOccluders(shapes.data(), shapes.size(), handles, nullptr, 0, nullptr, &mCallbacks, nullptr,
                                  mSet.get());
  }

  Owned<const vrd::Object> mRuntime;
  const vrdhost::RuleFileMap mRules{"Driver", L"bin/Driver.srb"};
  Owned<vrd::OcclusionSet> mSet;
  ErrorCallbacks mCallbacks;
};

// Test that every initial shape gets its handle: a box one of its own, a
// flat lot and a shape whose tree cannot be made 0; a second call adds to
// the set, dispose takes entries out.
TEST_F(OccludersEndToEnd, HandlesPerInitialShapeAndEntriesInTheSet) {
  ASSERT_NE(mRuntime, nullptr);
  ASSERT_NE(mSet, nullptr);
  const auto a = makeShape(L"Lot \u00fc & <1>", {1000, 0, 0}, {1002, 2, 2}, false, L"bin/Driver.srb", mRules.get());
  const auto flat = makeShape(L"flat", {0, 0, 0}, {1, 0, 1}, true, L"bin/Driver.srb", mRules.get());
  const auto missing = makeShape(L"missing", {0, 0, 0}, {1, 1, 1}, false, L"bin/Missing.srb", mRules.get());
  uint64_t handles[3] = {5, 5, 5};
  EXPECT_EQ(run({a.get(), flat.get(), missing.get()}, handles), vrd::STATUS_OK);
  EXPECT_NE(handles[0], 0u);
  EXPECT_EQ(handles[1], 0u);
  EXPECT_EQ(handles[2], 0u);
  // The occlusion encoder drops the failure of its own collection: the
  // shape is not counted as failed.
  EXPECT_TRUE(mCallbacks.mErrors.empty());
  std::string xml = xmlOf(*mSet);
  EXPECT_NE(xml.find(entriesCount(1)), std::string::npos) << xml;
  EXPECT_NE(xml.find("Lot \xC3\xBC &amp; &lt;1&gt;"), std::string::npos) << xml;

  uint64_t again[1] = {0};
  EXPECT_EQ(run({a.get()}, again), vrd::STATUS_OK);
  EXPECT_NE(again[0], 0u);
  EXPECT_NE(again[0], handles[0]);
  EXPECT_NE(xmlOf(*mSet).find(entriesCount(2)), std::string::npos);

  EXPECT_EQ(mSet->dispose(handles, 3), vrd::STATUS_OK);
  xml = xmlOf(*mSet);
  EXPECT_NE(xml.find(entriesCount(1)), std::string::npos) << xml;
  EXPECT_NE(xml.find(std::to_string(again[0])), std::string::npos) << xml;
  // Destroying the set frees the tree left (ASan, LSan).
}

// Test that generate takes the core's set with the handles it answered.
TEST_F(OccludersEndToEnd, GenerateReadsTheFilledSet) {
  ASSERT_NE(mRuntime, nullptr);
  const auto a = makeShape(L"a", {0, 0, 0}, {1, 1, 1}, false, L"bin/Driver.srb", mRules.get());
  const auto b = makeShape(L"b", {3, 0, 0}, {4, 1, 1}, false, L"bin/Driver.srb", mRules.get());
  const std::vector<const vrd::InitialShape*> shapes{a.get(), b.get()};
  uint64_t handles[2] = {0, 0};
  ASSERT_EQ(run(shapes, handles), vrd::STATUS_OK);
  EXPECT_NE(handles[0], handles[1]);
  const vrd::OcclusionSet* set = mSet.get();
  EXPECT_EQ(vrd::generate(shapes.data(), shapes.size(), handles, nullptr, 0, nullptr, &mCallbacks, nullptr, set),
            vrd::STATUS_OK);
  EXPECT_TRUE(mCallbacks.mErrors.empty());
}

} // namespace
