//===- codecs/fbx/fbxio/Property.h - One typed value of an FBX record ------===//
#ifndef VRD_CODECS_FBX_FBXIO_PROPERTY_H
#define VRD_CODECS_FBX_FBXIO_PROPERTY_H

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fbxio {

/// The type codes of FBX record properties, as the binary form writes them.
enum class PropertyType : char {
  Int16 = 'Y',
  Bool = 'C',
  Int32 = 'I',
  Float = 'F',
  Double = 'D',
  Int64 = 'L',
  String = 'S',
  Raw = 'R',
  BoolArray = 'b',
  Int32Array = 'i',
  Int64Array = 'l',
  FloatArray = 'f',
  DoubleArray = 'd',
};

/// How an array is stored in a binary file. Automatic compresses above
/// ARRAY_COMPRESSION_THRESHOLD bytes; a reader records what it found.
enum class ArrayEncoding : uint8_t { Automatic, Raw, Zlib };

/// Arrays whose raw data exceed this many bytes are zlib-compressed by the
/// binary writer unless the property forces an encoding. Small arrays gain
/// nothing from deflate's framing.
inline constexpr size_t ARRAY_COMPRESSION_THRESHOLD = 128;

/// One property of a record. S holds UTF-8 (or any bytes; binary names
/// carry "\x00\x01"), R raw bytes; b arrays hold one byte per element.
class Property {
public:
  using Value = std::variant<int16_t, bool, int32_t, float, double, int64_t, std::string, std::vector<uint8_t>,
                             std::vector<int32_t>, std::vector<int64_t>, std::vector<float>, std::vector<double>>;

  Property() : Property(int32_t{0}) {}
  explicit Property(int16_t v) : mType(PropertyType::Int16), mValue(v) {}
  explicit Property(bool v) : mType(PropertyType::Bool), mValue(v) {}
  explicit Property(int32_t v) : mType(PropertyType::Int32), mValue(v) {}
  explicit Property(float v) : mType(PropertyType::Float), mValue(v) {}
  explicit Property(double v) : mType(PropertyType::Double), mValue(v) {}
  explicit Property(int64_t v) : mType(PropertyType::Int64), mValue(v) {}
  explicit Property(std::string v) : mType(PropertyType::String), mValue(std::move(v)) {}
  explicit Property(const char* v) : Property(std::string(v)) {}
  explicit Property(std::vector<uint8_t> v) : mType(PropertyType::BoolArray), mValue(std::move(v)) {}
  explicit Property(std::vector<int32_t> v) : mType(PropertyType::Int32Array), mValue(std::move(v)) {}
  explicit Property(std::vector<int64_t> v) : mType(PropertyType::Int64Array), mValue(std::move(v)) {}
  explicit Property(std::vector<float> v) : mType(PropertyType::FloatArray), mValue(std::move(v)) {}
  explicit Property(std::vector<double> v) : mType(PropertyType::DoubleArray), mValue(std::move(v)) {}

  /// An R property holding the given bytes.
  static Property raw(std::string bytes);

  PropertyType type() const { return mType; }
  const Value& value() const { return mValue; }
  bool isArray() const;
  bool isInteger() const;
  bool isReal() const;

  /// The value of Y, C, I or L widened; 0 for other types.
  int64_t asInt64() const;
  /// The value of any scalar number type as a double; 0 for others.
  double asDouble() const;
  /// S and R bytes; empty for other types.
  std::string_view asString() const;
  /// The elements of a number array (or a scalar number) as doubles.
  std::vector<double> asDoubles() const;
  /// The elements of an integer array (or a scalar integer) as int64.
  std::vector<int64_t> asInt64s() const;
  /// The number of array elements; 1 for a scalar.
  size_t elementCount() const;

  ArrayEncoding encoding() const { return mEncoding; }
  void setEncoding(ArrayEncoding encoding) { mEncoding = encoding; }

  /// Equal type and value, floating point compared bit for bit. The array
  /// encoding is not part of the value.
  friend bool operator==(const Property& a, const Property& b);
  friend bool operator!=(const Property& a, const Property& b) { return !(a == b); }

private:
  PropertyType mType;
  Value mValue;
  ArrayEncoding mEncoding = ArrayEncoding::Automatic;
};

/// The size in bytes of one element of an array type, 0 for other types.
size_t arrayElementSize(PropertyType type);

/// True for the thirteen type codes of the format.
bool isKnownPropertyType(char code);

} // namespace fbxio

#endif
