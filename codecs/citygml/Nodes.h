//===- codecs/citygml/Nodes.h - The encoder's city-object node trees ------===//
//
// The encoder holds each city object as a small tree of nodes that write
// themselves through the document's XmlWriter, children in the order of the
// document's CityGML version. Nodes are made with std::make_shared of their
// concrete class and shared between parents and the encoder's lists.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_CITYGML_NODES_H
#define VRD_CODECS_CITYGML_NODES_H

#include "vrdx/BoundingBox.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gml {

class XmlWriter;

/// The envelope written as gml:boundedBy; the box is in the model's y-up
/// frame, srsName may be empty.
struct Envelope {
  vrdx::BoundingBox boundingBox;
  std::wstring srsName;
};

/// A node of a city-object tree. The name "Unknown" writes no element of its
/// own, only its content.
class CityElementNode {
public:
  CityElementNode(std::wstring_view id, bool writeId, std::wstring_view name);
  virtual ~CityElementNode();

  /// Appends \p child; a null pointer is ignored.
  void addChild(std::shared_ptr<CityElementNode> child);

  /// Start tag (with the id startTagId chooses), "dem:lod" 0 for relief
  /// components, the content, the end tag. Writer errors pass through.
  virtual void write(XmlWriter& writer);
  virtual bool isOrientableSurface() const;
  /// Sorts the children (stable) for the writer's mVersion: 2 by
  /// compareChildren2, 3 and above by compareChildren3, below 2 not at all.
  virtual void orderChildren(XmlWriter& writer);
  /// orderChildren, then write of every child.
  virtual void writeContent(XmlWriter& writer);
  virtual bool isReliefComponent() const;
  virtual bool writesOwnElement() const;
  /// Whether the element is a GML object, which a 3.0 document gives a
  /// gml:id: here the names whose local part begins with an upper-case
  /// letter.
  virtual bool isGmlObject() const;

  /// The gml:id of this node's start tag in \p writer's document, empty for
  /// none. 2.0: mId when mWriteId is set and mId is not empty; 3.0: an id for
  /// every GML object. mId is taken only when it is an NCName the document
  /// has not written yet, else a fresh generateId.
  std::wstring startTagId(const XmlWriter& writer) const;

  std::wstring mId;
  bool mWriteId;
  std::wstring mName;
  std::vector<std::shared_ptr<CityElementNode>> mChildren;
};

/// The node of one city object.
class RootNode : public CityElementNode {
public:
  RootNode(std::map<std::wstring, std::wstring> attributes, std::shared_ptr<Envelope> envelope, std::wstring_view id,
           bool writeId, std::wstring_view name);

  /// The envelope, the generic attributes, the property elements and the
  /// children in the order of orderChildren (CityObjectNodes.cpp).
  void writeContent(XmlWriter& writer) override;
  bool isGmlObject() const override;

  std::map<std::wstring, std::wstring> mAttributes;
  std::shared_ptr<Envelope> mEnvelope;
};

/// The level of detail an element name carries ("bldg:lod2MultiSurface" 2),
/// 255 for none.
uint8_t lodOfElementName(std::wstring_view name);

/// Strict weak orders on the children's names: true when a is written
/// before b. 2.0: by level of detail, then names holding "boundedBy" last;
/// 3.0: "core:boundary" first, then by level, then "trans:section" first.
bool compareChildren2(const std::shared_ptr<CityElementNode>& a, const std::shared_ptr<CityElementNode>& b);
bool compareChildren3(const std::shared_ptr<CityElementNode>& a, const std::shared_ptr<CityElementNode>& b);

/// Sorts \p children stably by compareChildren2 (\p version 2) or
/// compareChildren3 (3 and above), each level computed once.
void sortChildren(std::vector<std::shared_ptr<CityElementNode>>& children, int32_t version);

} // namespace gml

#endif // VRD_CODECS_CITYGML_NODES_H
