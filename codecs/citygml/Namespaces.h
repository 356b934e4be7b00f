//===- codecs/citygml/Namespaces.h - Namespaces, schemas and fixed names --===//
//
// What every written document declares (the base namespaces), the modules a
// document may use with their schema locations, the level-of-detail geometry
// names by which a node orders its children, and the relief component names.
// The tables are built on first use and read-only afterwards.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_CITYGML_NAMESPACES_H
#define VRD_CODECS_CITYGML_NAMESPACES_H

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace gml {

/// Prefix (empty for the default namespace) to namespace URI, ordered by
/// wchar_t value: "", gml, xal, xlink, xsi.
using NamespaceMap = std::map<std::wstring, std::wstring>;
/// Module prefix to (namespace URI, schema location).
using ModuleNamespaceMap = std::map<std::wstring, std::pair<std::wstring, std::wstring>>;

const NamespaceMap& baseNamespacesV2();
const NamespaceMap& baseNamespacesV3();
/// The thirteen modules of CityGML 2.0 (no con, dyn or pcl).
const ModuleNamespaceMap& moduleNamespacesV2();
/// The sixteen modules of CityGML 3.0.
const ModuleNamespaceMap& moduleNamespacesV3();

/// A level-of-detail geometry property name taken apart.
struct LodGeometryName {
  int lod;                // 0 to 5
  std::wstring_view kind; // "MultiSurface", "solid", ...
};

/// Matches the whole \p name against "[a-zA-Z]+:lod([0-5])(geometry|Geometry|
/// solid|Solid|multisurface|MultiSurface|multicurve|MultiCurve|point|Point)".
/// Allocates nothing: node sorts call it.
std::optional<LodGeometryName> matchLodGeometryName(std::wstring_view name);

/// Compared exactly with element names.
inline constexpr std::array<std::wstring_view, 4> RELIEF_COMPONENT_NAMES = {L"dem:TINRelief", L"dem:MassPointRelief",
                                                                            L"dem:BreaklineRelief", L"dem:grid"};

} // namespace gml

namespace citygml {

/// Initial-shape attributes under this prefix are the city object's metadata.
inline constexpr std::wstring_view ENC_KEY_METADATA_PREFIX = L"/enc/metaData/";

} // namespace citygml

#endif // VRD_CODECS_CITYGML_NAMESPACES_H
