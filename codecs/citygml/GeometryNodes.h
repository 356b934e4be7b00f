//===- codecs/citygml/GeometryNodes.h - GML geometry of the city objects --===//
//
// A geometry node is one GML geometry element (gml:MultiSurface, gml:Solid,
// ...) standing as the value of an lod property; its polygon nodes are the
// faces of one generated mesh, written as GML polygons, patches or
// triangles with one exterior ring.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_CITYGML_GEOMETRYNODES_H
#define VRD_CODECS_CITYGML_GEOMETRYNODES_H

#include "codecs/citygml/Nodes.h"

#include "vrdx/Mesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace gml {

/// One geometry element; mName is a name of GML_GEOMETRY_TYPES. Children
/// (polygons and nested geometry) keep their insertion order.
class GeometryNode : public CityElementNode {
public:
  GeometryNode(std::shared_ptr<const vrdx::Mesh> mesh, std::wstring_view id, bool writeId, std::wstring_view name);

  bool isOrientableSurface() const override;
  /// The member container (gml:patches, gml:exterior, gml:trianglePatches)
  /// or a gml:surfaceMember around every child that is no orientable
  /// surface.
  void writeContent(XmlWriter& writer) override;
  bool writesOwnElement() const override;

  std::shared_ptr<const vrdx::Mesh> mMesh;
};

/// One face of a mesh inside the geometry element named mGeometryType.
class PolygonNode : public CityElementNode {
public:
  /// Draws the ring's identifier from generateId.
  PolygonNode(std::shared_ptr<const vrdx::Mesh> mesh, std::wstring_view id, uint32_t faceIndex,
              std::wstring_view geometryType);

  /// mId + "_poly" + face index; empty for the patches of a gml:Surface and
  /// the triangles of a gml:TriangulatedSurface, which are no GML objects.
  std::wstring polygonId() const;

  /// The surface element, its exterior ring and the ring's positions as
  /// (x, -z, y), the first position repeated at the end.
  void write(XmlWriter& writer) override;

  std::shared_ptr<const vrdx::Mesh> mMesh;
  uint32_t mFaceIndex;
  std::wstring mGeometryType;
  std::wstring mRingId;
};

} // namespace gml

#endif // VRD_CODECS_CITYGML_GEOMETRYNODES_H
