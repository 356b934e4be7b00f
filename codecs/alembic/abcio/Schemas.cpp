//===- codecs/alembic/abcio/Schemas.cpp - Transforms, meshes, points, materials
#include "codecs/alembic/abcio/Schemas.h"

#include "codecs/alembic/abcio/Exception.h"

namespace abcio {
namespace {

using Kind = PropertyNode::Kind;

// Builds transform, mesh, point and material objects as an archive object plus one schema
// compound, both tagged with the schema's name. The object constructors create the compound, and
// the schemas' set methods then add properties with fixed names to it and fill them. Optional
// compounds and child bounds are created only when asked for. Materials differ: shader names
// collect in a shared list that a finisher writes when the archive closes.
const char* scopeName(GeometryScope scope) {
  return scope == GeometryScope::FaceVarying ? "fvr" : "vtx";
}

// Describes a float parameter, as podName is fixed. The array extent is stated only above 1: a
// plain uv parameter gets podExtent "2" and no arrayExtent key.
MetaData geomParamMetaData(const char* interpretation, GeometryScope scope, int podExtent, std::size_t arrayExtent) {
  MetaData metaData{{"geoScope", scopeName(scope)},
                    {"interpretation", interpretation},
                    {"isGeomParam", "true"},
                    {"podExtent", std::to_string(podExtent)},
                    {"podName", "float32_t"}};
  if (arrayExtent > 1)
    metaData["arrayExtent"] = std::to_string(arrayExtent);
  return metaData;
}

// The title joins schema and compound name, as in "AbcGeom_PolyMesh_v1:.geom", so the compound
// passed here must be the one the constructor then creates. An empty base type leaves its key out.
MetaData objectMetaData(const std::string& schema, const std::string& baseType, const std::string& compound) {
  MetaData metaData{{"schema", schema}, {"schemaObjTitle", schema + ":" + compound}};
  if (!baseType.empty())
    metaData["schemaBaseType"] = baseType;
  return metaData;
}

MetaData compoundMetaData(const std::string& schema, const std::string& baseType) {
  MetaData metaData{{"schema", schema}};
  if (!baseType.empty())
    metaData["schemaBaseType"] = baseType;
  return metaData;
}

// Filling the slot makes later calls return the same compound instead of adding a second one under
// that name. A compound nobody asks for is never added.
OCompoundProperty lazyCompound(OCompoundProperty& slot, const OCompoundProperty& parent, const char* name) {
  if (!slot.valid())
    slot = OCompoundProperty(parent, name);
  return slot;
}

void setFloatArray(const OCompoundProperty& parent, const std::string& name, std::uint8_t extent,
                   const MetaData& metaData, const float* values, std::size_t count) {
  OTypedProperty property(parent, name, Kind::Array, Pod::Float32, extent, metaData);
  // The count is in elements, the size in bytes: 4 points of extent 3 are 48 bytes with a count of
  // 4.
  property.setBytes(values, count * extent * sizeof(float), count);
}

void setPositions(const OCompoundProperty& parent, const float* triples, std::size_t count) {
  setFloatArray(parent, "P", 3, {{"geoScope", "vtx"}, {"interpretation", "point"}}, triples, count);
}

void setInt32Array(const OCompoundProperty& parent, const std::string& name, const std::int32_t* values,
                   std::size_t count) {
  OInt32ArrayProperty property(parent, name);
  property.set(values, count);
}

const char* const kXform = "AbcGeom_Xform_v3";
const char* const kPolyMesh = "AbcGeom_PolyMesh_v1";
const char* const kPoints = "AbcGeom_Points_v1";
const char* const kGeomBase = "AbcGeom_GeomBase_v1";
const char* const kMaterial = "AbcMaterial_Material_v1";

// Operation codes carry the operation type in the high nibble and the
// hint (0 for both kinds used here) in the low one.
constexpr std::uint8_t kTranslateOperation = 1 << 4;
// The two codes come to 16 for a translation and 48 for a matrix.
constexpr std::uint8_t kMatrixOperation = 3 << 4;

} // namespace

// Replaces both lists, so the last setter called wins and operations never accumulate. The
// operation and its three values must change together, because OXformSchema::set writes them as a
// pair.
void XformSample::setTranslation(double x, double y, double z) {
  mOperations = {kTranslateOperation};
  mValues = {x, y, z};
}

void XformSample::setMatrix(const std::array<double, 16>& matrix) {
  mOperations = {kMatrixOperation};
  mValues.assign(matrix.begin(), matrix.end());
}

// Adds the properties on each call, so a schema is meant to be set once.
void OXformSchema::set(const XformSample& sample) {
  // A sample on which no setter was called is rejected before any property is added.
  if (sample.mOperations.empty())
    throw Exception("abcio: a transform sample needs one operation");
  OBoolProperty inherits(mCompound, ".inherits");
  inherits.set(true);
  // The list lengths become extents, and each property holds one element. A translation gives
  // ".ops" extent 1 and ".vals" extent 3; a matrix gives 1 and 16, so the narrowing to one byte
  // loses nothing.
  OTypedProperty operations(mCompound, ".ops", Kind::Scalar, Pod::UInt8,
                            static_cast<std::uint8_t>(sample.mOperations.size()), {});
  operations.setBytes(sample.mOperations.data(), sample.mOperations.size(), 1);
  OTypedProperty values(mCompound, ".vals", Kind::Scalar, Pod::Float64,
                        static_cast<std::uint8_t>(sample.mValues.size()), {});
  values.setBytes(sample.mValues.data(), sample.mValues.size() * sizeof(double), 1);
}

// The separate flag records creation, since a box property offers no way to ask whether it is
// bound. The returned copy refers to the same node, so setting it fills the schema's property.
OBox3dProperty OXformSchema::getChildBoundsProperty() {
  if (!mHasChildBounds) {
    mChildBounds = OBox3dProperty(mCompound, ".childBnds");
    mHasChildBounds = true;
  }
  return mChildBounds;
}

OXform::OXform(const OObject& parent, const std::string& name)
    : OObject(parent, name, objectMetaData(kXform, "", ".xform")) {
  // Runs in the body because getProperties needs the base object to be constructed first.
  mSchema.mCompound = OCompoundProperty(getProperties(), ".xform", compoundMetaData(kXform, ""));
}

OV2fGeomParam::OV2fGeomParam(const OCompoundProperty& parent, const std::string& name, GeometryScope scope,
                             std::size_t arrayExtent)
    : mProperty(parent, name, Kind::Array, Pod::Float32, 2, geomParamMetaData("vector", scope, 2, arrayExtent)) {}

void OV2fGeomParam::set(const float* pairs, std::size_t count) {
  // Counts pairs, so three pairs are 24 bytes with a count of 3.
  mProperty.setBytes(pairs, count * 2 * sizeof(float), count);
}

// Expects the bounds property made by the OPolyMesh constructor; on a schema built alone the
// compound is unbound and the first step throws.
void OPolyMeshSchema::set(const Sample& sample) {
  setPositions(mCompound, sample.positions, sample.positionCount);
  setInt32Array(mCompound, ".faceIndices", sample.faceIndices, sample.faceIndexCount);
  setInt32Array(mCompound, ".faceCounts", sample.faceCounts, sample.faceCount);
  // Null leaves the property out altogether, whereas a non-null pointer with a zero count still
  // adds an empty one. The same holds for the texture coordinates below.
  if (sample.normals != nullptr)
    setFloatArray(mCompound, "N", 3, geomParamMetaData("normal", GeometryScope::FaceVarying, 3, 1), sample.normals,
                  sample.normalCount);
  if (sample.uvs != nullptr)
    OV2fGeomParam(mCompound, "uv", GeometryScope::FaceVarying).set(sample.uvs, sample.uvCount);
  mSelfBounds.set(sample.selfBounds);
}

OCompoundProperty OPolyMeshSchema::getArbGeomParams() {
  return lazyCompound(mArbGeomParams, mCompound, ".arbGeomParams");
}

OCompoundProperty OPolyMeshSchema::getUserProperties() {
  return lazyCompound(mUserProperties, mCompound, ".userProperties");
}

OPolyMesh::OPolyMesh(const OObject& parent, const std::string& name)
    : OObject(parent, name, objectMetaData(kPolyMesh, kGeomBase, ".geom")) {
  mSchema.mCompound = OCompoundProperty(getProperties(), ".geom", compoundMetaData(kPolyMesh, kGeomBase));
  // Created here rather than in set, so ".selfBnds" is added before the positions and the other
  // sample properties.
  mSchema.mSelfBounds = OBox3dProperty(mSchema.mCompound, ".selfBnds");
}

void OPointsSchema::set(const Sample& sample) {
  setPositions(mCompound, sample.positions, sample.positionCount);
  // Unlike a mesh's normals, the ids are added even when there are none, as an empty array.
  OTypedProperty ids(mCompound, ".pointIds", Kind::Array, Pod::UInt64, 1, {});
  ids.setBytes(sample.ids, sample.idCount * sizeof(std::uint64_t), sample.idCount);
  mSelfBounds.set(sample.selfBounds);
}

OCompoundProperty OPointsSchema::getUserProperties() {
  return lazyCompound(mUserProperties, mCompound, ".userProperties");
}

OPoints::OPoints(const OObject& parent, const std::string& name)
    : OObject(parent, name, objectMetaData(kPoints, kGeomBase, ".geom")) {
  mSchema.mCompound = OCompoundProperty(getProperties(), ".geom", compoundMetaData(kPoints, kGeomBase));
  mSchema.mSelfBounds = OBox3dProperty(mSchema.mCompound, ".selfBnds");
}

// Adds two consecutive entries, so the list length is always twice the number of calls. Nothing
// reaches the archive yet, and repeating a target and type appends another pair rather than
// replacing the first.
void OMaterialSchema::setShader(const std::string& target, const std::string& type, const std::string& shaderName) {
  mShaderNames->push_back(target + "." + type);
  mShaderNames->push_back(shaderName);
}

// Looks the full name up in the compounds made so far and creates one only on a miss. Target "a"
// and type "b" give "a.b.params", and asking again returns a handle to that same compound.
OCompoundProperty OMaterialSchema::getShaderParameters(const std::string& target, const std::string& type) {
  const std::string name = target + "." + type + ".params";
  for (const auto& [known, compound] : mParameters)
    if (known == name)
      return compound;
  mParameters.emplace_back(name, OCompoundProperty(mCompound, name));
  return mParameters.back().second;
}

OMaterial::OMaterial(const OObject& parent, const std::string& name)
    : OObject(parent, name, objectMetaData(kMaterial, "", ".material")) {
  mSchema.mCompound = OCompoundProperty(getProperties(), ".material", compoundMetaData(kMaterial, ""));
  // Shared with the finisher below, so the names outlive this object if it is destroyed before the
  // archive closes.
  mSchema.mShaderNames = std::make_shared<std::vector<std::string>>();
  // The archive owns the finisher: it holds the compound, never the archive.
  std::shared_ptr<PropertyNode> compound = mSchema.mCompound.mNode;
  auto names = mSchema.mShaderNames;
  // Captures the pointers by value: names added later through setShader are still seen at closing
  // time. Capturing the archive as well would make it own itself through the finisher and never be
  // released.
  mArchive->atClose([compound, names](ArchiveWriter& writer) {
    // A material that was given no shader gets no ".shaderNames" property at all.
    if (names->empty())
      return;
    std::string bytes;
    for (const std::string& text : *names) {
      bytes += text;
      bytes.push_back('\0');
    }
    auto property = writer.addProperty(*compound, ".shaderNames", PropertyNode::Kind::Array, Pod::String, 1, {});
    // Counts texts, two for each setShader call, so one shader is written with a count of 2.
    writer.setSample(*property, bytes.data(), bytes.size(), names->size());
  });
}

} // namespace abcio
