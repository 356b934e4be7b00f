//===- codecs/fbx/FBXSceneConverter.cpp - FBX scenes into geometry ---------===//
#include "codecs/fbx/FBXSceneConverter.h"

#include "codecs/fbx/FBXSurfaceMaterialConversion.h"

#include "util/StringConversion.h"
#include "vrd/LogLevel.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/MaterialBuilder.h"

#include <cfloat>
#include <exception>

namespace fbx {

namespace {

// Walks an FBX scene, converts what it meets and joins the results into one geometry. processScene
// has to run first: handleNode recurses from the root, handleMesh builds a mesh once per id and
// records an instance with its transform and material ids, and handleMaterial stores converted
// materials by id. compileAssets then goes through the instances, places the stored mesh with the
// instance's transform and fills in its materials. Problems met on the way are gathered as texts
// in mWarnings.
constexpr const wchar_t* HOLE_FIRST_WARNING =
    L"Detected a hole as the first face. This is not possible. Hole information is not set.";

/// The vrdx UV set of a texture by the material property it feeds: for the
/// material's first texture, then for further ones.
struct UVChannel {
  const char* property;
  int32_t first;
  int32_t further;
};
// Textures on other properties claim no UV set. No two rows share a number, so a clash in
// uvSlotTable can only come from textures of the same property.
constexpr UVChannel UV_CHANNELS[] = {
    {"DiffuseColor", 0, 2}, {"SpecularColor", 3, 3}, {"Bump", 1, 1}, {"NormalMap", 5, 5}};

std::wstring wide(const std::string& text) {
  return util::toUTF16FromUTF8(text);
}

} // namespace

// The resolve map and the cache are kept as plain pointers and passed on to the material
// conversions, so both must stay alive through processScene. The URI resolved here later names the
// geometry and lends its base name to meshes without a name.
FBXSceneConverter::FBXSceneConverter(const std::wstring& key, const vrdx::ResolveMap* resolveMap, vrd::Cache* cache,
                                     std::set<std::string> embeddedNames, double unitFactor)
    : mDefaultMaterial(vrdx::MaterialBuilder().createSharedAndReset()), mKey(key),
      mURI(vrdx::ResolveMap::resolveKeyWithURIFallback(resolveMap, key)), mResolveMap(resolveMap), mCache(cache),
      mEmbeddedNames(std::move(embeddedNames)), mUnitFactor(unitFactor) {}

// The scene is held by pointer and read during the walk only; compileAssets does not touch it. An
// exception ends the whole walk, but the meshes, materials and instances stored before it stay
// usable. The result of handleNode is not passed on, so a walk cut short by a failed mesh still
// returns true.
bool FBXSceneConverter::processScene(const fbxio::Scene& scene) {
  mScene = &scene;
  try {
    handleNode(scene.root(), 0);
    return true;
  } catch (const std::exception& e) {
    mWarnings.push_back(L"caught exception while processing the scene: " + wide(e.what()));
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
        "FBX decoder: caught exception while processing the scene: '%1%'") %
        std::string(e.what());
  } catch (...) {
    mWarnings.push_back(L"caught unknown exception while processing the scene.");
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
        "FBX decoder: caught unknown exception while processing the scene.");
  }
  return false;
}

// Returns false to end the walk: the parent's loop stops at the first child that fails. A skipped
// node returns true, so its siblings are still handled.
bool FBXSceneConverter::handleNode(const fbxio::Model& node, size_t depth) {
  // Files may nest without end or reach a model twice; neither is walked.
  if (depth > MAX_NODE_DEPTH || !mVisited.insert(&node).second) {
    // The depth test runs first and short-circuits the insert. A model refused for its depth is
    // therefore not marked as visited and can still be handled when a shorter path reaches it.
    mWarnings.push_back(L"node \"" + wide(node.name) + L"\" skipped: " +
                        (depth > MAX_NODE_DEPTH ? L"nested too deep" : L"reached twice"));
    return true;
  }
  if (mNodeHook)
    mNodeHook(node);
  vrdx::LogFwd<1, vrd::LOG_DEBUG, vrdx::LogFormatter>("Handling node %1%.") % node.name;
  if (node.attributes.size() > 1) {
    mWarnings.push_back(L"Found node that contains more than one node attribute. Only first imported.");
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>("Found node that contains more than one node attribute.");
  }
  // A failed mesh does not keep this node's own children from being walked; the false is returned
  // after them and stops the parent.
  bool result = true;
  if (!node.attributes.empty()) {
    const auto& [type, id] = node.attributes.front();
    const fbxio::NodeAttribute* attribute = mScene->nodeAttribute(id);
    if (type == fbxio::AttributeType::Mesh) {
      // An id without a mesh leaves the node as a plain group whose children are still walked.
      if (const fbxio::Mesh* mesh = mScene->mesh(id))
        result = handleMesh(node, *mesh);
    } else if (type == fbxio::AttributeType::LodGroup && attribute != nullptr) {
      vrdx::LogFwd<1, vrd::LOG_INFO, vrdx::LogFormatter>("Found Level of Detail node.");
      // Picks the child at the position of the smallest threshold: 50, 10, 30 selects child 1. The
      // strict comparison keeps the first of equal values, and an empty list selects child 0.
      size_t chosen = 0;
      float smallest = FLT_MAX;
      for (size_t i = 0; i < attribute->thresholds.size(); ++i)
        if (static_cast<float>(attribute->thresholds[i]) < smallest) {
          smallest = static_cast<float>(attribute->thresholds[i]);
          chosen = i;
        }
      // A group without the chosen child is skipped.
      if (chosen >= node.children.size())
        return true;
      // Only this child is walked, so the other levels add no instances and the same object does
      // not appear several times in the geometry.
      return handleNode(*node.children[chosen], depth + 1);
    } else {
      vrdx::LogFwd<1, vrd::LOG_INFO, vrdx::LogFormatter>("Found unsupported node of type %1%.") %
          (attribute != nullptr ? attribute->typeName : node.typeName);
    }
  }
  for (const fbxio::Model* child : node.children)
    if (!handleNode(*child, depth + 1))
      return false;
  return result;
}

// Records one instance of the mesh for this node, building the mesh first if its id is new. A mesh
// without polygons is no failure and leaves no instance; polygons without any control points are
// one.
bool FBXSceneConverter::handleMesh(const fbxio::Model& node, const fbxio::Mesh& mesh) {
  vrdx::LogFwd<1, vrd::LOG_INFO, vrdx::LogFormatter>("Loading Mesh %1%.") % static_cast<int64_t>(mesh.id);
  if (mMeshInfos.count(mesh.id) == 0) {
    if (mesh.polygonCount() == 0) {
      vrdx::LogFwd<1, vrd::LOG_INFO, vrdx::LogFormatter>("  Mesh has no faces");
      return true;
    }
    if (mesh.controlPoints.empty()) {
      vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
          "  Detected zero vertices in geometry %1% while having %2% polygons.") %
          mesh.name % static_cast<uint64_t>(mesh.polygonCount());
      mWarnings.push_back(L"Detected zero vertices in geometry.");
      return false;
    }
    buildMesh(mesh);
  }
  MeshInstance instance;
  instance.meshId = mesh.id;
  // The slot is recorded even if the conversion fails. assignMaterials then finds no material
  // under the id and uses the default, so the later slots keep their positions.
  for (size_t i = 0; i < node.materials.size(); ++i) {
    handleMaterial(*node.materials[i]);
    instance.materialSlots.emplace(static_cast<int32_t>(i), node.materials[i]->id);
  }
  // The transform goes into the instance, not into the coordinates, which lets several nodes share
  // one built mesh.
  const fbxio::Matrix world = mScene->geometryToWorld(node);
  instance.transform.assign(world.m.begin(), world.m.end());
  mInstances.push_back(std::move(instance));
  return true;
}

// Converts a material at most once with success, whatever the number of nodes using it.
bool FBXSceneConverter::handleMaterial(const fbxio::Material& material) {
  if (mMaterials.count(material.id) > 0)
    return true;
  // A failed conversion stores nothing: the next node using the material
  // tries again.
  MaterialConversionContext context{*mScene,  material,      mCache,    mResolveMap, mKey,
                                    mEmbeddedNames, mWarnings, mMaterialHook};
  std::shared_ptr<vrdx::Material> converted = convertMaterial(context);
  if (converted == nullptr)
    return false;
  mMaterials.emplace(material.id, std::move(converted));
  return true;
}

// Takes the first object connection, in file order, that leads from the mesh to a model. Parents
// that are not models are passed over, and null means that no model uses the mesh.
const fbxio::Model* FBXSceneConverter::firstModelOf(fbxio::ObjectId meshId) const {
  for (const fbxio::Connection& c : mScene->connections())
    if (!c.toProperty && c.child == meshId)
      if (const fbxio::Model* model = mScene->model(c.parent))
        return model;
  return nullptr;
}

// Returns for each UV set of the mesh the vrdx UV slots it fills, judged by the textures of the
// first model's materials. Entries line up with mesh.uvSets, a slot appears in at most one entry,
// and an empty entry means that the set is not imported.
std::vector<std::set<int32_t>> FBXSceneConverter::uvSlotTable(const fbxio::Mesh& mesh,
                                                              const fbxio::Model* node0) const {
  std::vector<std::set<int32_t>> table(mesh.uvSets.size());
  if (node0 != nullptr && !table.empty())
    for (const UVChannel& channel : UV_CHANNELS)
      for (const fbxio::Material* material : node0->materials) {
        // Starts anew for every material and property. Two DiffuseColor textures on the sets "a"
        // and "b" put slot 0 on "a" and slot 2 on "b".
        bool first = true;
        std::vector<const fbxio::Texture*> textures;
        for (const fbxio::TextureSlot& slot : material->textures) {
          if (slot.property != channel.property)
            continue;
          if (const fbxio::Texture* texture = mScene->texture(slot.texture))
            textures.push_back(texture);
        }
        // Sources of layered textures are added in a second pass, so a directly connected texture
        // takes the first slot wherever it stands in the list.
        for (const fbxio::TextureSlot& slot : material->textures)
          if (slot.property == channel.property)
            if (const fbxio::LayeredTexture* layered = mScene->layeredTexture(slot.texture))
              for (fbxio::ObjectId source : layered->sources)
                if (const fbxio::Texture* texture = mScene->texture(source))
                  textures.push_back(texture);
        for (const fbxio::Texture* texture : textures) {
          const int32_t u = first ? channel.first : channel.further;
          const std::string set = texture->properties.text("UVSet");
          size_t j = 0;
          while (j < mesh.uvSets.size() && mesh.uvSets[j].name != set)
            ++j;
          if (j < mesh.uvSets.size()) {
            table[j].insert(u);
            first = false;
          } else {
            // A texture naming an unknown set falls back to set 0. It leaves first unchanged, so
            // the next texture can still claim the first slot.
            table[0].insert(u);
          }
        }
      }
  // A slot can hold the coordinates of one set only. If several sets claim it, the one with the
  // lowest index keeps it: {0}, {0, 2} becomes {0}, {2}.
  std::set<int32_t> seen;
  for (std::set<int32_t>& entry : table)
    for (auto it = entry.begin(); it != entry.end();)
      if (!seen.insert(*it).second)
        it = entry.erase(it);
      else
        ++it;
  // Unclaimed slots get defaults: slot 0 goes to the first set and slot 2 to the second. Meshes
  // without textures or without a model thus still keep their first two sets.
  if (seen.count(0) == 0 && !table.empty())
    table[0].insert(0);
  if (seen.count(2) == 0 && table.size() >= 2)
    table[1].insert(2);
  return table;
}

// Fills one builder in three passes: check the polygons, add faces with their indices, then add
// normal and UV values. The passes depend on the same kept polygons, since corner values are
// numbered in the order in which they are appended.
void FBXSceneConverter::buildMesh(const fbxio::Mesh& mesh) {
  const bool hasNormals = !mesh.normals.empty() && mesh.normals[0].mapping != fbxio::MappingMode::None;
  const fbxio::Model* node0 = firstModelOf(mesh.id);
  // The count comes from the first model using the mesh. Other models may have more or fewer
  // materials, which assignMaterials evens out.
  const int32_t materialCount = node0 != nullptr ? static_cast<int32_t>(node0->materials.size()) : 0;
  const std::vector<std::set<int32_t>> slots = uvSlotTable(mesh, node0);

  auto builder = std::make_shared<vrdx::MeshBuilder>();
  builder->setName(mesh.name.empty() ? (mURI ? mURI->getBaseName() : std::wstring()) : wide(mesh.name));
  // The default material is added materialCount + 1 times as a placeholder. This makes index
  // materialCount valid for faces without a usable material; assignMaterials later replaces the
  // whole list.
  MeshInfo info{builder, materialCount, false};
  if (materialCount > 0)
    for (int32_t i = 0; i <= materialCount; ++i)
      builder->addMaterial(mDefaultMaterial);

  std::vector<double> coords;
  coords.reserve(mesh.controlPoints.size() * 3);
  for (const fbxio::Vec3& p : mesh.controlPoints)
    coords.insert(coords.end(), p.begin(), p.end());
  builder->addVertexCoords(coords);
  vrdx::LogFwd<1, vrd::LOG_DEBUG, vrdx::LogFormatter>("    Vertex import finished.");

  const fbxio::LayerElement<int32_t>* materialElement = mesh.materials.empty() ? nullptr : &mesh.materials[0];
  const bool normalsByControlPoint = hasNormals && mesh.normals[0].mapping == fbxio::MappingMode::ByControlPoint;
  // Sets mapped by control point can reuse the vertex index as UV index, so their indices are
  // added along with the faces below. The other sets wait for their own loop.
  std::vector<size_t> cpUVSets;
  for (size_t i = 0; i < mesh.uvSets.size(); ++i)
    if (!slots[i].empty() && mesh.uvSets[i].mapping == fbxio::MappingMode::ByControlPoint)
      cpUVSets.push_back(i);
  const fbxio::LayerElement<int32_t>* holes = nullptr;
  if (!mesh.holes.empty() && mesh.holes[0].mapping == fbxio::MappingMode::ByPolygon &&
      mesh.holes[0].reference == fbxio::ReferenceMode::Direct)
    holes = &mesh.holes[0];

  // Faces are numbered as the polygons that are kept; a polygon naming a
  // control point that does not exist, or without a normal, is skipped.
  const size_t pointCount = mesh.controlPoints.size();
  std::vector<bool> kept(mesh.polygonCount(), true);
  // The break after the first bad corner means a polygon is counted once and under one reason. A
  // missing normal matters here only if normals are not mapped by control point.
  size_t badVertices = 0, badNormals = 0, badMaterials = 0;
  for (size_t j = 0; j < mesh.polygonCount(); ++j)
    for (size_t k = mesh.polygonStarts[j]; k < mesh.polygonStarts[j + 1]; ++k) {
      const int32_t v = mesh.polygonVertices[k];
      if (v < 0 || static_cast<size_t>(v) >= pointCount) {
        kept[j] = false;
        ++badVertices;
        break;
      }
      if (hasNormals && !normalsByControlPoint && !mesh.normals[0].at(j, k, v)) {
        kept[j] = false;
        ++badNormals;
        break;
      }
    }
  int64_t lastOuter = -1;
  // Maps polygons to builder faces, with -1 for skipped ones. If polygon 1 of three is dropped,
  // the entries are 0, -1, 1, so polygon numbers must not be used as face numbers.
  std::vector<int64_t> faceOf(mesh.polygonCount(), -1);
  for (size_t j = 0; j < mesh.polygonCount(); ++j) {
    if (!kept[j])
      continue;
    const uint32_t f = builder->addFace();
    faceOf[j] = f;
    // Only the first material layer counts, and a polygon for which it has no entry reads material
    // 0.
    if (materialElement != nullptr) {
      // The element's mapping decides which entry a polygon reads.
      const int32_t c = materialElement->at(j, mesh.polygonStarts[j], -1).value_or(0);
      // With two materials, index 1 stays 1, while -1 and 7 both become 2, the extra default slot.
      // Only 7 is counted for the warning, as a negative index stands for no material.
      if (c < 0) {
        builder->setFaceMaterialIndex(f, static_cast<uint32_t>(materialCount));
        info.hasFacesWithoutMaterial = true;
      } else if (c >= materialCount) {
        ++badMaterials;
        builder->setFaceMaterialIndex(f, static_cast<uint32_t>(materialCount));
        info.hasFacesWithoutMaterial = true;
      } else {
        builder->setFaceMaterialIndex(f, static_cast<uint32_t>(c));
      }
    }
    for (size_t k = mesh.polygonStarts[j]; k < mesh.polygonStarts[j + 1]; ++k) {
      const uint32_t v = static_cast<uint32_t>(mesh.polygonVertices[k]);
      builder->addFaceVertexIndex(f, v);
      if (normalsByControlPoint)
        builder->addFaceNormalIndex(f, v);
      for (size_t i : cpUVSets)
        for (int32_t s : slots[i])
          builder->addFaceUVIndex(f, static_cast<uint32_t>(s), v);
    }
    const bool hole = holes != nullptr && holes->at(j, 0, -1).value_or(0) != 0;
    // A hole belongs to the last outer face before it: with outer, hole, hole, outer, both holes
    // go to face 0. A hole with no outer face before it becomes the outer face itself, so the
    // warning appears once per mesh at most.
    if (hole) {
      if (lastOuter < 0)
        mWarnings.push_back(HOLE_FIRST_WARNING);
      else
        builder->addFaceHoleIndex(static_cast<uint32_t>(lastOuter), f);
    }
    if (!hole || lastOuter < 0)
      lastOuter = f;
  }
  const std::wstring name = L"geometry \"" + wide(mesh.name) + L"\": ";
  if (badVertices > 0)
    mWarnings.push_back(name + std::to_wstring(badVertices) + L" polygons with a vertex index out of range skipped");
  if (badNormals > 0)
    mWarnings.push_back(name + std::to_wstring(badNormals) + L" polygons without a normal skipped");
  if (badMaterials > 0)
    mWarnings.push_back(name + std::to_wstring(badMaterials) +
                        L" faces with a material index beyond the node's materials take the default material");

  if (hasNormals) {
    const fbxio::LayerElement<fbxio::Vec3>& normals = mesh.normals[0];
    std::vector<double> values;
    if (normalsByControlPoint) {
      for (size_t i = 0; i < pointCount; ++i) {
        // A control point without a normal still takes up three zeros. Leaving it out would shift
        // the values behind it away from the vertex indices used as normal indices.
        const fbxio::Vec3 n = normals.at(0, 0, static_cast<int64_t>(i)).value_or(fbxio::Vec3{0, 0, 0});
        values.insert(values.end(), n.begin(), n.end());
      }
    } else {
      // Each corner gets a normal of its own, without sharing, so n counts the corners of kept
      // faces.
      uint32_t n = 0;
      for (size_t j = 0; j < mesh.polygonCount(); ++j) {
        if (faceOf[j] < 0)
          continue;
        for (size_t k = mesh.polygonStarts[j]; k < mesh.polygonStarts[j + 1]; ++k) {
          // The value can be read unchecked, because the first pass dropped every polygon with a
          // corner lacking a normal.
          const fbxio::Vec3 normal = *normals.at(j, k, mesh.polygonVertices[k]);
          values.insert(values.end(), normal.begin(), normal.end());
          builder->addFaceNormalIndex(static_cast<uint32_t>(faceOf[j]), n++);
        }
      }
    }
    builder->addNormalCoords(values);
  }

  for (size_t i = 0; i < mesh.uvSets.size(); ++i) {
    if (slots[i].empty())
      continue;
    const fbxio::LayerElement<fbxio::Vec2>& uvs = mesh.uvSets[i];
    std::vector<double> values;
    if (uvs.mapping == fbxio::MappingMode::ByControlPoint) {
      for (size_t p = 0; p < pointCount; ++p) {
        // Zeros fill the gaps for the same reason as with normals: the UV index is the vertex
        // index.
        const fbxio::Vec2 uv = uvs.at(0, 0, static_cast<int64_t>(p)).value_or(fbxio::Vec2{0, 0});
        values.insert(values.end(), uv.begin(), uv.end());
      }
    } else {
      uint32_t n = 0;
      size_t partial = 0;
      for (size_t j = 0; j < mesh.polygonCount(); ++j) {
        if (faceOf[j] < 0)
          continue;
        // The mesh takes UV indices for all corners of a face or none.
        bool complete = true;
        for (size_t k = mesh.polygonStarts[j]; k < mesh.polygonStarts[j + 1] && complete; ++k)
          complete = uvs.at(j, k, mesh.polygonVertices[k]).has_value();
        if (!complete) {
          ++partial;
          continue;
        }
        // Values are appended only after the whole face has passed the check, so n and the list
        // stay in step. Every slot of the set gets the same index n, as each receives the same
        // list below.
        for (size_t k = mesh.polygonStarts[j]; k < mesh.polygonStarts[j + 1]; ++k) {
          const std::optional<fbxio::Vec2> uv = uvs.at(j, k, mesh.polygonVertices[k]);
          values.insert(values.end(), uv->begin(), uv->end());
          for (int32_t s : slots[i])
            builder->addFaceUVIndex(static_cast<uint32_t>(faceOf[j]), static_cast<uint32_t>(s), n);
          ++n;
        }
      }
      if (partial > 0)
        mWarnings.push_back(name + std::to_wstring(partial) + L" faces with unmapped UV corners of set \"" +
                            wide(uvs.name) + L"\" get no UVs of it");
    }
    for (int32_t s : slots[i])
      builder->addUVCoords(static_cast<uint32_t>(s), values);
  }
  // Stored last, so an exception on the way leaves no half-built mesh under this id.
  mMeshInfos.emplace(mesh.id, std::move(info));
}

// Replaces the placeholders with the instance's own materials in slot order. Every index below
// materialCount must get exactly one entry, because the faces refer to positions; a node with
// fewer materials is filled up with the default, and surplus ones are ignored.
void FBXSceneConverter::assignMaterials(vrdx::MeshBuilder& builder, const MeshInfo& info,
                                        const MeshInstance& instance) {
  builder.resetMaterials();
  for (int32_t i = 0; i < info.materialCount; ++i) {
    auto slot = instance.materialSlots.find(i);
    if (slot == instance.materialSlots.end()) {
      mWarnings.push_back(L"detected face material inconsistency. Expected material id that was not present");
      vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
          "detected face material inconsistency. Expected material with id %1% but none present.") %
          i;
      builder.addMaterial(mDefaultMaterial);
      continue;
    }
    auto converted = mMaterials.find(slot->second);
    builder.addMaterial(converted != mMaterials.end() ? converted->second : mDefaultMaterial);
  }
  // Must come last: it lands at index materialCount, which buildMesh gave to the faces without a
  // usable material.
  if (info.hasFacesWithoutMaterial)
    builder.addMaterial(mDefaultMaterial);
}

// Can follow a processScene that returned false and then uses what was stored until then. A
// geometry is appended even if there are no instances.
void FBXSceneConverter::compileAssets(std::vector<std::shared_ptr<vrdx::Content>>& results) {
  vrdx::LogFwd<1, vrd::LOG_INFO, vrdx::LogFormatter>("Compiling assets");
  vrdx::GeometryBuilder geometry;
  geometry.setURI(mURI);
  // The factor is only recorded as an attribute; no coordinate is scaled by it here.
  geometry.setFloat(L"/scale/appliedUnitToMeter", mUnitFactor);
  for (const MeshInstance& instance : mInstances) {
    auto info = mMeshInfos.find(instance.meshId);
    if (info == mMeshInfos.end()) {
      vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>("Could not resolve mesh reference: %1%") %
          static_cast<int64_t>(instance.meshId);
      continue;
    }
    const std::shared_ptr<vrdx::Mesh> mesh = info->second.builder->createShared();
    // A new builder for each instance keeps its transform and materials apart from the stored
    // mesh, which other instances use again.
    vrdx::MeshBuilder placed(*mesh, instance.transform);
    assignMaterials(placed, info->second, instance);
    std::wstring messages;
    const std::shared_ptr<vrdx::Mesh> result = placed.createShared(&messages);
    if (!messages.empty())
      mWarnings.push_back(messages);
    geometry.addMesh(result);
  }
  std::wstring messages;
  results.push_back(geometry.createShared(&messages));
  if (!messages.empty())
    mWarnings.push_back(messages);
}

} // namespace fbx
