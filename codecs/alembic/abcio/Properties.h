//===- codecs/alembic/abcio/Properties.h - Typed scalar and array properties //
//
// Each property holds one sample in the default (static) time sampling.
// Numeric samples are written as the host's little-endian bytes; strings as
// UTF-8 texts each followed by one NUL; bools as one byte per element,
// copied as given.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_ALEMBIC_ABCIO_PROPERTIES_H
#define VRD_CODECS_ALEMBIC_ABCIO_PROPERTIES_H

#include "codecs/alembic/abcio/ArchiveWriter.h"
#include "codecs/alembic/abcio/Objects.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace abcio {

/// A scalar or array property of one POD and extent, set from raw bytes.
class OTypedProperty {
public:
  OTypedProperty() = default;
  OTypedProperty(const OCompoundProperty& parent, const std::string& name, PropertyNode::Kind kind, Pod pod,
                 std::uint8_t extent, const MetaData& metaData);

  /// \p count elements (values of extent components) in \p bytes.
  void setBytes(const void* bytes, std::size_t byteCount, std::size_t count);
  const std::string& getName() const;

private:
  std::shared_ptr<ArchiveWriter> mArchive;
  std::shared_ptr<PropertyNode> mNode;
};

class OStringProperty : public OTypedProperty {
public:
  OStringProperty(const OCompoundProperty& parent, const std::string& name);
  void set(const std::string& value);
};

class ODoubleProperty : public OTypedProperty {
public:
  ODoubleProperty(const OCompoundProperty& parent, const std::string& name);
  void set(double value);
};

class OBoolProperty : public OTypedProperty {
public:
  OBoolProperty(const OCompoundProperty& parent, const std::string& name);
  void set(bool value);
};

class OInt32Property : public OTypedProperty {
public:
  OInt32Property(const OCompoundProperty& parent, const std::string& name);
  void set(std::int32_t value);
};

class OUInt16Property : public OTypedProperty {
public:
  OUInt16Property(const OCompoundProperty& parent, const std::string& name);
  void set(std::uint16_t value);
};

/// Box3d: minimum then maximum corner, six doubles, interpretation "box".
class OBox3dProperty : public OTypedProperty {
public:
  OBox3dProperty() = default;
  OBox3dProperty(const OCompoundProperty& parent, const std::string& name);
  void set(const double (&minMax)[6]);
  void set(const std::array<double, 6>& minMax);
};

class OStringArrayProperty : public OTypedProperty {
public:
  OStringArrayProperty(const OCompoundProperty& parent, const std::string& name);
  void set(const std::vector<std::string>& values);
};

class ODoubleArrayProperty : public OTypedProperty {
public:
  ODoubleArrayProperty(const OCompoundProperty& parent, const std::string& name);
  void set(const double* values, std::size_t count);
};

class OBoolArrayProperty : public OTypedProperty {
public:
  OBoolArrayProperty(const OCompoundProperty& parent, const std::string& name);
  /// One byte per element, written as given.
  void set(const std::uint8_t* values, std::size_t count);
};

class OInt32ArrayProperty : public OTypedProperty {
public:
  OInt32ArrayProperty(const OCompoundProperty& parent, const std::string& name);
  void set(const std::int32_t* values, std::size_t count);
};

} // namespace abcio

#endif
