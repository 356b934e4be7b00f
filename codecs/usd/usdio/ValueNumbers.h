//===- codecs/usd/usdio/ValueNumbers.h - The numbers of a value as doubles --===//
#ifndef VRD_CODECS_USD_USDIO_VALUENUMBERS_H
#define VRD_CODECS_USD_USDIO_VALUENUMBERS_H

#include "codecs/usd/usdio/Value.h"

#include <cstdint>
#include <vector>

namespace usdio {

/// The value of the 16 bits of a half.
double halfToDouble(uint16_t bits);
/// Every component of a numeric value (bools, integers, halves, floats,
/// doubles) as a double; false for strings, tokens, assets, dictionaries
/// and an empty value.
bool toDoubles(const Value& value, std::vector<double>& out);

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_VALUENUMBERS_H
