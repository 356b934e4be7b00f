//===- core/assets/BuiltinMeshes.cpp - Meshes of the built-in geometries --===//
#include "core/assets/BuiltinMeshes.h"

#include "core/assets/BuiltinAssets.h"
#include "core/textures/TextureImpl.h"
#include "util/GeometryUtils.h"
#include "util/Matrix.h"
#include "util/StringConversion.h"
#include "util/mesh/PrimitiveMeshes.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <stdexcept>

namespace vrdx {

namespace {

// Rotation about one axis, stored column by column for column vectors. The
// sines and cosines of multiples of 90 degrees are exact, so the rotated
// coordinates are too.
util::Matrix<double> rotation(int axis, double degrees) {
  const double c = util::cosDeg(degrees);
  const double s = util::sinDeg(degrees);
  const int i = (axis + 1) % 3;
  const int j = (axis + 2) % 3;
  util::Matrix<double> m;
  m.at(i, i) = c;
  m.at(i, j) = -s;
  m.at(j, i) = s;
  m.at(j, j) = c;
  return m;
}

// (x, y, z) -> (x, -z, y): the ZX plane onto the XY plane.
const util::Matrix<double>& zxToXY() {
  static const util::Matrix<double> m = rotation(0, 90.0);
  return m;
}

// (x, y, z) -> (y, -x, z): the ZX plane onto the YZ plane.
const util::Matrix<double>& zxToYZ() {
  static const util::Matrix<double> m = rotation(2, -90.0);
  return m;
}

const wchar_t* fixedName(BuiltinGeometryKind kind) {
  switch (kind) {
  case BuiltinGeometryKind::Cube: return L"cube";
  case BuiltinGeometryKind::CubeNoTex: return L"cube:notex";
  case BuiltinGeometryKind::QuadXY: return L"quad_xy";
  case BuiltinGeometryKind::QuadYZ: return L"quad_yz";
  case BuiltinGeometryKind::QuadZX: return L"quad_zx";
  case BuiltinGeometryKind::UnknownAsset: return L"unknownasset";
  case BuiltinGeometryKind::Donut: return L"donut";
  case BuiltinGeometryKind::Point: return L"point";
  default: return nullptr;
  }
}

std::unique_ptr<util::Mesh> makePoint(const std::string& meshName) {
  auto mesh = std::make_unique<util::PointMesh>(meshName);
  mesh->mVertexCoords.emplace_back(0.0, 0.0, 0.0);
  mesh->mPoints.emplace_back(0u, util::Vector3<double>(0.0, 0.0, 0.0));
  return mesh;
}

// The textured cube with the "unknownasset.png" image as item 0 of the
// diffuse map. Called under the geometry lock; takes the texture lock.
std::unique_ptr<util::Mesh> makePlaceholder(const std::string& meshName) {
  const util::Shader& shader = util::Shader::getDefaultShader();
  util::Material material(shader);
  const std::wstring textureText = L"builtin:unknownasset.png";
  const std::shared_ptr<Texture> texture = BuiltinAssets::getBuiltinTexture(URI::create(textureText));
  const auto& storage = dynamic_cast<const TextureImpl&>(*texture).getStorage();
  material.setTextureArrayItem(shader.getKeyIndex(L"diffuseMap"), 0, storage, textureText);
  const util::CubeMesh cube(meshName);
  return std::make_unique<util::Mesh>(cube, material);
}

std::unique_ptr<util::Mesh> makeDisk(const std::string& meshName, uint64_t sides, const util::Matrix<double>* onto) {
  auto mesh = std::make_unique<util::DiskMesh>(meshName, sides);
  if (onto != nullptr)
    mesh->transform(*onto);
  return mesh;
}

} // namespace

std::string fixedGeometryMeshName(BuiltinGeometryKind kind) {
  const wchar_t* name = fixedName(kind);
  return name == nullptr ? std::string() : URIUtils::createBuiltinURI(name)->string();
}

std::unique_ptr<util::Mesh> makeBuiltinMesh(const BuiltinGeometryName& name, const std::string& meshName) {
  switch (name.kind) {
  case BuiltinGeometryKind::Cube: return std::make_unique<util::CubeMesh>(meshName);
  case BuiltinGeometryKind::CubeNoTex:
    return std::make_unique<util::CubeMeshNoTex>(meshName, util::Vector3<double>(0.0, 0.0, 0.0),
                                                 util::Vector3<double>(1.0, 1.0, 1.0));
  case BuiltinGeometryKind::Sphere:
    return std::make_unique<util::SphereMesh>(meshName, std::make_pair(name.first, name.second));
  case BuiltinGeometryKind::Cylinder: return std::make_unique<util::CylinderMesh>(meshName, name.first);
  case BuiltinGeometryKind::Cone: return std::make_unique<util::ConeMesh>(meshName, name.first);
  case BuiltinGeometryKind::QuadXY: return std::make_unique<util::Mesh>(util::QuadMesh(meshName), zxToXY());
  case BuiltinGeometryKind::QuadYZ: return std::make_unique<util::Mesh>(util::QuadMesh(meshName), zxToYZ());
  case BuiltinGeometryKind::QuadZX: return std::make_unique<util::QuadMesh>(meshName);
  case BuiltinGeometryKind::DiskXY: return makeDisk(meshName, name.first, &zxToXY());
  case BuiltinGeometryKind::DiskYZ: return makeDisk(meshName, name.first, &zxToYZ());
  case BuiltinGeometryKind::DiskZX: return makeDisk(meshName, name.first, nullptr);
  case BuiltinGeometryKind::UnknownAsset: return makePlaceholder(meshName);
  case BuiltinGeometryKind::Donut:
    // Every donut of the process carries the name set first.
    util::setDonutMeshName(fixedGeometryMeshName(BuiltinGeometryKind::Donut));
    return std::make_unique<util::DonutMesh>();
  case BuiltinGeometryKind::Point: return makePoint(meshName);
  case BuiltinGeometryKind::None: break;
  }
  throw std::invalid_argument("no built-in geometry");
}

} // namespace vrdx
