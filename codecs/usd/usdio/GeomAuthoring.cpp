//===- codecs/usd/usdio/GeomAuthoring.cpp - Geometry prims and their fields ===//
#include "codecs/usd/usdio/GeomAuthoring.h"

#include <algorithm>
#include <stdexcept>

namespace usdio {

namespace {

// Authors geometry fields on a stage's prims: a setter creates an attribute with a fixed name and
// type on the given prim, then stores its default value. Integer arrays pass through widened and
// setIntArray, because an int[] Value holds its elements as int64_t. Setters that return an
// AttributeSpec& hand back the attribute they created, so a caller can add to it. The topology
// setters do not call validateTopology, so a caller that wants counts and indices checked runs it
// separately.
std::vector<int64_t> widened(const std::vector<int32_t>& values) {
  return std::vector<int64_t>(values.begin(), values.end());
}

AttributeSpec& setIntArray(const Prim& prim, const std::string& name, const std::vector<int32_t>& values,
                           Variability variability = Variability::Varying) {
  AttributeSpec& attribute = prim.createAttribute(name, "int[]", false, variability);
  setDefault(attribute, Value::make("int[]", widened(values)));
  return attribute;
}

AttributeSpec& setUniformToken(const Prim& prim, const std::string& name, const std::string& token) {
  AttributeSpec& attribute = prim.createAttribute(name, "token", false, Variability::Uniform);
  setDefault(attribute, Value::fromToken(token));
  return attribute;
}

} // namespace

void setKind(const Prim& prim, const std::string& kind) {
  prim.spec().kind = kind;
}

Prim defineXform(Stage& stage, const Path& path) {
  return stage.definePrim(path, "Xform");
}
Prim defineMesh(Stage& stage, const Path& path) {
  return stage.definePrim(path, "Mesh");
}
Prim defineGeomSubset(Stage& stage, const Path& path) {
  return stage.definePrim(path, "GeomSubset");
}

AttributeSpec& setMeshPoints(const Prim& mesh, std::vector<float> xyz) {
  AttributeSpec& attribute = mesh.createAttribute("points", "point3f[]");
  setDefault(attribute, Value::make("point3f[]", std::move(xyz)));
  return attribute;
}

AttributeSpec& setFaceVertexCounts(const Prim& mesh, std::vector<int32_t> counts) {
  return setIntArray(mesh, "faceVertexCounts", counts);
}

AttributeSpec& setFaceVertexIndices(const Prim& mesh, std::vector<int32_t> indices) {
  return setIntArray(mesh, "faceVertexIndices", indices);
}

AttributeSpec& setSubdivisionScheme(const Prim& mesh, const std::string& scheme) {
  return setUniformToken(mesh, "subdivisionScheme", scheme);
}

// Stores the lows in box[0..2] and the highs in box[3..5]. The points (1, 2, 3) and (-1, 5, 0)
// give {-1, 2, 0, 1, 5, 3}.
void setExtent(const Prim& prim, const std::vector<float>& xyz) {
  if (xyz.size() < 3)
    return;
  // Seeding both corners with the first point, not with zeros, keeps the origin out of a box that
  // does not contain it.
  std::vector<float> box = {xyz[0], xyz[1], xyz[2], xyz[0], xyz[1], xyz[2]};
  // The bound i + 2 keeps all three reads inside the array; with 7 floats the loop visits 0 and 3
  // and ignores the leftover one.
  for (size_t i = 0; i + 2 < xyz.size(); i += 3)
    for (size_t axis = 0; axis < 3; ++axis) {
      box[axis] = std::min(box[axis], xyz[i + axis]);
      box[axis + 3] = std::max(box[axis + 3], xyz[i + axis]);
    }
  AttributeSpec& attribute = prim.createAttribute("extent", "float3[]");
  setDefault(attribute, Value::make("float3[]", std::move(box)));
}

// Stops at the first problem and reports it. Counts {4, 3} need exactly 7 indices, each from 0 to
// pointCount - 1.
TopologyCheck validateTopology(const std::vector<int32_t>& counts, const std::vector<int32_t>& indices,
                               size_t pointCount) {
  // Summed in 64 bits, since two large int32_t counts could already overflow 32.
  int64_t sum = 0;
  for (size_t face = 0; face < counts.size(); ++face) {
    // Tested before summing, because {5, -1} would otherwise add up to 4 and match four indices.
    if (counts[face] < 0)
      return {false, "face " + std::to_string(face) + " has the negative vertex count " + std::to_string(counts[face])};
    sum += counts[face];
  }
  if (sum != static_cast<int64_t>(indices.size()))
    return {false, "the face vertex counts sum to " + std::to_string(sum) + ", but there are " +
                       std::to_string(indices.size()) + " face vertex indices"};
  for (size_t i = 0; i < indices.size(); ++i)
    if (indices[i] < 0 || static_cast<size_t>(indices[i]) >= pointCount)
      return {false, "face vertex index " + std::to_string(i) + " is " + std::to_string(indices[i]) + ", outside the " +
                         std::to_string(pointCount) + " points"};
  return {};
}

AttributeSpec& createPrimvar(const Prim& prim, const std::string& name, const std::string& typeName,
                             const std::string& interpolation, Value value, const std::vector<int32_t>* indices) {
  const std::string full = "primvars:" + name;
  AttributeSpec& attribute = prim.createAttribute(full, typeName);
  setDefault(attribute, std::move(value));
  attribute.interpolation = interpolation;
  // A null pointer means the values are not indexed; an empty vector still authors an empty
  // ":indices" array. The reference taken above has to stay valid while this second attribute is
  // created.
  if (indices != nullptr)
    setIntArray(prim, full + ":indices", *indices);
  return attribute;
}

void makeMatrixXform(const Prim& prim, const std::vector<double>& rowMajor16) {
  AttributeSpec& transform = prim.createAttribute("xformOp:transform", "matrix4d");
  setDefault(transform, Value::make("matrix4d", rowMajor16));
  // USD applies only the ops listed in xformOpOrder, so without this attribute the matrix would be
  // ignored.
  AttributeSpec& order = prim.createAttribute("xformOpOrder", "token[]", false, Variability::Uniform);
  setDefault(order, Value::make("token[]", std::vector<std::string>{"xformOp:transform"}));
}

void applyAPISchema(const Prim& prim, const std::string& schema) {
  prim.spec().apiSchemas.prepend(schema);
}

void bindMaterial(const Prim& prim, const Path& material) {
  // Checked before the relationship is created, so a rejected path leaves the prim unchanged.
  if (!material.isPrimPath())
    throw std::invalid_argument("not a material prim path: '" + material.getText() + "'");
  // An explicit list replaces the targets of weaker layers instead of merging with them.
  prim.createRelationship("material:binding").targets.setExplicit({material});
}

Prim createMaterialBindSubset(Stage& stage, const Prim& mesh, const std::string& name, std::vector<int32_t> faces,
                              const Path& material) {
  Prim subset = defineGeomSubset(stage, mesh.getPath().appendChild(name));
  // getMaterialBindSubsets looks for exactly these two tokens; a different value in either hides
  // the subset from it.
  setUniformToken(subset, "elementType", "face");
  setUniformToken(subset, "familyName", "materialBind");
  setIntArray(subset, "indices", faces);
  bindMaterial(subset, material);
  return subset;
}

} // namespace usdio
