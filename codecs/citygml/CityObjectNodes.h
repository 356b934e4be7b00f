//===- codecs/citygml/CityObjectNodes.h - City objects and their content --===//
//
// What a city object writes between its tags: its envelope, its attribute
// map as generic attributes and property elements, and its children in the
// order its type's schema sequence wants. The type nodes differ from a plain
// RootNode only in that order.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_CITYGML_CITYOBJECTNODES_H
#define VRD_CODECS_CITYGML_CITYOBJECTNODES_H

#include "codecs/citygml/Nodes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace gml {

/// 2.0: by the building property table; 3.0 and above: compareChildren3.
class BuildingTypeNode : public RootNode {
public:
  using RootNode::RootNode;
  void orderChildren(XmlWriter& writer) override;
};
/// 2.0: by the bridge property table; 3.0 and above: compareChildren3.
class BridgeTypeNode : public RootNode {
public:
  using RootNode::RootNode;
  void orderChildren(XmlWriter& writer) override;
};
/// 2.0: by the transportation property table; 3.0 and above:
/// compareChildren3.
class TransportationTypeNode : public RootNode {
public:
  using RootNode::RootNode;
  void orderChildren(XmlWriter& writer) override;
};
/// "dem:reliefComponent" children first, in every version.
class ReliefComponentType : public RootNode {
public:
  using RootNode::RootNode;
  void orderChildren(XmlWriter& writer) override;
  bool isReliefComponent() const override;
};

/// The property tables of the 2.0 schema sequences, in sequence order.
extern const std::array<std::wstring_view, 34> BUILDING_PROPERTIES;
extern const std::array<std::wstring_view, 28> BRIDGE_PROPERTIES;
extern const std::array<std::wstring_view, 10> TRANSPORTATION_PROPERTIES;
extern const std::array<std::wstring_view, 2> RELIEF_PROPERTIES;

/// Whether \p a goes before \p b in \p table: walks the table and answers
/// false at b's entry, true at a's entry, false at the end. Names outside
/// the table come after all entries.
bool precedesInTable(const std::wstring_view* table, size_t size, std::wstring_view a, std::wstring_view b);

/// One generic attribute: 2.0 gen:<type> with the attribute name and
/// gen:value; 3.0 core:genericAttribute / gen:<Type> / gen:name, gen:value.
/// \p typeName is the version's type name ("stringAttribute" or
/// "StringAttribute").
void writeGenericAttribute(XmlWriter& writer, std::wstring_view typeName, std::wstring_view name,
                           std::wstring_view value);

/// A base-10 int32 in the C library's syntax (leading blanks, a sign), the
/// whole text consumed; out of range or no digits: false.
bool tryParseInt(std::wstring_view text, int32_t& value);
/// A double in the C library's syntax (exponents, hex, "inf", "nan",
/// leading blanks, a sign), the whole text consumed and in range (overflow
/// and underflow both refuse).
bool tryParseDouble(std::wstring_view text, double& value);

/// \p value in decimal, "-" for negative values, no leading zeros.
std::wstring decimalText(int64_t value);

/// \p value in fixed notation with six decimals, as "%f" writes it in the
/// "C" locale.
std::wstring fixedSixText(double value);

/// Whether the attribute key \p key names a property element in \p writer's
/// document: an XML QName whose prefix the writer declares. Any other key
/// is a generic attribute.
bool isPropertyElementKey(std::wstring_view key, const XmlWriter& writer);

} // namespace gml

#endif // VRD_CODECS_CITYGML_CITYOBJECTNODES_H
