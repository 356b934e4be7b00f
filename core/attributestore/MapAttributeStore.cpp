//===- core/attributestore/MapAttributeStore.cpp - Keyed attribute values -===//
#include "core/attributestore/MapAttributeStore.h"

#include <cmath>

MapAttributeStore::~MapAttributeStore() = default;

int32_t MapAttributeStoreBuilder::registerName(const std::wstring& name) {
  const int32_t number = static_cast<int32_t>(mNextNumber++);
  mNames[name] = number;
  return number;
}

void MapAttributeStoreBuilder::addFloat(int32_t number, double key, double value) {
  // A NaN key would break the ordering of the key map.
  if (std::isnan(value) || std::isnan(key))
    return;
  mFloats.push_back(value);
  mFloatMaps[number][key] = static_cast<int32_t>(mFloats.size() - 1);
}
