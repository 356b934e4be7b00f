//===- util/boolean/MeshUnify.h - One mesh from a list of meshes ----------===//
//
// Overlapping solids fused, overlapping surfaces cut against each other and
// surfaces cut away inside solids: every mesh of the list is cleaned and
// split into its connected components, the components are unified among
// themselves, then the prepared meshes with each other, every pairwise step
// one boolean engine in unify mode. A step the engine cannot compute
// appends its two meshes instead and sets the caller's flag.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_UTIL_BOOLEAN_MESHUNIFY_H
#define VRD_UTIL_BOOLEAN_MESHUNIFY_H

#include <memory>
#include <vector>

namespace util {

class Mesh;

/// The unify of \p meshes (not owned, never changed; their cached edge maps
/// may be filled), the caller owning the answer: null only for an empty
/// list; a mesh named "empty" with the default material when no mesh has
/// faces. \p failed is set when some step failed and its meshes were
/// appended instead; it is never cleared here.
std::unique_ptr<Mesh> unifyMeshes(const std::vector<const Mesh*>& meshes, bool& failed);

/// The accumulation of \p meshes (not owned, never changed): closed ones by
/// union, open ones by mutual cutting, then the open pieces cut away inside
/// the closed accumulator; null for an empty list. \p failed as above.
std::unique_ptr<Mesh> unifyMeshList(const std::vector<const Mesh*>& meshes, bool& failed);

} // namespace util

#endif // VRD_UTIL_BOOLEAN_MESHUNIFY_H
