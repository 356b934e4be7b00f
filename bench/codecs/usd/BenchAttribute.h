//===- bench/codecs/usd/BenchAttribute.h - An attribute with its default --===//
#ifndef VRD_BENCH_CODECS_USD_BENCHATTRIBUTE_H
#define VRD_BENCH_CODECS_USD_BENCHATTRIBUTE_H

#include "codecs/usd/usdio/Opinions.h"

#include <utility>

namespace usdbench {

// Builds an attribute spec from its name, type name and moved-in default; other fields, such as
// interpolation, keep their initial values for the caller to set.
inline usdio::AttributeSpec attribute(const char* name, const char* type, usdio::Value value) {
  usdio::AttributeSpec a;
  a.name = name;
  a.typeName = type;
  a.defaultValue = std::move(value);
  return a;
}

} // namespace usdbench

#endif // VRD_BENCH_CODECS_USD_BENCHATTRIBUTE_H
