//===- codecs/citygml/ElementNames.h - Element names as documents write them ===//
//
// The reader reports element names in lower case; documents write them in
// mixed case. The two maps give the written form of every name the plug-in
// knows, keyed by the reader's form, and the GML geometry types are looked up
// ignoring ASCII case.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_CITYGML_ELEMENTNAMES_H
#define VRD_CODECS_CITYGML_ELEMENTNAMES_H

#include <array>
#include <map>
#include <string_view>

namespace gml {

/// Key (the reader's lower-case name) to written name, ordered by wchar_t
/// value. Both views point at constant text of the library.
using ElementNameMap = std::map<std::wstring_view, std::wstring_view>;

/// CityGML 2.0 names and some building names of 3.0 (110 rows).
const ElementNameMap& elementNamesV2();
/// CityGML 3.0 names (37 rows).
const ElementNameMap& elementNamesV3();

/// The maps are searched in this order: 3 stands for elementNamesV3, 2 for
/// elementNamesV2.
inline constexpr std::array<int, 2> VERSION_LOOKUP_ORDER = {3, 2};

/// The thirteen GML geometry type names, in look-up order.
inline constexpr std::array<std::wstring_view, 13> GML_GEOMETRY_TYPES = {
    L"gml:CompositeSolid",      L"gml:Solid",
    L"gml:MultiSurface",        L"gml:CompositeSurface",
    L"gml:TriangulatedSurface", L"gml:OrientableSurface",
    L"gml:MultiSolid",          L"gml:Shell",
    L"gml:PolyhedralSurface",   L"gml:Surface",
    L"gml:MultiCurve",          L"gml:MultiPoint",
    L"gml:MultiGeometry"};

/// A-Z to a-z; every other code unit as it is (the host's locale plays no
/// part).
constexpr wchar_t asciiLower(wchar_t c) {
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

/// Whether \p name equals a GML geometry type ignoring ASCII case; the empty
/// name is none.
bool isGmlGeometryType(std::wstring_view name);

/// The first GML geometry type that equals \p name ignoring ASCII case, else
/// \p name itself.
std::wstring_view canonicalGmlGeometryType(std::wstring_view name);

} // namespace gml

#endif // VRD_CODECS_CITYGML_ELEMENTNAMES_H
