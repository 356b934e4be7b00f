//===- codecs/citygml/Nodes.cpp - The encoder's city-object node trees ----===//
#include "codecs/citygml/Nodes.h"

#include "codecs/citygml/Identifiers.h"
#include "codecs/citygml/Namespaces.h"
#include "codecs/citygml/XmlWriter.h"

#include <algorithm>
#include <utility>

namespace gml {

namespace {

constexpr std::wstring_view UNKNOWN_NAME = L"Unknown";
constexpr uint8_t NO_LOD = 255;

struct Keyed {
  uint8_t lod;
  const std::wstring* name;
  std::shared_ptr<CityElementNode> node;
};

bool before2(uint8_t la, std::wstring_view a, uint8_t lb, std::wstring_view b) {
  if (la != lb)
    return la < lb;
  if (a.find(L"boundedBy") != std::wstring_view::npos)
    return false;
  return b.find(L"boundedBy") != std::wstring_view::npos;
}

bool before3(uint8_t la, std::wstring_view a, uint8_t lb, std::wstring_view b) {
  if (b == L"core:boundary")
    return false;
  if (a == L"core:boundary")
    return true;
  if (la != lb)
    return la < lb;
  if (b == L"trans:section")
    return false;
  return a == L"trans:section";
}

std::wstring_view localName(std::wstring_view name) {
  const size_t colon = name.find(L':');
  return colon == std::wstring_view::npos ? name : name.substr(colon + 1);
}

} // namespace

CityElementNode::CityElementNode(std::wstring_view id, bool writeId, std::wstring_view name)
    : mId(id), mWriteId(writeId), mName(name) {}

CityElementNode::~CityElementNode() = default;

void CityElementNode::addChild(std::shared_ptr<CityElementNode> child) {
  if (child)
    mChildren.push_back(std::move(child));
}

std::wstring CityElementNode::startTagId(const XmlWriter& writer) const {
  const bool needsId = writer.mVersion >= 3 ? isGmlObject() : (mWriteId && !mId.empty());
  if (!needsId)
    return {};
  // One document never holds an id twice, and an id that is no NCName makes
  // it unreadable to a validating reader.
  if (isNcName(mId) && !writer.hasWrittenId(mId))
    return mId;
  return generateId();
}

void CityElementNode::write(XmlWriter& writer) {
  const bool unknown = mName == UNKNOWN_NAME;
  const bool ownElement = !unknown && writesOwnElement();
  if (!unknown) {
    if (ownElement)
      writer.startElement(mName, startTagId(writer));
    if (isReliefComponent())
      writer.writeTextElement(L"dem:lod", L"0");
  }
  writeContent(writer);
  if (ownElement)
    writer.endElement();
}

bool CityElementNode::isOrientableSurface() const {
  return false;
}

void CityElementNode::orderChildren(XmlWriter& writer) {
  sortChildren(mChildren, writer.mVersion);
}

void CityElementNode::writeContent(XmlWriter& writer) {
  orderChildren(writer);
  for (const std::shared_ptr<CityElementNode>& child : mChildren)
    child->write(writer);
}

bool CityElementNode::isReliefComponent() const {
  for (const std::wstring_view relief : RELIEF_COMPONENT_NAMES)
    if (mName == relief)
      return true;
  return false;
}

bool CityElementNode::writesOwnElement() const {
  return true;
}

bool CityElementNode::isGmlObject() const {
  const std::wstring_view local = localName(mName);
  return !local.empty() && local[0] >= L'A' && local[0] <= L'Z' && mName != UNKNOWN_NAME;
}

RootNode::RootNode(std::map<std::wstring, std::wstring> attributes, std::shared_ptr<Envelope> envelope,
                   std::wstring_view id, bool writeId, std::wstring_view name)
    : CityElementNode(id, writeId, name), mAttributes(std::move(attributes)), mEnvelope(std::move(envelope)) {}

bool RootNode::isGmlObject() const {
  return true;
}

uint8_t lodOfElementName(std::wstring_view name) {
  const std::optional<LodGeometryName> match = matchLodGeometryName(name);
  return match ? static_cast<uint8_t>(match->lod) : NO_LOD;
}

bool compareChildren2(const std::shared_ptr<CityElementNode>& a, const std::shared_ptr<CityElementNode>& b) {
  return before2(lodOfElementName(a->mName), a->mName, lodOfElementName(b->mName), b->mName);
}

bool compareChildren3(const std::shared_ptr<CityElementNode>& a, const std::shared_ptr<CityElementNode>& b) {
  return before3(lodOfElementName(a->mName), a->mName, lodOfElementName(b->mName), b->mName);
}

void sortChildren(std::vector<std::shared_ptr<CityElementNode>>& children, int32_t version) {
  if (version < 2 || children.size() < 2)
    return;
  std::vector<Keyed> keyed;
  keyed.reserve(children.size());
  for (std::shared_ptr<CityElementNode>& child : children)
    keyed.push_back(Keyed{lodOfElementName(child->mName), &child->mName, std::move(child)});
  if (version == 2)
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return before2(a.lod, *a.name, b.lod, *b.name); });
  else
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return before3(a.lod, *a.name, b.lod, *b.name); });
  for (size_t i = 0; i < keyed.size(); ++i)
    children[i] = std::move(keyed[i].node);
}

} // namespace gml
