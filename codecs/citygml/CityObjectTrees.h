//===- codecs/citygml/CityObjectTrees.h - City objects from mesh names ----===//
//
// A mesh named by an element path, as the decoder names them, keeps its
// place in the CityGML hierarchy: its segments become city objects,
// properties and geometry elements, and meshes that share leading segments
// share those nodes. Any other mesh becomes a generic object. The first
// initial shape's paths decide the document's version.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_CITYGML_CITYOBJECTTREES_H
#define VRD_CODECS_CITYGML_CITYOBJECTTREES_H

#include "codecs/citygml/Nodes.h"
#include "codecs/citygml/TextureExport.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vrd {
class AttributeMap;
}

namespace gml {

struct Document;

/// The 3.0 path of a mesh without one: every such mesh of a shape under the
/// construction \p s, each with its own boundary surface \p a, thematic
/// surface \p b and lod 0 multi-surface \p c.
std::wstring defaultElementPath(std::wstring_view s, std::wstring_view a, std::wstring_view b, std::wstring_view c);
/// The 2.0 path of a mesh without one: a generic object of its own, since a
/// 2.0 lod0Geometry holds one geometry.
std::wstring defaultElementPath2(std::wstring_view a, std::wstring_view b, std::wstring_view c);

/// Whether \p path can name elements of a document of \p version: it has a
/// segment, every segment's name is a QName whose prefix is "gml" or a
/// module prefix of that version, and a 2.0 path names nothing of 3.0 only.
bool isUsableElementPath(std::wstring_view path, int32_t version);

/// Whether an element named \p name lies within the level-of-detail
/// \p limit: the number after ":lod" is not greater than it. Without
/// digits after ":lod" the name carries no level; a number too large for an
/// int lies beyond every limit.
bool isWithinLod(std::wstring_view name, int32_t limit);

/// How a node's child and a shape's top node are found by the index text of
/// a segment: a hash index, or a linear search (the reference the index is
/// tested against). Both find the first node of that id.
enum class ChildSearch { Indexed, Linear };

/// Fetches what the document's encode preparator holds and appends one list
/// of city objects for initial shape \p initialShapeIndex to the document.
/// \p options (may be null) give "mergeVertices" and "vertexPrecision".
/// The first city object gets \p attributes and \p envelope. Logs one
/// warning when mesh names are no usable element paths.
void buildCityObjects(Document& document, const std::map<std::wstring, std::wstring>& attributes,
                      const std::shared_ptr<Envelope>& envelope, uint32_t initialShapeIndex,
                      const vrd::AttributeMap* options, ChildSearch childSearch = ChildSearch::Indexed,
                      MemberSearch memberSearch = MemberSearch::Indexed);

} // namespace gml

#endif // VRD_CODECS_CITYGML_CITYOBJECTTREES_H
