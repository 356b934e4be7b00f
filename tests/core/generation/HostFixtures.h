//===- tests/core/generation/HostFixtures.h - Rule files through the host ===//
#ifndef VRD_TESTS_CORE_GENERATION_HOSTFIXTURES_H
#define VRD_TESTS_CORE_GENERATION_HOSTFIXTURES_H

#include "core/rules/SRBFixtures.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Generate.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrd/OcclusionSet.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrdhost {

template <typename T> using Owned = std::unique_ptr<T, vrdx::VRDUtils::ObjectDestroyer>;

/// A resolve map whose only key names a checked-in rule fixture by a memory
/// URI; it keeps the bytes the URI points at.
class RuleFileMap {
public:
  RuleFileMap(const char* fixture, const wchar_t* key) : mBytes(testsrb::fixtureBytes(fixture)) {
    Owned<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
    const auto uri =
        vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(mBytes.data()), mBytes.size(), L".srb");
    EXPECT_EQ(builder->addEntry(key, uri->wstring().c_str(), false), vrd::STATUS_OK);
    mMap.reset(builder->createResolveMap());
  }
  const vrd::ResolveMap* get() const { return mMap.get(); }

private:
  std::string mBytes;
  Owned<const vrd::ResolveMap> mMap;
};

/// Unit squares with \p ruleFile and \p startRule, one per seed in
/// [firstSeed, endSeed), and the pointer list that generate takes.
struct UnitSquares {
  UnitSquares(const wchar_t* ruleFile, const wchar_t* startRule, int32_t firstSeed, int32_t endSeed,
              const vrd::AttributeMap* attributes, const vrd::ResolveMap* resolveMap) {
    const double vertices[] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
    const uint32_t indices[] = {0, 1, 2, 3};
    const uint32_t faceCounts[] = {4};
    for (int32_t seed = firstSeed; seed < endSeed; ++seed) {
      Owned<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
      EXPECT_EQ(builder->setGeometry(vertices, 12, indices, 4, faceCounts, 1), vrd::STATUS_OK);
      EXPECT_EQ(builder->setAttributes(ruleFile, startRule, seed, L"lot", attributes, resolveMap), vrd::STATUS_OK);
      shapes.emplace_back(builder->createInitialShape());
      pointers.push_back(shapes.back().get());
    }
  }
  std::vector<Owned<const vrd::InitialShape>> shapes;
  std::vector<const vrd::InitialShape*> pointers;
};

/// A closed box initial shape from \p lo to \p hi named \p name, with
/// \p ruleFile and \p startRule (seed 1).
inline Owned<const vrd::InitialShape> boxShape(const wchar_t* name, const double (&lo)[3], const double (&hi)[3],
                                               const wchar_t* ruleFile, const wchar_t* startRule,
                                               const vrd::AttributeMap* attributes, const vrd::ResolveMap* map) {
  std::vector<double> vertices;
  for (int k = 0; k < 8; ++k) {
    vertices.push_back(k & 1 ? hi[0] : lo[0]);
    vertices.push_back(k & 2 ? hi[1] : lo[1]);
    vertices.push_back(k & 4 ? hi[2] : lo[2]);
  }
  const uint32_t indices[] = {0, 2, 3, 1, 4, 5, 7, 6, 0, 1, 5, 4, 2, 6, 7, 3, 0, 4, 6, 2, 1, 3, 7, 5};
  const uint32_t counts[] = {4, 4, 4, 4, 4, 4};
  Owned<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
  EXPECT_EQ(builder->setGeometry(vertices.data(), vertices.size(), indices, 24, counts, 6), vrd::STATUS_OK);
  EXPECT_EQ(builder->setAttributes(ruleFile, startRule, 1, name, attributes, map), vrd::STATUS_OK);
  return Owned<const vrd::InitialShape>(builder->createInitialShape());
}

/// \p options validated against the description of encoder \p id: its
/// defaults, overridden by \p options.
inline Owned<const vrd::AttributeMap> validatedOptions(const wchar_t* id, const vrd::AttributeMap* options) {
  Owned<vrd::EncoderInfo> info(vrdx::ExtensionManager::instance().createEncoderInfo(id));
  const vrd::AttributeMap* validated = nullptr;
  EXPECT_EQ(info->createValidatedOptionsAndStates(options, &validated), vrd::STATUS_OK);
  return Owned<const vrd::AttributeMap>(validated);
}

/// An attribute map holding the int \p value under \p key (no key: empty).
inline Owned<const vrd::AttributeMap> intMap(const wchar_t* key = nullptr, int32_t value = 0) {
  Owned<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  if (key != nullptr) {
    EXPECT_EQ(builder->setInt(key, value), vrd::STATUS_OK);
  }
  return Owned<const vrd::AttributeMap>(builder->createAttributeMap());
}

/// The blocks \p callbacks received, by name.
inline std::map<std::wstring, std::string> blocksOf(const vrd::MemoryOutputCallbacks& callbacks) {
  std::map<std::wstring, std::string> blocks;
  for (size_t i = 0; i < callbacks.getNumBlocks(); ++i) {
    size_t size = 0;
    const uint8_t* data = callbacks.getBlock(i, &size);
    blocks[callbacks.getBlockName(i)] = std::string(reinterpret_cast<const char*>(data), size);
  }
  return blocks;
}

/// The block \p block that encoder \p encoder (default options) writes
/// when \p shapes are generated with \p handles against \p set on
/// \p workers worker threads; empty when there is none. The call must
/// succeed.
inline std::string generatedBlock(const std::vector<const vrd::InitialShape*>& shapes, const uint64_t* handles,
                                  const vrd::OcclusionSet* set, const wchar_t* encoder, const wchar_t* block,
                                  int32_t workers = 1) {
  const wchar_t* ids[] = {encoder};
  const auto noOptions = intMap();
  const auto options = validatedOptions(ids[0], noOptions.get());
  const vrd::AttributeMap* optionList[] = {options.get()};
  const auto generateOptions = intMap(L"numberWorkerThreads", workers);
  Owned<vrd::MemoryOutputCallbacks> callbacks(
      vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_UTF8, L"generate.log"));
  EXPECT_EQ(vrd::generate(shapes.data(), shapes.size(), handles, ids, 1, optionList, callbacks.get(), nullptr, set,
                          generateOptions.get()),
            vrd::STATUS_OK);
  const auto blocks = blocksOf(*callbacks);
  const auto found = blocks.find(block);
  return found == blocks.end() ? std::string() : found->second;
}

} // namespace vrdhost

#endif // VRD_TESTS_CORE_GENERATION_HOSTFIXTURES_H
