//===- core/rules/EnumRegistry.cpp - Enumeration constants by name --------===//
#include "core/rules/EnumRegistry.h"

#include "util/RuntimeErrorST.h"
#include "util/StringConversion.h"

#include <atomic>

static std::atomic<int> gEnumRegistryBuildCount{0};

// nameOf also ends here when the enumeration exists but lacks the value, with the same text.
[[noreturn]] static void throwMissingEnum(const std::wstring& enumName) {
  throw util::RuntimeErrorST("No enum '" + util::toOSNarrowFromUTF16(enumName) + "' found in map!");
}

EnumRegistry::EnumRegistry() {
  mEnums.max_load_factor(1.0f);
  fill();
  gEnumRegistryBuildCount.fetch_add(1, std::memory_order_relaxed);
}

const EnumRegistry& EnumRegistry::instance() {
  // If the constructor throws, the static stays uninitialised and the next call builds again.
  static const EnumRegistry registry;
  return registry;
}

void EnumRegistry::fill() {
  for (const Row& row : enumTable)
    add(row.enumName, row.constantName, row.value);
}

void EnumRegistry::add(const char* enumName, const char* constantName, int32_t value) {
  // Only the first row of an enumeration creates its map; later rows get the existing one, so rows
  // need not be grouped.
  auto inserted = mEnums.try_emplace(util::toUTF16FromOSNarrow(enumName));
  if (inserted.second)
    inserted.first->second.max_load_factor(1.0f);
  // A repeated constant name keeps the value of its last row.
  inserted.first->second[util::toUTF16FromOSNarrow(constantName)] = value;
}

int32_t EnumRegistry::getValue(const std::wstring& enumName, const std::wstring& constantName) const {
  const auto e = mEnums.find(enumName);
  if (e == mEnums.end())
    throwMissingEnum(enumName);
  const auto c = e->second.find(constantName);
  return c == e->second.end() ? -1 : c->second;
}

const std::wstring& EnumRegistry::nameOf(const std::wstring& enumName, int32_t value) const {
  const auto e = mEnums.find(enumName);
  // Scans the hash map linearly; when constants share a value, which name comes back depends on
  // the map's iteration order.
  if (e != mEnums.end())
    for (const auto& constant : e->second)
      if (constant.second == value)
        return constant.first;
  throwMissingEnum(enumName);
}

int EnumRegistry::getBuildCount() {
  return gEnumRegistryBuildCount.load(std::memory_order_relaxed);
}
