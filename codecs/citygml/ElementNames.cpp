//===- codecs/citygml/ElementNames.cpp - Element names as documents write them ===//
#include "codecs/citygml/ElementNames.h"

#include <cstddef>
#include <utility>

namespace gml {

namespace {

using NameRow = std::pair<std::wstring_view, std::wstring_view>;

// Keys are the written names in lower case, but for the two rows whose
// reader name belongs to another feature (trans:transportationobject,
// sub:tunnel).
constexpr NameRow NAMES_V2[] = {
    {L"gen:genericcityobject", L"gen:GenericCityObject"},
    {L"gen:lod0geometry", L"gen:lod0Geometry"},
    {L"gen:lod1geometry", L"gen:lod1Geometry"},
    {L"gen:lod2geometry", L"gen:lod2Geometry"},
    {L"gen:lod3geometry", L"gen:lod3Geometry"},
    {L"gen:lod4geometry", L"gen:lod4Geometry"},
    {L"gen:lod0terrainintersection", L"gen:lod0TerrainIntersection"},
    {L"gen:lod1terrainintersection", L"gen:lod1TerrainIntersection"},
    {L"gen:lod2terrainintersection", L"gen:lod2TerrainIntersection"},
    {L"gen:lod3terrainintersection", L"gen:lod3TerrainIntersection"},
    {L"gen:lod4terrainintersection", L"gen:lod4TerrainIntersection"},
    {L"gen:lod0implicitrepresentation", L"gen:lod0ImplicitRepresentation"},
    {L"gen:lod1implicitrepresentation", L"gen:lod1ImplicitRepresentation"},
    {L"gen:lod2implicitrepresentation", L"gen:lod2ImplicitRepresentation"},
    {L"gen:lod3implicitrepresentation", L"gen:lod3ImplicitRepresentation"},
    {L"gen:lod4implicitrepresentation", L"gen:lod4ImplicitRepresentation"},
    {L"bldg:building", L"bldg:Building"},
    {L"bldg:buildingpart", L"bldg:BuildingPart"},
    {L"bldg:room", L"bldg:Room"},
    {L"bldg:buildinginstallation", L"bldg:BuildingInstallation"},
    {L"bldg:buildingfurniture", L"bldg:BuildingFurniture"},
    {L"bldg:buildingconstructiveelement", L"bldg:BuildingConstructiveElement"},
    {L"bldg:buildingroom", L"bldg:BuildingRoom"},
    {L"bldg:door", L"bldg:Door"},
    {L"bldg:window", L"bldg:Window"},
    {L"bldg:cityfurniture", L"bldg:CityFurniture"},
    {L"bldg:storey", L"bldg:Storey"},
    {L"bldg:buildingsubdivision", L"bldg:buildingSubdivision"},
    {L"bldg:outerbuildinginstallation", L"bldg:outerBuildingInstallation"},
    {L"bldg:intbuildinginstallation", L"bldg:IntBuildingInstallation"},
    {L"bldg:consistsofbuildingpart", L"bldg:consistsOfBuildingPart"},
    {L"bldg:lod0roofedge", L"bldg:lod0RoofEdge"},
    {L"bldg:lod0footprint", L"bldg:lod0FootPrint"},
    {L"bldg:boundedby", L"bldg:boundedBy"},
    {L"bldg:lod1solid", L"bldg:lod1Solid"},
    {L"bldg:lod1multisurface", L"bldg:lod1MultiSurface"},
    {L"bldg:lod1terrainintersection", L"bldg:lod1TerrainIntersection"},
    {L"bldg:lod2solid", L"bldg:lod2Solid"},
    {L"bldg:lod2multisurface", L"bldg:lod2MultiSurface"},
    {L"bldg:lod2multicurve", L"bldg:lod2MultiCurve"},
    {L"bldg:lod2terrainintersection", L"bldg:lod2TerrainIntersection"},
    {L"bldg:lod3solid", L"bldg:lod3Solid"},
    {L"bldg:lod3multisurface", L"bldg:lod3MultiSurface"},
    {L"bldg:lod3multicurve", L"bldg:lod3MultiCurve"},
    {L"bldg:lod3terrainintersection", L"bldg:lod3TerrainIntersection"},
    {L"bldg:lod4solid", L"bldg:lod4Solid"},
    {L"bldg:lod4multisurface", L"bldg:lod4MultiSurface"},
    {L"bldg:lod4multicurve", L"bldg:lod4MultiCurve"},
    {L"bldg:lod4terrainintersection", L"bldg:lod4TerrainIntersection"},
    {L"bldg:lod1geometry", L"bldg:lod1Geometry"},
    {L"bldg:lod2geometry", L"bldg:lod2Geometry"},
    {L"bldg:lod3geometry", L"bldg:lod3Geometry"},
    {L"bldg:lod4geometry", L"bldg:lod4Geometry"},
    {L"bldg:lod2implicitrepresentation", L"bldg:lod2ImplicitRepresentation"},
    {L"bldg:lod3implicitrepresentation", L"bldg:lod3ImplicitRepresentation"},
    {L"bldg:lod4implicitrepresentation", L"bldg:lod4ImplicitRepresentation"},
    {L"bldg:wallsurface", L"bldg:WallSurface"},
    {L"bldg:roofsurface", L"bldg:RoofSurface"},
    {L"bldg:groundsurface", L"bldg:GroundSurface"},
    {L"bldg:closuresurface", L"bldg:ClosureSurface"},
    {L"bldg:floorsurface", L"bldg:FloorSurface"},
    {L"bldg:interiorwallsurface", L"bldg:InteriorWallSurface"},
    {L"bldg:ceilingsurface", L"bldg:CeilingSurface"},
    {L"bldg:outerceilingsurface", L"bldg:OuterCeilingSurface"},
    {L"bldg:outerfloorsurface", L"bldg:OuterFloorSurface"},
    {L"frn:cityfurniture", L"frn:CityFurniture"},
    {L"trans:transportationcomplex", L"trans:TransportationComplex"},
    {L"trans:trafficarea", L"trans:TrafficArea"},
    {L"trans:auxiliarytrafficarea", L"trans:AuxiliaryTrafficArea"},
    {L"trans:track", L"trans:Track"},
    {L"trans:road", L"trans:Road"},
    {L"trans:railway", L"trans:Railway"},
    {L"trans:square", L"trans:Square"},
    {L"trans:function", L"trans:function"},
    {L"trans:surfacematerial", L"trans:surfaceMaterial"},
    {L"trans:lod0network", L"trans:lod0Network"},
    {L"trans:transportationobject", L"trans:TrafficArea"},
    {L"veg:plantcover", L"veg:PlantCover"},
    {L"veg:solitaryvegetationobject", L"veg:SolitaryVegetationObject"},
    {L"wtr:waterbody", L"wtr:WaterBody"},
    {L"wtr:boundedby", L"wtr:boundedBy"},
    {L"luse:landuse", L"luse:LandUse"},
    {L"sub:tunnel", L"tun:Tunnel"},
    {L"brid:bridge", L"brid:Bridge"},
    {L"brid:bridgeconstructionelement", L"brid:BridgeConstructionElement"},
    {L"brid:bridgeinstallation", L"brid:BridgeInstallation"},
    {L"brid:bridgepart", L"brid:BridgePart"},
    {L"brid:boundedby", L"brid:boundedBy"},
    {L"brid:outerbridgeconstruction", L"brid:outerBridgeConstruction"},
    {L"brid:outerbridgeinstallation", L"brid:outerBridgeInstallation"},
    {L"brid:lod1geometry", L"brid:lod1Geometry"},
    {L"brid:lod2geometry", L"brid:lod2Geometry"},
    {L"brid:lod3geometry", L"brid:lod3Geometry"},
    {L"brid:lod4geometry", L"brid:lod4Geometry"},
    {L"brid:wallsurface", L"brid:WallSurface"},
    {L"brid:roofsurface", L"brid:RoofSurface"},
    {L"brid:groundsurface", L"brid:GroundSurface"},
    {L"brid:closuresurface", L"brid:ClosureSurface"},
    {L"brid:floorsurface", L"brid:FloorSurface"},
    {L"brid:interiorwallsurface", L"brid:InteriorWallSurface"},
    {L"brid:ceilingsurface", L"brid:CeilingSurface"},
    {L"brid:outerceilingsurface", L"brid:OuterCeilingSurface"},
    {L"brid:outerfloorsurface", L"brid:OuterFloorSurface"},
    {L"grp:cityobjectgroup", L"grp:CityObjectGroup"},
    {L"dem:relieffeature", L"dem:ReliefFeature"},
    {L"dem:reliefcomponent", L"dem:reliefComponent"},
    {L"dem:tinrelief", L"dem:TINRelief"},
    {L"dem:masspointrelief", L"dem:MassPointRelief"},
    {L"dem:breaklinerelief", L"dem:BreaklineRelief"},
    {L"dem:rasterrelief", L"dem:RasterRelief"},
};

// "core:closuresurface" is written without prefix: the default namespace of
// every written document is the core module.
constexpr NameRow NAMES_V3[] = {
    {L"gen:genericoccupiedspace", L"gen:GenericOccupiedSpace"},
    {L"gen:genericunoccupiedspace", L"gen:GenericUnoccupiedSpace"},
    {L"gen:genericlogicalspace", L"gen:GenericLogicalSpace"},
    {L"gen:genericthematicsurface", L"gen:GenericThematicSurface"},
    {L"bldg:buildingconstructiveelement", L"bldg:BuildingConstructiveElement"},
    {L"core:pointcloud", L"core:PointCloud"},
    {L"core:boundary", L"core:boundary"},
    {L"core:closuresurface", L"ClosureSurface"},
    {L"core:lod0point", L"core:lod0Point"},
    {L"core:lod0multicurve", L"core:lod0MultiCurve"},
    {L"core:lod0multisurface", L"core:lod0MultiSurface"},
    {L"core:lod1solid", L"core:lod1Solid"},
    {L"core:lod2solid", L"core:lod2Solid"},
    {L"core:lod2multisurface", L"core:lod2MultiSurface"},
    {L"core:lod2multicurve", L"core:lod2MultiCurve"},
    {L"core:lod3solid", L"core:lod3Solid"},
    {L"core:lod3multisurface", L"core:lod3MultiSurface"},
    {L"core:lod3multicurve", L"core:lod3MultiCurve"},
    {L"trans:trafficspace", L"trans:TrafficSpace"},
    {L"trans:auxiliarytrafficspace", L"trans:AuxiliaryTrafficSpace"},
    {L"trans:intersection", L"trans:Intersection"},
    {L"trans:section", L"trans:Section"},
    {L"trans:waterway", L"trans:Waterway"},
    {L"trans:granularity", L"trans:Granularity"},
    {L"con:wallsurface", L"con:WallSurface"},
    {L"con:roofsurface", L"con:RoofSurface"},
    {L"con:groundsurface", L"con:GroundSurface"},
    {L"con:closuresurface", L"con:ClosureSurface"},
    {L"con:floorsurface", L"con:FloorSurface"},
    {L"con:interiorwallsurface", L"con:InteriorWallSurface"},
    {L"con:ceilingsurface", L"con:CeilingSurface"},
    {L"con:outerceilingsurface", L"con:OuterCeilingSurface"},
    {L"con:outerfloorsurface", L"con:OuterFloorSurface"},
    {L"con:otherconstruction", L"con:OtherConstruction"},
    {L"con:fillingsurface", L"con:fillingSurface"},
    {L"con:windowsurface", L"con:WindowSurface"},
    {L"con:doorsurface", L"con:DoorSurface"},
};

// Inserted in list order, so a repeated key would keep its first written
// name.
template <size_t N> ElementNameMap buildMap(const NameRow (&rows)[N]) {
  // The array length N is deduced from the argument, so a row can be added to either table without
  // a count to update. The keys go in exactly as the rows spell them; nothing here folds their
  // case, so a new row needs its key in lower case like the others.
  ElementNameMap map;
  // A row whose key is already present is ignored without a message, so a corrected spelling
  // appended as a second row would have no effect; the existing row has to be changed.
  for (const NameRow& row : rows)
    map.insert(row);
  return map;
}

// Compares whole names, prefix and colon included. "gml:multisurface" and "gml:MultiSurface" both
// have 16 characters and differ only in the case of M and S, so they are equal; "gml:Surface" has
// 11 and fails at once.
bool equalsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
  // This also keeps b[i] in range below, because the loop is bounded by the length of a alone.
  if (a.size() != b.size())
    return false;
  // Both sides are folded, so neither argument has to be in lower case already and their order
  // does not matter.
  for (size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i]))
      return false;
  // Two empty names get here without a single comparison and count as equal.
  return true;
}

} // namespace

// Different keys can share one written name: trans:trafficarea and trans:transportationobject both
// give trans:TrafficArea, so the map cannot be turned round without losing a key. The prefix can
// change as well, as sub:tunnel becomes tun:Tunnel. Code that needs the namespace of the written
// element must therefore take the prefix from the value and not from the key.
const ElementNameMap& elementNamesV2() {
  // Built on the first call and kept until the program ends, so later calls cost no rebuilding and
  // the returned reference stays valid between them. The language guarantees that concurrent first
  // calls build it once.
  static const ElementNameMap map = buildMap(NAMES_V2);
  return map;
}

// This table does not repeat the 2.0 rows: bldg:building, for example, stands only in the other
// one. A key found in both, bldg:buildingconstructiveelement, has the same written name in each. A
// value may also lack a prefix, as core:closuresurface gives plain ClosureSurface, so a caller
// must not count on finding a colon in it.
const ElementNameMap& elementNamesV3() {
  // A separate static from the 2.0 map, so asking for one version does not build the other.
  static const ElementNameMap map = buildMap(NAMES_V3);
  return map;
}

// The tree builder asks this for path segments to tell geometry elements from city objects and
// properties. A name taken for a geometry type becomes a GeometryNode and skips the
// level-of-detail test, so an entry added to the list changes both.
bool isGmlGeometryType(std::wstring_view name) {
  // A linear scan with a comparison that ignores case, so the spelling of a mesh name does not
  // decide whether its faces find a geometry element.
  for (std::wstring_view type : GML_GEOMETRY_TYPES)
    if (equalsIgnoringAsciiCase(type, name))
      return true;
  // An empty name ends here too, unless the list itself held an empty entry.
  return false;
}

// Walks the same list with the same comparison as isGmlGeometryType, so whenever that answers
// true, a list entry is returned here. The two must keep matching alike: insertPath relies on it
// when it passes the result on as the type of the geometry node and its polygons.
std::wstring_view canonicalGmlGeometryType(std::wstring_view name) {
  for (std::wstring_view type : GML_GEOMETRY_TYPES)
    if (equalsIgnoringAsciiCase(type, name))
      return type;
  // An unknown name comes back unchanged, as a view of the caller's own text, and is valid only as
  // long as that text. insertPath never gets this far, because it tests the name with
  // isGmlGeometryType first.
  return name;
}

} // namespace gml
