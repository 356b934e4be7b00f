//===- core/attributestore/AttributeType.h - Attribute store type codes ---===//
#ifndef VRD_CORE_ATTRIBUTESTORE_ATTRIBUTETYPE_H
#define VRD_CORE_ATTRIBUTESTORE_ATTRIBUTETYPE_H

#include <cstdint>

/// The attribute store's type codes. They differ from the attribute maps'
/// (vrd::Attributable::PrimitiveType): never convert one into the other by
/// value.
enum AttributeType : int32_t {
  ATTRIBUTE_NONE = 0,
  ATTRIBUTE_BOOL = 1,
  ATTRIBUTE_FLOAT = 2,
  ATTRIBUTE_STRING = 3,
  ATTRIBUTE_BOOL_ARRAY = 4,
  ATTRIBUTE_FLOAT_ARRAY = 5,
  ATTRIBUTE_STRING_ARRAY = 6,
};

/// The number of value types (codes 1 to 6).
constexpr int32_t ATTRIBUTE_TYPE_COUNT = 6;

/// "NONE", "BOOL", "FLOAT", "STRING", "BOOLARRAY", "FLOATARRAY" or
/// "STRINGARRAY"; "NONE" for every code outside 1 to 6.
const char* attributeTypeName(int32_t type);

#endif // VRD_CORE_ATTRIBUTESTORE_ATTRIBUTETYPE_H
