//===- core/geometry/CoreMeshConversion.h - One core mesh outward ---------===//
#ifndef VRD_CORE_GEOMETRY_COREMESHCONVERSION_H
#define VRD_CORE_GEOMETRY_COREMESHCONVERSION_H

#include "GeometryConversion.h"

#include <memory>
#include <vector>

/// The extension mesh of one core mesh with faces, lines or points, its
/// materials already converted (one per run, or the mesh material). With
/// \p directLayout a mesh the builder's check would pass unchanged gets its
/// arrays laid out in one pass; any other mesh, and every mesh without
/// \p directLayout, goes through a vrdx::MeshBuilder with its check, repairs
/// and texts. Both ways give the same mesh. Throws std::runtime_error
/// "illegal hole index." for a hole naming no face.
std::shared_ptr<vrdx::Mesh> convertCoreMesh(const util::Mesh& mesh, const util::Vector3<double>& offset,
                                            const std::vector<UVSetTextureRegions>* regions,
                                            std::vector<std::shared_ptr<vrdx::Material>> materials, bool directLayout);

#endif // VRD_CORE_GEOMETRY_COREMESHCONVERSION_H
