//===- tests/core/geometry/ConversionTestSupport.h - Meshes both ways -----===//
#ifndef VRD_TESTS_CORE_GEOMETRY_CONVERSIONTESTSUPPORT_H
#define VRD_TESTS_CORE_GEOMETRY_CONVERSIONTESTSUPPORT_H

#include "core/logging/RecordingLogHandler.h"
#include "util/BuiltinShaderKeyTable.h"
#include "util/Material.h"
#include "util/Mesh.h"
#include "util/Shader.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "vrdx/Mesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrdtest {

using Coords = std::vector<util::Vector3<double>>;

/// A material of the default shader whose own values hold \p red.
inline util::Material redMaterial(double red) {
  util::Material material(util::Shader::getDefaultShader());
  material.setFloatArray(util::BuiltinShaderKeyIds[util::ROW_DIFFUSECOLOR], {red, 0.0, 0.0});
  return material;
}

/// A proxy named \p name that owns \p meshes.
inline GeometryAssetProxyRef makeProxy(const std::string& name, const std::vector<util::Mesh*>& meshes) {
  return GeometryAssetProxyRef(new GeometryAssetProxy(name, meshes));
}

/// The texts of the records at \p level.
inline std::vector<std::wstring> textsAt(const RecordingLogHandler& handler, vrd::LogLevel level) {
  std::vector<std::wstring> texts;
  for (const RecordingLogHandler::Record& record : handler.records())
    if (record.level == level)
      texts.push_back(record.text);
  return texts;
}

/// The indices of a face's run as a vector; empty for a null run.
inline std::vector<uint32_t> run(const uint32_t* values, uint32_t count) {
  return values == nullptr ? std::vector<uint32_t>() : std::vector<uint32_t>(values, values + count);
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_GEOMETRY_CONVERSIONTESTSUPPORT_H
