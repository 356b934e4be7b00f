//===- core/treeoccluders/IntraOcclusionBuild.h - Occluder from a tree ----===//
#ifndef VRD_CORE_TREEOCCLUDERS_INTRAOCCLUSIONBUILD_H
#define VRD_CORE_TREEOCCLUDERS_INTRAOCCLUSIONBUILD_H

#include "core/occlusion/IntraOccluder.h"

#include <memory>
#include <vector>

class Shape;
class ShapeTree;

/// A new, empty intra-shape occluder for \p tree after its first pass:
/// centred on the world box of the root's geometry (pivot, scope and the
/// geometry's placement in the scope), half size 0.55 times its largest
/// extent.
std::unique_ptr<IntraOccluder> createIntraOccluder(const ShapeTree& tree);

/// Fills \p occluder from the first pass of \p tree (its leaves, then its
/// labelled copies) and answers the shapes whose rules asked intra-shape
/// questions, ascending by id; the second pass derives them again in this
/// order. Each asker gets the list of what it must not see while derived
/// again: the copies its ancestors made, and below it the copies made by
/// the parents of its descendants and its occluder leaves. The welded
/// copies go with the call; the tree is only read.
std::vector<Shape*> prepareIntraOcclusion(const ShapeTree& tree, IntraOccluder& occluder);

#endif // VRD_CORE_TREEOCCLUDERS_INTRAOCCLUSIONBUILD_H
