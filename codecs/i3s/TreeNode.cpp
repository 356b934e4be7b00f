//===- codecs/i3s/TreeNode.cpp - One node of a layer's spatial tree -------===//
#include "codecs/i3s/TreeNode.h"

#include "codecs/i3s/AttributeManager.h"
#include "codecs/i3s/BinaryTexture.h"
#include "codecs/i3s/FeatureData.h"
#include "codecs/i3s/I3SCoordSys.h"
#include "codecs/i3s/I3sMesh.h"
#include "codecs/i3s/Layer.h"
#include "codecs/i3s/MaterialDefinition.h"
#include "codecs/i3s/OrientedBoxFitting.h"
#include "codecs/i3s/SharedResource.h"
#include "codecs/i3s/Store.h"

#include "util/ToIntChecked.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/VRDUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace i3s {

namespace {

/// The diameter of dropped geometry per unit of feature metric.
constexpr double FEATURE_METRIC_DIVISOR = 45.0;
/// A page entry's threshold is the screen area of a circle of the
/// document's threshold as diameter.
constexpr double QUARTER_PI = 0.7853981633974483;

// Bridges the box type's vector and the one that the coordinate system, the quaternion helper and
// writeVector take.
Vector3 toVector(const util::Vector3<double>& v) {
  return {v.x, v.y, v.z};
}

void writeVector(JsonWriter& json, const Vector3& v) {
  json.startArray();
  for (const double value : v)
    json.writeDouble(value);
  json.endArray();
}

// Radius of the sphere around the box centre that reaches its corners: half extents 1, 2 and 2
// give sqrt(1 + 4 + 4) = 3. This holds for axes of unit length, since a corner lies at centre plus
// axis times half extent.
double halfDiagonal(const util::OBB<double>& box) {
  const double* h = box.mHalfExtents;
  return std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
}

// A metric of 0 means no limit, so it has to become +inf and lose in the std::min of getLodMetric.
// The explicit test also catches -0.0, for which plain division would give -inf and win that
// minimum.
double inverse(double metric) {
  return metric == 0.0 ? std::numeric_limits<double>::infinity() : 1.0 / metric;
}

void writeHref(JsonWriter& json, const char* href) {
  json.startObject();
  json.writeString("href");
  json.writeString(href);
  json.endObject();
}

/// The entries of \p storage in the order of the features in \p mesh's
/// geometry buffer, which the attribute buffers index by position: merged
/// storages list their children's entries child by child, the buffer lists
/// features by id. A feature without an entry has no values.
std::shared_ptr<AttributeManager::AttributeStorage> inGeometryOrder(
    const std::shared_ptr<AttributeManager::AttributeStorage>& storage, const I3sMesh& mesh) {
  // Maps a feature id to its position in the storage. If the storage lists 7, 3 and the mesh lists
  // 3, 7, the result holds 3 with the reports of entry 1, then 7 with those of entry 0.
  std::unordered_map<uint64_t, size_t> entryOf;
  entryOf.reserve(storage->size());
  // Runs backwards so that the first of several entries with one id is written last and wins: for
  // ids 5, 7, 5 the map ends with 5 at entry 0.
  for (size_t entry = storage->size(); entry-- > 0;)
    entryOf[storage->getFeatureId(entry)] = entry;
  std::vector<AttributeStorageImpl::Entry> entries;
  const std::vector<uint64_t> ids = mesh.getFeatureIds();
  entries.reserve(ids.size());
  // Stays true only while both lists have the same length and each id sits at its own position;
  // one mismatch forces the reordered copy.
  bool same = ids.size() == storage->size();
  for (size_t i = 0; i < ids.size(); ++i) {
    const auto found = entryOf.find(ids[i]);
    same = same && found != entryOf.end() && found->second == i;
    // A feature without an entry still takes up a slot, with null reports. Skipping it would shift
    // the values of the features behind it to the wrong positions.
    entries.push_back({ids[i], found != entryOf.end() ? storage->getReports(found->second) : nullptr});
  }
  // When the order already matches, the caller gets the shared storage itself, not a copy.
  if (same)
    return storage;
  return std::make_shared<AttributeStorageImpl>(std::move(entries));
}

/// "%f" of the classic locale, whatever the global one is.
void appendFixed(std::string& text, double value) {
  // The largest double has 309 digits before the point; with sign, point and six decimals that
  // makes 317 characters, so the conversion cannot run out of room and its error code needs no
  // check.
  char digits[400];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
  // to_chars writes no terminating zero, so the text is bounded by the end pointer.
  text.append(digits, end.ptr);
}

} // namespace

TreeNode::TreeNode(Store& store) : store(&store) {}

TreeNode::~TreeNode() = default;

void TreeNode::serialize(JsonWriter& json, Writer& writer, StatisticsRecords& records) {
  serialize(json, writer, records, false);
}

// Builds the node's document in one pass and, while doing so, stores the resources it refers to.
// Two separate conditions thin it out: a missing parent drops resources and lodSelection, while
// asRoot changes the id and returns before the children and the report. Keys and values go through
// the same writer calls, so each key must be followed by exactly one value, which is why absent
// parts are written as null or as an empty array.
void TreeNode::serialize(JsonWriter& json, Writer& writer, StatisticsRecords& records, bool asRoot) {
  CoordinateSystem& coordinates = *store->coordinateSystem;
  const util::OBB<double>& box = getOrientedBox();
  json.startObject();
  json.writeString("id");
  json.writeString(asRoot ? std::string("root") : std::to_string(id));
  json.writeString("level");
  json.writeUint64(level);
  json.writeString("version");
  json.writeString(store->layer->getVersion());
  writeBoundingVolumes(json, box, coordinates);
  json.writeString("parentNode");
  if (parent != nullptr)
    parent->writeReference(json);
  else
    json.writeNull();
  json.writeString("children");
  if (children.empty()) {
    json.writeNull();
  } else {
    json.startArray();
    for (const std::unique_ptr<TreeNode>& child : children)
      child->writeReference(json);
    json.endArray();
  }
  json.writeString("neighbors");
  json.startArray();
  // Neighbours are the parent's other children. The node is left out by address rather than by id,
  // and a root keeps an empty array.
  if (parent != nullptr)
    for (const std::unique_ptr<TreeNode>& sibling : parent->children)
      if (!sibling->isSame(*this))
        sibling->writeReference(json);
  json.endArray();
  // Without a parent (the root) the node lists no resources: its merged
  // content only serves the thresholds and boxes.
  json.writeString("sharedResource");
  if (sharedResource != nullptr && parent != nullptr) {
    writeHref(json, "./shared/");
    sharedResource->write(writer);
  } else {
    json.writeNull();
  }
  json.writeString("attributeData");
  json.startArray();
  if (attributes != nullptr && parent != nullptr) {
    // Attribute values are matched to geometry by position, so they are reordered before writing.
    // Without a mesh there is no geometry order to follow and the storage goes out as it stands.
    const std::shared_ptr<AttributeManager::AttributeStorage> ordered =
        featureData != nullptr && featureData->mMesh != nullptr ? inGeometryOrder(attributes, *featureData->mMesh)
                                                                : attributes;
    store->attributeManager->writeNodeAttributes(*ordered, json, writer, getPath());
  }
  json.endArray();
  json.writeString("featureData");
  if (featureData != nullptr && parent != nullptr) {
    json.startArray();
    writeHref(json, "./features/0");
    json.endArray();
    featureData->write(writer);
  } else {
    json.writeNull();
  }
  json.writeString("geometryData");
  json.startArray();
  writeHref(json, "./geometries/0");
  json.endArray();
  json.writeString("textureData");
  json.startArray();
  if (parent != nullptr && sharedResource != nullptr && sharedResource->materialDefinition != nullptr) {
    MaterialDefinition& material = *sharedResource->materialDefinition;
    // The texture is read right below, so it has to be prepared first. Only the diffuse and
    // opacity channel decides whether an image is listed; other channels do not count here.
    material.prepareTexture();
    if (material.texture->needsImage(common::TextureAtlas::DIFFUSE_OPACITY))
      writeHref(json, "./textures/0");
  }
  json.endArray();
  // A root has no lodSelection, just as its page entry has no lodThreshold.
  if (parent != nullptr) {
    json.writeString("lodSelection");
    json.startArray();
    json.startObject();
    json.writeString("metricType");
    json.writeString("maxScreenThreshold");
    json.writeString("maxError");
    json.writeDouble(getMaxScreenThreshold());
    json.endObject();
    json.endArray();
  }
  json.endObject();
  if (asRoot)
    return;

  // The root form has returned by now, so a root written in both forms still has its subtree and
  // its report produced only by the ordinary one.
  for (const std::unique_ptr<TreeNode>& child : children)
    child->write(writer);
  if (!writer.getWriteLog())
    return;
  const Vector3 center = coordinates.toScenePosition(toVector(box.mCenter));
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  if (featureData != nullptr)
    (void)builder->setBool(L"Has Geometry", true);
  if (sharedResource != nullptr && sharedResource->materialDefinition != nullptr)
    (void)builder->setInt(L"Texture Id", static_cast<int32_t>(sharedResource->materialDefinition->resourceId));
  // Each id is followed by a separator, the last one too: children 4 and 5 give "4, 5, ".
  if (!children.empty()) {
    std::wstring text;
    for (const std::unique_ptr<TreeNode>& child : children)
      text += std::to_wstring(child->id) + L", ";
    (void)builder->setString(L"Children", text.c_str());
  }
  // Built from narrow characters with six decimals per coordinate: 1.5, 2 and 3 become "1.500000,
  // 2.000000, 3.000000, ". The digits and separators are plain ASCII, so widening them character
  // by character is enough.
  std::string centerText;
  for (const double value : center) {
    appendFixed(centerText, value);
    centerText += ", ";
  }
  (void)builder->setString(L"Bounding Sphere Center", std::wstring(centerText.begin(), centerText.end()).c_str());
  (void)builder->setFloat(L"Bounding Sphere Radius",
                          coordinates.toSceneLength(toVector(box.mCenter), halfDiagonal(box)));
  (void)builder->setInt(L"Node Id", static_cast<int32_t>(id));
  StatisticsRecord record;
  // Replaces the record's default of geometry, because this report describes a node of the tree.
  // The list of initial shapes stays empty.
  record.contentType = vrd::CT_UNDEFINED;
  record.attributes =
      std::shared_ptr<const vrd::AttributeMap>(builder->createAttributeMapAndReset(), vrdx::VRDUtils::ObjectDestroyer());
  records.push_back(std::move(record));
}

// Used for parents, children and neighbours alike. The id is always the number, even for a root
// whose own document says "root". The link is relative to the folder of the referring node: from
// nodes/7/, "../12" leads to nodes/12.
void TreeNode::writeReference(JsonWriter& json) {
  CoordinateSystem& coordinates = *store->coordinateSystem;
  const std::string text = std::to_string(id);
  json.startObject();
  json.writeString("id");
  json.writeString(text);
  writeBoundingVolumes(json, getOrientedBox(), coordinates);
  json.writeString("href");
  json.writeString("../" + text);
  json.writeString("version");
  json.writeString(store->layer->getVersion());
  json.writeString("featureCount");
  json.writeUint64(getFeatureCount());
  json.endObject();
}

// Condenses the node for a page: other nodes and resources are named by number instead of by link,
// and the node's own id serves as resource number for material, geometry and attributes alike.
void TreeNode::writePageEntry(JsonWriter& json) {
  json.startObject();
  json.writeString("index");
  json.writeUint64(id);
  json.writeString("obb");
  writeOrientedBox(json, getOrientedBox(), *store->coordinateSystem);
  if (!children.empty()) {
    json.writeString("children");
    json.startArray();
    for (const std::unique_ptr<TreeNode>& child : children)
      json.writeUint64(child->id);
    json.endArray();
  }
  json.writeString("mesh");
  // Geometry alone is not enough: the entry below also names a material definition, so a node
  // lacking either part is written with a null mesh.
  const bool hasMesh = featureData != nullptr && featureData->mMesh != nullptr && sharedResource != nullptr &&
                       sharedResource->materialDefinition != nullptr;
  if (id == 0 || !hasMesh) {
    // A node without content past the root cannot come out of the final
    // pass; should one, it names no geometry rather than a missing one.
    json.writeNull();
  } else {
    MaterialDefinition& material = *sharedResource->materialDefinition;
    material.prepareTexture();
    const I3sMesh& mesh = *featureData->mMesh;
    json.startObject();
    json.writeString("material");
    json.startObject();
    json.writeString("definition");
    // The id is signed but written as unsigned. A negative one is raised to 0, since the plain
    // cast would turn -1 into 18446744073709551615.
    json.writeUint64(static_cast<uint64_t>(std::max<int64_t>(material.definitionId, 0)));
    json.writeString("resource");
    json.writeUint64(id);
    json.endObject();
    json.writeString("geometry");
    json.startObject();
    json.writeString("definition");
    json.writeUint(0);
    json.writeString("resource");
    json.writeUint64(id);
    json.writeString("vertexCount");
    // Three vertices are counted per face, with no sharing between faces: 10 faces give 30.
    json.writeUint64(3 * mesh.getLayout().faceCount);
    json.writeString("featureCount");
    json.writeUint64(mesh.getFeatures().size());
    json.endObject();
    json.writeString("attribute");
    json.startObject();
    json.writeString("resource");
    json.writeUint64(id);
    json.endObject();
    json.endObject();
  }
  if (parent != nullptr) {
    // The document states a diameter, the page an area. A threshold of 50 becomes 50 x 50 x
    // 0.7854, about 1963.5.
    const double threshold = getMaxScreenThreshold();
    json.writeString("lodThreshold");
    json.writeDouble(threshold * threshold * QUARTER_PI);
  }
  json.endObject();
}

// Writes two key and value pairs into an object the caller has already opened. "mbs" is an array
// of four numbers: the centre in scene coordinates, then the sphere's radius.
void TreeNode::writeBoundingVolumes(JsonWriter& json, const util::OBB<double>& box, CoordinateSystem& coordinates) {
  const Vector3 center = coordinates.toScenePosition(toVector(box.mCenter));
  json.writeString("mbs");
  json.startArray();
  for (const double value : center)
    json.writeDouble(value);
  json.writeDouble(coordinates.toSceneLength(center, halfDiagonal(box)));
  json.endArray();
  json.writeString("obb");
  writeOrientedBox(json, box, coordinates);
}

// The centre is needed in both forms: the local one selects the orientation at that place, the
// scene one is written out.
void TreeNode::writeOrientedBox(JsonWriter& json, const util::OBB<double>& box, CoordinateSystem& coordinates) {
  const Vector3 local = toVector(box.mCenter);
  // The box axes form a rotation in local coordinates, which the orientation at the centre then
  // carries into the scene. Quaternion products do not commute, so the operands must keep this
  // order.
  const Quaternion rotation =
      multiplyQuaternions(coordinates.getOrientation(local), quaternionFromBasis(toVector(box.mAxes[0]),
                                                                                 toVector(box.mAxes[1]),
                                                                                 toVector(box.mAxes[2])));
  json.startObject();
  json.writeString("center");
  writeVector(json, coordinates.toScenePosition(local));
  json.writeString("halfSize");
  writeVector(json, {box.mHalfExtents[0], box.mHalfExtents[1], box.mHalfExtents[2]});
  json.writeString("quaternion");
  json.startArray();
  for (const double value : rotation)
    json.writeDouble(value);
  json.endArray();
  json.endObject();
}

std::wstring TreeNode::getPath() const {
  return L"nodes/" + std::to_wstring(id) + L"/";
}

void TreeNode::addChild(std::unique_ptr<TreeNode> child) {
  // The reference is taken before the move, which leaves child null. The node itself stays at its
  // address, so the reference remains good afterwards.
  TreeNode& attached = *child;
  attached.parent = this;
  children.push_back(std::move(child));
  attached.relevel(level + 1);
  // Only the box the child has at this moment is passed up. A box that grows later must go through
  // extendAncestors again. The fitted box and the feature count are not reset here, so ask for
  // them once the tree is settled.
  extendAncestors(attached.box);
}

void TreeNode::extendAncestors(const vrdx::BoundingBox& added) {
  // Starts with this node itself and follows the parent links up to the root, so the parent must
  // be set before a subtree's boxes are extended.
  for (TreeNode* node = this; node != nullptr; node = node->parent)
    node->box.add(added);
}

void TreeNode::relevel(uint64_t newLevel) {
  // Iterative: a degenerate tree may be deeper than the stack allows.
  std::vector<std::pair<TreeNode*, uint64_t>> pending{{this, newLevel}};
  while (!pending.empty()) {
    const auto [node, nodeLevel] = pending.back();
    pending.pop_back();
    node->level = nodeLevel;
    for (const std::unique_ptr<TreeNode>& child : node->children)
      pending.emplace_back(child.get(), nodeLevel + 1);
  }
}

double TreeNode::getFeatureMetric() const {
  // Post-order without recursion: a degenerate tree may be deep.
  double metric = 0.0;
  std::vector<const TreeNode*> pending{this};
  while (!pending.empty()) {
    const TreeNode* node = pending.back();
    pending.pop_back();
    // A maximum over the whole subtree, so a parent's metric is never below a child's. A dropped
    // diameter of 90 counts as 90 / 45 = 2, and a minimumFeatureMetric of 3 on the same node would
    // prevail.
    metric = std::max(metric, node->minimumFeatureMetric);
    if (node->featureData != nullptr)
      metric = std::max(metric, node->featureData->droppedDiameter / FEATURE_METRIC_DIVISOR);
    for (const std::unique_ptr<TreeNode>& child : node->children)
      pending.push_back(child.get());
  }
  return metric;
}

namespace atlas = common::TextureAtlas;

double TreeNode::getTextureMetric() {
  // -1 marks a value not computed yet. Zero is stored before the early returns, so a node without
  // a material is remembered too and places no limit on getLodMetric.
  if (textureMetric != -1.0)
    return textureMetric;
  textureMetric = 0.0;
  if (sharedResource == nullptr || sharedResource->materialDefinition == nullptr)
    return textureMetric;
  MaterialDefinition& material = *sharedResource->materialDefinition;
  material.prepareTexture();
  const atlas::AtlasState& state = material.texture->atlas;
  uint32_t width = 0, height = 0;
  // Channels can be scaled differently; the largest width and height among those that need an
  // image count. For a layout 1000 wide, scales of 0.5 and 0.25 give 500 and 250, and 500 is kept.
  for (uint32_t channel = 0; channel < atlas::CHANNEL_COUNT; ++channel) {
    if (!material.texture->needsImage(channel))
      continue;
    const double scale = atlas::computeScale(state.views.views[channel], state.layout.regionSizes);
    width = std::max(width, static_cast<uint32_t>(std::llround(state.layout.width * scale)));
    height = std::max(height, static_cast<uint32_t>(std::llround(state.layout.height * scale)));
  }
  // If no channel needs an image both sizes are still 0, and the metric stays 0.
  if ((width != 0 || height != 0) && featureData != nullptr && featureData->mMesh != nullptr) {
    std::vector<atlas::RegionMapping> regions;
    for (auto& [key, mapping] : material.texture->getAtlasRegions())
      regions.push_back(std::move(mapping));
    textureMetric = featureData->mMesh->getTexelSize(regions, store->atlasComparator, width, height);
  }
  return textureMetric;
}

double TreeNode::getLodMetric() {
  // The coarser of the two limits decides: a feature metric of 2 and a texture metric of 0.5 give
  // min(0.5, 2) = 0.5. With both metrics 0 the result is +inf, which getMaxScreenThreshold caps.
  return std::min(inverse(getFeatureMetric()), inverse(getTextureMetric()));
}

double TreeNode::getMaxScreenThreshold() {
  // A box that nothing was added to counts as a diameter of 0. Otherwise a diameter of 100 and a
  // lod metric of 0.5 give a threshold of 50.
  const double diameter = box.isModified() ? box.getDiameter() : 0.0;
  const double threshold = diameter * getLodMetric();
  // 0 x +inf (a point-sized node without metrics) is NaN: the cap holds.
  return threshold < MAXIMUM_SCREEN_THRESHOLD ? threshold : MAXIMUM_SCREEN_THRESHOLD;
}

// Fits bottom up, calling itself on the children. Each child contributes the corners of its fitted
// box instead of its vertices, which keeps the point count small. The result is kept until
// obbValid is cleared, so children and mesh should be final at the first call.
const util::OBB<double>& TreeNode::getOrientedBox() {
  if (obbValid && obb.has_value())
    return *obb;
  std::vector<double> points;
  points.reserve(children.size() * 24);
  for (const std::unique_ptr<TreeNode>& child : children) {
    const util::OBB<double>& box = child->getOrientedBox();
    // The three low bits of the counter choose the sign along each axis: corner 5 is binary 101,
    // so x and z are negative and y is positive. Eight corners of three coordinates make the 24
    // values reserved per child.
    for (int corner = 0; corner < 8; ++corner) {
      const double sx = (corner & 1) != 0 ? -1.0 : 1.0;
      const double sy = (corner & 2) != 0 ? -1.0 : 1.0;
      const double sz = (corner & 4) != 0 ? -1.0 : 1.0;
      const util::Vector3<double> p = box.mCenter + box.mAxes[0] * (sx * box.mHalfExtents[0]) +
                                      box.mAxes[1] * (sy * box.mHalfExtents[1]) +
                                      box.mAxes[2] * (sz * box.mHalfExtents[2]);
      points.insert(points.end(), {p.x, p.y, p.z});
    }
  }
  if (featureData != nullptr && featureData->mMesh != nullptr)
    featureData->mMesh->collectVertexCoords(points);
  // The fit takes a 32-bit count while the vector may hold more points; throwing avoids fitting a
  // box to a truncated number of them.
  const std::optional<int32_t> count = util::toIntChecked<int32_t>(static_cast<double>(points.size() / 3));
  if (!count.has_value())
    throw std::length_error("TreeNode::getOrientedBox: too many points for one box");
  obb = fitOrientedBoundingBox(points.data(), *count);
  obbValid = true;
  return *obb;
}

uint64_t TreeNode::countNodes() const {
  // This node is included, so a leaf gives 1.
  uint64_t count = 0;
  std::vector<const TreeNode*> pending{this};
  while (!pending.empty()) {
    const TreeNode* node = pending.back();
    pending.pop_back();
    ++count;
    for (const std::unique_ptr<TreeNode>& child : node->children)
      pending.push_back(child.get());
  }
  return count;
}

std::set<uint64_t> TreeNode::collectFeatureIds() const {
  std::set<uint64_t> ids;
  std::vector<const TreeNode*> pending{this};
  while (!pending.empty()) {
    const TreeNode* node = pending.back();
    pending.pop_back();
    // Only leaves contribute; attributes held by an inner node are passed over. The set merges
    // duplicates, so a feature spread over several leaves counts once.
    if (node->children.empty()) {
      if (node->attributes != nullptr)
        for (size_t entry = 0; entry < node->attributes->size(); ++entry)
          ids.insert(node->attributes->getFeatureId(entry));
      continue;
    }
    for (const std::unique_ptr<TreeNode>& child : node->children)
      pending.push_back(child.get());
  }
  return ids;
}

uint64_t TreeNode::getFeatureCount() {
  // Every node is referenced by its parent, its children and its
  // neighbours: recounting the subtree each time would be quadratic.
  if (!mFeatureCount.has_value())
    mFeatureCount = collectFeatureIds().size();
  return *mFeatureCount;
}

double TreeNode::boxVolume(const vrdx::BoundingBox& box) {
  // A box nothing was added to has no meaningful size and counts as 0. So does a flat one, since
  // one of its factors is 0.
  if (!box.isModified())
    return 0.0;
  std::vector<double> size;
  box.getSize(size);
  return size[0] * size[1] * size[2];
}

} // namespace i3s
