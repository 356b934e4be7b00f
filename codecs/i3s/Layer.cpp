//===- codecs/i3s/Layer.cpp - One scene layer of a package ----------------===//
#include "codecs/i3s/Layer.h"

#include "codecs/i3s/AttributeManager.h"
#include "codecs/i3s/FeatureData.h"
#include "codecs/i3s/I3SCoordSys.h"
#include "codecs/i3s/MaterialDefinition.h"
#include "codecs/i3s/NodePages.h"
#include "codecs/i3s/Store.h"
#include "codecs/i3s/StoreTrees.h"
#include "codecs/i3s/TreeNode.h"

#include "util/StringConversion.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <utility>

namespace i3s {

// Produces the files of one scene layer: the layer document, the node files, the node pages, the
// statistics and a small metadata document. Layer::write goes through JsonElement::write into
// serialize, which builds the tree, numbers its nodes, lets them write themselves and then reads
// what they registered in the shared Store. That order matters: node ids must be fixed before a
// node is written, and the material definitions can be listed only afterwards. The layer document
// grows in memory meanwhile, so it is stored after the files it describes.
UuidSource randomUuidSource() {
  return [] {
    // A generator per draw: layers are few, and no state is shared between
    // encoders.
    boost::uuids::random_generator generator;
    return generator();
  };
}

std::string uuidText(const boost::uuids::uuid& id) {
  return boost::uuids::to_string(id);
}

// The initialisers run in the order in which Layer.h declares the fields, which is what makes the
// version the first draw and the store's id the second; moving the fields would swap them. The
// store receives *this before nextFeatureId and nextGroupId are initialised, so its constructor
// must not use them. A negative maxDepth wraps in the cast: -1 becomes 4294967295.
Layer::Layer(std::string layerName, uint64_t layerIndex, int32_t maxDepth, CoordinateSystem& coordinateSystem,
             const UuidSource& uuids)
    : version(uuidText(uuids())), name(std::move(layerName)), index(layerIndex),
      store(std::make_shared<Store>(static_cast<uint32_t>(maxDepth), uuids(), coordinateSystem, *this)) {}

Layer::~Layer() = default;

TreeNode& Layer::getRoot() const {
  // Each call asks the store tree again and keeps no pointer here, so the extent, the node count
  // and serialize all work on whatever root build() answers.
  TreeNode* root = store->storeTree->build();
  if (root == nullptr)
    throw std::logic_error("Layer::getRoot: the store tree has no root");
  return *root;
}

std::pair<std::array<double, 3>, std::array<double, 3>> Layer::computeFullExtent() const {
  const vrdx::BoundingBox& box = getRoot().box;
  CoordinateSystem& coordinates = *store->coordinateSystem;
  const std::vector<double>& lo = box.getMin();
  const std::vector<double>& hi = box.getMax();
  // Only two opposite corners are transformed. If they come out as a = (0, 50, 0) and b = (10,
  // -20, 5), the extent is (0, -20, 0) to (10, 50, 5).
  const Vector3 a = coordinates.toScenePosition({lo[0], lo[1], lo[2]});
  const Vector3 b = coordinates.toScenePosition({hi[0], hi[1], hi[2]});
  // The local frame's z points south: its maximum is the scene's minimum y.
  return {{a[0], b[1], a[2]}, {b[0], a[1], b[2]}};
}

uint64_t Layer::readWkid() const {
  return util::parseUInt64(store->coordinateSystem->getWkid(), 10);
}

namespace {

void writeStrings(JsonWriter& json, std::initializer_list<const char*> texts) {
  json.startArray();
  for (const char* text : texts)
    json.writeString(text);
  json.endArray();
}

void writeDoubles(JsonWriter& json, std::initializer_list<double> values) {
  json.startArray();
  for (const double value : values)
    json.writeDouble(value);
  json.endArray();
}

// Uses the WKID as text, not the number from readWkid. Authority "EPSG" and WKID "4326" give an
// address ending in "/def/crs/EPSG/0/4326".
std::string crsAddress(const CoordinateSystem& coordinates) {
  return std::string("http://") + CRS_DEFINITION_HOST + "/def/crs/" + util::toUTF8FromUTF16(coordinates.getAuthority()) +
         "/0/" + util::toUTF8FromUTF16(coordinates.getWkid());
}

} // namespace

void Layer::write(Writer& writer) {
  // The layer document, after every file that serialising it stores.
  JsonElement::write(writer);

  JsonWriter metadata;
  metadata.startObject();
  metadata.writeString("nodeCount");
  // Counted after the layer document is finished, on the tree that serialize has laid out and
  // numbered.
  metadata.writeUint64(getRoot().countNodes());
  metadata.endObject();
  const std::string& text = metadata.getText();
  const std::wstring metadataPath = getPath() + L"metadata.json";
  // writeBinary answers the number of bytes it took, so a partial write counts as a failure just
  // like a refused one.
  if (writer.writeBinary(metadataPath, reinterpret_cast<const uint8_t*>(text.data()), text.size(), false) !=
      text.size())
    throwWriteFailure(metadataPath);
}

void Layer::serialize(JsonWriter& json, Writer& writer, StatisticsRecords& /*records*/) {
  TreeNode& root = getRoot();
  CoordinateSystem& coordinates = *store->coordinateSystem;
  const AttributeManager& attributes = *store->attributeManager;
  const uint64_t wkid = readWkid();
  const auto [low, high] = computeFullExtent();

  json.startObject();
  json.writeString("id");
  json.writeUint(0);
  json.writeString("href");
  json.writeString("./layers/0");
  json.writeString("layerType");
  json.writeString("3DObject");
  json.writeString("spatialReference");
  json.startObject();
  json.writeString("wkid");
  json.writeUint64(wkid);
  json.writeString("latestWkid");
  json.writeUint64(wkid);
  json.endObject();
  json.writeString("fullExtent");
  json.startObject();
  const char* names[] = {"xmin", "ymin", "zmin", "xmax", "ymax", "zmax"};
  for (int i = 0; i < 6; ++i) {
    json.writeString(names[i]);
    // The first three names take the minimum and the rest the maximum: i = 4 is "ymax" and reads
    // high[1].
    json.writeDouble(i < 3 ? low[i] : high[i - 3]);
  }
  json.endObject();
  json.writeString("version");
  json.writeString(version);
  json.writeString("name");
  json.writeString(name);
  json.writeString("capabilities");
  writeStrings(json, {"View"});
  json.writeString("fields");
  json.startArray();
  attributes.writeFields(json);
  json.endArray();
  json.writeString("attributeStorageInfo");
  json.startArray();
  attributes.writeAttributeStorageInfo(json);
  json.endArray();
  // Without fields the popup and the "Attributes" resource pattern are both left out, while the
  // "fields" and "attributeStorageInfo" members stay in the document as arrays.
  const bool hasFields = attributes.getFieldCount() != 0;
  if (hasFields) {
    json.writeString("popupInfo");
    json.startObject();
    json.writeString("fieldInfos");
    json.startArray();
    attributes.writeFieldInfos(json);
    json.endArray();
    json.writeString("showAttachments");
    json.writeBool(true);
    json.writeString("title");
    // The braces turn the title into a field placeholder: a title of NAME is written as "{NAME}".
    json.writeString("{" + attributes.makePopupTitle() + "}");
    json.endObject();
  }

  // Every id is final before the first node file is written.
  NodePageLayout pages(root);
  // The ids set here reappear as "rootIndex" below and in the "DefaultMaterial" names of the
  // nodes' shared resources, so this step cannot move behind root.write.
  pages.layoutNodePages();
  pages.numberNodes();

  const std::string crs = crsAddress(coordinates);
  // Held as a std::string because the encodings below append it to literals, which two plain
  // character pointers would not allow.
  const std::string storeVersion = STORE_VERSION;
  json.writeString("store");
  json.startObject();
  json.writeString("id");
  json.writeString(uuidText(store->id));
  json.writeString("profile");
  json.writeString("meshpyramids");
  json.writeString("resourcePattern");
  json.startArray();
  for (const char* pattern : {"3dNodeIndexDocument", "SharedResource", "Geometry", "Texture"})
    json.writeString(pattern);
  if (hasFields)
    json.writeString("Attributes");
  json.endArray();
  json.writeString("rootNode");
  json.writeString("./nodes/root");
  json.writeString("version");
  json.writeString(storeVersion);
  json.writeString("extent");
  writeDoubles(json, {low[0], low[1], high[0], high[1]});
  json.writeString("indexCRS");
  json.writeString(crs);
  json.writeString("vertexCRS");
  json.writeString(crs);
  json.writeString("normalReferenceFrame");
  json.writeString(coordinates.getNormalReferenceFrame());
  json.writeString("nidEncoding");
  json.writeString("application/vnd.ostrell.i3s.json+gzip; version=" + storeVersion);
  json.writeString("featureEncoding");
  json.writeString("application/vnd.ostrell.i3s.json+gzip; version=" + storeVersion);
  json.writeString("geometryEncoding");
  json.writeString("application/octet-stream+gzip; version=" + storeVersion);
  json.writeString("textureEncoding");
  writeStrings(json, {"image/jpeg", "image/png", "image/vnd-ms.dds"});
  json.writeString("lodType");
  json.writeString("MeshPyramid");
  json.writeString("lodModel");
  json.writeString("node-switching");
  json.writeString("defaultGeometrySchema");
  writeGeometrySchema(json);
  json.endObject();

  // Writes the node files while the "store" member is already closed and the layer document is
  // still open in memory; the nodes use writers of their own, not this json.
  root.write(writer);
  {
    // The root is serialized once more into a separate document under the fixed folder that
    // "rootNode" names above. Statistics records gathered on this pass are dropped with the local
    // variable.
    JsonWriter rootDocument;
    StatisticsRecords none;
    root.serialize(rootDocument, writer, none, true);
    const std::wstring path = getPath() + L"nodes/root/3dNodeIndexDocument.json";
    if (!writer.writeText(path, rootDocument.getText()))
      throwWriteFailure(path);
  }

  // Read after the nodes: they registered their definitions while written.
  std::map<uint64_t, const LayerMaterialKey*> definitions;
  // The registry is sorted by key, but a definition is found by its position in the array, so the
  // map is turned round to run by id. If key A has id 1 and key B has id 0, B is written first.
  // The ids run from 0 without gaps, hence position and id agree.
  for (const auto& [key, definitionId] : store->materialDefinitions)
    definitions.emplace(definitionId, &key);
  json.writeString("materialDefinitions");
  json.startArray();
  for (const auto& [definitionId, key] : definitions)
    MaterialDefinition::writeLayerMaterialDefinition(json, *key);
  json.endArray();
  json.writeString("textureSetDefinitions");
  json.startArray();
  // The order of these five sets is fixed by the ids that writeLayerMaterialDefinition refers to:
  // 0 is the JPEG base colour, 1 the PNG base colour, 2 occlusion and metallic-roughness, 3
  // emissive and 4 normal. Adding or moving a set here means changing those ids too.
  MaterialDefinition::writeTextureSetDefinition(json, "jpg", 0);
  for (const uint32_t firstSet : {0u, 3u, 6u, 9u})
    MaterialDefinition::writeTextureSetDefinition(json, "png", firstSet);
  json.endArray();
  json.writeString("geometryDefinitions");
  json.startArray();
  json.startObject();
  json.writeString("geometryBuffers");
  json.startArray();
  json.startObject();
  json.writeString("offset");
  json.writeUint(8);
  for (const GeometryAttribute& attribute : GEOMETRY_ATTRIBUTES)
    writeGeometryBufferAttribute(json, attribute, attribute.binding);
  json.endObject();
  json.endArray();
  json.endObject();
  json.endArray();
  json.writeString("nodePages");
  json.startObject();
  json.writeString("nodesPerPage");
  json.writeUint64(NODES_PER_PAGE);
  json.writeString("rootIndex");
  json.writeUint64(root.id);
  json.writeString("lodSelectionMetricType");
  json.writeString("maxScreenThresholdSQ");
  json.endObject();
  // The layer document holds just the description above; the pages themselves go straight to the
  // writer.
  for (const NodePage& page : pages.getPages())
    writeNodePage(page, *this, writer);
  json.writeString("statisticsInfo");
  json.startArray();
  attributes.writeStatisticsInfo(json, writer, getPath());
  json.endArray();
  json.endObject();
}

} // namespace i3s
