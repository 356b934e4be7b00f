//===- codecs/fbx/FBXSceneWriter.cpp - Prepared instances as FBX nodes ----===//
#include "codecs/fbx/FBXEncoder.h"

#include "codecs/common/MeshPreparationFlags.h"
#include "codecs/common/OptionReaders.h"
#include "codecs/fbx/FBXEncoderState.h"
#include "codecs/fbx/FBXMaterialConversion.h"
#include "codecs/fbx/FBXMeshConversion.h"
#include "codecs/fbx/FBXNodeTransform.h"

#include "util/RuntimeErrorST.h"
#include "util/StringConversion.h"
#include "vrd/LogLevel.h"
#include "vrdx/DataBackend.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/Geometry.h"
#include "vrdx/InitialShape.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/StatusException.h"

#include <map>
#include <utility>

namespace fbx {

namespace {

// Turns the prepared instances of one encode call into nodes, meshes and material links of an FBX
// scene held in the encoder state. writeScene creates the manager and the scene when they are
// absent, chooses a parent node, fetches the instances, creates their materials and then lays out
// nodes by mesh granularity. Materials have to come before mesh nodes, because createMeshNode
// looks them up and fails without one. Name tables, ids, the mesh list and the log statistics live
// in the state, so a later call into the same scene continues them. Failures detected here go
// through fail, which can leave a scene half built.
constexpr fbxio::ObjectId FIRST_OBJECT_ID = 2000000000;

// The text goes to the log and the exception carries just the status code. Callers rely on this
// not returning: createMeshNode, for one, stores its material pointer right after the null check.
[[noreturn]] void fail(const std::string& message) {
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("%1%") % message;
  throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
}

std::string utf8(const std::wstring& text) {
  return util::toUTF8FromUTF16(text);
}

// The "Lcl" properties are relative to the parent node. An instance's transformation must
// therefore sit on one level of the node tree, or it would be applied twice.
void setTransformation(fbxio::Model& node, const std::vector<double>& values) {
  const NodeTransform t = decomposeTransformation(values);
  node.properties.setVector("Lcl Translation", "Lcl Translation", t.translation);
  node.properties.setVector("Lcl Rotation", "Lcl Rotation", t.rotation);
  node.properties.setVector("Lcl Scaling", "Lcl Scaling", t.scaling);
}

void openScene(FBXEncoderState& s, const std::wstring& shapeName) {
  // With base name "city", a memory budget and file count 2 this gives "scene_city_2"; split by
  // start shape "Lot1" it gives "scene_city_Lot1"; otherwise it stays "scene_city".
  std::wstring name = L"scene_" + s.baseName;
  if (s.fileGranularity == choice::MEMORY_BUDGET)
    name += L"_" + std::to_wstring(s.fileCount);
  else if (s.fileGranularity == choice::START_SHAPE && !shapeName.empty())
    name += L"_" + shapeName;
  s.scene = &s.sdkGuard.manager()->createScene(utf8(name));
  // Ids start over with each scene, so this comes before the scene's first newId().
  s.nextId = FIRST_OBJECT_ID;
  fbxio::PropertyTable& info = s.scene->documentInfo().properties;
  const std::pair<const char*, const std::string*> original[] = {
      {"Original|ApplicationVendor", &s.applicationVendor},
      {"Original|ApplicationName", &s.applicationName},
      {"Original|ApplicationVersion", &s.applicationVersion}};
  bool anyOriginal = false;
  for (const auto& [key, value] : original)
    anyOriginal = anyOriginal || !value->empty();
  // The compound entry is the parent of the "Original|..." texts. It is written ahead of them, and
  // left out when none of the three has a value.
  if (anyOriginal)
    info.set({"Original", "Compound", "", "", {}});
  for (const auto& [key, value] : original)
    if (!value->empty())
      info.setText(key, "KString", *value);
  info.setText("Title", "KString", utf8(name));
  if (!s.applicationString.empty())
    info.setText("Subject", "KString", s.applicationString);
  if (!s.author.empty())
    info.setText("Author", "KString", s.author);
  // One unit is one metre: 100 centimetres.
  s.scene->globalSettings().setNumber("UnitScaleFactor", "double", 100.0, "");
  fbxio::AnimationStack& stack = s.scene->addAnimationStack(s.newId(), "animStack0");
  fbxio::AnimationLayer& layer = s.scene->addAnimationLayer(s.newId(), "animLayer0");
  layer.stack = stack.id;
}

/// Copy counts of a material for the statistics.
void countMaterial(FBXEncoderState& s, size_t meshIndex, const std::shared_ptr<vrdx::Material>& material) {
  // A missing material is counted under the bare key "_mat".
  const std::wstring key = (material != nullptr ? material->name() : std::wstring()) + L"_mat";
  // An index inside the list is a mesh seen before; any other is new and gets a record at the end.
  // This needs new meshes to arrive in index order: with records for 0 and 1, index 0 raises its
  // count, while index 2 is appended and lands at position 2.
  if (meshIndex < s.instanceOccurrences.size()) {
    ++s.instanceOccurrences[meshIndex];
    ++s.meshMaterialCounts[meshIndex][key];
    return;
  }
  s.instanceOccurrences.push_back(1);
  s.meshMaterialCounts.push_back({{key, 1}});
}

} // namespace

fbxio::Model& FBXEncoder::createNode(FBXEncoderState& s, fbxio::Model& parent, const std::wstring& name,
                                     const char* failure) {
  // Grouping nodes and mesh nodes draw their names from the same s.nodes table, so the two kinds
  // are kept apart from each other as well.
  const std::string nodeName = utf8(s.namePreparator.legalizedAndUniquified(name, NODE_NAME, s.nodes));
  fbxio::Model& node = s.scene->addModel(s.newId(), nodeName, "Null");
  if (!s.scene->setParent(node, parent))
    fail(std::string(failure) + " '" + nodeName + "', aborting.");
  return node;
}

void FBXEncoder::createMeshNode(FBXEncoderState& s, fbxio::Model& parent, const std::string& nodeName,
                                fbxio::Mesh& mesh, const std::shared_ptr<vrdx::Material>& material) {
  fbxio::Model& node = s.scene->addModel(s.newId(), nodeName, "Mesh");
  s.scene->attach(node, fbxio::AttributeType::Mesh, mesh.id);
  fbxio::Material* fbxMaterial = nullptr;
  if (s.includeMaterials) {
    // The lookup also runs for a null material, so a mesh without a material needs an entry of its
    // own in the map or the write fails below.
    const auto found = s.materialMap.find(material);
    if (found != s.materialMap.end())
      fbxMaterial = found->second;
  } else if (!s.materialMap.empty()) {
    // With materials switched off, the map's first entry serves every mesh node, whatever material
    // the caller passed.
    fbxMaterial = s.materialMap.begin()->second;
  }
  if (fbxMaterial == nullptr)
    fail("[fbx] Failed adding material '" + (material != nullptr ? utf8(material->name()) : std::string()) +
         "' to node '" + nodeName + "', aborting.");
  node.materials.push_back(fbxMaterial);
  // Readers tie a node's material to the polygons through the mesh's
  // material element: one material for all of them.
  if (mesh.materials.empty()) {
    // Index 0 means the first entry of the node's own material list, filled just above. A mesh
    // shared by several nodes gets this element once, from its first node, and each node still
    // shows its own material.
    fbxio::LayerElement<int32_t> element;
    element.mapping = fbxio::MappingMode::AllSame;
    element.reference = fbxio::ReferenceMode::IndexToDirect;
    element.direct = {0};
    mesh.materials.push_back(std::move(element));
  }
  if (!s.scene->setParent(node, parent))
    fail("[fbx] Failed adding node for mesh '" + mesh.name + "', aborting.");
}

void FBXEncoder::writeScene(FBXEncoderState& s, vrdx::GenerateContext& context, const vrd::InitialShape* initialShape) {
  // The manager outlives a call, so later writes into the same file skip this. The second check
  // catches an acquire that produced nothing.
  if (s.sdkGuard.manager() == nullptr)
    s.sdkGuard.acquire();
  if (s.sdkGuard.manager() == nullptr)
    fail("[fbx] Cannot create the FBX manager object, aborting.");
  std::wstring shapeName;
  // A shape name is requested just when a shape node or a file name will carry it. It has to be
  // ready before openScene, which may build it into the scene name.
  const bool namedShape = initialShape != nullptr && (s.createShapeGroups || s.fileGranularity == choice::START_SHAPE);
  if (namedShape)
    shapeName = s.namePreparator.legalizedAndUniquified(initialShape->getName(), SHAPE_NAME, s.shapes);
  if (s.scene == nullptr)
    openScene(s, shapeName);

  fbxio::Model* parent = &s.scene->root();
  for (size_t c = 0; c < 3; ++c)
    s.offset[c] = s.globalOffset[c] - s.localOffset[c];
  // Without an initial shape (finish after a failed write) there is no
  // name for a shape node, and none is made.
  if (s.createShapeGroups && initialShape != nullptr)
    parent = &createNode(s, *parent, shapeName, "[fbx] Failed adding node for initial shape");

  vrdx::EncodePreparator::PreparationFlags flags;
  // Instancing is asked for in one granularity only. As-generated output keeps meshes unmerged,
  // and the other granularities merge them by material.
  flags.instancing(s.meshGranularity == choice::INSTANCED)
      .meshMerging(s.meshGranularity == choice::AS_GENERATED ? vrdx::MeshMerging::NONE : vrdx::MeshMerging::BY_MATERIAL);
  common::setMeshOptionFlags(flags, s, s.offset.data());

  s.fileSizeTotal += s.preparator->estimateSize(false);
  std::vector<vrdx::EncodePreparator::FinalizedInstance> instances;
  s.preparator->fetchFinalizedInstances(instances, flags,
                                        s.writeLog ? &common::toSimpleOutputCallbacks(getCallbacks()) : nullptr);
  // Set before materials and nodes are made, so it stays true when one of those steps throws.
  s.written = true;
  // Gathered from the whole batch, repeats included, so that the materials exist before the first
  // mesh node asks for one.
  std::vector<std::shared_ptr<vrdx::Material>> materials;
  for (const vrdx::EncodePreparator::FinalizedInstance& instance : instances)
    materials.insert(materials.end(), instance.getMaterials().begin(), instance.getMaterials().end());
  createMaterials(s, materials, &common::toSimpleOutputCallbacks(getCallbacks()));

  MeshConversionSettings settings;
  // Holes are written only if the option passes them through and the meshes are not triangulated.
  settings.writeHoles = !s.triangulateMeshes && s.facesWithHoles == choice::HOLES_PASS;
  settings.indexedNormals = s.normalsIndexing == choice::NORMALS_INDEXED;
  settings.textureCoordinates = s.textureCoordinates;
  // Makes one FBX mesh per source mesh and keeps their order, so position k in the result matches
  // position k in the instance's material list. The logged names and face counts are appended in
  // the same order.
  const auto convert = [&](const vrdx::EncodePreparator::FinalizedInstance& instance) {
    std::vector<fbxio::Mesh*> meshes;
    for (const std::shared_ptr<vrdx::Mesh>& mesh : instance.getGeometry()->getMeshes()) {
      fbxio::Mesh& out = s.scene->addMesh(s.newId(), utf8(mesh->getName()));
      convertMesh(*mesh, settings, out);
      if (s.writeLog) {
        s.meshNames.push_back(mesh->getName());
        s.meshFaceCounts.push_back(static_cast<int32_t>(mesh->getFaceCount()));
      }
      meshes.push_back(&out);
    }
    return meshes;
  };
  // Meshes beyond the end of the material list get a null material instead of an out-of-range
  // read.
  const auto materialOf = [](const vrdx::EncodePreparator::FinalizedInstance& instance, size_t k) {
    const auto& materials = instance.getMaterials();
    return k < materials.size() ? materials[k] : std::shared_ptr<vrdx::Material>();
  };
  const auto firstMaterialName = [&](const vrdx::EncodePreparator::FinalizedInstance& instance) {
    const std::shared_ptr<vrdx::Material> material = materialOf(instance, 0);
    return material != nullptr ? material->name() : std::wstring();
  };

  if (s.meshGranularity == choice::AS_GENERATED || s.meshGranularity == choice::PER_MATERIAL) {
    for (const vrdx::EncodePreparator::FinalizedInstance& instance : instances) {
      const std::vector<fbxio::Mesh*> meshes = convert(instance);
      std::wstring name =
          s.meshGranularity == choice::PER_MATERIAL ? firstMaterialName(instance) : instance.getShapeName();
      if (s.meshGranularity == choice::AS_GENERATED && name.empty())
        name = L"Node";
      fbxio::Model* meshParent = parent;
      // Two or more meshes share a grouping node that carries the transformation, and their own
      // nodes stay untransformed. A single mesh hangs directly below the parent and carries the
      // transformation itself. An instance without meshes adds no node.
      if (meshes.size() >= 2) {
        meshParent = &createNode(s, *parent, name, "[fbx] Failed adding grouping node");
        setTransformation(*meshParent, instance.getTransformation());
      }
      for (size_t k = 0; k < meshes.size(); ++k) {
        if (s.writeLog) {
          // Nothing is shared in these granularities, so each mesh gets a fresh record with a
          // count of one.
          s.instanceOccurrences.push_back(1);
          const std::shared_ptr<vrdx::Material> material = materialOf(instance, k);
          s.meshMaterialCounts.push_back({{(material != nullptr ? material->name() : std::wstring()) + L"_mat", 1}});
        }
        const std::string nodeName = utf8(s.namePreparator.legalizedAndUniquified(name, NODE_NAME, s.nodes));
        createMeshNode(s, *meshParent, nodeName, *meshes[k], materialOf(instance, k));
        // createMeshNode returns nothing; the node it has just attached is taken as the parent's
        // last child.
        if (meshes.size() == 1)
          setTransformation(*meshParent->children.back(), instance.getTransformation());
      }
    }
  } else if (s.meshGranularity == choice::INSTANCED) {
    // Instances with the same initial shape index and shape id share one node. The map is local,
    // so this grouping does not reach across calls.
    std::map<std::pair<uint32_t, uint32_t>, fbxio::Model*> shapeNodes;
    for (const vrdx::EncodePreparator::FinalizedInstance& instance : instances) {
      const std::shared_ptr<vrdx::Geometry>& geometry = instance.getGeometry();
      const size_t n = geometry->getMeshes().size();
      // Position where this instance's meshes start in s.meshList. With 5 meshes listed, a new
      // geometry of 2 starts at 5 and fills 5 and 6; a later instance of the same cached geometry
      // finds 5 again and adds no mesh.
      size_t first = s.meshList.size();
      const std::shared_ptr<vrdx::URI> uri = geometry->getURI();
      // Meshes are reused by geometry address just for geometry that has a URI and is in the
      // cache. Other geometry is converted anew for each instance.
      if (uri != nullptr && vrdx::DataBackend::isCached(context.getCache(), vrd::CT_GEOMETRY, uri)) {
        const auto found = s.geometryIndex.find(geometry.get());
        if (found != s.geometryIndex.end()) {
          first = found->second;
        } else {
          s.geometryIndex.emplace(geometry.get(), first);
          const std::vector<fbxio::Mesh*> meshes = convert(instance);
          s.meshList.insert(s.meshList.end(), meshes.begin(), meshes.end());
        }
      } else {
        const std::vector<fbxio::Mesh*> meshes = convert(instance);
        s.meshList.insert(s.meshList.end(), meshes.begin(), meshes.end());
      }
      const std::pair<uint32_t, uint32_t> shapeKey{instance.getInitialShapeIndex(), instance.getShapeId()};
      // A reference into the map: a new key starts as null and the node created below is stored in
      // place. This happens before the test for zero meshes, so a shape without meshes still gets
      // its node.
      fbxio::Model*& shapeNode = shapeNodes[shapeKey];
      if (shapeNode == nullptr)
        shapeNode = &createNode(s, *parent, instance.getShapeName(), "[fbx] Failed adding grouping node");
      // Instances without a prototype are named after their first material, for example "Brick_m";
      // the others take the shape name.
      const std::wstring groupName =
          (instance.getPrototypeIndex() < 0 ? firstMaterialName(instance) : instance.getShapeName()) + L"_m";
      if (n == 0)
        continue;
      fbxio::Model* meshParent = shapeNode;
      if (n >= 2) {
        meshParent = &createNode(s, *shapeNode, groupName, "[fbx] Failed adding grouping node");
        setTransformation(*meshParent, instance.getTransformation());
      }
      for (size_t i = 0; i < n && first + i < s.meshList.size(); ++i) {
        if (s.writeLog)
          countMaterial(s, first + i, materialOf(instance, i));
        const std::string nodeName = utf8(s.namePreparator.legalizedAndUniquified(groupName, NODE_NAME, s.nodes));
        createMeshNode(s, *meshParent, nodeName, *s.meshList[first + i], materialOf(instance, i));
        if (n == 1)
          setTransformation(*meshParent->children.back(), instance.getTransformation());
      }
    }
  }
}

} // namespace fbx
