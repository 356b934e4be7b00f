//===- codecs/citygml/GeometryNodes.cpp - GML geometry of the city objects ===//
#include "codecs/citygml/GeometryNodes.h"

#include "codecs/citygml/CityObjectNodes.h"
#include "codecs/citygml/Identifiers.h"
#include "codecs/citygml/XmlWriter.h"

#include <utility>
#include <vector>

namespace gml {

namespace {

constexpr std::wstring_view SURFACE = L"gml:Surface";
constexpr std::wstring_view TRIANGULATED_SURFACE = L"gml:TriangulatedSurface";
constexpr std::wstring_view ORIENTABLE_SURFACE = L"gml:OrientableSurface";
constexpr std::wstring_view SOLID = L"gml:Solid";
constexpr std::wstring_view SURFACE_MEMBER = L"gml:surfaceMember";

} // namespace

GeometryNode::GeometryNode(std::shared_ptr<const vrdx::Mesh> mesh, std::wstring_view id, bool writeId,
                           std::wstring_view name)
    : CityElementNode(id, writeId, name), mMesh(std::move(mesh)) {}

// A parent's writeContent asks this through the base class. True keeps the parent from putting one
// gml:surfaceMember around this whole node, since the node's own writeContent already puts one
// around each face.
bool GeometryNode::isOrientableSurface() const {
  return mName == ORIENTABLE_SURFACE;
}

// PolygonNode::write opens a gml:OrientableSurface per face, so an element written here as well
// would nest one orientable surface directly inside another.
bool GeometryNode::writesOwnElement() const {
  return mName != ORIENTABLE_SURFACE;
}

void GeometryNode::writeContent(XmlWriter& writer) {
  std::wstring_view container;
  if (mName == SURFACE)
    container = L"gml:patches";
  else if (mName == SOLID)
    container = L"gml:exterior";
  else if (mName == TRIANGULATED_SURFACE)
    container = writer.mVersion < 3 ? L"gml:trianglePatches" : L"gml:patches";
  // True means the children are wrapped one by one in gml:surfaceMember, not that a shared
  // container surrounds them. A gml:MultiSurface with three polygons gets three members; a
  // gml:Solid gets one gml:exterior around all its children.
  const bool wrapped = container.empty();
  if (!wrapped)
    writer.startElement(container);
  // Insertion order on purpose: the tree builder adds faces in mesh order.
  for (const std::shared_ptr<CityElementNode>& child : mChildren) {
    // An orientable surface wraps each of its faces itself.
    if (wrapped && !child->isOrientableSurface()) {
      writer.startElement(SURFACE_MEMBER);
      child->write(writer);
      writer.endElement();
    } else {
      child->write(writer);
    }
  }
  if (!wrapped)
    writer.endElement();
}

PolygonNode::PolygonNode(std::shared_ptr<const vrdx::Mesh> mesh, std::wstring_view id, uint32_t faceIndex,
                         std::wstring_view geometryType)
    : CityElementNode(id, true, L""), mMesh(std::move(mesh)), mFaceIndex(faceIndex), mGeometryType(geometryType) {
  // Set in the body because polygonId reads mId, mFaceIndex and mGeometryType, which must be
  // initialised first. Patches and triangles have no polygon id, so their ring takes a bare
  // generated id.
  const std::wstring polygon = polygonId();
  mRingId = polygon.empty() ? generateId() : polygon + L"." + generateId();
}

std::wstring PolygonNode::polygonId() const {
  if (mGeometryType == SURFACE || mGeometryType == TRIANGULATED_SURFACE)
    return {};
  // Face 4 of a geometry with the id "b1" gives "b1_poly4".
  return mId + L"_poly" + decimalText(mFaceIndex);
}

void PolygonNode::write(XmlWriter& writer) {
  const std::wstring polygon = polygonId();
  size_t opened = 0;
  if (mGeometryType == SURFACE) {
    writer.startElement(L"gml:PolygonPatch");
    opened = 1;
  } else if (mGeometryType == TRIANGULATED_SURFACE) {
    writer.startElement(L"gml:Triangle");
    opened = 1;
  } else if (mGeometryType == ORIENTABLE_SURFACE) {
    // The orientable surface is a GML object of its own: GML 3.2 wants its
    // id in a 3.0 document.
    writer.startElement(ORIENTABLE_SURFACE, writer.mVersion >= 3 ? generateId() : std::wstring());
    writer.startElement(L"gml:baseSurface");
    writer.startElement(L"gml:Polygon", polygon);
    opened = 3;
  } else {
    writer.startElement(L"gml:Polygon", polygon);
    opened = 1;
  }
  writer.startElement(L"gml:exterior");
  writer.startElement(L"gml:LinearRing", mRingId);

  const std::vector<double>& coords = mMesh->getVertexCoords();
  const uint32_t count = mMesh->getFaceVertexCount(mFaceIndex);
  const uint32_t* indices = mMesh->getFaceVertexIndices(mFaceIndex);
  std::vector<double> positions;
  positions.reserve(size_t(count) * 3);
  for (uint32_t i = 0; i < count; ++i) {
    // Vertex 5 starts at element 15. Widening to size_t before multiplying keeps a large index
    // from wrapping at 32 bits.
    const size_t at = size_t(indices[i]) * 3;
    positions.push_back(coords[at]);
    // A quarter turn about the x axis makes the mesh's y the height: (1, 2, 3) becomes (1, -3, 2).
    // Without the minus sign the swap would be a mirror image and reverse the winding of every
    // ring.
    positions.push_back(-coords[at + 2]);
    positions.push_back(coords[at + 1]);
  }
  writer.writeListElement(L"gml:posList", positions, 3, XmlAttributes{{L"srsDimension", L"3"}});

  writer.endElement(); // gml:LinearRing
  writer.endElement(); // gml:exterior
  // Must match the number of elements the branch above started: three for an orientable surface
  // (gml:Polygon, gml:baseSurface, gml:OrientableSurface), otherwise one.
  for (size_t i = 0; i < opened; ++i)
    writer.endElement();
}

} // namespace gml
