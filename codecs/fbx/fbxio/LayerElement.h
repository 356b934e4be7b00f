//===- codecs/fbx/fbxio/LayerElement.h - Per-corner data of FBX meshes -----===//
#ifndef VRD_CODECS_FBX_FBXIO_LAYERELEMENT_H
#define VRD_CODECS_FBX_FBXIO_LAYERELEMENT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fbxio {

enum class MappingMode { None, ByControlPoint, ByPolygonVertex, ByPolygon, ByEdge, AllSame };
enum class ReferenceMode { Direct, IndexToDirect };

/// A layer element (normals, a UV set, materials, smoothing, holes): its
/// values, the index array of index-to-direct reference, and how both map
/// onto the mesh. Index entries were checked against the values when the
/// scene was read; those out of range answer nothing, as does -1.
template <typename T> struct LayerElement {
  std::string name;
  MappingMode mapping = MappingMode::None;
  ReferenceMode reference = ReferenceMode::Direct;
  std::vector<T> direct;
  std::vector<int32_t> index;

  /// The element's value for the corner at running polygon-vertex index
  /// polygonVertex of polygon, whose control point is controlPoint; nothing
  /// when unmapped (index -1), out of range, or mapped by edge.
  std::optional<T> at(size_t polygon, size_t polygonVertex, int64_t controlPoint) const {
    size_t slot = 0;
    switch (mapping) {
    case MappingMode::ByControlPoint:
      if (controlPoint < 0)
        return std::nullopt;
      slot = static_cast<size_t>(controlPoint);
      break;
    case MappingMode::ByPolygonVertex: slot = polygonVertex; break;
    case MappingMode::ByPolygon: slot = polygon; break;
    case MappingMode::AllSame: slot = 0; break;
    case MappingMode::None:
    case MappingMode::ByEdge: return std::nullopt;
    }
    if (reference == ReferenceMode::IndexToDirect) {
      if (slot >= index.size() || index[slot] < 0)
        return std::nullopt;
      slot = static_cast<size_t>(index[slot]);
    }
    if (slot >= direct.size())
      return std::nullopt;
    return direct[slot];
  }

  /// The value of a polygon (ByPolygon, AllSame); nothing otherwise.
  std::optional<T> ofPolygon(size_t polygon) const {
    if (mapping != MappingMode::ByPolygon && mapping != MappingMode::AllSame)
      return std::nullopt;
    return at(polygon, 0, -1);
  }
};

} // namespace fbxio

#endif
