//===- tests/codecs/citygml/CityGMLFixtures.h - Small CityGML documents ---===//
#ifndef VRD_TESTS_CODECS_CITYGML_CITYGMLFIXTURES_H
#define VRD_TESTS_CODECS_CITYGML_CITYGMLFIXTURES_H

#include <string>

namespace vrdtest {
namespace citygml {

/// A CityGML 2.0 document with the given city-object members.
inline std::string document2(const std::string& members) {
  // The members are pasted in unescaped, so they must be well-formed markup and may use only the
  // prefixes bound here: core, bldg, brid, dem, gen, app, gml and xlink. An unbound prefix would
  // make the whole document fail a namespace-aware parse.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<core:CityModel xmlns:core=\"http://www.opengis.net/citygml/2.0\""
         " xmlns:bldg=\"http://www.opengis.net/citygml/building/2.0\""
         " xmlns:brid=\"http://www.opengis.net/citygml/bridge/2.0\""
         " xmlns:dem=\"http://www.opengis.net/citygml/relief/2.0\""
         " xmlns:gen=\"http://www.opengis.net/citygml/generics/2.0\""
         " xmlns:app=\"http://www.opengis.net/citygml/appearance/2.0\""
         " xmlns:gml=\"http://www.opengis.net/gml\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n" +
         members + "</core:CityModel>\n";
}

/// A CityGML 3.0 document with the given city-object members.
inline std::string document3(const std::string& members) {
  // The 3.0 modules go with the GML 3.2 namespace, not the plain one of document2. con is bound
  // here, but brid, dem and app are not, so members using those fit document2 only.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<core:CityModel xmlns:core=\"http://www.opengis.net/citygml/3.0\""
         " xmlns:bldg=\"http://www.opengis.net/citygml/building/3.0\""
         " xmlns:con=\"http://www.opengis.net/citygml/construction/3.0\""
         " xmlns:gen=\"http://www.opengis.net/citygml/generics/3.0\""
         " xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n" +
         members + "</core:CityModel>\n";
}

// One member per building, so calls can be concatenated. The id is not escaped and must be unique
// within the document.
inline std::string building2(const std::string& id, const std::string& content) {
  return "<core:cityObjectMember><bldg:Building gml:id=\"" + id + "\">" + content +
         "</bldg:Building></core:cityObjectMember>\n";
}

// The markup equals that of building2; only the document around it decides which namespace bldg
// resolves to.
inline std::string building3(const std::string& id, const std::string& content) {
  return "<core:cityObjectMember><bldg:Building gml:id=\"" + id + "\">" + content +
         "</bldg:Building></core:cityObjectMember>\n";
}

// Coordinates are separated by spaces, and the caller repeats the first point to close a ring.
inline std::string posList(const std::string& values) {
  return "<gml:posList>" + values + "</gml:posList>";
}

/// A surface member holding a polygon with one exterior ring.
inline std::string polygonWithRing(const std::string& id, const std::string& ring, const std::string& ringId = "") {
  // Without a ringId the ring is named after the polygon, so "p1" gives "p1r" and the two ids
  // never clash.
  return "<gml:surfaceMember><gml:Polygon gml:id=\"" + id + "\"><gml:exterior><gml:LinearRing gml:id=\"" +
         (ringId.empty() ? id + "r" : ringId) + "\">" + ring +
         "</gml:LinearRing></gml:exterior></gml:Polygon></gml:surfaceMember>";
}

/// A surface member holding a closed unit square.
inline std::string polygon(const std::string& id) {
  // Five points of three numbers at height 0, the fifth repeating the first.
  return polygonWithRing(id, posList("0 0 0 1 0 0 1 1 0 0 1 0 0 0 0"));
}

// For a bare polygon element: polygon() and polygonWithRing() already bring their own
// surfaceMember.
inline std::string member(const std::string& polygon) {
  return "<gml:surfaceMember>" + polygon + "</gml:surfaceMember>";
}

inline std::string lod2MultiSurface(const std::string& members) {
  return "<bldg:lod2MultiSurface><gml:MultiSurface>" + members + "</gml:MultiSurface></bldg:lod2MultiSurface>";
}

// In 3.0 this property belongs to core, whereas lod2MultiSurface writes it under bldg.
inline std::string lod2MultiSurface3(const std::string& members) {
  return "<core:lod2MultiSurface><gml:MultiSurface>" + members + "</gml:MultiSurface></core:lod2MultiSurface>";
}

// The value is text, so a test can also pass something that is not a number.
inline std::string doubleAttribute2(const std::string& name, const std::string& value) {
  return "<gen:doubleAttribute name=\"" + name + "\"><gen:value>" + value + "</gen:value></gen:doubleAttribute>";
}

// An empty srsName leaves the attribute out instead of writing it empty.
inline std::string envelope(const std::string& srsName, const std::string& lower, const std::string& upper) {
  return "<gml:boundedBy><gml:Envelope" + (srsName.empty() ? std::string() : " srsName=\"" + srsName + "\"") +
         "><gml:lowerCorner>" + lower + "</gml:lowerCorner><gml:upperCorner>" + upper +
         "</gml:upperCorner></gml:Envelope></gml:boundedBy>";
}

/// Nine levels of entities, each ten of the one below, used \p uses times:
/// 10^9 "lol" per use if anything expanded them.
inline std::string billionLaughs(int uses = 1) {
  std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
  for (int i = 1; i < 10; ++i) {
    text += "<!ENTITY lol" + std::to_string(i) + " \"";
    // Level 1 holds ten lol, level 2 ten of lol1, and so on: level 9 stands for 10^9 of them while
    // the text itself stays small.
    for (int k = 0; k < 10; ++k)
      text += i == 1 ? "&lol;" : "&lol" + std::to_string(i - 1) + ";";
    text += "\">\n";
  }
  text += "]>\n<lolz>";
  // A count of 0 gives an empty root that still declares the entities.
  for (int i = 0; i < uses; ++i)
    text += "&lol9;";
  return text + "</lolz>\n";
}

} // namespace citygml
} // namespace vrdtest

#endif // VRD_TESTS_CODECS_CITYGML_CITYGMLFIXTURES_H
