//===- core/attributestore/AttributeType.cpp - Attribute store type codes -===//
#include "core/attributestore/AttributeType.h"

// Maps an attribute store type code to a fixed name; the results are string literals, so callers
// can keep the pointer and never free it.
const char* attributeTypeName(int32_t type) {
  switch (type) {
  case ATTRIBUTE_BOOL: return "BOOL";
  case ATTRIBUTE_FLOAT: return "FLOAT";
  case ATTRIBUTE_STRING: return "STRING";
  case ATTRIBUTE_BOOL_ARRAY: return "BOOLARRAY";
  case ATTRIBUTE_FLOAT_ARRAY: return "FLOATARRAY";
  case ATTRIBUTE_STRING_ARRAY: return "STRINGARRAY";
  default: return "NONE";
  }
}
