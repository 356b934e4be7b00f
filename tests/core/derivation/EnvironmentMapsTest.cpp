//===- tests/core/derivation/EnvironmentMapsTest.cpp - Settings -----------===//
#include "core/derivation/EnvironmentMaps.h"
#include "core/logging/RecordingLogHandler.h"
#include "core/values/Array.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/VRDUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;

namespace {

using Fill = std::function<void(vrd::AttributeMapBuilder&)>;

/// The settings of an initial shape whose attributes \p fill sets, and the
/// error lines logged meanwhile.
std::unique_ptr<EnvironmentSettings> settingsOf(const Fill& fill, std::vector<std::wstring>* log = nullptr) {
  // The builder and the map are locals here, so the settings handed back are read after both are
  // gone and have to carry their own values.
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  fill(*builder);
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> map(builder->createAttributeMap());
  // The handler is put in place only after the map is built, so just the lines logged while making
  // the settings are kept. It is declared before the scope, so it is destroyed after it.
  RecordingLogHandler handler({vrd::LOG_ERROR});
  ScopedLogHandler scope(handler);
  auto settings = makeEnvironmentSettings(*map);
  // The list is replaced, not appended to, so a test can pass the same vector to several calls and
  // each check sees the lines of the latest call alone.
  if (log != nullptr)
    *log = handler.texts();
  return settings;
}

// Test that no attributes give the fourteen defaults with their types.
TEST(EnvironmentMaps, Defaults) {
  std::vector<std::wstring> log;
  const auto s = settingsOf([](vrd::AttributeMapBuilder&) {}, &log);
  EXPECT_THAT(log, IsEmpty());
  EXPECT_TRUE(s->generateTrimPlanes);
  EXPECT_FALSE(s->srlTrace);
  EXPECT_FALSE(s->occlInterDebug);
  EXPECT_FALSE(s->occlDisableIntra);
  EXPECT_FALSE(s->occlDisableInter);
  EXPECT_FALSE(s->printShapeTreeDimsDebug);
  EXPECT_EQ(100.0, s->trimPlanesComputeSize);
  // This default is 0.001 rounded to float and widened back to double, which is why it differs
  // from the double 0.001 in the next check.
  EXPECT_EQ(0.0010000000474974513, s->touchesMaxDist);
  EXPECT_NE(0.001, s->touchesMaxDist);
  EXPECT_EQ(1024, s->maxDerivationDepth);
  EXPECT_EQ(100000, s->maxDerivationWidth);
  EXPECT_EQ(1024, s->maxFuncCallDepth);
  EXPECT_EQ(2, s->floatCheck);
  EXPECT_EQ(100000, s->maxArraySize);
  EXPECT_EQ(1, s->isGeometryCleanup);
  // The value checks above would also pass through implicit conversions, for example 100000 held
  // as a double, so the declared types are pinned at compile time.
  static_assert(std::is_same_v<int32_t, decltype(s->maxArraySize)>);
  static_assert(std::is_same_v<double, decltype(s->touchesMaxDist)>);
  static_assert(std::is_same_v<bool, decltype(s->srlTrace)>);
}

// Test that a setting counts only for the map it is given in and only with its own type.
TEST(EnvironmentMaps, OverridesAndUnknownKeys) {
  std::vector<std::wstring> log;
  const auto limited = settingsOf([](auto& b) { (void)b.setInt(L"/srlenv/maxDerivationDepth", 3); }, &log);
  EXPECT_EQ(3, limited->maxDerivationDepth);
  EXPECT_THAT(log, IsEmpty());
  // A map without the key gives 1024 again after the call above gave 3, so an override does not
  // carry over into later settings.
  EXPECT_EQ(1024, settingsOf([](auto&) {})->maxDerivationDepth);

  // The value 3.0 is not converted to the int setting: the default 1024 stays, and the message
  // names the type of the attribute given, not that of the setting.
  const auto asFloat = settingsOf([](auto& b) { (void)b.setFloat(L"/srlenv/maxDerivationDepth", 3.0); }, &log);
  EXPECT_EQ(1024, asFloat->maxDerivationDepth);
  EXPECT_THAT(log, ElementsAre(L"SRL Environment float attribute '/srlenv/maxDerivationDepth' undefined, ignoring."));

  (void)settingsOf([](auto& b) { (void)b.setBool(L"/srlenv/nope", true); }, &log);
  EXPECT_THAT(log, ElementsAre(L"SRL Environment bool attribute '/srlenv/nope' undefined, ignoring."));
  (void)settingsOf([](auto& b) { (void)b.setInt(L"/srlenv/touchesMaxDist", 1); }, &log);
  // Widening is no exception: an int given for a double setting is reported just like an unknown
  // name.
  EXPECT_THAT(log, ElementsAre(L"SRL Environment int attribute '/srlenv/touchesMaxDist' undefined, ignoring."));

  // A string attribute under the prefix is passed over without a message, unlike the bool, int and
  // float cases above.
  const auto asString = settingsOf([](auto& b) { (void)b.setString(L"/srlenv/floatCheck", L"0"); }, &log);
  EXPECT_EQ(2, asString->floatCheck);
  EXPECT_THAT(log, IsEmpty());
  // the prefix is compared exactly
  (void)settingsOf([](auto& b) { (void)b.setBool(L"/SRLENV/srlTrace", true); }, &log);
  EXPECT_THAT(log, IsEmpty());
}

// Test that values are kept as given: no clamping, the unread settings accepted silently.
TEST(EnvironmentMaps, ValuesKeptAsGiven) {
  std::vector<std::wstring> log;
  // Each value given here differs from its default, so a setter that did nothing would show up in
  // the checks below.
  const auto s = settingsOf(
      [](auto& b) {
        (void)b.setInt(L"/srlenv/maxArraySize", -5);
        (void)b.setInt(L"/srlenv/isGeometryCleanup", 2);
        (void)b.setInt(L"/srlenv/floatCheck", 0);
        (void)b.setInt(L"/srlenv/maxDerivationWidth", 7);
        (void)b.setInt(L"/srlenv/maxFuncCallDepth", 9);
        (void)b.setBool(L"/srlenv/generateTrimPlanes", false);
        (void)b.setBool(L"/srlenv/srlTrace", true);
        (void)b.setBool(L"/srlenv/occlInterDebug", true);
        (void)b.setBool(L"/srlenv/printShapeTreeDimsDebug", true);
        (void)b.setBool(L"/srlenv/occlDisableIntra", true);
        (void)b.setBool(L"/srlenv/occlDisableInter", true);
        (void)b.setFloat(L"/srlenv/trimPlanesComputeSize", -1.5);
        (void)b.setFloat(L"/srlenv/touchesMaxDist", 0.001);
      },
      &log);
  EXPECT_THAT(log, IsEmpty());
  EXPECT_EQ(-5, s->maxArraySize);
  // The negative limit stays in the settings as -5 and becomes 0 only where arraySizeLimit turns
  // it into a size.
  EXPECT_EQ(0u, GC::arraySizeLimit(s->maxArraySize));
  EXPECT_EQ(2, s->isGeometryCleanup);
  EXPECT_EQ(0, s->floatCheck);
  EXPECT_EQ(7, s->maxDerivationWidth);
  EXPECT_EQ(9, s->maxFuncCallDepth);
  EXPECT_FALSE(s->generateTrimPlanes);
  EXPECT_TRUE(s->srlTrace);
  EXPECT_TRUE(s->occlInterDebug);
  EXPECT_TRUE(s->printShapeTreeDimsDebug);
  EXPECT_TRUE(s->occlDisableIntra);
  EXPECT_TRUE(s->occlDisableInter);
  EXPECT_EQ(-1.5, s->trimPlanesComputeSize);
  // An override keeps full double precision; going through float would give the default's
  // 0.0010000000474974513 instead.
  EXPECT_EQ(0.001, s->touchesMaxDist);
}

// Test that the maps can be driven key by key, as the derivation context's own attribute loop does.
TEST(EnvironmentMaps, SettersOneByOne) {
  RecordingLogHandler handler({vrd::LOG_ERROR});
  ScopedLogHandler scope(handler);
  EnvironmentMaps maps;
  maps.setInt(L"/srlenv/maxDerivationDepth", 5);
  // Setting the same key again is no error: the later value 6 replaces 5, and the log check below
  // finds no line for it.
  maps.setInt(L"/srlenv/maxDerivationDepth", 6);
  maps.setFloat(L"/srlenv/floatCheck", 1.0);
  const auto s = maps.makeSettings();
  EXPECT_EQ(6, s->maxDerivationDepth);
  EXPECT_EQ(2, s->floatCheck);
  EXPECT_THAT(handler.texts(),
              ElementsAre(L"SRL Environment float attribute '/srlenv/floatCheck' undefined, ignoring."));
  // The check before this one does not stop the test, so at() is used: with no record it throws
  // and fails the test instead of reading past the end.
  EXPECT_EQ(vrd::LOG_ERROR, handler.records().at(0).level);
}

} // namespace
