//===- codecs/usd/usdio/SchemaTypes.cpp - Prim types and what they derive from ===//
#include "codecs/usd/usdio/SchemaTypes.h"

#include <string_view>
#include <utility>

namespace usdio {

namespace {

// Each type with its base; "Typed" is the root.
constexpr std::pair<std::string_view, std::string_view> kBases[] = {
    {"Imageable", "Typed"},       {"Scope", "Imageable"},
    {"Xformable", "Imageable"},   {"Xform", "Xformable"},
    {"Camera", "Xformable"},      {"Boundable", "Xformable"},
    {"Gprim", "Boundable"},       {"PointInstancer", "Boundable"},
    {"PointBased", "Gprim"},      {"Mesh", "PointBased"},
    {"Points", "PointBased"},     {"TetMesh", "PointBased"},
    {"NurbsPatch", "PointBased"}, {"Curves", "PointBased"},
    {"BasisCurves", "Curves"},    {"NurbsCurves", "Curves"},
    {"HermiteCurves", "Curves"},  {"Cube", "Gprim"},
    {"Sphere", "Gprim"},          {"Cylinder", "Gprim"},
    {"Cylinder_1", "Gprim"},      {"Cone", "Gprim"},
    {"Capsule", "Gprim"},         {"Capsule_1", "Gprim"},
    {"Plane", "Gprim"},           {"GeomSubset", "Typed"},
    {"Shader", "Typed"},          {"NodeGraph", "Typed"},
    {"Material", "NodeGraph"},
};

std::string_view baseOf(std::string_view type) {
  for (const auto& [derived, base] : kBases)
    if (derived == type)
      return base;
  return std::string_view();
}

} // namespace

bool isSchemaA(const std::string& typeName, const std::string& schema) {
  if (typeName.empty() || schema.empty())
    return false;
  std::string_view type = typeName;
  // The table has no loops; its length bounds the walk all the same.
  for (size_t steps = 0; !type.empty() && steps <= std::size(kBases); ++steps) {
    if (type == schema)
      return true;
    type = baseOf(type);
  }
  return false;
}

} // namespace usdio
