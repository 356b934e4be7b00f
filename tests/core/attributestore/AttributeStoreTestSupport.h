//===- tests/core/attributestore/AttributeStoreTestSupport.h - Writers ----===//
#ifndef VRD_TESTS_CORE_ATTRIBUTESTORE_ATTRIBUTESTORETESTSUPPORT_H
#define VRD_TESTS_CORE_ATTRIBUTESTORE_ATTRIBUTESTORETESTSUPPORT_H

#include "core/attributestore/AttributeStore.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vrdtest {

using SetPtr = AttributeStore::AttrIndexSetPtr;

/// What a rule's attribute setter does: under the exclusive lock, register
/// \p name with \p registerAs, copy \p set and add \p value to the copy.
template <typename T>
SetPtr writeAttribute(AttributeStore& store, const SetPtr& set, const std::wstring& name, int32_t registerAs,
                      const T& value) {
  std::unique_lock<ReaderWriterLock> lock(store.getLock());
  const int32_t id = store.getAttributeId(name, registerAs);
  auto copy =
      set ? std::make_shared<AttributeStore::AttrIndexSet>(*set) : std::make_shared<AttributeStore::AttrIndexSet>();
  if constexpr (std::is_same_v<T, bool>)
    store.setBool(copy->list(ATTRIBUTE_BOOL), id, value);
  else if constexpr (std::is_same_v<T, double>)
    store.setFloat(copy->list(ATTRIBUTE_FLOAT), id, value);
  else if constexpr (std::is_same_v<T, GC::StringPtr>)
    store.addValue(copy->list(ATTRIBUTE_STRING), id, value);
  else if constexpr (std::is_same_v<T, GC::BoolArrayPtr>)
    store.addValue(copy->list(ATTRIBUTE_BOOL_ARRAY), id, value);
  else if constexpr (std::is_same_v<T, GC::FloatArrayPtr>)
    store.addValue(copy->list(ATTRIBUTE_FLOAT_ARRAY), id, value);
  else
    store.addValue(copy->list(ATTRIBUTE_STRING_ARRAY), id, value);
  return copy;
}

inline SetPtr writeFloat(AttributeStore& store, const SetPtr& set, const std::wstring& name, double value) {
  return writeAttribute(store, set, name, ATTRIBUTE_FLOAT, value);
}

/// The shape's float value of \p name, read the way the peek builtins do
/// (look-up, then get); NaN when it has none.
inline double readFloat(const AttributeStore& store, const SetPtr& set, const std::wstring& name) {
  int32_t id = 0;
  const int32_t position = store.lookupValueIndex(*set, name, id);
  return position < 0 ? std::nan("") : store.getFloat(position);
}

inline size_t valueCount(const AttributeStore& store, int32_t type) {
  std::shared_lock<ReaderWriterLock> lock(store.getLock());
  return store.getValueCount(type);
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_ATTRIBUTESTORE_ATTRIBUTESTORETESTSUPPORT_H
