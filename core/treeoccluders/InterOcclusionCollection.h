//===- core/treeoccluders/InterOcclusionCollection.h - Trees into sets ----===//
#ifndef VRD_CORE_TREEOCCLUDERS_INTEROCCLUSIONCOLLECTION_H
#define VRD_CORE_TREEOCCLUDERS_INTEROCCLUSIONCOLLECTION_H

#include <cstdint>
#include <string>

class InterOccluder;
class ShapeTree;

/// Registers the leaves and labelled copies of the finished \p tree in
/// \p occluder as one entry named \p name (UTF-8) at the tree's origin and
/// answers its handle; 0 when no shape gives a record (nothing registered).
/// The tree is only read: a tree the host's cache keeps stays as it was.
/// Failures of the welds and of the registration pass through.
uint64_t collectInterOccluders(const ShapeTree& tree, InterOccluder& occluder, const std::string& name);

#endif // VRD_CORE_TREEOCCLUDERS_INTEROCCLUSIONCOLLECTION_H
