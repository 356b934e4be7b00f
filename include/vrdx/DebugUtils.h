//===- vrdx/DebugUtils.h - Readable text of content objects ---------------===//
#ifndef VRDX_DEBUGUTILS_H
#define VRDX_DEBUGUTILS_H

#include "vrd/Export.h"

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

namespace vrdx {

class Attributable;
class BoundingBox;
class GenerateContext;
class Geometry;
class Material;
class Mesh;
class Reports;
class Texture;
class TrimPlane;

/// Readable text of content objects, for plug-in authors and log messages.
/// Floating-point values follow the stream's own number formatting (its
/// precision and locale); integers and counts are plain decimals whatever
/// the stream's locale. The functions hold no state and may run on several
/// threads at once on different streams. They never catch what the objects
/// they read throw: a throwing getter ends the text after what was written.
namespace DebugUtils {

/// One line per key, in getKeys order: "<key> : PT_FLOAT = 1.5",
/// "<key> : PT_BOOL = true", "<key> : PT_INT_ARRAY[2] = [ 1 2 ]". Keys of
/// other types (blind data, textures) write nothing and log a debug record.
VRD_API void dump(std::wostream& os, const Attributable& attributes);
/// The mesh form of every mesh, back to back.
VRD_API void dump(std::wostream& os, const Geometry& geometry);
/// "Mesh '<name>'", the face count, the vertex and normal coordinates and
/// the coordinates of every non-empty uv set, one line each; a coordinate
/// list is written "(3) [ 1, 2, 3 ]", or "(0) [ ]".
VRD_API void dump(std::wostream& os, const Mesh& mesh);
/// The texture's URI text when it is valid, else "<invalid>"; no line feed.
VRD_API void dump(std::wostream& os, const Texture& texture);
/// "Material, name = '<name>'", the attribute lines, then one line per
/// texture key of the shader in ascending name order. A slot without a
/// texture object writes "<invalid>".
VRD_API void dump(std::wostream& os, const Material& material);
/// "TrimPlane, isHorizontal = 1, ..., orig edge: (x, y, z) - (x, y, z),
/// mesh = " and the mesh form; a plane without a mesh writes "<invalid>" and
/// a line feed there.
VRD_API void dump(std::wostream& os, const TrimPlane& trimPlane);

/// Writes the shape tree of initial shape \p initialShapeIndex (made on
/// demand, walked depth first) as a graphviz file: one edge "parent -> id;"
/// and one node labelled with the id and the shape's report form per shape.
/// \p fileName is the caller's path, taken as given and written as UTF-8;
/// an existing file is replaced. Inside a label "\" and '"' are escaped, a
/// line feed becomes "\n" and other control characters are dropped, so no
/// report text can end the label. Throws vrdx::StatusException 8 (after an
/// error record naming the path) when the file cannot be opened or the name
/// holds a NUL character (nothing is created then), 10 when writing fails
/// and 9 when closing fails; passes on what the walk throws.
VRD_API void dump(GenerateContext& context, size_t initialShapeIndex, const std::wstring& fileName);

/// Writes "[ (minx, maxx) (miny, maxy) (minz, maxz) ]", each coordinate by
/// the stream's own insertion of double (its precision and locale apply).
/// Answers \p os.
VRD_API std::ostream& operator<<(std::ostream& os, const BoundingBox& box);
VRD_API std::wostream& operator<<(std::wostream& os, const BoundingBox& box);

/// Writes "reports {", a line feed, one line per non-empty list in the order
/// bools, floats, strings ("   floats : [ (area = 10)  (h = 2) ]"), and "}"
/// without a line feed; an empty pointer gives "reports {\n}". Bools and
/// floats go through the stream's own insertion. Answers \p os.
VRD_API std::wostream& operator<<(std::wostream& os, const std::shared_ptr<Reports>& reports);

/// A geometry of one untextured box mesh "BoundingBoxMesh" spanning \p box,
/// named \p name (UTF-8), or "BoundingBoxAsset" when \p name is empty; its
/// URI is parsed from that name and it has no attributes. Throws
/// std::range_error when the box gives no mesh.
VRD_API std::shared_ptr<Geometry> toGeometry(const BoundingBox& box, const std::wstring& name);

} // namespace DebugUtils
} // namespace vrdx

#endif // VRDX_DEBUGUTILS_H
