//===- core/derivation/DerivationContext.cpp - What one derivation shares --===//
#include "core/derivation/DerivationContext.h"

#include "core/values/RandomGenerator.h"

#include "util/StringConversion.h"
#include "vrdx/LogFwd.h"

#include "vrdx/URI.h"
#include <stdexcept>

static void clearFields(Object& object) {
  object.mReferences.clear();
  object.mFloats.clear();
  object.mBools.clear();
}

DerivationContext::~DerivationContext() {
  // Rule objects may hold each other (a rule set and the objects its fields
  // name); emptying their fields breaks every cycle before the holders go.
  if (mRuleSet)
    clearFields(*mRuleSet);
  std::lock_guard<std::mutex> lock(mRuntimeObjectMutex);
  for (const auto& object : mRuntimeObjects)
    if (object)
      clearFields(*object);
  mSelectors.clear();
}

LocalEditValues* DerivationContext::decodeLocalEdit(const std::wstring& key, std::wstring& name) {
  LocalEditNode* node = LocalEdits::decodeKey(mLocalEdits, key, name);
  if (node == nullptr) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("LocalEdits: encoded key '%s' has illegal format.") % key;
    return nullptr;
  }
  return node->mValues.get();
}

void DerivationContext::addBoolLocalEdit(const std::wstring& key, bool value) {
  std::wstring name;
  if (LocalEditValues* values = decodeLocalEdit(key, name))
    values->mBoolEdits.emplace_back(std::move(name), value ? 1 : 0);
}

void DerivationContext::addFloatLocalEdit(const std::wstring& key, double value) {
  std::wstring name;
  if (LocalEditValues* values = decodeLocalEdit(key, name))
    values->mFloatEdits.emplace_back(std::move(name), value);
}

void DerivationContext::addStringLocalEdit(const std::wstring& key, const std::wstring& value) {
  std::wstring name;
  if (LocalEditValues* values = decodeLocalEdit(key, name))
    values->mStringEdits.emplace_back(std::move(name), value);
}

const InitialShapeSelectors* DerivationContext::getInitialShapeSelectors(const std::wstring& style) {
  std::lock_guard<std::mutex> lock(mSelectorMutex);
  const auto found = mSelectors.find(style);
  if (found != mSelectors.end())
    return found->second.get();
  const std::wstring name = style + L"$streetWidth";
  const SRB::Method* method = mRuleClass ? mRuleClass->findMethod(name + L"(D)D") : nullptr;
  if (method == nullptr)
    throw std::runtime_error("No method '" + util::toUTF8FromUTF16(name) + "' found in srb!");
  std::unique_ptr<InitialShapeSelectors> selectors;
  if (mHasStreetWidths || method->mIsPublic)
    selectors = std::make_unique<InitialShapeSelectors>(mRootShape.get(), method);
  return (mSelectors[style] = std::move(selectors)).get();
}

uint64_t DerivationContext::nextDynamicImportCount(const std::wstring& name) {
  std::lock_guard<std::mutex> lock(mImportCountMutex);
  return ++mImportCounts[name];
}

void DerivationContext::addAssetProblem(int32_t level, const std::wstring& key, const std::wstring& message) {
  mAssetProblems.push_back(
      std::make_shared<vrdx::AssetError>(vrdx::AssetError{level, key, vrdx::URI::create(), message}));
}

void DerivationContext::collectAssetErrors(std::vector<std::shared_ptr<vrdx::AssetError>>& out) const {
  out.insert(out.end(), mAssetProblems.begin(), mAssetProblems.end());
  mAssetCaches.collectProblems(out);
}

std::wstring DerivationContext::compiledStartRule(const std::wstring& startRule) {
  std::wstring compiled = startRule;
  for (wchar_t& c : compiled)
    if (c == L'.')
      c = L'$';
  return compiled;
}

uint32_t DerivationContext::rootSeed(int32_t seed) {
  return static_cast<uint32_t>(seed) % RandomGenerator::MODULUS;
}
