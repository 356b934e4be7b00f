//===- codecs/fbx/fbxio/SceneWriter.cpp - From an FBX scene to records -----===//
#include "codecs/fbx/fbxio/SceneWriter.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <strings.h>
#include <unordered_map>

namespace fbxio {

namespace {

// Builds a document from a Scene in the record layout that SceneReader.cpp reads back. writeScene
// takes the time once, writes the header and settings, then fills separate Objects and Connections
// records while Definitions tallies each object by type. The tally is complete only after the last
// object, yet it is placed before Objects, which is why these parts are held aside and appended at
// the end. The export settings decide which kinds of object are written, and the same flags guard
// the connections, so that links are left out together with the objects they need.
constexpr std::string_view BINARY_NAME_SEPARATOR{"\x00\x01", 2};
constexpr const char* CREATOR = "vrd fbxio";
constexpr ObjectId DOCUMENT_ID = 1000000;

// Joins name and class in the binary form, which objectName splits again at the separator.
// Converting the string_view keeps both separator bytes, including the leading zero.
Property name(const std::string& objectName, const std::string& objectClass) {
  return Property(objectName + std::string(BINARY_NAME_SEPARATOR) + objectClass);
}

const char* mappingText(MappingMode mode) {
  switch (mode) {
  case MappingMode::ByControlPoint: return "ByControlPoint";
  case MappingMode::ByPolygonVertex: return "ByPolygonVertex";
  case MappingMode::ByPolygon: return "ByPolygon";
  case MappingMode::ByEdge: return "ByEdge";
  case MappingMode::AllSame: return "AllSame";
  case MappingMode::None: return "NoMappingInformation";
  }
  return "NoMappingInformation";
}

// Takes the component count from tuple_size, so it serves both two- and three-component vectors.
// Two Vec3 values become six doubles in order, the layout vec3s regroups.
template <typename T> std::vector<double> flatten(const std::vector<T>& values) {
  std::vector<double> flat;
  flat.reserve(values.size() * std::tuple_size<T>::value);
  for (const T& v : values)
    flat.insert(flat.end(), v.begin(), v.end());
  return flat;
}

// typedIndex is the element's position in its list in the mesh, and the Layer records refer to it
// by that number. The values callback turns the direct list into a property, flattening vectors
// and passing integers through.
template <typename T, typename Values>
void writeElement(Record& geometry, const char* type, int typedIndex, const LayerElement<T>& element,
                  const char* valuesName, Values values) {
  Record& record = geometry.add(type, {Property(int32_t{typedIndex})});
  record.add("Version", {Property(int32_t{101})});
  record.add("Name", {Property(element.name)});
  record.add("MappingInformationType", {Property(mappingText(element.mapping))});
  record.add("ReferenceInformationType",
             {Property(element.reference == ReferenceMode::IndexToDirect ? "IndexToDirect" : "Direct")});
  record.add(valuesName, {values(element.direct)});
  // An IndexToDirect element without indices gets no index child. On reading, readElement takes
  // that absence as a sign that the values are the entries themselves, as is usual for materials.
  // The name is the value name plus "Index", so "UV" gives "UVIndex", which must match the name
  // readMesh asks for.
  if (element.reference == ReferenceMode::IndexToDirect && !element.index.empty())
    record.add(std::string(valuesName) + "Index", {Property(element.index)});
}

Record meshRecord(const Mesh& mesh) {
  Record record("Geometry", {Property(mesh.id), name(mesh.name, "Geometry"), Property("Mesh")});
  if (!mesh.properties.entries().empty())
    record.children.push_back(mesh.properties.toRecord());
  record.add("GeometryVersion", {Property(int32_t{124})});
  record.add("Vertices", {Property(flatten(mesh.controlPoints))});
  // A copy, because the end marks are written into it while the mesh stays constant.
  std::vector<int32_t> indices(mesh.polygonVertices.begin(), mesh.polygonVertices.end());
  // Marks the last corner of each polygon: the corners 0, 1, 2, 3 with the starts {0, 4} are
  // written as 0, 1, 2, -4. A polygon without corners must be skipped, since starts[p + 1] - 1
  // would then point at the corner before it, and marking that one twice turns -4 back into 3.
  for (size_t p = 0; p < mesh.polygonCount(); ++p)
    if (mesh.polygonSize(p) > 0) {
      int32_t& last = indices[mesh.polygonStarts[p + 1] - 1];
      last = -(last + 1);
    }
  record.add("PolygonVertexIndex", {Property(std::move(indices))});
  // A generic lambda, so that normals with three components and uvs with two share it.
  auto vectors = [](const auto& v) { return Property(flatten(v)); };
  auto integers = [](const std::vector<int32_t>& v) { return Property(v); };
  for (size_t i = 0; i < mesh.normals.size(); ++i)
    writeElement(record, "LayerElementNormal", static_cast<int>(i), mesh.normals[i], "Normals", vectors);
  // A uv set without mapping keeps its layer number free: layer i holds
  // set i, and an empty set leaves its layer without a uv element.
  for (size_t i = 0; i < mesh.uvSets.size(); ++i)
    if (mesh.uvSets[i].mapping != MappingMode::None)
      writeElement(record, "LayerElementUV", static_cast<int>(i), mesh.uvSets[i], "UV", vectors);
  for (size_t i = 0; i < mesh.smoothing.size(); ++i)
    writeElement(record, "LayerElementSmoothing", static_cast<int>(i), mesh.smoothing[i], "Smoothing", integers);
  for (size_t i = 0; i < mesh.materials.size(); ++i)
    writeElement(record, "LayerElementMaterial", static_cast<int>(i), mesh.materials[i], "Materials", integers);
  for (size_t i = 0; i < mesh.holes.size(); ++i)
    writeElement(record, "LayerElementHole", static_cast<int>(i), mesh.holes[i], "Hole", integers);
  // The extra 1 gives a mesh without any layer elements one empty Layer record. Otherwise there
  // are as many layers as the longest list, so two uv sets and one normal set give two layers.
  const size_t layers = std::max({mesh.normals.size(), mesh.uvSets.size(), mesh.smoothing.size(), mesh.materials.size(),
                                  mesh.holes.size(), size_t{1}});
  for (size_t layer = 0; layer < layers; ++layer) {
    Record& l = record.add("Layer", {Property(static_cast<int32_t>(layer))});
    l.add("Version", {Property(int32_t{100})});
    // Refers to element number layer of the given type, and adds nothing once that list has run
    // out. Type and index together must name an element written above.
    auto reference = [&](const char* type, size_t count) {
      if (layer < count) {
        Record& e = l.add("LayerElement");
        e.add("Type", {Property(type)});
        e.add("TypedIndex", {Property(static_cast<int32_t>(layer))});
      }
    };
    reference("LayerElementNormal", mesh.normals.size());
    reference("LayerElementMaterial", mesh.materials.size());
    reference("LayerElementSmoothing", mesh.smoothing.size());
    // Repeats the condition under which the uv element was written, so a layer does not refer to a
    // uv set that was left out.
    if (layer < mesh.uvSets.size() && mesh.uvSets[layer].mapping != MappingMode::None)
      reference("LayerElementUV", mesh.uvSets.size());
    reference("LayerElementHole", mesh.holes.size());
  }
  return record;
}

/// Counts per object type for Definitions, in the order written.
class Definitions {
public:
  // A linear search keeps the types in the order of their first count, which is the order record
  // writes them in. The template name is stored with that first count and not changed by later
  // ones.
  void count(const std::string& type, const char* templateName) {
    for (auto& entry : mEntries)
      if (entry.type == type) {
        ++entry.count;
        return;
      }
    mEntries.push_back({type, templateName, 1});
  }

  Record record(const Scene& scene) const {
    Record definitions("Definitions");
    definitions.add("Version", {Property(int32_t{100})});
    // The total counts objects, not types: one GlobalSettings, two Geometry and two Model give 5.
    // GlobalSettings is included because writeScene counts it too.
    int32_t total = 0;
    for (const auto& entry : mEntries)
      total += entry.count;
    definitions.add("Count", {Property(total)});
    for (const auto& entry : mEntries) {
      Record& type = definitions.add("ObjectType", {Property(entry.type)});
      type.add("Count", {Property(entry.count)});
      auto it = scene.propertyTemplates().find(entry.type);
      // A null template name means that the type is listed with its count alone. A named template
      // is written only if the scene holds a table for the type with entries in it.
      if (entry.templateName != nullptr && it != scene.propertyTemplates().end() && !it->second->entries().empty())
        type.add("PropertyTemplate", {Property(entry.templateName)}).children.push_back(it->second->toRecord());
    }
    return definitions;
  }

private:
  struct Entry {
    std::string type;
    const char* templateName;
    int32_t count;
  };
  std::vector<Entry> mEntries;
};

// The child comes before the parent, the order readConnections expects. Swapping the two would
// compile without complaint, since both are ObjectId.
Record oo(ObjectId child, ObjectId parent) {
  return Record("C", {Property("OO"), Property(child), Property(parent)});
}

// Like oo, with the name of the parent's property as fourth value, which the reader stores as the
// slot a texture feeds.
Record op(ObjectId child, ObjectId parent, const std::string& property) {
  return Record("C", {Property("OP"), Property(child), Property(parent), Property(property)});
}

std::string twoDigits(int v) {
  return (v < 10 ? "0" : "") + std::to_string(v);
}

Record headerExtension(const Scene& scene, const std::tm& utc) {
  Record header("FBXHeaderExtension");
  header.add("FBXHeaderVersion", {Property(int32_t{1003})});
  // The same number as document.version in writeScene; the two have to change together.
  header.add("FBXVersion", {Property(int32_t{7400})});
  header.add("EncryptionType", {Property(int32_t{0})});
  Record& stamp = header.add("CreationTimeStamp");
  stamp.add("Version", {Property(int32_t{1000})});
  // tm_year counts from 1900 and tm_mon from 0, so a tm_year of 100 is written as 2000 and a
  // tm_mon of 0 as 1. The CreationTime string in writeScene makes the same corrections.
  stamp.add("Year", {Property(int32_t{utc.tm_year + 1900})});
  stamp.add("Month", {Property(int32_t{utc.tm_mon + 1})});
  stamp.add("Day", {Property(int32_t{utc.tm_mday})});
  stamp.add("Hour", {Property(int32_t{utc.tm_hour})});
  stamp.add("Minute", {Property(int32_t{utc.tm_min})});
  stamp.add("Second", {Property(int32_t{utc.tm_sec})});
  stamp.add("Millisecond", {Property(int32_t{0})});
  header.add("Creator", {Property(CREATOR)});
  Record& info = header.add("SceneInfo", {name(scene.documentInfo().name, "SceneInfo"), Property("UserData")});
  info.add("Type", {Property("UserData")});
  info.add("Version", {Property(int32_t{100})});
  Record& meta = info.add("MetaData");
  meta.add("Version", {Property(int32_t{100})});
  // These fields are copied out of the document properties, and the whole table is written as well
  // after MetaData.
  for (const char* field : {"Title", "Subject", "Author", "Keywords", "Revision", "Comment"})
    meta.add(field, {Property(scene.documentInfo().properties.text(field))});
  info.children.push_back(scene.documentInfo().properties.toRecord());
  return header;
}

// Axes and unit scale are taken from the scene's accessors and set first. The stored settings then
// only add names the table does not have yet, so a stored "UpAxis" cannot override the computed
// one.
Record globalSettings(const Scene& scene) {
  PropertyTable table;
  const AxisSystem axes = scene.axisSystem();
  table.setInteger("UpAxis", "int", axes.upAxis);
  table.setInteger("UpAxisSign", "int", axes.upSign);
  table.setInteger("FrontAxis", "int", axes.frontAxis);
  table.setInteger("FrontAxisSign", "int", axes.frontSign);
  table.setInteger("CoordAxis", "int", axes.coordAxis);
  table.setInteger("CoordAxisSign", "int", axes.coordSign);
  table.setInteger("OriginalUpAxis", "int", axes.upAxis);
  table.setInteger("OriginalUpAxisSign", "int", axes.upSign);
  table.setNumber("UnitScaleFactor", "double", scene.unitScaleFactor(), "");
  table.setNumber("OriginalUnitScaleFactor", "double", scene.unitScaleFactor(), "");
  for (const PropertyEntry& entry : scene.globalSettings().entries())
    if (!table.hasOwn(entry.name))
      table.set(entry);
  // Each entry is a copy that is relabelled and set again under its own name. Types other than
  // "int" and "double" keep their label.
  for (PropertyEntry entry : table.entries()) {
    // Label "Integer"/"Number" as files write them.
    entry.label = entry.type == "int" ? "Integer" : entry.type == "double" ? "Number" : entry.label;
    table.set(entry);
  }
  Record record("GlobalSettings");
  record.add("Version", {Property(int32_t{1000})});
  record.children.push_back(table.toRecord());
  return record;
}

} // namespace

// Lets the environment fix the time so that output can be reproduced. The value counts only if the
// whole string is a non-negative integer that fits: "12x" stops before the end, "-5" is negative,
// and an overflow sets ec. In those cases, as when the variable is unset or empty, the current
// time is returned.
int64_t sourceDateClock() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch != nullptr && *epoch != '\0') {
    int64_t seconds = 0;
    const char* end = epoch + std::char_traits<char>::length(epoch);
    const auto result = std::from_chars(epoch, end, seconds);
    if (result.ec == std::errc() && result.ptr == end && seconds >= 0)
      return seconds;
  }
  return static_cast<int64_t>(std::time(nullptr));
}

Document writeScene(const Scene& scene, const IOSettings& settings, const Clock& clock) {
  const bool materials = settings.getBool(IOSettings::EXPORT_MATERIAL);
  const bool textures = settings.getBool(IOSettings::EXPORT_TEXTURE);
  const bool embedded = settings.getBool(IOSettings::EXPORT_EMBEDDED);
  const bool animation = settings.getBool(IOSettings::EXPORT_ANIMATION);
  // The clock is asked once, so the header stamp, the file id and CreationTime describe the same
  // second. gmtime_r then breaks it down in UTC, which keeps the local time zone out of the file.
  const int64_t seconds = clock();
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&time, &utc);

  Document document;
  document.version = 7400;
  document.records.push_back(headerExtension(scene, utc));
  // The file id: 16 bytes from the time, so equal scenes at equal times
  // give equal files.
  std::string fileId(16, '\0');
  // Only the seconds enter the id, not the scene. Each round advances a 64-bit state, whose
  // unsigned arithmetic wraps by definition, and takes its top byte, because the high bits of such
  // a sequence are better mixed than the low ones.
  uint64_t state = static_cast<uint64_t>(seconds) ^ 0x9e3779b97f4a7c15ULL;
  for (size_t i = 0; i < 16; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    fileId[i] = static_cast<char>(state >> 56);
  }
  document.records.emplace_back("FileId", std::vector<Property>{Property::raw(fileId)});
  document.records.emplace_back(
      "CreationTime",
      std::vector<Property>{Property(std::to_string(utc.tm_year + 1900) + "-" + twoDigits(utc.tm_mon + 1) + "-" +
                                     twoDigits(utc.tm_mday) + " " + twoDigits(utc.tm_hour) + ":" +
                                     twoDigits(utc.tm_min) + ":" + twoDigits(utc.tm_sec) + ":000")});
  document.records.emplace_back("Creator", std::vector<Property>{Property(CREATOR)});
  document.records.push_back(globalSettings(scene));

  // This reference and doc below are used only until the next record is appended to the document,
  // as growing the list may move its elements.
  Record& documents = document.records.emplace_back("Documents");
  documents.add("Count", {Property(int32_t{1})});
  Record& doc = documents.add("Document", {Property(DOCUMENT_ID), Property("Scene"), Property("Scene")});
  Record& docProperties = doc.add("Properties70");
  docProperties.add("P", {Property("SourceObject"), Property("object"), Property(""), Property("")});
  // Names the first stack only when animation is exported; otherwise the value is empty, so it
  // does not name a stack absent from Objects.
  docProperties.add("P", {Property("ActiveAnimStackName"), Property("KString"), Property(""), Property(""),
                          Property(animation && !scene.animationStacks().empty() ? scene.animationStacks().front()->name
                                                                                 : std::string())});
  doc.add("RootNode", {Property(ROOT_ID)});
  document.records.emplace_back("References");

  Definitions definitions;
  definitions.count("GlobalSettings", nullptr);
  Record objects("Objects");
  Record connections("Connections");

  for (const auto& attribute : scene.nodeAttributes()) {
    Record& r = objects.add("NodeAttribute", {Property(attribute->id), name(attribute->name, "NodeAttribute"),
                                              Property(attribute->typeName)});
    // A copy, as the scene is constant and the threshold entries are generated here. Thresholds
    // {10, 20} become "Thresholds|Level0" and "Thresholds|Level1", the prefix readObjects looks
    // for.
    PropertyTable table = attribute->properties;
    for (size_t i = 0; i < attribute->thresholds.size(); ++i)
      table.set({"Thresholds|Level" + std::to_string(i), "Distance", "", "", {Property(attribute->thresholds[i])}});
    if (!table.entries().empty())
      r.children.push_back(table.toRecord());
    r.add("TypeFlags", {Property(attribute->typeName)});
    definitions.count("NodeAttribute", nullptr);
  }
  for (const auto& mesh : scene.meshes()) {
    objects.children.push_back(meshRecord(*mesh));
    definitions.count("Geometry", "FbxMesh");
  }
  for (const auto& model : scene.models()) {
    // The root gets no Model record. Models directly below it are tied to ROOT_ID by their
    // connection instead.
    if (model.get() == &scene.root())
      continue;
    Record& r = objects.add("Model", {Property(model->id), name(model->name, "Model"), Property(model->typeName)});
    r.add("Version", {Property(int32_t{232})});
    r.children.push_back(model->properties.toRecord());
    r.add("Shading", {Property(true)});
    r.add("Culling", {Property("CullingOff")});
    definitions.count("Model", "FbxNode");
  }
  if (materials)
    for (const auto& material : scene.materials()) {
      Record& r = objects.add("Material", {Property(material->id), name(material->name, "Material"), Property("")});
      r.add("Version", {Property(int32_t{102})});
      r.add("ShadingModel", {Property(material->shadingModel)});
      r.add("MultiLayer", {Property(int32_t{0})});
      r.children.push_back(material->properties.toRecord());
      // Compared without regard to case, since a scene need not come from readObjects, which
      // lowers the name. Whatever is not phong is given the Lambert template name.
      definitions.count("Material", ::strcasecmp(material->shadingModel.c_str(), "phong") == 0 ? "FbxSurfacePhong"
                                                                                               : "FbxSurfaceLambert");
    }
  if (textures) {
    for (const auto& video : scene.videos()) {
      Record& r = objects.add("Video", {Property(video->id), name(video->name, "Video"), Property("Clip")});
      r.add("Type", {Property("Clip")});
      PropertyTable table = video->properties;
      // The path properties are set from the fields on a copy of the table, so they agree with the
      // Filename and RelativeFilename records below even if the stored table held other paths.
      table.set({"Path", "KString", "XRefUrl", "", {Property(video->fileName)}});
      if (!video->relativeFileName.empty())
        table.set({"RelPath", "KString", "XRefUrl", "", {Property(video->relativeFileName)}});
      r.children.push_back(table.toRecord());
      r.add("UseMipMap", {Property(int32_t{0})});
      r.add("Filename", {Property(video->fileName)});
      r.add("RelativeFilename", {Property(video->relativeFileName)});
      // Content needs both the export setting and hasContent. The flag is tested rather than the
      // length, so an empty raw block is written too.
      if (embedded && video->hasContent)
        r.add("Content", {Property::raw(video->content)});
      definitions.count("Video", "FbxVideo");
    }
    for (const auto& texture : scene.textures()) {
      Record& r = objects.add("Texture", {Property(texture->id), name(texture->name, "Texture"), Property("")});
      r.add("Type", {Property("TextureVideoClip")});
      r.add("Version", {Property(int32_t{202})});
      r.add("TextureName", {name(texture->name, "Texture")});
      if (!texture->properties.entries().empty())
        r.children.push_back(texture->properties.toRecord());
      if (const Video* video = scene.video(texture->video))
        r.add("Media", {name(video->name, "Video")});
      r.add("FileName", {Property(texture->fileName)});
      r.add("RelativeFilename", {Property(texture->relativeFileName)});
      r.add("ModelUVTranslation", {Property(0.0), Property(0.0)});
      r.add("ModelUVScaling", {Property(1.0), Property(1.0)});
      r.add("Texture_Alpha_Source", {Property("None")});
      r.add("Cropping", {Property(int32_t{0}), Property(int32_t{0}), Property(int32_t{0}), Property(int32_t{0})});
      definitions.count("Texture", "FbxFileTexture");
    }
    for (const auto& layered : scene.layeredTextures()) {
      Record& r =
          objects.add("LayeredTexture", {Property(layered->id), name(layered->name, "LayeredTexture"), Property("")});
      r.add("LayeredTexture", {Property(int32_t{100})});
      r.add("BlendModes", {Property(layered->blendModes)});
      r.add("Alphas", {Property(layered->alphas)});
      definitions.count("LayeredTexture", "FbxLayeredTexture");
    }
  }
  if (animation) {
    for (const auto& stack : scene.animationStacks()) {
      Record& r = objects.add("AnimationStack", {Property(stack->id), name(stack->name, "AnimStack"), Property("")});
      if (!stack->properties.entries().empty())
        r.children.push_back(stack->properties.toRecord());
      definitions.count("AnimationStack", "FbxAnimStack");
    }
    for (const auto& layer : scene.animationLayers()) {
      objects.add("AnimationLayer", {Property(layer->id), name(layer->name, "AnimLayer"), Property("")});
      definitions.count("AnimationLayer", "FbxAnimLayer");
    }
  }

  // Connections child to parent: the model tree in order, then what hangs
  // from each model, then the material and texture graphs.
  std::vector<const Model*> work(scene.root().children.rbegin(), scene.root().children.rend());
  std::vector<const Model*> ordered;
  std::unordered_map<const Model*, bool> seen;
  while (!work.empty()) {
    const Model* model = work.back();
    work.pop_back();
    // The first lookup inserts false, so a model passes once. One listed under two parents is thus
    // linked a single time, and a cycle cannot keep the loop running.
    if (seen[model])
      continue;
    seen[model] = true;
    ordered.push_back(model);
    work.insert(work.end(), model->children.rbegin(), model->children.rend());
  }
  for (const Model* model : ordered) {
    // Only models reached from the root get here. Each writes its own link first, then its
    // attributes, then its materials, and a model without a parent goes to ROOT_ID.
    connections.children.push_back(oo(model->id, model->parent != nullptr ? model->parent->id : ROOT_ID));
    // The attribute type is not written; connect finds it again from the object the id belongs to.
    for (const auto& [type, id] : model->attributes)
      connections.children.push_back(oo(id, model->id));
    if (materials)
      for (const Material* material : model->materials)
        connections.children.push_back(oo(material->id, model->id));
  }
  // Needs both flags, because the connection joins a texture to a material and either end may have
  // been left out of Objects.
  if (materials && textures)
    for (const auto& material : scene.materials())
      for (const TextureSlot& slot : material->textures)
        connections.children.push_back(op(slot.texture, material->id, slot.property));
  if (textures) {
    for (const auto& layered : scene.layeredTextures())
      for (ObjectId source : layered->sources)
        connections.children.push_back(oo(source, layered->id));
    for (const auto& texture : scene.textures())
      if (texture->video != 0 && scene.video(texture->video) != nullptr)
        connections.children.push_back(oo(texture->video, texture->id));
  }
  if (animation)
    for (const auto& layer : scene.animationLayers())
      if (layer->stack != 0)
        connections.children.push_back(oo(layer->id, layer->stack));

  // The tally is turned into a record only now, after the last count, and still lands ahead of
  // Objects. Moving this call up would write counts that are too low.
  document.records.push_back(definitions.record(scene));
  document.records.push_back(std::move(objects));
  document.records.push_back(std::move(connections));
  Record& takes = document.records.emplace_back("Takes");
  takes.add("Current", {Property("")});
  return document;
}

} // namespace fbxio
