//===- core/components/KeepFaces.h - Border or inside faces of a shape ---===//
#ifndef VRD_CORE_COMPONENTS_KEEPFACES_H
#define VRD_CORE_COMPONENTS_KEEPFACES_H

#include <cstdint>

class Processor;

/// The values of the rules' OffsetSelector.
enum OffsetSelector : int32_t { OFFSET_ALL = 0, OFFSET_BORDER = 1, OFFSET_INSIDE = 2 };

/// Keeps only the border (\p selector 1) or inside (2) faces of the current
/// shape, as a proxy "from comp split" with the scope shrunk to their box
/// (rotation kept) and a geometry tracker remapped onto the new meshes.
/// True for all (0, nothing changed) and when the geometry was replaced;
/// false, the shape unchanged, for an empty geometry (silently), when no
/// face is kept (a warning) and for an unknown selector (an error).
bool keepFaces(Processor& processor, int32_t selector);

#endif // VRD_CORE_COMPONENTS_KEEPFACES_H
