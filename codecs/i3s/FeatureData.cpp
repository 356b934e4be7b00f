//===- codecs/i3s/FeatureData.cpp - The features document and geometry buffer
#include "codecs/i3s/FeatureData.h"

#include "codecs/i3s/BinaryTexture.h"
#include "codecs/i3s/I3SCoordSys.h"
#include "codecs/i3s/I3sMesh.h"
#include "codecs/i3s/Layer.h"
#include "codecs/i3s/MaterialDefinition.h"
#include "codecs/i3s/SharedResource.h"
#include "codecs/i3s/Store.h"
#include "codecs/i3s/TreeNode.h"
#include "codecs/i3s/Writer.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrdx/Material.h"
#include "vrdx/Mesh.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <stdexcept>

namespace i3s {

// The row order is a contract: the first VERTEX_ATTRIBUTE_COUNT rows are per vertex and the rest
// per feature, and writeGeometryParams pairs the rows with its offsets by index. Element sizes
// follow from the rows: 12 + 12 + 8 + 4 + 8 = 44 bytes per triangle corner, and 8 + 8 = 16 bytes
// per feature. A changed row needs the matching change in writeBuffer.
const std::array<GeometryAttribute, 7> GEOMETRY_ATTRIBUTES = {{
    {3, "Float32", "position", "position", "per-vertex"},
    {3, "Float32", "normal", "normal", "per-vertex"},
    {2, "Float32", "uv0", "uv0", "per-vertex"},
    {4, "UInt8", "color", "color", "per-vertex"},
    {4, "UInt16", "uvRegion", "region", "per-vertex"},
    {1, "UInt64", "featureId", "id", "per-feature"},
    {2, "UInt32", "faceRange", "faceRange", "per-feature"},
}};

// Both checks come before the first JSON output, so a node that is not ready throws without
// leaving a half-written document.
void FeatureData::serialize(JsonWriter& json, Writer& writer, StatisticsRecords&) {
  if (mMesh == nullptr)
    throw std::logic_error("FeatureData::serialize: no node mesh");
  if (mNode->sharedResource == nullptr || mNode->sharedResource->materialDefinition == nullptr)
    throw std::logic_error("FeatureData::serialize: the node has no material definition");
  Store& store = *mNode->store;
  json.startObject();
  json.writeString("featureData");
  json.startArray();
  // One entry per feature. The attribute storage may be null, in which case writeFeature leaves
  // the attributes out.
  for (const uint64_t id : mMesh->getFeatureIds())
    mMesh->writeFeature(json, id, store, *store.attributeManager, mNode->attributes.get());
  json.endArray();
  json.writeString("geometryData");
  json.startArray();
  json.startObject();
  json.writeString("id");
  json.writeUint(1);
  json.writeString("type");
  json.writeString("ArrayBufferView");
  json.writeString("params");
  json.startObject();
  mMesh->writeGeometryParams(json);
  json.endObject();
  json.endObject();
  json.endArray();
  // The buffer needs the atlas regions, so the texture is prepared here, and
  // "0.bin" reaches the writer before this document.
  MaterialDefinition& material = *mNode->sharedResource->materialDefinition;
  // This has to run before material.texture is used below.
  material.prepareTexture();
  std::vector<common::TextureAtlas::RegionMapping> regions;
  // The map is a temporary returned by value, so moving its mappings out changes nothing in the
  // texture.
  for (auto& [key, mapping] : material.texture->getAtlasRegions())
    regions.push_back(std::move(mapping));
  mMesh->writeBuffer(writer, regions, store.atlasComparator);
  json.endObject();
}

std::wstring FeatureData::getPath() const {
  return mNode->getPath() + L"features/";
}

namespace {

void writeDoubles(JsonWriter& json, std::initializer_list<double> values) {
  json.startArray();
  for (const double value : values)
    json.writeDouble(value);
  json.endArray();
}

// The offset is in bytes but the count is in elements, not single values: two triangles give a
// position count of 6, not 18.
void writeArrayDescription(JsonWriter& json, const GeometryAttribute& attribute, uint64_t offset, uint64_t count) {
  json.writeString(attribute.schemaName);
  json.startObject();
  json.writeString("byteOffset");
  json.writeUint64(offset);
  json.writeString("count");
  json.writeUint64(count);
  json.writeString("valueType");
  json.writeString(attribute.valueType);
  json.writeString("valuesPerElement");
  json.writeUint(attribute.valuesPerElement);
  json.endObject();
}

// The schema describes no particular buffer, so offset and count are left out here.
void writeValueType(JsonWriter& json, const GeometryAttribute& attribute) {
  json.writeString(attribute.schemaName);
  json.startObject();
  json.writeString("valueType");
  json.writeString(attribute.valueType);
  json.writeString("valuesPerElement");
  json.writeUint(attribute.valuesPerElement);
  json.endObject();
}

} // namespace

void I3sMesh::writeFeature(JsonWriter& json, uint64_t featureId, Store& store, const AttributeManager& attributeManager,
                           const AttributeManager::AttributeStorage* storage) const {
  const vrdx::BoundingBox scene = getSceneFeatureBox(featureId);
  const vrdx::BoundingBox local = getFeatureBox(featureId);
  // The local frame is y up: its heights complete the scene's ground extent.
  vrdx::BoundingBox box;
  // Ground extent and heights come from different frames. A scene box of x 10..20 and y 30..40
  // with local heights 0..15 gives the mbb 10, 30, 0, 20, 40, 15 and the position 15, 35, 7.5.
  box.add(scene.getMin()[0], scene.getMin()[1], local.getMin()[1]);
  box.add(scene.getMax()[0], scene.getMax()[1], local.getMax()[1]);
  const std::vector<double> center = box.getCenter();
  json.startObject();
  json.writeString("id");
  json.writeUint64(featureId);
  json.writeString("position");
  writeDoubles(json, {center[0], center[1], center[2]});
  json.writeString("pivotOffset");
  writeDoubles(json, {0.0, 0.0, 0.0});
  json.writeString("mbb");
  const std::vector<double>& lo = box.getMin();
  const std::vector<double>& hi = box.getMax();
  writeDoubles(json, {lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]});
  json.writeString("layer");
  json.writeString(store.layer->getName());
  if (storage != nullptr)
    attributeManager.writeFeatureAttributes(*storage, featureId, json);
  json.writeString("geometries");
  json.startArray();
  json.startObject();
  json.writeString("id");
  // The counter lives in the store, so geometry ids keep rising across all nodes that share it.
  // The post-increment uses the current value and leaves the next one for the following feature.
  json.writeUint64(store.nextGeometryId++);
  json.writeString("type");
  json.writeString("GeometryReference");
  json.writeString("params");
  json.startObject();
  json.writeString("$ref");
  // The trailing 1 is the id of the single "geometryData" entry that FeatureData::serialize
  // writes; the two must change together.
  json.writeString("/geometryData/1");
  json.writeString("faceRange");
  const std::pair<int32_t, int32_t> range = getFaceRange(featureId);
  json.startArray();
  json.writeUint(static_cast<uint32_t>(range.first));
  json.writeUint(static_cast<uint32_t>(range.second));
  json.endArray();
  json.endObject();
  json.endObject();
  json.endArray();
  json.endObject();
}

void I3sMesh::writeGeometryParams(JsonWriter& json) const {
  const GeometryLayout& layout = getLayout();
  json.writeString("type");
  json.writeString("triangles");
  json.writeString("topology");
  json.writeString("PerAttributeArray");
  json.writeString("vertexAttributes");
  json.startObject();
  // Listed in the row order of GEOMETRY_ATTRIBUTES, since both loops below use one index for the
  // two arrays.
  const uint64_t offsets[7] = {layout.positionOffset, layout.normalOffset,    layout.uv0Offset,      layout.colorOffset,
                               layout.regionOffset,   layout.featureIdOffset, layout.faceRangeOffset};
  // Corners are not shared between faces, so every per-vertex array holds three elements per face.
  // The per-feature arrays below hold one element per feature.
  for (size_t row = 0; row < VERTEX_ATTRIBUTE_COUNT; ++row)
    writeArrayDescription(json, GEOMETRY_ATTRIBUTES[row], offsets[row], 3 * layout.faceCount);
  json.endObject();
  json.writeString("featureAttributes");
  json.startObject();
  for (size_t row = VERTEX_ATTRIBUTE_COUNT; row < GEOMETRY_ATTRIBUTES.size(); ++row)
    writeArrayDescription(json, GEOMETRY_ATTRIBUTES[row], offsets[row], mFeatures.size());
  json.endObject();
}

void writeGeometrySchema(JsonWriter& json) {
  json.startObject();
  json.writeString("geometryType");
  json.writeString("triangles");
  json.writeString("topology");
  json.writeString("PerAttributeArray");
  json.writeString("header");
  json.startArray();
  // These two properties mirror the two 32-bit counts that writeBuffer puts at the start of the
  // buffer, in the same order.
  for (const char* property : {"vertexCount", "featureCount"}) {
    json.startObject();
    json.writeString("property");
    json.writeString(property);
    json.writeString("type");
    json.writeString("UInt32");
    json.endObject();
  }
  json.endArray();
  json.writeString("ordering");
  json.startArray();
  // The order is given as an array of its own because the members of a JSON object carry no order
  // a reader may rely on.
  for (size_t row = 0; row < VERTEX_ATTRIBUTE_COUNT; ++row)
    json.writeString(GEOMETRY_ATTRIBUTES[row].schemaName);
  json.endArray();
  json.writeString("vertexAttributes");
  json.startObject();
  for (size_t row = 0; row < VERTEX_ATTRIBUTE_COUNT; ++row)
    writeValueType(json, GEOMETRY_ATTRIBUTES[row]);
  json.endObject();
  json.writeString("featureAttributeOrder");
  json.startArray();
  for (size_t row = VERTEX_ATTRIBUTE_COUNT; row < GEOMETRY_ATTRIBUTES.size(); ++row)
    json.writeString(GEOMETRY_ATTRIBUTES[row].schemaName);
  json.endArray();
  json.writeString("featureAttributes");
  json.startObject();
  for (size_t row = VERTEX_ATTRIBUTE_COUNT; row < GEOMETRY_ATTRIBUTES.size(); ++row)
    writeValueType(json, GEOMETRY_ATTRIBUTES[row]);
  json.endObject();
  json.endObject();
}

// Uses the buffer name of the row, which can differ from the schema name used elsewhere, and takes
// the binding from the caller.
void writeGeometryBufferAttribute(JsonWriter& json, const GeometryAttribute& attribute, const char* binding) {
  json.writeString(attribute.bufferName);
  json.startObject();
  json.writeString("type");
  json.writeString(attribute.valueType);
  json.writeString("component");
  json.writeUint(attribute.valuesPerElement);
  json.writeString("binding");
  json.writeString(binding);
  json.endObject();
}

namespace {

// Copies the value in native byte order and moves the cursor past it. memcpy works at any offset,
// aligned or not. Callers name T explicitly because it fixes the number of bytes written; the
// range is not checked, so the offsets must come from a layout that fits the buffer.
template <typename T> void put(std::vector<uint8_t>& buffer, uint64_t& at, T value) {
  std::memcpy(buffer.data() + at, &value, sizeof(T));
  at += sizeof(T);
}

/// A colour or opacity as one byte: clamped to [0, 1] (NaN as 0) first, so
/// that no value outside the byte reaches the conversion.
double unitInterval(double value) {
  // The negated comparison is deliberate: a NaN compares false with everything and so lands here,
  // where "value <= 0.0" would let it through.
  if (!(value > 0.0))
    return 0.0;
  return value > 1.0 ? 1.0 : value;
}

} // namespace

// Walks features, material groups and meshes in map order and writes every face as three corners.
// Five cursors, one per vertex array, advance together at each corner. The layout must have
// counted the same faces in the same order, otherwise a cursor would run into the next array and
// the face ranges would not match.
void I3sMesh::writeBuffer(Writer& writer, const std::vector<common::TextureAtlas::RegionMapping>& regions,
                          const common::TextureAtlas::MaterialComparator& comparator) const {
  if (mOwner == nullptr || !mOwner->obb.has_value())
    throw std::logic_error("I3sMesh::writeBuffer: the mesh has no node or the node no oriented box");
  const GeometryLayout& layout = getLayout();
  std::vector<uint8_t> buffer(layout.getTotalBytes());
  // Positions are stored relative to the centre of the oriented box, subtracted after conversion
  // to the scene and before narrowing to float. Near 500000 a float only resolves steps of about
  // 0.03, while offsets from a nearby centre keep much finer detail.
  const util::Vector3<double>& obbCenter = mOwner->obb->mCenter;
  const Vector3 origin = mCoordinateSystem->toScenePosition({obbCenter.x, obbCenter.y, obbCenter.z});
  const std::vector<double> boxCenter = mOwner->box.getCenter();
  // Normals use the centre of the node's plain box, not of the oriented one, as reference point.
  // One reference serves all meshes of the node.
  const Vector3 reference = {boxCenter[0], boxCenter[1], boxCenter[2]};
  const Vector3 sceneReference = mCoordinateSystem->toScenePosition(reference);

  uint64_t header = 0;
  // The header counts corners, then features: 10 triangles in 3 features give 30 and 3.
  put<uint32_t>(buffer, header, static_cast<uint32_t>(3 * layout.faceCount));
  put<uint32_t>(buffer, header, static_cast<uint32_t>(mFeatures.size()));
  uint64_t position = layout.positionOffset, normal = layout.normalOffset, uv = layout.uv0Offset;
  uint64_t color = layout.colorOffset, region = layout.regionOffset;
  uint64_t meshCount = 0;
  for (const auto& [id, groups] : mFeatures)
    for (const auto& [key, pairs] : groups)
      for (const auto& [mesh, material] : pairs) {
        // Skipped before counting, so "Total Meshes" covers only the meshes that were really
        // visited.
        if (mesh == nullptr)
          continue;
        ++meshCount;
        const std::vector<double>& xyz = mesh->getVertexCoords();
        std::vector<Vector3> positions(xyz.size() / 3);
        for (size_t v = 0; v < positions.size(); ++v) {
          const Vector3 p = mCoordinateSystem->toScenePosition({xyz[3 * v], xyz[3 * v + 1], xyz[3 * v + 2]});
          positions[v] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
        }
        const std::vector<double>& nxyz = mesh->getVertexNormalsCoords();
        std::vector<Vector3> normals(nxyz.size() / 3);
        for (size_t v = 0; v < normals.size(); ++v)
          normals[v] = mCoordinateSystem->toSceneNormal({nxyz[3 * v], nxyz[3 * v + 1], nxyz[3 * v + 2]}, reference,
                                                        {sceneReference[0], sceneReference[1]});
        // The set count is tested first, so that set 0 is never asked for on a mesh without UV
        // sets.
        const bool hasUVs = mesh->getUVSetsCount() > 0 && !mesh->getUVCoords(0).empty();
        // A mesh without a material comes out opaque black.
        uint8_t rgba[4] = {0, 0, 0, 255};
        if (material != nullptr) {
          const std::vector<double>& diffuse = material->diffuseColor();
          // Colour components are truncated, while opacity below is rounded: 0.5 is 127.5 and
          // becomes 127 as colour but 128 as opacity in the default rounding mode. Components
          // missing from the diffuse colour count as 0.
          for (size_t c = 0; c < 3; ++c)
            rgba[c] = static_cast<uint8_t>(unitInterval(c < diffuse.size() ? diffuse[c] : 0.0) * 255.0);
          rgba[3] = static_cast<uint8_t>(std::nearbyint(unitInterval(material->opacity()) * 255.0));
        }
        // Without a region record: region (0, 0, 0, 0).
        common::TextureAtlas::RegionMapping mapping;
        bool mapped = false;
        // Two materials match when neither orders before the other. The first match wins, and a
        // null material is compared like any other.
        for (const common::TextureAtlas::RegionMapping& candidate : regions)
          if (!comparator(candidate.material, material) && !comparator(material, candidate.material)) {
            mapping = candidate;
            mapped = true;
            break;
          }
        // The order is left, top, right, bottom, with v flipped because the image runs downwards.
        // Minima round up and maxima down, so the stored region never reaches beyond the real one:
        // 0.25 to 0.75 becomes 16384 to 49151 in either direction.
        const uint16_t regionWords[4] = {
            mapped ? static_cast<uint16_t>(std::ceil(unitInterval(mapping.uMin) * 65535.0)) : uint16_t(0),
            mapped ? static_cast<uint16_t>(std::ceil(unitInterval(1.0 - mapping.vMax) * 65535.0)) : uint16_t(0),
            mapped ? static_cast<uint16_t>(std::floor(unitInterval(mapping.uMax) * 65535.0)) : uint16_t(0),
            mapped ? static_cast<uint16_t>(std::floor(unitInterval(1.0 - mapping.vMin) * 65535.0)) : uint16_t(0)};
        const std::vector<double>* uvs = hasUVs ? &mesh->getUVCoords(0) : nullptr;
        for (uint32_t f = 0; f < mesh->getFaceCount(); ++f) {
          const uint32_t* vertices = mesh->getFaceVertexIndices(f);
          const uint32_t vertexCount = mesh->getFaceVertexCount(f);
          const uint32_t* normalIndices = mesh->getFaceVertexNormalIndices(f);
          const uint32_t normalCount = mesh->getFaceVertexNormalCount(f);
          // A face whose UV index count is not exactly three is treated as having no coordinates.
          const bool faceUVs = hasUVs && mesh->getFaceUVCount(f, 0) == 3;
          const uint32_t* uvIndices = faceUVs ? mesh->getFaceUVIndices(f, 0) : nullptr;
          // Faces are triangles after preparation; of any other only the first three corners are written.
          for (uint32_t k = 0; k < 3; ++k) {
            // Missing corners are filled with zeros, so each face advances the cursors by the same
            // amount. An index beyond the coordinates throws std::out_of_range through at().
            const Vector3 p = k < vertexCount ? positions.at(vertices[k]) : Vector3{0, 0, 0};
            for (double value : p)
              put<float>(buffer, position, static_cast<float>(value));
            const Vector3 n = k < normalCount ? normals.at(normalIndices[k]) : Vector3{0, 0, 0};
            for (double value : n)
              put<float>(buffer, normal, static_cast<float>(value));
            // Without coordinates or a region record: the middle of the texture.
            float u = 0.5f, v = 0.5f;
            // Moves the coordinate into the atlas: u = 3.5 with offset 3 and scale 0.5 gives 0.25.
            // v is scaled the same way and then negated, so 2.25 with offset 2 gives -0.125. Under
            // the "repeat" wrap of the texture definition that is the same place as 0.875.
            if (uvIndices != nullptr && mapped) {
              u = static_cast<float>(((*uvs).at(2 * uvIndices[k]) - mapping.offsetU) * mapping.scaleU);
              v = static_cast<float>(-(((*uvs).at(2 * uvIndices[k] + 1) - mapping.offsetV) * mapping.scaleV));
            }
            put<float>(buffer, uv, u);
            put<float>(buffer, uv, v);
            // Colour and region are constant for the whole mesh, but the arrays are per vertex, so
            // they are repeated at each corner.
            for (uint8_t byte : rgba)
              put<uint8_t>(buffer, color, byte);
            for (uint16_t word : regionWords)
              put<uint16_t>(buffer, region, word);
          }
        }
      }
  // The per-feature arrays are filled in a second pass over the same map, so that entry i of ids,
  // ranges and layout.lastFaces refers to the same feature.
  uint64_t ids = layout.featureIdOffset, ranges = layout.faceRangeOffset;
  uint64_t first = 0;
  size_t index = 0;
  for (const auto& [id, groups] : mFeatures) {
    put<uint64_t>(buffer, ids, id);
    const uint64_t last = layout.lastFaces[index++];
    put<uint32_t>(buffer, ranges, static_cast<uint32_t>(first));
    put<uint32_t>(buffer, ranges, static_cast<uint32_t>(last));
    // Ranges include both ends and follow each other without a gap: last faces 3 and 9 give (0, 3)
    // and (4, 9).
    first = last + 1;
  }

  // Stays empty unless the write log is on; the buffer is written either way.
  StatisticsRecords records;
  const std::wstring path = getGeometryPath() + L"0.bin";
  if (writer.getWriteLog()) {
    vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
    (void)builder->setString(L"Path", path.c_str());
    // The entry is left out when there are no indices; indices 4 and 7 are joined as "4, 7".
    if (!mShapeIndices.empty()) {
      std::wstring joined;
      for (const uint64_t shapeIndex : mShapeIndices)
        joined += (joined.empty() ? L"" : L", ") + std::to_wstring(shapeIndex);
      (void)builder->setString(L"Initial Shapes", joined.c_str());
    }
    (void)builder->setInt(L"Total Polygons", static_cast<int32_t>(layout.faceCount));
    (void)builder->setInt(L"Total Meshes", static_cast<int32_t>(meshCount));
    StatisticsRecord record;
    record.contentType = vrd::CT_GEOMETRY;
    record.attributes = std::shared_ptr<const vrd::AttributeMap>(builder->createAttributeMapAndReset(),
                                                                 vrdx::VRDUtils::ObjectDestroyer());
    records.push_back(std::move(record));
  }
  // Comes last because the arrays are filled out of file order, and the buffer is complete only
  // after the feature pass.
  writer.writeBinary(path, buffer.data(), buffer.size(), true, records);
}

} // namespace i3s
