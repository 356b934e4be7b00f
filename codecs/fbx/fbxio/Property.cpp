//===- codecs/fbx/fbxio/Property.cpp - One typed value of an FBX record ----===//
#include "codecs/fbx/fbxio/Property.h"

#include <cstring>
#include <type_traits>

namespace fbxio {

namespace {

// Holds one typed value as a type code plus a variant, and converts it on request by visiting the
// alternative that is stored. Accessors do not fail on a mismatched type; they return zero or an
// empty result, so callers who must tell the difference check the type first. Equality goes
// through sameBits, where a NaN equals the same NaN bits but 0.0 differs from -0.0.
template <typename T> bool sameBits(const T& a, const T& b) {
  if constexpr (std::is_floating_point_v<T>)
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  else if constexpr (std::is_same_v<T, std::vector<float>> || std::is_same_v<T, std::vector<double>>)
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
  else
    return a == b;
}

} // namespace

Property Property::raw(std::string bytes) {
  Property property(std::move(bytes));
  // The constructor tagged it String. Both types store a std::string, so only this code tells them
  // apart.
  property.mType = PropertyType::Raw;
  return property;
}

bool Property::isArray() const {
  return mType == PropertyType::BoolArray || mType == PropertyType::Int32Array || mType == PropertyType::Int64Array ||
         mType == PropertyType::FloatArray || mType == PropertyType::DoubleArray;
}

bool Property::isInteger() const {
  // Bool counts as an integer here, in line with asInt64, which gives 0 or 1 for it.
  return mType == PropertyType::Int16 || mType == PropertyType::Bool || mType == PropertyType::Int32 ||
         mType == PropertyType::Int64;
}

bool Property::isReal() const {
  return mType == PropertyType::Float || mType == PropertyType::Double;
}

int64_t Property::asInt64() const {
  return std::visit(
      [](const auto& v) -> int64_t {
        using T = std::decay_t<decltype(v)>;
        // Reals are not truncated: a Double of 2.5 gives 0, not 2.
        if constexpr (std::is_integral_v<T>)
          return static_cast<int64_t>(v);
        else
          return 0;
      },
      mValue);
}

double Property::asDouble() const {
  return std::visit(
      [](const auto& v) -> double {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_arithmetic_v<T>)
          return static_cast<double>(v);
        else
          return 0.0;
      },
      mValue);
}

std::string_view Property::asString() const {
  // The view points into this property's own string, so it must not outlive the property or a
  // change of its value.
  if (const auto* text = std::get_if<std::string>(&mValue))
    return *text;
  return {};
}

std::vector<double> Property::asDoubles() const {
  return std::visit(
      [](const auto& v) -> std::vector<double> {
        using T = std::decay_t<decltype(v)>;
        // A scalar gives one element. Strings need their own branch, or the last one would turn
        // their characters into numbers. Int64 values beyond 2^53 may be rounded.
        if constexpr (std::is_arithmetic_v<T>)
          return {static_cast<double>(v)};
        else if constexpr (std::is_same_v<T, std::string>)
          return {};
        else
          return std::vector<double>(v.begin(), v.end());
      },
      mValue);
}

std::vector<int64_t> Property::asInt64s() const {
  return std::visit(
      [](const auto& v) -> std::vector<int64_t> {
        using T = std::decay_t<decltype(v)>;
        // Float and double arrays end in the last branch and give an empty result, as do real
        // scalars and strings.
        if constexpr (std::is_integral_v<T>)
          return {static_cast<int64_t>(v)};
        else if constexpr (std::is_same_v<T, std::vector<uint8_t>> || std::is_same_v<T, std::vector<int32_t>> ||
                           std::is_same_v<T, std::vector<int64_t>>)
          return std::vector<int64_t>(v.begin(), v.end());
        else
          return {};
      },
      mValue);
}

size_t Property::elementCount() const {
  return std::visit(
      [](const auto& v) -> size_t {
        using T = std::decay_t<decltype(v)>;
        // A string counts as one element whatever its length, even when empty, while an empty
        // array counts 0.
        if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>)
          return 1;
        else
          return v.size();
      },
      mValue);
}

bool operator==(const Property& a, const Property& b) {
  // Equal type codes keep String and Raw apart; equal indices ensure that std::get below finds the
  // same alternative and does not throw.
  if (a.mType != b.mType || a.mValue.index() != b.mValue.index())
    return false;
  return std::visit(
      [&b](const auto& left) {
        using T = std::decay_t<decltype(left)>;
        return sameBits(left, std::get<T>(b.mValue));
      },
      a.mValue);
}

size_t arrayElementSize(PropertyType type) {
  switch (type) {
  case PropertyType::BoolArray: return 1;
  case PropertyType::Int32Array:
  case PropertyType::FloatArray: return 4;
  case PropertyType::Int64Array:
  case PropertyType::DoubleArray: return 8;
  case PropertyType::Int16:
  case PropertyType::Bool:
  case PropertyType::Int32:
  case PropertyType::Float:
  case PropertyType::Double:
  case PropertyType::Int64:
  case PropertyType::String:
  case PropertyType::Raw: return 0;
  }
  // Reached only for a value that is no enumerator, such as one cast from an unknown code.
  return 0;
}

bool isKnownPropertyType(char code) {
  // strchr also matches the terminating zero of its text, so '\0' has to be excluded separately.
  return std::strchr("YCIFDLSRbilfd", code) != nullptr && code != '\0';
}

} // namespace fbxio
