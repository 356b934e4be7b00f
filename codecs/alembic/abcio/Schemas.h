//===- codecs/alembic/abcio/Schemas.h - Transforms, meshes, points, materials //
//
// The geometry and material objects the Alembic plug-in writes, with the
// schema metadata and property names readers look for. Each schema takes
// one sample. Geometry parameters are written unindexed.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_ALEMBIC_ABCIO_SCHEMAS_H
#define VRD_CODECS_ALEMBIC_ABCIO_SCHEMAS_H

#include "codecs/alembic/abcio/Properties.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace abcio {

enum class GeometryScope : std::uint8_t { Vertex, FaceVarying };

/// One transform sample: a single translate or a single matrix operation.
class XformSample {
public:
  void setTranslation(double x, double y, double z);
  /// Sixteen doubles, row by row as the matrix is stored.
  void setMatrix(const std::array<double, 16>& matrix);

  std::vector<std::uint8_t> mOperations;
  std::vector<double> mValues;
};

class OXformSchema {
public:
  void set(const XformSample& sample);
  /// ".childBnds", created on first use.
  OBox3dProperty getChildBoundsProperty();

  OCompoundProperty mCompound;
  OBox3dProperty mChildBounds;
  bool mHasChildBounds = false;
};

class OXform : public OObject {
public:
  OXform(const OObject& parent, const std::string& name);
  OXformSchema& getSchema() { return mSchema; }

private:
  OXformSchema mSchema;
};

/// An unindexed two-component float parameter (texture coordinates).
class OV2fGeomParam {
public:
  OV2fGeomParam(const OCompoundProperty& parent, const std::string& name, GeometryScope scope,
                std::size_t arrayExtent = 1);
  /// \p count pairs of floats.
  void set(const float* pairs, std::size_t count);

private:
  OTypedProperty mProperty;
};

class OPolyMeshSchema {
public:
  struct Sample {
    const float* positions = nullptr; ///< triples
    std::size_t positionCount = 0;
    const std::int32_t* faceIndices = nullptr;
    std::size_t faceIndexCount = 0;
    const std::int32_t* faceCounts = nullptr;
    std::size_t faceCount = 0;
    const float* normals = nullptr; ///< face-varying triples
    std::size_t normalCount = 0;
    const float* uvs = nullptr; ///< face-varying pairs; none when null
    std::size_t uvCount = 0;
    std::array<double, 6> selfBounds{};
  };

  void set(const Sample& sample);
  OCompoundProperty getArbGeomParams();
  OCompoundProperty getUserProperties();

  OCompoundProperty mCompound;
  OBox3dProperty mSelfBounds;
  OCompoundProperty mArbGeomParams;
  OCompoundProperty mUserProperties;
};

class OPolyMesh : public OObject {
public:
  OPolyMesh(const OObject& parent, const std::string& name);
  OPolyMeshSchema& getSchema() { return mSchema; }

private:
  OPolyMeshSchema mSchema;
};

class OPointsSchema {
public:
  struct Sample {
    const float* positions = nullptr; ///< triples
    std::size_t positionCount = 0;
    const std::uint64_t* ids = nullptr;
    std::size_t idCount = 0;
    std::array<double, 6> selfBounds{};
  };

  /// Positions, ids and self bounds; no velocities and no widths.
  void set(const Sample& sample);
  OCompoundProperty getUserProperties();

  OCompoundProperty mCompound;
  OBox3dProperty mSelfBounds;
  OCompoundProperty mUserProperties;
};

class OPoints : public OObject {
public:
  OPoints(const OObject& parent, const std::string& name);
  OPointsSchema& getSchema() { return mSchema; }

private:
  OPointsSchema mSchema;
};

class OMaterialSchema {
public:
  /// Names the shader of \p target and \p type; the names are written as
  /// ".shaderNames" ("target.type", shader name pairs) when the archive closes.
  void setShader(const std::string& target, const std::string& type, const std::string& shaderName);
  /// The compound "target.type.params", created on first use.
  OCompoundProperty getShaderParameters(const std::string& target, const std::string& type);

  OCompoundProperty mCompound;
  std::shared_ptr<std::vector<std::string>> mShaderNames;
  std::vector<std::pair<std::string, OCompoundProperty>> mParameters;
};

class OMaterial : public OObject {
public:
  OMaterial(const OObject& parent, const std::string& name);
  OMaterialSchema& getSchema() { return mSchema; }

private:
  OMaterialSchema mSchema;
};

} // namespace abcio

#endif
