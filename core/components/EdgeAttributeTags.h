//===- core/components/EdgeAttributeTags.h - Edge attributes as tags -----===//
//
// The host's per-edge string attributes as edge tags "edgeattr.<name>.
// <value>": one list of texts per face corner (the edge from it to the
// next), over the meshes of a shape in order, their faces in order (hole
// faces included) and each face's corners in order, the attributes by
// ascending name, as EdgeAttributes::getEdgeTags lists them for the
// initial shape.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_COMPONENTS_EDGEATTRIBUTETAGS_H
#define VRD_CORE_COMPONENTS_EDGEATTRIBUTETAGS_H

#include <string>
#include <vector>

class EdgeAttributes;
class Processor;
class Shape;

using EdgeTagTexts = std::vector<std::vector<std::wstring>>;

/// Fills \p out (emptied first) for any shape: one list per face edge as
/// comp(fe) makes them, each edge's value found on the line shape of that
/// edge; lists of no texts without string attributes; nothing for a shape
/// without face edges. \p attributes may be null (no attributes). The
/// shape is not changed.
void computeEdgeTags(const EdgeAttributes* attributes, Shape& shape, EdgeTagTexts& out);

/// Adds the tags of \p texts to the edge-tag layers of \p shape's faces
/// (a layer of no tags made first where a face has none), joins the tags
/// of shared edges and vertices, and gives the shape a new geometry of the
/// tagged copies. Corners beyond the lists get no tags. Only the first
/// warning of the tag parse is kept; it is reported once at the end.
void addEdgeTagTexts(Processor& processor, Shape& shape, const EdgeTagTexts& texts);

/// setTagsFromEdgeAttrs on the current shape: the stored per-edge values
/// when it still has the initial shape's geometry proxy and placement, else
/// computeEdgeTags; nothing for empty geometry or when there are no lists.
void setTagsFromEdgeAttrs(Processor& processor);

#endif // VRD_CORE_COMPONENTS_EDGEATTRIBUTETAGS_H
