//===- tests/core/derivation/DerivationContextTest.cpp - Shared state -----===//
#include "core/derivation/DerivationContext.h"
#include "core/derivation/AutoTags.h"

#include "core/logging/RecordingLogHandler.h"
#include "core/materials/MaterialObjectSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

const auto* const gContextShaderEnvironment =
    ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

// Test that counts start at 1 per name and that racing callers on one name
// each get a distinct count, together every count from 1 up.
TEST(DerivationContext, DynamicImportCounts) {
  DerivationContext context;
  EXPECT_EQ(context.nextDynamicImportCount(L"a"), 1u);
  EXPECT_EQ(context.nextDynamicImportCount(L"a"), 2u);
  EXPECT_EQ(context.nextDynamicImportCount(L"b"), 1u);

  constexpr int kThreads = 8;
  constexpr int kCalls = 1000;
  std::vector<std::vector<uint64_t>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i)
        seen[t].push_back(context.nextDynamicImportCount(L"race"));
    });
  for (auto& thread : threads)
    thread.join();
  std::vector<uint64_t> all;
  for (const auto& counts : seen)
    all.insert(all.end(), counts.begin(), counts.end());
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), size_t(kThreads * kCalls));
  for (size_t i = 0; i < all.size(); ++i)
    ASSERT_EQ(all[i], i + 1);
}

// Test the start rule's compiled form and the root seed's reduction.
TEST(DerivationContext, StartRuleAndSeed) {
  EXPECT_EQ(DerivationContext::compiledStartRule(L"Parcel.Main"), L"Parcel$Main");
  EXPECT_EQ(DerivationContext::compiledStartRule(L"a.b.c"), L"a$b$c");
  EXPECT_EQ(DerivationContext::compiledStartRule(L""), L"");
  const std::pair<int32_t, uint32_t> seeds[] = {{-1, 106920}, {714025, 0}, {1234, 1234}, {0, 0}};
  for (const auto& [seed, expected] : seeds)
    EXPECT_EQ(DerivationContext::rootSeed(seed), expected) << seed;
}

// Test that the context's own problems come first, then every cache's in
// cache order, each entry with its error, else its warning.
TEST(DerivationContext, CollectAssetErrors) {
  DerivationContext context;
  context.addAssetProblem(1, L"rules.srb", L"loader note");
  auto record = [](int32_t level, const wchar_t* message) {
    return std::make_shared<vrdx::AssetError>(vrdx::AssetError{level, L"k", vrdx::URI::create(), message});
  };
  AssetCaches& caches = context.mAssetCaches;
  auto tableEntry = std::make_unique<AssetCache<std::shared_ptr<vrdx::Table>>::Entry>(nullptr);
  tableEntry->setRecord(AssetCacheEntry<std::shared_ptr<vrdx::Table>>::kWarning, record(1, L"table warning"));
  caches.mTables.insert(L"", L"t", std::move(tableEntry));
  auto geometryEntry = std::make_unique<AssetCache<GeometryAssetProxyRef>::Entry>(GeometryAssetProxyRef());
  geometryEntry->setRecord(AssetCacheEntry<GeometryAssetProxyRef>::kError, record(0, L"insert error"));
  geometryEntry->setRecord(AssetCacheEntry<GeometryAssetProxyRef>::kWarning, record(1, L"insert warning"));
  caches.mInsertedGeometry.insert(L"", L"g", std::move(geometryEntry));
  caches.mTextFiles.insert(L"", L"quiet",
                           std::make_unique<AssetCache<std::shared_ptr<vrdx::CTString>>::Entry>(nullptr));
  auto textureEntry = std::make_unique<AssetCache<std::shared_ptr<vrdx::Texture>>::Entry>(nullptr);
  textureEntry->setRecord(AssetCacheEntry<std::shared_ptr<vrdx::Texture>>::kError, record(0, L"texture error"));
  caches.mTextures.insert(L"P", L"x", std::move(textureEntry));
  context.addAssetProblem(0, L"<initial shape geometry>", L"late");

  std::vector<std::shared_ptr<vrdx::AssetError>> out;
  context.collectAssetErrors(out);
  std::vector<std::wstring> messages;
  for (const auto& error : out)
    messages.push_back(error->message);
  EXPECT_EQ(messages,
            (std::vector<std::wstring>{L"loader note", L"late", L"insert error", L"texture error", L"table warning"}));
}

// Test that local edits land in the tree, that a malformed key is logged and
// skipped, and that the keys after it still apply.
TEST(DerivationContext, LocalEditDecoders) {
  DerivationContext context;
  EXPECT_FALSE(context.hasLocalEdits());
  vrdtest::RecordingLogHandler handler({vrd::LOG_ERROR});
  {
    vrdtest::ScopedLogHandler scope(handler);
    context.addFloatLocalEdit(L"/shapeTree/localEdits/0;height", 3.5);
    context.addStringLocalEdit(L"/shapeTree/localEdits/0.[a:b];name", L"x");
    context.addBoolLocalEdit(L"/shapeTree/localEdits/0;visible", true);
    context.addStringLocalEdit(L"/shapeTree/localEdits/0;label", L"door");
  }
  EXPECT_EQ(handler.texts(), std::vector<std::wstring>{
                                 L"LocalEdits: encoded key '/shapeTree/localEdits/0.[a:b];name' has illegal format."});
  ASSERT_TRUE(context.hasLocalEdits());
  const auto matched = LocalEdits::match(context.mLocalEdits, {0}, {0});
  ASSERT_EQ(matched.size(), 1u);
  const LocalEditValues& values = *matched[0]->mValues;
  EXPECT_EQ(values.mFloatEdits, (std::vector<std::pair<std::wstring, double>>{{L"height", 3.5}}));
  EXPECT_EQ(values.mBoolEdits, (std::vector<std::pair<std::wstring, uint8_t>>{{L"visible", 1}}));
  EXPECT_EQ(values.mStringEdits, (std::vector<std::pair<std::wstring, std::wstring>>{{L"label", L"door"}}));
}

// Test that a rule set and a registered object holding each other are both
// freed with the context.
TEST(DerivationContext, DestructionBreaksObjectCycles) {
  static const SRB::Field field{};
  std::weak_ptr<Object> ruleSetAlive;
  std::weak_ptr<Object> objectAlive;
  {
    auto context = std::make_unique<DerivationContext>();
    auto ruleSet = std::make_shared<Object>(nullptr);
    auto object = std::make_shared<Object>(nullptr);
    ruleSet->setSharedValue(&field, object);
    object->setSharedValue(&field, ruleSet);
    object->setFloatValue(&field, 2.0);
    context->mRuleSet = ruleSet;
    context->registerRuntimeObject(object);
    ruleSetAlive = ruleSet;
    objectAlive = object;
  }
  EXPECT_TRUE(ruleSetAlive.expired());
  EXPECT_TRUE(objectAlive.expired());
}

} // namespace

namespace {

/// A rule class with the street-width functions of two styles.
std::shared_ptr<SRB> makeStreetWidthRules() {
  auto rules = std::make_shared<SRB>();
  const std::pair<const wchar_t*, bool> methods[] = {{L"Default$streetWidth", true}, {L"Hidden$streetWidth", false}};
  for (const auto& [name, isPublic] : methods) {
    auto method = std::make_unique<SRB::Method>();
    method->mName = name;
    method->mDescriptor = L"(D)D";
    method->mIsPublic = isPublic;
    rules->mMethodIndex[std::wstring(name) + L"(D)D"] = static_cast<int32_t>(rules->mMethods.size());
    rules->mMethods.push_back(std::move(method));
  }
  return rules;
}

// Test that a style's selectors are made once and shared, also by racing
// threads; that a hidden function without street widths gives none each
// time; and that a missing function is an error naming it.
TEST(DerivationContext, InitialShapeSelectors) {
  const StreetWidthFunction noWidths = [](uint32_t) { return 0.0; };
  DerivationContext context;
  context.mRuleClass = makeStreetWidthRules();
  EXPECT_EQ(context.getInitialShapeSelectors(L"Hidden", noWidths), nullptr);
  EXPECT_EQ(context.getInitialShapeSelectors(L"Hidden", noWidths), nullptr);
  try {
    context.getInitialShapeSelectors(L"Missing", noWidths);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "No method 'Missing$streetWidth' found in srb!");
  }

  constexpr int kThreads = 8;
  std::vector<const InitialShapeSelectors*> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] { results[t] = context.getInitialShapeSelectors(L"Default", noWidths); });
  for (auto& thread : threads)
    thread.join();
  ASSERT_NE(results[0], nullptr);
  for (const auto* result : results)
    EXPECT_EQ(result, results[0]);
  EXPECT_TRUE(results[0]->mFaceEdges.empty()) << "no initial shape";

  DerivationContext withWidths;
  withWidths.mRuleClass = context.mRuleClass;
  withWidths.mHasStreetWidths = true;
  const InitialShapeSelectors* hidden = withWidths.getInitialShapeSelectors(L"Hidden", noWidths);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(withWidths.getInitialShapeSelectors(L"Hidden", noWidths), hidden);
}

} // namespace

namespace {

// Test that the context's table is made once, as a copy of the process-wide
// auto-tag names that later interning does not reach.
TEST(DerivationContext, AutoTagsCopyTheProcessWideTable) {
  DerivationContext context;
  TagNameTable& table = context.getAutoTags();
  EXPECT_EQ(&context.getAutoTags(), &table);
  ASSERT_EQ(table.size(), AutoTags::getNames().mNames.size());
  for (uint32_t id = 0; id < table.size(); ++id)
    EXPECT_EQ(*table.text(id), *AutoTags::getNames().mNames.text(id)) << id;
  EXPECT_EQ(table.intern(L"only here"), AutoTags::getNames().mNames.size());
  EXPECT_EQ(AutoTags::getNames().mNames.size(), 19u);
}

} // namespace
