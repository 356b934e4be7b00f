//===- core/components/ComponentMeshes.h - Meshes of chosen components ---===//
#ifndef VRD_CORE_COMPONENTS_COMPONENTMESHES_H
#define VRD_CORE_COMPONENTS_COMPONENTMESHES_H

#include "util/Mesh.h"
#include "util/MeshFace.h"

#include <memory>
#include <vector>

class SingleComponent;

namespace util {
struct FaceExtraction;
}

/// Replaces \p meshes by one mesh per source of \p singles, sources in the
/// order of their first single and each source's singles in list order: its
/// records (a face followed by its hole faces, listed as a hole group), the
/// source's coordinates that they use, its normals and uv sets, its tag-set
/// table, and the material runs of the copied faces. Point and line records
/// make point and line meshes on the default shader. With \p tracking the
/// record is reset and filled: per produced mesh the source mesh index, the
/// source vertex of each vertex and the source record of each record; layer
/// 0 of every produced mesh then numbers its vertices.
void buildComponentMeshes(const std::vector<SingleComponent*>& singles, std::vector<std::unique_ptr<util::Mesh>>& meshes,
                          util::FaceExtraction* tracking);

/// Appends the record of \p component to \p faces and, when it is a face of
/// the source with hole faces, those too, with a hole group of their new
/// indices in \p holes. \p sources (may be null) receives the source index
/// of every record copied from the source's own list.
void appendFaceWithHoles(const SingleComponent& component, std::vector<util::MeshFace>& faces, util::IndexList& holes,
                         util::IndexList* sources);

#endif // VRD_CORE_COMPONENTS_COMPONENTMESHES_H
