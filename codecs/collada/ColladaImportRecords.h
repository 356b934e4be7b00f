//===- codecs/collada/ColladaImportRecords.h - What the assembly keeps ----===//
//
// The records the COLLADA import writer keeps of loaded geometries and of
// geometry instances, shared by the scene assembly and the material import.
// Internal to the COLLADA area: it includes the loader's id types.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_COLLADA_COLLADAIMPORTRECORDS_H
#define VRD_CODECS_COLLADA_COLLADAIMPORTRECORDS_H

#include "vrdx/MeshBuilder.h"

#include <COLLADAFWTypes.h>
#include <COLLADAFWUniqueId.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace collada {

/// A run of consecutive primitives with one material id.
struct FaceMaterialGroup {
  COLLADAFW::MaterialId materialId = 0;
  /// One list per texture-coordinate input: (face index, coordinate index).
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> texCoordPairs;
  /// Input set number to the position of its pair list.
  std::map<size_t, size_t> inputSets;
};

struct GeometryRecord {
  vrdx::MeshBuilder builder;
  std::vector<double> texCoords;
  std::vector<FaceMaterialGroup> groups;
  bool doubleSided = true;
};

/// One instance_material: the bound material and its texture-coordinate
/// semantics with their input sets.
struct Binding {
  COLLADAFW::UniqueId material;
  std::map<std::string, size_t> texCoordSets;
};

using Bindings = std::map<COLLADAFW::MaterialId, Binding>;

} // namespace collada

#endif // VRD_CODECS_COLLADA_COLLADAIMPORTRECORDS_H
