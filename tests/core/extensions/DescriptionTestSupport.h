//===- tests/core/extensions/DescriptionTestSupport.h - Shared helpers ----===//
#ifndef VRD_TESTS_CORE_EXTENSIONS_DESCRIPTIONTESTSUPPORT_H
#define VRD_TESTS_CORE_EXTENSIONS_DESCRIPTIONTESTSUPPORT_H

#include "vrd/Attributable.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Object.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vrdtest {

/// A new map (owned by the caller) filled by \p fill.
inline const vrd::AttributeMap* makeMap(const std::function<void(vrd::AttributeMapBuilder&)>& fill) {
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  fill(*builder);
  return builder->createAttributeMap();
}

/// The keys of \p map, sorted (maps keep their own order).
inline std::vector<std::wstring> sortedKeys(const vrd::Attributable& map) {
  size_t count = 0;
  const wchar_t* const* keys = map.getKeys(&count);
  std::vector<std::wstring> result(keys, keys + count);
  std::sort(result.begin(), result.end());
  return result;
}

/// The whole toXML text of \p object.
inline std::string xmlOf(const vrd::Object& object) {
  size_t size = 0;
  object.toXML(nullptr, &size);
  std::string text(size, '\0');
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  object.toXML(text.data(), &size, &status);
  EXPECT_EQ(vrd::STATUS_OK, status);
  text.resize(size - 1);
  return text;
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_EXTENSIONS_DESCRIPTIONTESTSUPPORT_H
