//===- codecs/alembic/abcio/Properties.cpp - Typed scalar and array properties
#include "codecs/alembic/abcio/Properties.h"

#include "codecs/alembic/abcio/Exception.h"

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "abcio writes numeric samples as the host's bytes, which must be little-endian"
#endif

namespace abcio {
namespace {

using Kind = PropertyNode::Kind;

// Turns typed values into raw bytes plus an element count and hands both to the archive as a
// property's sample. The typed classes fix kind, POD, extent and metadata in their constructors,
// which add the property to the parent; their set methods lay out the bytes and go through
// OTypedProperty::setBytes to the archive writer. A property is therefore registered before it has
// a sample. Scalar and array strings share one packing.
std::string joinedTexts(const std::vector<std::string>& values) {
  std::string bytes;
  for (const std::string& value : values) {
    bytes += value;
    // The NUL marks where a text ends, so {"ab", ""} packs into four bytes: a, b, NUL, NUL. An
    // empty list packs into no bytes.
    bytes.push_back('\0');
  }
  return bytes;
}

} // namespace

// Registers the property at once and shares ownership of the archive and the node, so it stays
// usable after the parent handle is gone. An unbound parent throws before anything is added.
OTypedProperty::OTypedProperty(const OCompoundProperty& parent, const std::string& name, Kind kind, Pod pod,
                               std::uint8_t extent, const MetaData& metaData) {
  if (!parent.valid())
    throw Exception("abcio: the parent compound is not bound to an archive");
  mNode = parent.mArchive->addProperty(*parent.mNode, name, kind, pod, extent, metaData);
  mArchive = parent.mArchive;
}

// Both sizes are forwarded as given, so callers must keep them in step: two elements of three
// 32-bit floats are 24 bytes with a count of 2. A default-constructed property has no node and
// throws.
void OTypedProperty::setBytes(const void* bytes, std::size_t byteCount, std::size_t count) {
  if (!mNode)
    throw Exception("abcio: the property is not bound to an archive");
  mArchive->setSample(*mNode, bytes, byteCount, count);
}

const std::string& OTypedProperty::getName() const {
  if (!mNode)
    throw Exception("abcio: the property is not bound to an archive");
  return mNode->name;
}

OStringProperty::OStringProperty(const OCompoundProperty& parent, const std::string& name)
    : OTypedProperty(parent, name, Kind::Scalar, Pod::String, 1, {}) {}
void OStringProperty::set(const std::string& value) {
  // Even an empty value yields one byte, the NUL, and counts as one element.
  const std::string bytes = joinedTexts({value});
  setBytes(bytes.data(), bytes.size(), 1);
}

ODoubleProperty::ODoubleProperty(const OCompoundProperty& parent, const std::string& name)
    : OTypedProperty(parent, name, Kind::Scalar, Pod::Float64, 1, {}) {}
void ODoubleProperty::set(double value) {
  setBytes(&value, sizeof value, 1);
}

OBoolProperty::OBoolProperty(const OCompoundProperty& parent, const std::string& name)
    : OTypedProperty(parent, name, Kind::Scalar, Pod::Bool, 1, {}) {}
void OBoolProperty::set(bool value) {
  // Fixes the stored form to one byte of 0 or 1, whatever the size of bool on the host.
  const std::uint8_t byte = value ? 1 : 0;
  setBytes(&byte, 1, 1);
}

OInt32Property::OInt32Property(const OCompoundProperty& parent, const std::string& name)
    : OTypedProperty(parent, name, Kind::Scalar, Pod::Int32, 1, {}) {}
void OInt32Property::set(std::int32_t value) {
  setBytes(&value, sizeof value, 1);
}

OUInt16Property::OUInt16Property(const OCompoundProperty& parent, const std::string& name)
    : OTypedProperty(parent, name, Kind::Scalar, Pod::UInt16, 1, {}) {}
void OUInt16Property::set(std::uint16_t value) {
  setBytes(&value, sizeof value, 1);
}

// Extent 6 makes the whole box a single element, which is why both setters pass a count of 1.
OBox3dProperty::OBox3dProperty(const OCompoundProperty& parent, const std::string& name)
    : OTypedProperty(parent, name, Kind::Scalar, Pod::Float64, 6, {{"interpretation", "box"}}) {}
void OBox3dProperty::set(const double (&minMax)[6]) {
  // The parameter is a reference to an array, so sizeof gives all 48 bytes; a plain pointer
  // parameter would give only the pointer's size.
  setBytes(minMax, sizeof minMax, 1);
}
void OBox3dProperty::set(const std::array<double, 6>& minMax) {
  setBytes(minMax.data(), sizeof minMax, 1);
}

OStringArrayProperty::OStringArrayProperty(const OCompoundProperty& parent, const std::string& name)
    : OTypedProperty(parent, name, Kind::Array, Pod::String, 1, {}) {}
void OStringArrayProperty::set(const std::vector<std::string>& values) {
  const std::string bytes = joinedTexts(values);
  // The count is the number of texts, not of bytes: {"a", "bc"} is five bytes and a count of 2.
  setBytes(bytes.data(), bytes.size(), values.size());
}

ODoubleArrayProperty::ODoubleArrayProperty(const OCompoundProperty& parent, const std::string& name)
    : OTypedProperty(parent, name, Kind::Array, Pod::Float64, 1, {}) {}
void ODoubleArrayProperty::set(const double* values, std::size_t count) {
  setBytes(values, count * sizeof(double), count);
}

OBoolArrayProperty::OBoolArrayProperty(const OCompoundProperty& parent, const std::string& name)
    : OTypedProperty(parent, name, Kind::Array, Pod::Bool, 1, {}) {}
void OBoolArrayProperty::set(const std::uint8_t* values, std::size_t count) {
  // One byte per element makes the byte count equal to the element count.
  setBytes(values, count, count);
}

OInt32ArrayProperty::OInt32ArrayProperty(const OCompoundProperty& parent, const std::string& name)
    : OTypedProperty(parent, name, Kind::Array, Pod::Int32, 1, {}) {}
void OInt32ArrayProperty::set(const std::int32_t* values, std::size_t count) {
  setBytes(values, count * sizeof(std::int32_t), count);
}

} // namespace abcio
