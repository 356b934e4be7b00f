//===- codecs/citygml/CityObjectTrees.cpp - City objects from mesh names --===//
#include "codecs/citygml/CityObjectTrees.h"

#include "codecs/citygml/AppearanceMembers.h"
#include "codecs/citygml/CityObjectNodes.h"
#include "codecs/citygml/Document.h"
#include "codecs/citygml/ElementNames.h"
#include "codecs/citygml/EncoderOptions.h"
#include "codecs/citygml/ElementPath.h"
#include "codecs/citygml/GeometryNodes.h"
#include "codecs/citygml/Identifiers.h"
#include "codecs/citygml/Namespaces.h"
#include "codecs/citygml/XmlWriter.h"

#include "vrd/AttributeMap.h"
#include "vrd/LogLevel.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/Geometry.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Mesh.h"

#include <functional>
#include <limits>
#include <unordered_map>
#include <vector>

namespace gml {

namespace {

// Turns the meshes of one initial shape into city object trees and appends them to the document as
// one list. buildCityObjects settles the version, takes each mesh's own path or a default one, and
// finds or makes the top node; TreeBuilder then walks the remaining segments, reusing nodes whose
// id matches and hanging polygons below the last geometry segment. Meanwhile the document collects
// namespace prefixes and appearance members. The version must be settled before any path is
// checked, since it decides which prefixes count and which default path is used.
constexpr std::wstring_view LOD_MARK = L":lod";

std::wstring_view prefixOf(std::wstring_view name) {
  const size_t colon = name.find(L':');
  return colon == std::wstring_view::npos ? std::wstring_view() : name.substr(0, colon);
}

void insertPrefix(Document& document, std::wstring_view name) {
  // Without this test a name that has no colon would put an empty prefix into the set.
  if (name.find(L':') != std::wstring_view::npos)
    document.mNamespacePrefixes.emplace(prefixOf(name));
}

const ModuleNamespaceMap& moduleTable(int32_t version) {
  return version == 2 ? moduleNamespacesV2() : moduleNamespacesV3();
}

// A QName of the vocabulary: the prefix a declared one, the local part an
// NCName.
bool isDeclarableQName(std::wstring_view name, int32_t version) {
  // The split is at the first colon, so "a:b:c" leaves the local part "b:c", which is no NCName,
  // and the name is refused.
  const size_t colon = name.find(L':');
  if (colon == std::wstring_view::npos || !isXmlName(name))
    return false;
  const std::wstring_view prefix = name.substr(0, colon);
  if (!isNcName(prefix) || !isNcName(name.substr(colon + 1)))
    return false;
  return prefix == L"gml" || moduleTable(version).count(std::wstring(prefix)) != 0;
}

// The iterator comes by value, so the caller's position stays put, and the search starts one
// segment further on. With two geometry segments in a row the answer is true at the first and
// false at the second.
bool hasGeometryNameAfter(ElementPathIterator p) {
  for (++p; !p.atEnd(); ++p)
    if (isGmlGeometryType(p.name()))
      return true;
  return false;
}

// Identifies a child by its parent's address and its id; the segment's name plays no part. The id
// is only a view, so a recorded node must stay alive and keep its mId while the index is in use.
struct ChildKey {
  const CityElementNode* parent; // null for the shape's top nodes
  std::wstring_view id;          // a view of the child's own mId
  bool operator==(const ChildKey& other) const { return parent == other.parent && id == other.id; }
};

struct ChildKeyHash {
  size_t operator()(const ChildKey& key) const {
    const size_t a = std::hash<const void*>()(key.parent);
    const size_t b = std::hash<std::wstring_view>()(key.id);
    // The shifted terms make this more than a plain xor, so that the same id under different
    // parents tends to hash differently.
    return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
  }
};

// The nodes of one initial shape's trees as they grow. Children are only
// ever appended while building, so the first node recorded under a key is
// the one a linear search over the children would find.
class TreeBuilder {
public:
  TreeBuilder(Document& document, ChildSearch childSearch, MemberSearch memberSearch)
      : mDocument(document), mChildSearch(childSearch), mMemberSearch(memberSearch) {}

  RootNode* findTop(const std::vector<std::shared_ptr<RootNode>>& tops, std::wstring_view id) const {
    if (mChildSearch == ChildSearch::Indexed) {
      // Only addTop records under a null parent, and it takes RootNode pointers, so the downcast
      // below is valid.
      const auto found = mIndex.find(ChildKey{nullptr, id});
      return found != mIndex.end() ? static_cast<RootNode*>(found->second) : nullptr;
    }
    for (const std::shared_ptr<RootNode>& node : tops)
      if (node->mId == id)
        return node.get();
    return nullptr;
  }

  void addTop(std::vector<std::shared_ptr<RootNode>>& tops, std::shared_ptr<RootNode> node) {
    // The raw pointer is taken before the move empties node. The node keeps its address when the
    // vector grows, so the recorded pointer holds.
    record(nullptr, node.get());
    tops.push_back(std::move(node));
  }

  void insertPath(CityElementNode& node, ElementPathIterator p, const std::shared_ptr<vrdx::Mesh>& mesh,
                  bool fromName);

private:
  CityElementNode* findChild(const CityElementNode& parent, std::wstring_view id) const {
    if (mChildSearch == ChildSearch::Indexed) {
      const auto found = mIndex.find(ChildKey{&parent, id});
      return found != mIndex.end() ? found->second : nullptr;
    }
    for (const std::shared_ptr<CityElementNode>& child : parent.mChildren)
      if (child->mId == id)
        return child.get();
    return nullptr;
  }

  void append(CityElementNode& parent, std::shared_ptr<CityElementNode> child) {
    record(&parent, child.get());
    parent.addChild(std::move(child));
  }

  void record(const CityElementNode* parent, CityElementNode* child) {
    if (mChildSearch == ChildSearch::Indexed)
      mIndex.emplace(ChildKey{parent, child->mId}, child);
  }

  void addPolygons(GeometryNode& geometry, std::wstring_view geometryType, const std::shared_ptr<vrdx::Mesh>& mesh);

  Document& mDocument;
  ChildSearch mChildSearch;
  MemberSearch mMemberSearch;
  std::unordered_map<ChildKey, CityElementNode*, ChildKeyHash> mIndex;
};

// Face f leads through faceMaterials[f] to a slot in members, which runs parallel to the mesh's
// materials. With 4 faces, indices {0, 0, 1} and two non-null members, faces 0 and 1 become
// targets of the first member and face 2 of the second, while face 3 gets a polygon but no target.
void TreeBuilder::addPolygons(GeometryNode& geometry, std::wstring_view geometryType,
                              const std::shared_ptr<vrdx::Mesh>& mesh) {
  const std::vector<std::shared_ptr<vrdx::Material>>& materials = mesh->getMaterials();
  std::vector<std::shared_ptr<AppearanceMemberNode>> members;
  members.reserve(materials.size());
  for (const std::shared_ptr<vrdx::Material>& material : materials)
    members.push_back(appearanceMemberFor(mDocument, material, mMemberSearch));
  const std::vector<uint32_t>& faceMaterials = mesh->getFaceMaterialIndices();
  const uint32_t faces = mesh->getFaceCount();
  geometry.mChildren.reserve(geometry.mChildren.size() + faces);
  for (uint32_t f = 0; f < faces; ++f) {
    auto polygon = std::make_shared<PolygonNode>(mesh, generateId(), f, geometryType);
    const PolygonNode& written = *polygon;
    append(geometry, polygon);
    // A face without a usable index, or whose material has a null member, keeps its polygon; only
    // the target is skipped.
    if (f >= faceMaterials.size() || faceMaterials[f] >= members.size() || !members[faceMaterials[f]])
      continue;
    members[faceMaterials[f]]->addTarget(written.polygonId(), written.mRingId, *mesh, f);
  }
}

// Handles one segment per call and recurses with the next. A child with the segment's id is
// followed; otherwise a node is made, its subtree filled, and the node attached last.
void TreeBuilder::insertPath(CityElementNode& node, ElementPathIterator p, const std::shared_ptr<vrdx::Mesh>& mesh,
                             bool fromName) {
  if (p.atEnd())
    return;
  const std::wstring_view name = p.name();
  const std::wstring_view id = p.index();
  // Done before the level-of-detail test, so the prefix joins the set even when the element itself
  // is dropped.
  insertPrefix(mDocument, name);
  if (CityElementNode* existing = findChild(node, id)) {
    // Meshes of one geometry element (the encode preparator splits a mesh
    // by material, names repeat) all give it their faces: following the
    // path alone would drop every mesh's faces but the first one's.
    if (isGmlGeometryType(name) && !hasGeometryNameAfter(p))
      if (auto* geometry = dynamic_cast<GeometryNode*>(existing))
        addPolygons(*geometry, canonicalGmlGeometryType(name), mesh);
    ElementPathIterator next = p;
    insertPath(*existing, ++next, mesh, fromName);
    return;
  }
  std::shared_ptr<CityElementNode> child;
  if (!isGmlGeometryType(name)) {
    // An element beyond the limit ends the walk: with mLod 2, neither core:lod3MultiSurface nor
    // anything after it in the path is made, while the nodes above it remain.
    if (!isWithinLod(name, mDocument.mLod))
      return;
    child = std::make_shared<CityElementNode>(id, false, name);
  } else {
    const std::wstring_view type = canonicalGmlGeometryType(name);
    auto geometry = std::make_shared<GeometryNode>(mesh, id, fromName, type);
    // Only the last geometry segment takes the faces; an outer one merely holds the inner.
    if (!hasGeometryNameAfter(p))
      addPolygons(*geometry, type, mesh);
    child = std::move(geometry);
  }
  if (child->mName.empty())
    return;
  ElementPathIterator next = p;
  if (!(++next).atEnd())
    insertPath(*child, next, mesh, fromName);
  // The subtree can be filled before this step because its lookups use the child's address, which
  // attaching does not change.
  append(node, std::move(child));
}

std::shared_ptr<RootNode> makeCityObject(std::wstring_view name, std::map<std::wstring, std::wstring> attributes,
                                         std::shared_ptr<Envelope> envelope, std::wstring_view id) {
  // A name without a colon is compared whole. The prefix alone picks the class, and with it the
  // order of the children on writing; con and gen, used by the default paths, fall through to the
  // plain RootNode.
  const std::wstring_view prefix = name.find(L':') == std::wstring_view::npos ? name : prefixOf(name);
  if (prefix == L"trans")
    return std::make_shared<TransportationTypeNode>(std::move(attributes), std::move(envelope), id, false, name);
  if (prefix == L"dem")
    return std::make_shared<ReliefComponentType>(std::move(attributes), std::move(envelope), id, false, name);
  if (prefix == L"bldg")
    return std::make_shared<BuildingTypeNode>(std::move(attributes), std::move(envelope), id, false, name);
  if (prefix == L"brid")
    return std::make_shared<BridgeTypeNode>(std::move(attributes), std::move(envelope), id, false, name);
  return std::make_shared<RootNode>(std::move(attributes), std::move(envelope), id, false, name);
}

bool hasBackslash(const std::wstring& name) {
  return name.find(L'\\') != std::wstring::npos;
}

} // namespace

namespace {

// One segment: the name, the index text in brackets unless \p index is
// null, and the backslash.
void appendSegment(std::wstring& path, std::wstring_view name, const std::wstring_view* index) {
  path += name;
  // A null index leaves the brackets out, while an empty text still writes "[]".
  if (index != nullptr) {
    path += L'[';
    path += *index;
    path += L']';
  }
  path += L'\\';
}

} // namespace

std::wstring defaultElementPath(std::wstring_view s, std::wstring_view a, std::wstring_view b, std::wstring_view c) {
  std::wstring path;
  appendSegment(path, L"con:OtherConstruction", &s);
  appendSegment(path, L"core:boundary", &a);
  appendSegment(path, L"gen:GenericThematicSurface", &b);
  appendSegment(path, L"core:lod0MultiSurface", &c);
  appendSegment(path, L"gml:MultiSurface", nullptr);
  return path;
}

std::wstring defaultElementPath2(std::wstring_view a, std::wstring_view b, std::wstring_view c) {
  std::wstring path;
  appendSegment(path, L"gen:GenericCityObject", &a);
  appendSegment(path, L"gen:lod0Geometry", &b);
  appendSegment(path, L"gml:MultiSurface", &c);
  return path;
}

bool isUsableElementPath(std::wstring_view path, int32_t version) {
  ElementPathIterator segment(path);
  if (segment.atEnd())
    return false;
  for (; !segment.atEnd(); ++segment)
    if (!isDeclarableQName(segment.name(), version))
      return false;
  // Prefixes such as gen exist in both versions, so a path can pass the prefix test for 2.0 and
  // still name a 3.0 element.
  if (version == 2) {
    int detected = 0;
    if (detectVersionFromPath(path, detected, 2) && detected == 3)
      return false;
  }
  return true;
}

bool isWithinLod(std::wstring_view name, int32_t limit) {
  const size_t at = name.find(LOD_MARK);
  if (at == std::wstring_view::npos)
    return true;
  int64_t number = 0;
  bool digits = false;
  // Only digits right after the mark count: core:lod2MultiSurface gives 2, which passes a limit of
  // 2 and fails a limit of 1.
  for (size_t i = at + LOD_MARK.size(); i < name.size() && name[i] >= L'0' && name[i] <= L'9'; ++i) {
    digits = true;
    // Before each step number is at most 2147483647, so ten times that plus nine still fits into
    // 64 bits.
    number = number * 10 + (name[i] - L'0');
    if (number > std::numeric_limits<int32_t>::max())
      return false;
  }
  return !digits || number <= limit;
}

void buildCityObjects(Document& document, const std::map<std::wstring, std::wstring>& attributes,
                      const std::shared_ptr<Envelope>& envelope, uint32_t initialShapeIndex,
                      const vrd::AttributeMap* options, ChildSearch childSearch, MemberSearch memberSearch) {
  const bool mergeVertices = citygml::optionBool(options, L"mergeVertices", true);
  const double precision = citygml::optionFloat(options, L"vertexPrecision", 0.001);
  vrdx::EncodePreparator::PreparationFlags flags;
  // The loops below read only each instance's geometry and no transformation, so instancing is
  // off. Merging is off because each mesh's own name decides its place. Faces with holes are
  // triangulated, as a polygon node here has a single ring id.
  flags.instancing(false)
      .meshMerging(vrdx::MeshMerging::NONE)
      .mergeVertices(mergeVertices)
      .mergeToleranceVertices(static_cast<float>(precision))
      .cleanupVertexNormals(false)
      .cleanupUVs(false)
      .processHoles(vrdx::HoleProcessor::TRIANGULATE_FACES_WITH_HOLES);
  std::vector<vrdx::EncodePreparator::FinalizedInstance> instances;
  document.mEncodePreparator.fetchFinalizedInstances(instances, flags, nullptr);

  // All names of the first shape are read before anything is built, so that
  // the paths given to unnamed meshes already know the version.
  if (initialShapeIndex == 0)
    for (const auto& instance : instances)
      for (const std::shared_ptr<vrdx::Mesh>& mesh : instance.getGeometry()->getMeshes())
        if (hasBackslash(mesh->getName())) {
          int version = 0;
          if (detectVersionFromPath(mesh->getName(), version, document.mVersion.value_or(0)))
            document.mVersion = version;
        }
  // Later shapes skip the detection and use what the first one settled, or 3 when it settled
  // nothing.
  const int32_t version = document.version();

  // One id for the whole shape: in 3.0 the second mesh without a path finds the construction made
  // for the first and adds its boundary there.
  const std::wstring s = generateId();
  std::vector<std::shared_ptr<RootNode>> tops;
  TreeBuilder builder(document, childSearch, memberSearch);
  uint32_t replaced = 0;
  for (const auto& instance : instances) {
    for (const std::shared_ptr<vrdx::Mesh>& mesh : instance.getGeometry()->getMeshes()) {
      std::wstring path = mesh->getName();
      bool fromName = hasBackslash(path);
      if (fromName && !isUsableElementPath(path, version)) {
        fromName = false;
        // Counts only names that have a backslash but fail the check; a plain name takes the
        // default path without a warning.
        ++replaced;
      }
      if (!fromName) {
        const std::wstring a = generateId();
        const std::wstring b = generateId();
        const std::wstring c = generateId();
        path = version == 2 ? defaultElementPath2(a, b, c) : defaultElementPath(s, a, b, c);
      }
      ElementPathIterator first(path);
      const std::wstring_view name = first.name();
      const std::wstring_view id = first.index();
      insertPrefix(document, name);
      ElementPathIterator next = first;
      ++next;
      if (RootNode* existing = builder.findTop(tops, id)) {
        builder.insertPath(*existing, next, mesh, fromName);
        continue;
      }
      if (!attributes.empty()) {
        document.mNamespacePrefixes.insert(L"gen");
        // Keys written as property elements need their prefix declared.
        for (const auto& entry : attributes)
          if (isDeclarableQName(entry.first, version) && prefixOf(entry.first) != L"gml")
            document.mNamespacePrefixes.emplace(prefixOf(entry.first));
      }
      // Must be read before addTop fills the list. With three generic 2.0 objects, the second and
      // third get an empty map and a null envelope.
      const bool firstObject = tops.empty();
      std::shared_ptr<RootNode> node =
          makeCityObject(name, firstObject ? attributes : std::map<std::wstring, std::wstring>(),
                         firstObject ? envelope : nullptr, id);
      builder.insertPath(*node, next, mesh, fromName);
      document.mNamespacePrefixes.insert(L"core");
      builder.addTop(tops, std::move(node));
    }
  }
  if (replaced != 0)
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
        "CityGML encoder: %1% mesh names of initial shape %2% are no usable element paths; written as generic objects") %
        replaced % initialShapeIndex;
  // Pushed even when empty, so the lists stay in step with the shapes encoded.
  document.mCityObjects.push_back(std::move(tops));
}

} // namespace gml
