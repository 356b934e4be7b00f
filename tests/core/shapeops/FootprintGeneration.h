//===- tests/core/shapeops/FootprintGeneration.h - One generate call over a footprint ===//
//
// The end-to-end tests of this folder derive the 4 x 6 footprint (0, 0, 0),
// (0, 0, 6), (4, 0, 6), (4, 0, 0) from a compiled rule fixture through
// vrd::generate and read what the encoders write.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CORE_SHAPEOPS_FOOTPRINTGENERATION_H
#define VRD_TESTS_CORE_SHAPEOPS_FOOTPRINTGENERATION_H

#include "support/BuildTree.h"
#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vrdtest {

template <typename T> using OwnedObject = vrdx::VRDUtils::ObjectPtr<T>;

/// The runtime over the plug-in folder of the build; \p status receives
/// what vrd::init answers.
inline OwnedObject<const vrd::Object> initWithPlugins(vrd::Status& status) {
  const std::wstring dir = util::toUTF16FromOSNarrow(pluginFolder());
  const wchar_t* paths[] = {dir.c_str()};
  status = vrd::STATUS_UNSPECIFIED_ERROR;
  return OwnedObject<const vrd::Object>(vrd::init(paths, 1, vrd::LOG_WARNING, &status));
}

/// Further resolve-map entries: key, file extension of the memory URI and
/// the bytes (kept alive by the caller through the call).
struct MemoryEntry {
  const wchar_t* mKey;
  const wchar_t* mExtension;
  const std::string* mBytes;
};

/// The blocks, by name, that \p encoders (each with its default options)
/// write for the footprint derived from \p startRule of the rule file
/// \p ruleBytes, entered as \p ruleKey (beside \p entries), with seed
/// \p seed; the call's status in \p status.
inline std::map<std::wstring, std::string> generateFootprint(const std::string& ruleBytes, const wchar_t* ruleKey,
                                                             const wchar_t* startRule, int32_t seed,
                                                             const std::vector<const wchar_t*>& encoders,
                                                             vrd::Status& status,
                                                             const std::vector<MemoryEntry>& entries = {}) {
  OwnedObject<vrd::ResolveMapBuilder> resolve(vrd::ResolveMapBuilder::create());
  const auto uri =
      vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(ruleBytes.data()), ruleBytes.size(), L".srb");
  EXPECT_EQ(vrd::STATUS_OK, resolve->addEntry(ruleKey, uri->wstring().c_str(), false));
  for (const MemoryEntry& entry : entries) {
    const auto memory = vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(entry.mBytes->data()),
                                                        entry.mBytes->size(), entry.mExtension);
    EXPECT_EQ(vrd::STATUS_OK, resolve->addEntry(entry.mKey, memory->wstring().c_str(), false));
  }
  const OwnedObject<const vrd::ResolveMap> resolveMap(resolve->createResolveMap());
  OwnedObject<vrd::AttributeMapBuilder> attributes(vrd::AttributeMapBuilder::create());
  const OwnedObject<const vrd::AttributeMap> none(attributes->createAttributeMap());

  OwnedObject<vrd::InitialShapeBuilder> shapeBuilder(vrd::InitialShapeBuilder::create());
  const double vertices[] = {0, 0, 0, 0, 0, 6, 4, 0, 6, 4, 0, 0};
  const uint32_t indices[] = {0, 1, 2, 3};
  const uint32_t faceCounts[] = {4};
  EXPECT_EQ(vrd::STATUS_OK, shapeBuilder->setGeometry(vertices, 12, indices, 4, faceCounts, 1));
  EXPECT_EQ(vrd::STATUS_OK,
            shapeBuilder->setAttributes(ruleKey, startRule, seed, L"lot", none.get(), resolveMap.get()));
  const OwnedObject<const vrd::InitialShape> shape(shapeBuilder->createInitialShape());

  std::vector<OwnedObject<const vrd::AttributeMap>> validated;
  std::vector<const vrd::AttributeMap*> options;
  for (const wchar_t* id : encoders) {
    const OwnedObject<const vrd::EncoderInfo> info(vrd::createEncoderInfo(id));
    EXPECT_TRUE(info) << "no encoder " << id;
    const vrd::AttributeMap* map = nullptr;
    if (info) {
      EXPECT_EQ(vrd::STATUS_OK, info->createValidatedOptionsAndStates(none.get(), &map, nullptr));
    }
    validated.emplace_back(map);
    options.push_back(map);
  }
  OwnedObject<vrd::MemoryOutputCallbacks> callbacks(
      vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_UTF8, L"generate.log"));
  const vrd::InitialShape* shapes[] = {shape.get()};
  status = vrd::generate(shapes, 1, nullptr, encoders.data(), encoders.size(), options.data(), callbacks.get(), nullptr,
                         nullptr, nullptr, nullptr);
  std::map<std::wstring, std::string> blocks;
  for (size_t i = 0; i < callbacks->getNumBlocks(); ++i) {
    size_t size = 0;
    const uint8_t* data = callbacks->getBlock(i, &size);
    blocks[callbacks->getBlockName(i)] = std::string(reinterpret_cast<const char*>(data), size);
  }
  return blocks;
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_SHAPEOPS_FOOTPRINTGENERATION_H
