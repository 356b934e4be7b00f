//===- tests/core/shapeops/ContextQueriesEndToEndTest.cpp - Context queries through generate ===//
//
// The rules of tests/data/srb/ContextQueries.java label boxes and report
// what the queries see: across initial shapes through an occlusion set
// made by vrd::generateOccluders, and within one initial shape's tree
// through the second pass's intra occluder. The core's report encoder
// writes what the host sees.
//
//===----------------------------------------------------------------------===//
#include "core/generation/HostFixtures.h"

#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrd/OcclusionSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// A named namespace: the test program is built in unity, beside other
// files' helpers.
namespace contextqueries {

using vrdhost::Owned;

/// A box initial shape of this file's rules from \p lo to \p hi.
Owned<const vrd::InitialShape> boxShape(const wchar_t* name, const double (&lo)[3], const double (&hi)[3],
                                        const wchar_t* startRule, const vrd::AttributeMap* attributes,
                                        const vrd::ResolveMap* map) {
  return vrdhost::boxShape(name, lo, hi, L"bin/ContextQueries.srb", startRule, attributes, map);
}

/// The reports of one shape: name to value text.
using Reports = std::map<std::string, std::string>;

/// The report lines ("  <initial shape> <shape id> 'name' value") by shape id.
std::map<int, Reports> reportsOf(const std::string& text) {
  std::map<int, Reports> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    std::istringstream words(line);
    int initial = 0, id = 0;
    std::string name, value;
    words >> initial >> id >> name;
    std::getline(words >> std::ws, value);
    if (name.size() >= 2)
      out[id][name.substr(1, name.size() - 2)] = value;
  }
  return out;
}

double number(const Reports& reports, const std::string& name) {
  const auto found = reports.find(name);
  EXPECT_NE(found, reports.end()) << name;
  return found == reports.end() ? -1.0 : std::strtod(found->second.c_str(), nullptr);
}

class ContextQueriesEndToEnd : public ::testing::Test {
protected:
  ContextQueriesEndToEnd() : mRuntime(vrd::init(nullptr, 0, vrd::LOG_FATAL)) {}

  /// The report block of generating \p shapes with \p handles against \p set.
  std::string reports(const std::vector<const vrd::InitialShape*>& shapes, const uint64_t* handles,
                     const vrd::OcclusionSet* set, int32_t workers = 1) {
    return vrdhost::generatedBlock(shapes, handles, set, L"com.ostrell.vrd.core.SRLReportEncoder", L"SRLReport.txt", workers);
  }

  /// The reports of a box \p lo-\p hi asking about a labelled unit box
  /// registered with it in one occlusion set.
  Reports askBeside(const double (&lo)[3], const double (&hi)[3]) {
    const auto labelled = boxShape(L"B", {0, 0, 0}, {1, 1, 1}, L"Default$Labelled", mAttributes.get(), mRules.get());
    const auto asking = boxShape(L"A", lo, hi, L"Default$Ask", mAttributes.get(), mRules.get());
    const std::vector<const vrd::InitialShape*> both{labelled.get(), asking.get()};
    Owned<vrd::OcclusionSet> set(vrd::OcclusionSet::create());
    uint64_t handles[2] = {0, 0};
    const vrd::AttributeMap* none[] = {nullptr};
    Owned<vrd::MemoryOutputCallbacks> callbacks(
        vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_UTF8, L"occluders.log"));
    EXPECT_EQ(vrd::generateOccluders(both.data(), 2, handles, nullptr, 0, none, callbacks.get(), nullptr, set.get()),
              vrd::STATUS_OK);
    const std::map<int, Reports> byShape = reportsOf(reports({asking.get()}, &handles[1], set.get()));
    EXPECT_EQ(byShape.size(), 1u);
    return byShape.empty() ? Reports() : byShape.begin()->second;
  }

  Owned<const vrd::Object> mRuntime;
  const vrdhost::RuleFileMap mRules{"ContextQueries", L"bin/ContextQueries.srb"};
  const Owned<const vrd::AttributeMap> mAttributes = vrdhost::intMap();
};

// Test the queries across initial shapes: a box 0.0005 beside the labelled
// one touches it, one 0.01 away does not; a box inside it is inside; each
// counts one labelled box, measures the gap and is as high as it.
TEST_F(ContextQueriesEndToEnd, AcrossInitialShapes) {
  ASSERT_NE(mRuntime, nullptr);
  const Reports near = askBeside({1.0005, 0, 0}, {2.0005, 1, 1});
  EXPECT_EQ(near.at("touches"), "true");
  EXPECT_EQ(near.at("inside"), "false");
  EXPECT_EQ(near.at("overlaps"), "false");
  EXPECT_EQ(near.at("count"), "1");
  EXPECT_NEAR(number(near, "distance"), 0.0005, 1e-9);
  EXPECT_EQ(near.at("highest"), "0");
  const Reports far = askBeside({1.01, 0, 0}, {2.01, 1, 1});
  EXPECT_EQ(far.at("touches"), "false");
  EXPECT_NEAR(number(far, "distance"), 0.01, 1e-9);
  const Reports inner = askBeside({0.25, 0.25, 0.25}, {0.75, 0.75, 0.75});
  EXPECT_EQ(inner.at("inside"), "true");
  EXPECT_EQ(inner.at("touches"), "true") << "touches asks overlaps first";
  EXPECT_EQ(inner.at("highest"), "1") << "the labelled box is higher by 0.25";
  const Reports lower = askBeside({1.0005, 0, 0}, {2.0005, 0.998, 1});
  EXPECT_EQ(lower.at("highest"), "1") << "0.002 below the highest";
  const Reports within = askBeside({1.0005, 0, 0}, {2.0005, 0.9995, 1});
  EXPECT_EQ(within.at("highest"), "0") << "0.0005 below is within the tolerance";
}

// Test the same within one initial shape's tree: the second pass answers
// through the intra occluder, on one worker and on eight alike.
TEST_F(ContextQueriesEndToEnd, WithinOneTree) {
  ASSERT_NE(mRuntime, nullptr);
  const auto lot = boxShape(L"lot", {0, 0, 0}, {1, 1, 1}, L"Default$Lot", mAttributes.get(), mRules.get());
  const std::string text = reports({lot.get()}, nullptr, nullptr);
  EXPECT_EQ(text, reports({lot.get()}, nullptr, nullptr, 8));
  const std::map<int, Reports> byShape = reportsOf(text);
  ASSERT_EQ(byShape.size(), 3u) << text;
  EXPECT_EQ(byShape.begin()->second.size(), 6u) << text;
  std::vector<Reports> asked;
  for (const auto& entry : byShape)
    asked.push_back(entry.second);
  // Near, Far, Inner in creation order.
  EXPECT_EQ(asked[0].at("touches"), "true");
  EXPECT_EQ(asked[0].at("count"), "1");
  EXPECT_NEAR(number(asked[0], "distance"), 0.0005, 1e-9);
  EXPECT_EQ(asked[1].at("touches"), "false");
  EXPECT_NEAR(number(asked[1], "distance"), 0.01, 1e-9);
  EXPECT_EQ(asked[2].at("inside"), "true");
  EXPECT_EQ(asked[2].at("highest"), "1");
  // Switched off, the intra questions answer neutrally.
  Owned<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  ASSERT_EQ(builder->setBool(L"/srlenv/occlDisableIntra", true), vrd::STATUS_OK);
  const Owned<const vrd::AttributeMap> disabled(builder->createAttributeMap());
  const auto off = boxShape(L"lot", {0, 0, 0}, {1, 1, 1}, L"Default$Lot", disabled.get(), mRules.get());
  for (const auto& entry : reportsOf(reports({off.get()}, nullptr, nullptr))) {
    EXPECT_EQ(entry.second.at("touches"), "false");
    EXPECT_EQ(entry.second.at("count"), "0");
    EXPECT_EQ(entry.second.at("distance"), "inf");
  }
}

// Test random pairs of axis-parallel boxes (seed 7) against the closed form
// of their distance, sqrt of the summed squared gaps per axis: the reported
// distance, and, for boxes facing each other across one gap or far apart,
// contact exactly when that distance is within 0.001 (gaps drawn away from
// the limit); boxes drawn inside the labelled one are inside it.
TEST_F(ContextQueriesEndToEnd, RandomBoxesAgainstTheirDistance) {
  ASSERT_NE(mRuntime, nullptr);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int contacts = 0, checked = 0;
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    // The labelled box is the unit box; the asking one is placed per axis.
    double lo[3], hi[3], gaps[3];
    const bool inside = round % 4 == 3;
    for (int k = 0; k < 3; ++k) {
      if (inside) {
        lo[k] = 0.1 + 0.3 * unit(random);
        hi[k] = lo[k] + 0.1 + 0.4 * unit(random);
        gaps[k] = 0.0;
        continue;
      }
      const double size = 0.2 + unit(random);
      const double pick = unit(random);
      // Overlapping on this axis, a small gap, or a large one.
      const double gap = pick < 0.4 ? -0.1 - 0.5 * unit(random) : pick < 0.7 ? 0.0001 + 0.0004 * unit(random)
                                                                            : 0.01 + 0.5 * unit(random);
      gaps[k] = std::max(gap, 0.0);
      lo[k] = 1.0 + gap;
      hi[k] = lo[k] + size;
    }
    double squared = 0.0;
    for (const double gap : gaps)
      squared += gap * gap;
    const double distance = std::sqrt(squared);
    if (!inside && distance == 0.0)
      continue; // overlapping boxes: not a distance case
    const Reports seen = askBeside(lo, hi);
    ++checked;
    if (inside) {
      EXPECT_EQ(seen.at("inside"), "true");
      continue;
    }
    EXPECT_EQ(seen.at("inside"), "false");
    // Reports carry six significant digits: half a unit of the sixth is at most
    // 5e-6 of the value.
    EXPECT_NEAR(number(seen, "distance"), distance, 5e-6 * distance) << distance;
    // Contact is face contact: a gap on one axis, overlap on the others.
    const int separated = (gaps[0] > 0.0) + (gaps[1] > 0.0) + (gaps[2] > 0.0);
    if (separated == 1 || distance > 0.01) {
      contacts += distance <= 0.001;
      EXPECT_EQ(seen.at("touches"), distance <= 0.001 ? "true" : "false") << distance;
    }
  }
  EXPECT_GE(checked, 16);
  EXPECT_GE(contacts, 2) << "some pairs are in contact";
}

} // namespace contextqueries
