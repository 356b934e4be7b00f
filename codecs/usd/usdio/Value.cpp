//===- codecs/usd/usdio/Value.cpp - Typed values of the scene description -===//
#include "codecs/usd/usdio/Value.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace usdio {

namespace {

// Builds typed values from a type name and a flat vector of components, then answers their type
// name and element count and compares them. The from helpers all go through Value::make, which
// looks the name up in one shared table and checks storage kind, component count, integer range
// and null dictionaries before it fills in a Value. A Value keeps a pointer to its table row, so
// the table has to stay unchanged once it is built. floatToHalf stands apart: it works on bits
// alone and touches no Value.
std::vector<ValueType> buildTable() {
  // The columns are name, storage kind, components per element, quaternion flag and matrix flag.
  // The flags matter where the rest is equal: quatf and float4 both hold four floats, matrix2d and
  // double4 both hold four doubles.
  std::vector<ValueType> t = {
      {"bool", Scalar::Bool, 1, false, false},        {"uchar", Scalar::UChar, 1, false, false},
      {"int", Scalar::Int, 1, false, false},          {"uint", Scalar::UInt, 1, false, false},
      {"int64", Scalar::Int64, 1, false, false},      {"uint64", Scalar::UInt64, 1, false, false},
      {"half", Scalar::Half, 1, false, false},        {"float", Scalar::Float, 1, false, false},
      {"double", Scalar::Double, 1, false, false},    {"timecode", Scalar::TimeCode, 1, false, false},
      {"string", Scalar::String, 1, false, false},    {"token", Scalar::Token, 1, false, false},
      {"asset", Scalar::Asset, 1, false, false},      {"dictionary", Scalar::Dictionary, 1, false, false},
      {"half2", Scalar::Half, 2, false, false},       {"half3", Scalar::Half, 3, false, false},
      {"half4", Scalar::Half, 4, false, false},       {"float2", Scalar::Float, 2, false, false},
      {"float3", Scalar::Float, 3, false, false},     {"float4", Scalar::Float, 4, false, false},
      {"double2", Scalar::Double, 2, false, false},   {"double3", Scalar::Double, 3, false, false},
      {"double4", Scalar::Double, 4, false, false},   {"int2", Scalar::Int, 2, false, false},
      {"int3", Scalar::Int, 3, false, false},         {"int4", Scalar::Int, 4, false, false},
      {"quath", Scalar::Half, 4, true, false},        {"quatf", Scalar::Float, 4, true, false},
      {"quatd", Scalar::Double, 4, true, false},      {"matrix2d", Scalar::Double, 4, false, true},
      {"matrix3d", Scalar::Double, 9, false, true},   {"matrix4d", Scalar::Double, 16, false, true},
      {"point3f", Scalar::Float, 3, false, false},    {"point3d", Scalar::Double, 3, false, false},
      {"normal3f", Scalar::Float, 3, false, false},   {"normal3d", Scalar::Double, 3, false, false},
      {"vector3f", Scalar::Float, 3, false, false},   {"vector3d", Scalar::Double, 3, false, false},
      {"color3f", Scalar::Float, 3, false, false},    {"color3d", Scalar::Double, 3, false, false},
      {"color4f", Scalar::Float, 4, false, false},    {"color4d", Scalar::Double, 4, false, false},
      {"texCoord2f", Scalar::Float, 2, false, false}, {"texCoord2d", Scalar::Double, 2, false, false},
      {"texCoord3f", Scalar::Float, 3, false, false}, {"texCoord3d", Scalar::Double, 3, false, false},
      {"frame4d", Scalar::Double, 16, false, true},
  };
  return t;
}

// Which storage alternative holds the components of a scalar kind.
size_t storageIndex(Scalar s) {
  // The numbers are positions in Value::Storage, so a change to the order of that variant has to
  // be repeated here.
  switch (s) {
  case Scalar::Bool:
  case Scalar::UChar:
  case Scalar::Int:
  case Scalar::UInt:
  // Kinds up to 32 bits are widened to int64; make checks their range, since the vector itself
  // would accept larger numbers.
  case Scalar::Int64: return 1;
  case Scalar::UInt64: return 2;
  case Scalar::Half: return 3;
  case Scalar::Float: return 4;
  case Scalar::Double:
  case Scalar::TimeCode: return 5;
  case Scalar::String:
  case Scalar::Token:
  case Scalar::Asset: return 6;
  case Scalar::Dictionary: return 7;
  }
  // Index 0 is the empty alternative. No enumerator leads here, so make refuses an empty Storage
  // for every type in the table.
  return 0;
}

// A dictionary counts as one component even when its pointer is null, which is why make tests for
// null separately.
size_t componentCount(const Value::Storage& s) {
  return std::visit(
      [](const auto& v) -> size_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return 0;
        else if constexpr (std::is_same_v<T, std::shared_ptr<const Dictionary>>)
          return 1;
        else
          return v.size();
      },
      s);
}

// The bounds of a scalar kind held as int64; one comparison pair per value,
// as arrays of millions are checked.
std::pair<int64_t, int64_t> intRange(Scalar s) {
  switch (s) {
  case Scalar::Bool: return {0, 1};
  case Scalar::UChar: return {0, 255};
  case Scalar::Int: return {INT32_MIN, INT32_MAX};
  case Scalar::UInt: return {0, static_cast<int64_t>(UINT32_MAX)};
  // The full range lets every int64 pass.
  default: return {INT64_MIN, INT64_MAX};
  }
}

bool allInRange(Scalar s, const std::vector<int64_t>& values) {
  const auto [lo, hi] = intRange(s);
  bool inside = true;
  // The loop does not stop at a bad value; the flag can only be cleared, never set again. An empty
  // vector is in range.
  for (int64_t v : values)
    inside &= v >= lo && v <= hi;
  return inside;
}

// Bit equality for reals, so that NaN equals itself and -0 differs from 0:
// two layers are equal exactly when they would be written alike.
template <typename T> bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
  // The sizes are compared first so that memcmp stays inside both buffers. Empty vectors skip it
  // because their data() may be null.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

} // namespace

const std::vector<ValueType>& valueTypes() {
  // Built on the first call and kept for the life of the program, so the row pointers held by
  // values stay valid and one type always has one address.
  static const std::vector<ValueType> table = buildTable();
  return table;
}

const ValueType* findValueType(const std::string& name) {
  for (const ValueType& t : valueTypes())
    if (name == t.name)
      return &t;
  return nullptr;
}

Value Value::make(const std::string& typeName, Storage components) {
  // A bare "[]" is not taken as an array; it is looked up as it stands and ends as an unknown
  // type.
  const bool array = typeName.size() > 2 && typeName.compare(typeName.size() - 2, 2, "[]") == 0;
  const ValueType* type = findValueType(array ? typeName.substr(0, typeName.size() - 2) : typeName);
  if (type == nullptr)
    throw std::invalid_argument("unknown value type '" + typeName + "'");
  if (array && type->scalar == Scalar::Dictionary)
    throw std::invalid_argument("no arrays of dictionaries");
  // The kind must match exactly, without conversion: "double" given a vector of floats throws.
  if (components.index() != storageIndex(type->scalar))
    throw std::invalid_argument("components of the wrong kind for '" + typeName + "'");
  const size_t count = componentCount(components);
  // An array needs whole elements, a scalar exactly one. With "float3[]", 12 floats pass as four
  // points and 10 throw; zero components make a valid empty array but not a valid "float3".
  if (array ? count % type->components != 0 : count != type->components)
    throw std::invalid_argument("wrong component count for '" + typeName + "'");
  if (const auto* ints = std::get_if<std::vector<int64_t>>(&components))
    if (!allInRange(type->scalar, *ints))
      throw std::invalid_argument("component out of range for '" + typeName + "'");
  if (const auto* dictionary = std::get_if<std::shared_ptr<const Dictionary>>(&components))
    if (*dictionary == nullptr)
      throw std::invalid_argument("null dictionary");
  // Nothing is built until all checks have passed, so a Value with a type always has matching
  // storage, which the readers below rely on.
  Value value;
  value.mType = type;
  value.mArray = array;
  value.mStorage = std::move(components);
  return value;
}

Value Value::fromBool(bool v) {
  return make("bool", std::vector<int64_t>{v ? 1 : 0});
}
Value Value::fromInt(int32_t v) {
  return make("int", std::vector<int64_t>{v});
}
Value Value::fromFloat(float v) {
  return make("float", std::vector<float>{v});
}
Value Value::fromDouble(double v) {
  return make("double", std::vector<double>{v});
}
Value Value::fromString(std::string v) {
  return make("string", std::vector<std::string>{std::move(v)});
}
Value Value::fromToken(std::string v) {
  return make("token", std::vector<std::string>{std::move(v)});
}
Value Value::fromAsset(std::string path) {
  return make("asset", std::vector<std::string>{std::move(path)});
}
Value Value::fromDictionary(Dictionary d) {
  return make("dictionary", std::make_shared<const Dictionary>(std::move(d)));
}

std::string Value::typeName() const {
  if (mType == nullptr)
    return std::string();
  return std::string(mType->name) + (mArray ? "[]" : "");
}

size_t Value::elementCount() const {
  if (mType == nullptr)
    return 0;
  // For example, a "point3f[]" of 12 floats has 12 / 3 = 4 elements, while a matrix4d counts as 1.
  return mArray ? componentCount(mStorage) / mType->components : 1;
}

bool Value::operator==(const Value& other) const {
  // Rows are compared by address, which works because they all come from the one table. A point3f
  // therefore differs from a float3 with the same numbers. Equal storage indices also keep the
  // std::get calls below from throwing.
  if (mType != other.mType || mArray != other.mArray || mStorage.index() != other.mStorage.index())
    return false;
  if (const auto* f = std::get_if<std::vector<float>>(&mStorage))
    return sameBits(*f, std::get<std::vector<float>>(other.mStorage));
  if (const auto* d = std::get_if<std::vector<double>>(&mStorage))
    return sameBits(*d, std::get<std::vector<double>>(other.mStorage));
  // The maps are compared, not the pointers. Nested values come back through this operator, so
  // reals inside dictionaries are compared by bits as well.
  if (const auto* dict = std::get_if<std::shared_ptr<const Dictionary>>(&mStorage))
    return **dict == *std::get<std::shared_ptr<const Dictionary>>(other.mStorage);
  return mStorage == other.mStorage;
}

uint16_t floatToHalf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  const uint32_t sign = (bits >> 16) & 0x8000u;
  const uint32_t exponent = (bits >> 23) & 0xFFu;
  uint32_t mantissa = bits & 0x7FFFFFu;
  // Infinity keeps a zero mantissa. For a NaN, bit 0x200 is forced on, since a payload held only
  // in the low 13 bits would be shifted out and leave infinity.
  if (exponent == 0xFF)
    return static_cast<uint16_t>(sign | 0x7C00u | (mantissa != 0 ? 0x200u | (mantissa >> 13) : 0u));
  // Changes the exponent bias from 127 to 15: 1.0f has exponent 127, so e is 15 and the result is
  // 0x3C00.
  const int e = static_cast<int>(exponent) - 127 + 15;
  if (e >= 31)
    return static_cast<uint16_t>(sign | 0x7C00u);
  if (e <= 0) {
    // Magnitudes below 2^-25 are less than half the smallest subnormal, 2^-24, and become a zero
    // that keeps its sign. Subnormal floats end here too, before the implicit bit is added.
    if (e < -10)
      return static_cast<uint16_t>(sign);
    mantissa |= 0x800000u;
    // The result counts units of 2^-24. For 2^-24 itself, e is -9 and the shift 23, so 0x800000
    // becomes 1. Rounding up from 0x3FF gives 0x400, which is already the smallest normal half.
    const int shift = 14 - e;
    uint32_t half = mantissa >> shift;
    const uint32_t rest = mantissa & ((1u << shift) - 1);
    const uint32_t halfway = 1u << (shift - 1);
    if (rest > halfway || (rest == halfway && (half & 1u)))
      ++half;
    return static_cast<uint16_t>(sign | half);
  }
  uint32_t half = (static_cast<uint32_t>(e) << 10) | (mantissa >> 13);
  // The 13 dropped bits decide the rounding, with 0x1000 as the tie. 65520 gives 0x7BFF with a
  // rest of 0x1000; the odd result is raised to 0x7C00, infinity.
  const uint32_t rest = mantissa & 0x1FFFu;
  if (rest > 0x1000u || (rest == 0x1000u && (half & 1u)))
    ++half; // may carry into the exponent, up to infinity, as rounding should
  return static_cast<uint16_t>(sign | half);
}

} // namespace usdio
