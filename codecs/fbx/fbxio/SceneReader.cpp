//===- codecs/fbx/fbxio/SceneReader.cpp - From records to an FBX scene -----===//
#include "codecs/fbx/fbxio/SceneReader.h"

#include "codecs/fbx/fbxio/FormatError.h"

#include <cctype>

namespace fbxio {

namespace {

// Walks the records of a parsed document and fills a Scene in two passes: objects first, then the
// connections that join them by id. readObjects turns each supported record into a scene object,
// handing geometry to readMesh, which decodes polygons before readElement measures the layer
// elements against them. readConnections then has connect look both ends up in the scene and
// attach one to the other, so it relies on the objects being there. Recoverable trouble goes to
// the warning list owned by the scene, while an object whose first property is not an integer id
// throws.
constexpr std::string_view BINARY_NAME_SEPARATOR{"\x00\x01", 2};

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Gives an empty string both when the child is absent and when it has no properties, so callers
// can test empty() to choose a fallback, as the shading model and texture file name do.
std::string childText(const Record& record, std::string_view name) {
  const Record* child = record.child(name);
  if (child == nullptr || child->properties.empty())
    return {};
  return std::string(child->properties[0].asString());
}

const Property* childValue(const Record& record, std::string_view name) {
  const Record* child = record.child(name);
  if (child == nullptr || child->properties.empty())
    return nullptr;
  return &child->properties[0];
}

// Accepts three spellings for control-point mapping. Any other text, including the empty string
// childText gives for a missing record, ends as None, for which slotCount expects no entries.
MappingMode mappingOf(const std::string& text) {
  if (text == "ByVertice" || text == "ByVertex" || text == "ByControlPoint")
    return MappingMode::ByControlPoint;
  if (text == "ByPolygonVertex")
    return MappingMode::ByPolygonVertex;
  if (text == "ByPolygon")
    return MappingMode::ByPolygon;
  if (text == "ByEdge")
    return MappingMode::ByEdge;
  if (text == "AllSame")
    return MappingMode::AllSame;
  return MappingMode::None;
}

std::vector<int32_t> int32s(const Property* property) {
  std::vector<int32_t> out;
  if (property == nullptr)
    return out;
  for (int64_t v : property->asInt64s())
    out.push_back(static_cast<int32_t>(v));
  if (out.empty() && property->isReal())
    out.push_back(static_cast<int32_t>(property->asDouble()));
  return out;
}

/// How many corners, polygons or control points an element's mapping
/// slots run over.
size_t slotCount(MappingMode mapping, const Mesh& mesh) {
  // The result is the least number of entries an element needs, and readElement warns below it.
  // None and ByEdge return 0, so elements with those mappings are not checked for length.
  switch (mapping) {
  case MappingMode::ByControlPoint: return mesh.controlPoints.size();
  case MappingMode::ByPolygonVertex: return mesh.polygonVertices.size();
  case MappingMode::ByPolygon: return mesh.polygonCount();
  case MappingMode::AllSame: return 1;
  case MappingMode::None:
  case MappingMode::ByEdge: return 0;
  }
  return 0;
}

// Shared by all layer elements: the caller names the value and index children and passes the
// converter for the value type. The mesh must already hold its control points and polygons,
// because slotCount reads them.
template <typename T, typename Convert>
LayerElement<T> readElement(const Record& record, const Mesh& mesh, const char* values, const char* indices,
                            Convert convert, std::vector<std::string>& warnings) {
  LayerElement<T> element;
  element.name = childText(record, "Name");
  element.mapping = mappingOf(childText(record, "MappingInformationType"));
  const std::string reference = childText(record, "ReferenceInformationType");
  element.reference =
      reference == "IndexToDirect" || reference == "Index" ? ReferenceMode::IndexToDirect : ReferenceMode::Direct;
  element.direct = convert(childValue(record, values));
  if (element.reference == ReferenceMode::IndexToDirect) {
    element.index = int32s(childValue(record, indices));
    // Materials are written "IndexToDirect" with the indices as the values.
    if (element.index.empty() && !record.child(indices)) {
      // Falling back to Direct makes the values themselves the per-slot entries. This happens only
      // when the index child is absent; one that is present but empty stays IndexToDirect and is
      // reported below if the mapping has slots.
      element.reference = ReferenceMode::Direct;
    } else {
      size_t bad = 0;
      for (int32_t& i : element.index)
        if (i >= 0 && static_cast<size_t>(i) >= element.direct.size()) {
          // With three direct values, the indices {0, 3, -1} become {0, -1, -1} and bad is 1: the
          // 3 is replaced, while the -1 was already negative and is neither changed nor counted.
          // Afterwards each index is either negative or valid for direct, so users of the element
          // need to test only the sign.
          i = -1;
          ++bad;
        }
      if (bad > 0)
        warnings.push_back(record.name + " \"" + element.name + "\": " + std::to_string(bad) +
                           " indices out of range skipped");
    }
  }
  const size_t slots = slotCount(element.mapping, mesh);
  // The entries that matter are the ones addressed by slot: indices when the element is indexed,
  // values otherwise. A short element is reported but not padded, so a slot number must be checked
  // against the list before it is used.
  const size_t have = element.reference == ReferenceMode::IndexToDirect ? element.index.size() : element.direct.size();
  if (have < slots)
    warnings.push_back(record.name + " \"" + element.name + "\": " + std::to_string(have) + " entries for " +
                       std::to_string(slots) + " slots; the rest are unmapped");
  return element;
}

std::vector<Vec3> vec3s(const Property* property) {
  std::vector<Vec3> out;
  if (property == nullptr)
    return out;
  const std::vector<double> flat = property->asDoubles();
  out.reserve(flat.size() / 3);
  // The bound i + 2 < size drops an incomplete tail: seven numbers give two vectors and the last
  // number is ignored. vec2s does the same for an odd count.
  for (size_t i = 0; i + 2 < flat.size(); i += 3)
    out.push_back({flat[i], flat[i + 1], flat[i + 2]});
  return out;
}

std::vector<Vec2> vec2s(const Property* property) {
  std::vector<Vec2> out;
  if (property == nullptr)
    return out;
  const std::vector<double> flat = property->asDoubles();
  out.reserve(flat.size() / 2);
  for (size_t i = 0; i + 1 < flat.size(); i += 2)
    out.push_back({flat[i], flat[i + 1]});
  return out;
}

// Rebuilds polygons from the flat index list, in which a negative number closes a polygon.
// polygonStarts begins with 0 and gains the end of each polygon, so polygon p covers the corners
// from polygonStarts[p] up to, but not including, polygonStarts[p + 1].
void readMesh(const Record& record, Mesh& mesh, std::vector<std::string>& warnings) {
  mesh.controlPoints = vec3s(childValue(record, "Vertices"));
  mesh.polygonStarts = {0};
  const std::vector<int32_t> indices = int32s(childValue(record, "PolygonVertexIndex"));
  mesh.polygonVertices.reserve(indices.size());
  size_t outOfRange = 0;
  for (int32_t index : indices) {
    const bool last = index < 0;
    // The closing corner is stored as -(point + 1), which lets point 0 carry the mark too, as -1.
    // The list 0, 1, 2, -4 therefore yields the corners 0, 1, 2, 3 and the starts {0, 4}.
    const int32_t point = last ? -(index + 1) : index;
    if (static_cast<size_t>(point) >= mesh.controlPoints.size())
      ++outOfRange;
    // An out-of-range corner is counted but still stored. Dropping it would shift the later
    // corners against elements mapped by polygon vertex.
    mesh.polygonVertices.push_back(point);
    if (last)
      mesh.polygonStarts.push_back(mesh.polygonVertices.size());
  }
  // True when corners follow the last negative index. Adding the missing end keeps the rule that
  // the last start equals the number of corners.
  if (mesh.polygonStarts.back() != mesh.polygonVertices.size()) {
    warnings.push_back("Geometry \"" + mesh.name + "\": the last polygon has no end marker; closed");
    mesh.polygonStarts.push_back(mesh.polygonVertices.size());
  }
  if (outOfRange > 0)
    warnings.push_back("Geometry \"" + mesh.name + "\": " + std::to_string(outOfRange) +
                       " polygon corners name control points out of range");
  // This loop has to follow the polygon decoding above, since the slot counts come from the
  // finished mesh. Repeated elements of one kind are appended in file order, whatever typed index
  // they carry.
  for (const Record& child : record.children) {
    if (child.name == "LayerElementNormal")
      mesh.normals.push_back(readElement<Vec3>(child, mesh, "Normals", "NormalsIndex", vec3s, warnings));
    else if (child.name == "LayerElementUV")
      mesh.uvSets.push_back(readElement<Vec2>(child, mesh, "UV", "UVIndex", vec2s, warnings));
    else if (child.name == "LayerElementMaterial")
      mesh.materials.push_back(readElement<int32_t>(child, mesh, "Materials", "MaterialsIndex", int32s, warnings));
    else if (child.name == "LayerElementSmoothing")
      mesh.smoothing.push_back(readElement<int32_t>(child, mesh, "Smoothing", "SmoothingIndex", int32s, warnings));
    else if (child.name == "LayerElementHole")
      mesh.holes.push_back(readElement<int32_t>(child, mesh, "Hole", "HoleIndex", int32s, warnings));
  }
}

// The id is the key by which connections find an object later, so a record with properties but no
// integer in first place stops the read with an exception.
ObjectId objectId(const Record& record) {
  if (record.properties.empty() || !record.properties[0].isInteger())
    throw FormatError("object \"" + record.name + "\" without an id");
  return record.properties[0].asInt64();
}

std::string subclass(const Record& record) {
  return record.properties.size() > 2 ? std::string(record.properties[2].asString()) : std::string();
}

void readTemplates(const Document& document, Scene& scene) {
  const Record* definitions = document.record("Definitions");
  if (definitions == nullptr)
    return;
  // The table is chosen by object type alone, so several PropertyTemplate children of one
  // ObjectType are read into the same table. A template without Properties70 does not touch the
  // scene.
  for (const Record* type : definitions->childrenNamed("ObjectType")) {
    if (type->properties.empty())
      continue;
    const std::string objectType(type->properties[0].asString());
    for (const Record* templ : type->childrenNamed("PropertyTemplate"))
      if (const Record* p70 = templ->child("Properties70")) {
        scene.propertyTemplate(objectType).readRecord(p70, scene.warnings());
      }
  }
}

void readObjects(const Document& document, Scene& scene, bool animation) {
  const Record* objects = document.record("Objects");
  if (objects == nullptr)
    return;
  std::vector<std::string>& warnings = scene.warnings();
  for (const Record& record : objects->children) {
    // A record without any properties is passed over before objectId is called, so it does not
    // throw.
    if (record.properties.empty())
      continue;
    const ObjectId id = objectId(record);
    const std::string name = record.properties.size() > 1 ? objectName(record.properties[1].asString()) : "";
    const std::string kind = subclass(record);
    const Record* p70 = record.child("Properties70");
    // Id 0 stands for the scene root in connections, so an object claiming it would make those
    // links ambiguous.
    if (id == ROOT_ID) {
      warnings.push_back(record.name + " with the root's id 0 skipped");
      continue;
    }
    if (record.name == "Model") {
      scene.addModel(id, name, kind).properties.readRecord(p70, warnings);
    } else if (record.name == "Geometry") {
      // Only geometry of class Mesh enters the scene. Connections that name a skipped geometry are
      // still recorded, but connect finds no mesh to attach.
      if (kind != "Mesh") {
        warnings.push_back("Geometry of class \"" + kind + "\" skipped");
        continue;
      }
      Mesh& mesh = scene.addMesh(id, name);
      mesh.properties.readRecord(p70, warnings);
      readMesh(record, mesh, warnings);
    } else if (record.name == "NodeAttribute") {
      std::string type = childText(record, "TypeFlags");
      // The class in the third property wins; TypeFlags is used only when that is empty.
      NodeAttribute& attribute = scene.addNodeAttribute(id, name, kind.empty() ? type : kind);
      attribute.properties.readRecord(p70, warnings);
      for (const PropertyEntry& e : attribute.properties.entries())
        if (e.name.rfind("Thresholds|Level", 0) == 0 && !e.values.empty())
          attribute.thresholds.push_back(e.values[0].asDouble());
    } else if (record.name == "Material") {
      std::string shading = childText(record, "ShadingModel");
      // The model is lowered so that "Phong" and "phong" compare equal, and a missing one becomes
      // "lambert".
      Material& material = scene.addMaterial(id, name, shading.empty() ? "lambert" : lower(shading));
      material.properties.readRecord(p70, warnings);
    } else if (record.name == "Texture") {
      Texture& texture = scene.addTexture(id, name);
      texture.fileName = childText(record, "FileName");
      if (texture.fileName.empty())
        texture.fileName = childText(record, "Filename");
      texture.relativeFileName = childText(record, "RelativeFilename");
      texture.properties.readRecord(p70, warnings);
    } else if (record.name == "LayeredTexture") {
      LayeredTexture& layered = scene.addLayeredTexture(id, name);
      layered.blendModes = int32s(childValue(record, "BlendModes"));
      if (const Property* alphas = childValue(record, "Alphas"))
        layered.alphas = alphas->asDoubles();
      layered.properties.readRecord(p70, warnings);
    } else if (record.name == "Video") {
      Video& video = scene.addVideo(id, name);
      video.fileName = childText(record, "Filename");
      video.relativeFileName = childText(record, "RelativeFilename");
      if (const Property* content = childValue(record, "Content")) {
        video.content = std::string(content->asString());
        // A raw block counts as content even when it is empty, whereas content of another type
        // counts only if it has bytes.
        video.hasContent = content->type() == PropertyType::Raw || !video.content.empty();
      }
      video.properties.readRecord(p70, warnings);
    } else if (!animation && (record.name == "AnimationStack" || record.name == "AnimationLayer")) {
      continue;
    } else if (record.name == "AnimationStack") {
      AnimationStack& stack = scene.addAnimationStack(id, name);
      stack.properties.readRecord(p70, warnings);
    } else if (record.name == "AnimationLayer") {
      scene.addAnimationLayer(id, name);
    }
    // Deformers, poses, curves and the like are outside the default pose.
  }
}

// Picks the kind of link from what the two ids resolve to, testing the child as a model first and
// then the parent as model, material, layered texture and texture. Each matching branch returns,
// so one connection has at most one effect, and a pair that fits no branch changes nothing.
void connect(Scene& scene, const Connection& c) {
  std::vector<std::string>& warnings = scene.warnings();
  Model* parentModel = scene.model(c.parent);
  if (Model* child = scene.model(c.child)) {
    // A model becomes a child only through an object connection; one made to a property does not
    // alter the tree.
    if (parentModel != nullptr && !c.toProperty)
      scene.setParent(*child, *parentModel);
    return;
  }
  if (parentModel != nullptr) {
    if (scene.mesh(c.child) != nullptr)
      scene.attach(*parentModel, AttributeType::Mesh, c.child);
    else if (const NodeAttribute* attribute = scene.nodeAttribute(c.child))
      scene.attach(*parentModel, attribute->type, c.child);
    else if (Material* material = scene.mutableMaterial(c.child))
      parentModel->materials.push_back(material);
    return;
  }
  if (Material* material = scene.mutableMaterial(c.parent)) {
    if (scene.texture(c.child) != nullptr || scene.layeredTexture(c.child) != nullptr)
      material->textures.push_back({c.property, c.child});
    return;
  }
  if (LayeredTexture* layered = scene.mutableLayeredTexture(c.parent)) {
    if (scene.texture(c.child) != nullptr)
      layered->sources.push_back(c.child);
    return;
  }
  if (Texture* texture = scene.mutableTexture(c.parent)) {
    if (scene.video(c.child) != nullptr)
      texture->video = c.child;
    return;
  }
  (void)warnings;
}

void readConnections(const Document& document, Scene& scene) {
  const Record* connections = document.record("Connections");
  if (connections == nullptr)
    return;
  // The layout is kind, child, parent and, for "OP", the property name. The two ids must be
  // integers or the record is skipped with a warning.
  for (const Record& record : connections->children) {
    if (record.name != "C" || record.properties.size() < 3 || !record.properties[1].isInteger() ||
        !record.properties[2].isInteger()) {
      scene.warnings().push_back("malformed connection record skipped");
      continue;
    }
    Connection c;
    c.toProperty = record.properties[0].asString() == "OP";
    c.child = record.properties[1].asInt64();
    c.parent = record.properties[2].asInt64();
    if (c.toProperty && record.properties.size() > 3)
      c.property = std::string(record.properties[3].asString());
    // Stored before connect runs, so the scene keeps each well-formed connection, even one that
    // connect has no use for.
    scene.connections().push_back(c);
    connect(scene, c);
  }
}

} // namespace

std::string objectName(std::string_view written) {
  // The separator was built with an explicit length because it starts with a zero byte, which
  // would end a plain C string. It is tried first, so a binary name with "::" in its name part
  // keeps it. In the ASCII form the first "::" splits, so "Model::a::b" gives "a::b".
  if (size_t at = written.find(BINARY_NAME_SEPARATOR); at != std::string_view::npos)
    return std::string(written.substr(0, at));
  if (size_t at = written.find("::"); at != std::string_view::npos)
    return std::string(written.substr(at + 2));
  return std::string(written);
}

void readScene(const Document& document, Scene& scene, bool animation) {
  readTemplates(document, scene);
  if (const Record* settings = document.record("GlobalSettings"))
    scene.globalSettings().readRecord(settings->child("Properties70"), scene.warnings());
  if (const Record* header = document.record("FBXHeaderExtension"))
    if (const Record* info = header->child("SceneInfo")) {
      if (info->properties.size() > 0)
        scene.documentInfo().name = objectName(info->properties[0].asString());
      scene.documentInfo().properties.readRecord(info->child("Properties70"), scene.warnings());
    }
  // Objects must be complete before connections are read: connect resolves ids at once, and a link
  // to an object added later would be lost.
  readObjects(document, scene, animation);
  readConnections(document, scene);
}

} // namespace fbxio
