//===- core/attributestore/MapAttributeStore.h - Keyed attribute values ---===//
#ifndef VRD_CORE_ATTRIBUTESTORE_MAPATTRIBUTESTORE_H
#define VRD_CORE_ATTRIBUTESTORE_MAPATTRIBUTESTORE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

/// Attributes whose value is a map from keys to values (the street widths of
/// an initial shape). Filled before any worker starts and read without a
/// lock afterwards. Only float values have a writer; the bool and string
/// parts stay empty.
class MapAttributeStore {
public:
  virtual ~MapAttributeStore();

  /// Map-attribute name to its number.
  std::map<std::wstring, int32_t> mNames;
  /// Per number, key to a position in the value list of the type.
  std::map<int32_t, std::map<bool, int32_t>> mBoolMaps;
  std::map<int32_t, std::map<double, int32_t>> mFloatMaps;
  std::map<int32_t, std::map<std::wstring, int32_t>> mStringMaps;
  std::vector<uint8_t> mBools;
  std::vector<double> mFloats;
  std::vector<std::wstring> mStrings;
};

/// Fills a MapAttributeStore; the derivation context holds one and builtins
/// read it as the store.
class MapAttributeStoreBuilder : public MapAttributeStore {
public:
  /// A fresh number on every call (1, 2, ...); \p name maps to the latest.
  int32_t registerName(const std::wstring& name);
  /// Appends \p value and sets entry \p key of map \p number to it (made when
  /// missing, overwritten when present). A NaN value or key changes nothing.
  void addFloat(int32_t number, double key, double value);

private:
  uint32_t mNextNumber = 1;
};

#endif // VRD_CORE_ATTRIBUTESTORE_MAPATTRIBUTESTORE_H
