//===- core/geometry/MeshCleanupReport.h - Clean-up pass with its report --===//
#ifndef VRD_CORE_GEOMETRY_MESHCLEANUPREPORT_H
#define VRD_CORE_GEOMETRY_MESHCLEANUPREPORT_H

#include <string>

namespace util {
class Mesh;
}

/// Repairs a mesh that enters the core from extension geometry: inconsistent
/// faces, (with \p cleanupEdges) zero-length edges and zero angles, holes,
/// zero-length normals, and vertices, normals and uvs nothing uses. What it
/// changed is reported in at most two texts, logged at info level and, when
/// \p messages is given, appended to it with a line feed each.
/// \p geometryName (the geometry's URI text) is used only in the texts.
/// Exceptions of the repair steps propagate.
void cleanupMesh(const std::wstring& geometryName, util::Mesh& mesh, bool cleanupEdges, std::wstring* messages);

/// The same for a mesh whose faces all carry numbers of their own in the
/// normal-index lists (one per corner, not indices of vertex normals): the
/// numbers follow their corners through every step, the vertex normals are
/// set aside while the corner-moving steps run and are dropped at the end,
/// reported as unreferenced. With \p cornerNumbers false this is the pass
/// above.
void cleanupMesh(const std::wstring& geometryName, util::Mesh& mesh, bool cleanupEdges, std::wstring* messages,
                 bool cornerNumbers);

#endif // VRD_CORE_GEOMETRY_MESHCLEANUPREPORT_H
