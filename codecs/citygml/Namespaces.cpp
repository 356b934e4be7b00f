//===- codecs/citygml/Namespaces.cpp - Namespaces, schemas and fixed names ===//
#include "codecs/citygml/Namespaces.h"

#include <cstddef>

namespace gml {

namespace {

// The same five prefixes for both versions; only the core and GML
// namespaces differ. Inserted in this order, first value kept.
NamespaceMap buildBaseNamespaces(const wchar_t* core, const wchar_t* gmlNamespace) {
  NamespaceMap map;
  map.emplace(L"xal", L"urn:oasis:names:tc:ciq:xal:3");
  // The empty prefix stands for the XML default namespace, so core names need no prefix.
  map.emplace(L"", core);
  map.emplace(L"gml", gmlNamespace);
  map.emplace(L"xlink", L"http://www.w3.org/1999/xlink");
  map.emplace(L"xsi", L"http://www.w3.org/2001/XMLSchema-instance");
  return map;
}

// One row per module, shared by both versions. The folder is all lower case while the schema
// document may be mixed case (cityfurniture, cityFurniture.xsd), so neither can be derived from
// the other.
struct Module {
  const wchar_t* prefix;
  const wchar_t* folder;
  const wchar_t* schemaDocument;
  // False for modules that exist only in 3.0, which buildModuleNamespaces then leaves out of the
  // 2.0 map.
  bool inVersion2;
};

// Every module but core: its namespace is http://www.opengis.net/citygml/
// <folder>/<version>, its schema in the same folder of the OGC schema
// repository.
constexpr Module MODULES[] = {
    {L"app", L"appearance", L"appearance.xsd", true},
    {L"brid", L"bridge", L"bridge.xsd", true},
    {L"bldg", L"building", L"building.xsd", true},
    {L"frn", L"cityfurniture", L"cityFurniture.xsd", true},
    {L"grp", L"cityobjectgroup", L"cityObjectGroup.xsd", true},
    {L"con", L"construction", L"construction.xsd", false},
    {L"dyn", L"dynamizer", L"dynamizer.xsd", false},
    {L"gen", L"generics", L"generics.xsd", true},
    {L"luse", L"landuse", L"landUse.xsd", true},
    {L"pcl", L"pointcloud", L"pointCloud.xsd", false},
    {L"dem", L"relief", L"relief.xsd", true},
    {L"trans", L"transportation", L"transportation.xsd", true},
    {L"tun", L"tunnel", L"tunnel.xsd", true},
    {L"veg", L"vegetation", L"vegetation.xsd", true},
    {L"wtr", L"waterbody", L"waterBody.xsd", true},
};

// The core row comes first. The 2.0 core schema document is
// cityGMLBase.xsd; core.xsd exists only for 3.0.
ModuleNamespaceMap buildModuleNamespaces(bool version2) {
  // A std::wstring rather than a literal, because + cannot join two wide literals or pointers;
  // folder below is copied for the same reason.
  const std::wstring version = version2 ? L"2.0" : L"3.0";
  ModuleNamespaceMap map;
  map.emplace(L"core", std::make_pair(L"http://www.opengis.net/citygml/" + version,
                                      L"http://schemas.opengis.net/citygml/" + version +
                                          (version2 ? L"/cityGMLBase.xsd" : L"/core.xsd")));
  for (const Module& module : MODULES) {
    if (version2 && !module.inVersion2)
      continue;
    const std::wstring folder = module.folder;
    // The pair holds the namespace first and the schema location second. For "bldg" in 2.0 they
    // end in building/2.0 and building/2.0/building.xsd.
    map.emplace(module.prefix, std::make_pair(L"http://www.opengis.net/citygml/" + folder + L"/" + version,
                                              L"http://schemas.opengis.net/citygml/" + folder + L"/" + version + L"/" +
                                                  module.schemaDocument));
  }
  return map;
}

// Each kind stands in the reader's lower-case form and in the written form. The comparison is
// exact, so a mixture such as "multiSurface" matches neither.
constexpr std::wstring_view LOD_GEOMETRY_KINDS[] = {L"geometry",     L"Geometry",     L"solid",      L"Solid",
                                                    L"multisurface", L"MultiSurface", L"multicurve", L"MultiCurve",
                                                    L"point",        L"Point"};

constexpr bool isAsciiLetter(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

} // namespace

// Built on the first call and then shared; C++ makes the initialisation of a local static
// thread-safe. The same holds for the three functions below.
const NamespaceMap& baseNamespacesV2() {
  static const NamespaceMap map =
      buildBaseNamespaces(L"http://www.opengis.net/citygml/2.0", L"http://www.opengis.net/gml");
  return map;
}

const NamespaceMap& baseNamespacesV3() {
  static const NamespaceMap map =
      buildBaseNamespaces(L"http://www.opengis.net/citygml/3.0", L"http://www.opengis.net/gml/3.2");
  return map;
}

const ModuleNamespaceMap& moduleNamespacesV2() {
  static const ModuleNamespaceMap map = buildModuleNamespaces(true);
  return map;
}

const ModuleNamespaceMap& moduleNamespacesV3() {
  static const ModuleNamespaceMap map = buildModuleNamespaces(false);
  return map;
}

// Accepts letters, ":lod", one digit and a known kind, with nothing left over.
// "bldg:lod2MultiSurface" gives level 2 and "MultiSurface"; "bldg:lod2" has an empty kind and
// gives nullopt.
std::optional<LodGeometryName> matchLodGeometryName(std::wstring_view name) {
  size_t letters = 0;
  while (letters < name.size() && isAsciiLetter(name[letters]))
    ++letters;
  // A name without a prefix, such as ":lod1Solid", is refused.
  if (letters == 0)
    return std::nullopt;
  const std::wstring_view rest = name.substr(letters);
  constexpr std::wstring_view LOD = L":lod";
  // The extra character asked for is the digit: a rest of just ":lod" would otherwise be read past
  // its end below.
  if (rest.size() < LOD.size() + 1 || rest.substr(0, LOD.size()) != LOD)
    return std::nullopt;
  const wchar_t digit = rest[LOD.size()];
  // Only levels 0 to 5 count. Just one digit is taken, so "lod12Solid" leaves the kind "2Solid",
  // which is not in the table.
  if (digit < L'0' || digit > L'5')
    return std::nullopt;
  const std::wstring_view kind = rest.substr(LOD.size() + 1);
  // The result takes its kind from the table entry, not from the caller's text.
  for (const std::wstring_view known : LOD_GEOMETRY_KINDS)
    if (kind == known)
      return LodGeometryName{digit - L'0', known};
  return std::nullopt;
}

} // namespace gml
