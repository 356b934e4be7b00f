//===- codecs/collada/ColladaDocumentWriter.cpp - One COLLADA document ----===//
#include "codecs/collada/ColladaDocumentWriter.h"

#include "codecs/collada/ColladaElement.h"
#include "codecs/collada/ColladaMaterialWriter.h"
#include "codecs/collada/ColladaNames.h"
#include "codecs/common/CreationTime.h"
#include "codecs/common/OptionHelpers.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/Reports.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/VRDUtils.h"

#include <COLLADABUIDList.h>
#include <COLLADABUNativeString.h>
#include <COLLADASWStreamWriter.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>

namespace collada {

// When set, it is called by processMeshes before that method reads the context or writes an
// element.
void (*gGeometryWriterHook)() = nullptr;

namespace {

using Context = ColladaEncoder::Context;

// The stream writer keeps a pointer to every open element's name.
#define VRD_COLLADA_NAME(variable, text) const std::string variable(text);
VRD_COLLADA_NAME(ACCESSOR, "accessor")
VRD_COLLADA_NAME(ASSET, "asset")
VRD_COLLADA_NAME(BIND_MATERIAL, "bind_material")
VRD_COLLADA_NAME(BIND_VERTEX_INPUT, "bind_vertex_input")
VRD_COLLADA_NAME(BOOLS, "bools")
VRD_COLLADA_NAME(CONTRIBUTOR, "contributor")
VRD_COLLADA_NAME(EXTRA, "extra")
VRD_COLLADA_NAME(FLOAT_ARRAY, "float_array")
VRD_COLLADA_NAME(FLOATS, "floats")
VRD_COLLADA_NAME(GEOMETRY, "geometry")
VRD_COLLADA_NAME(H, "h")
VRD_COLLADA_NAME(INPUT, "input")
VRD_COLLADA_NAME(INSTANCE_GEOMETRY, "instance_geometry")
VRD_COLLADA_NAME(INSTANCE_MATERIAL, "instance_material")
VRD_COLLADA_NAME(INSTANCE_VISUAL_SCENE, "instance_visual_scene")
VRD_COLLADA_NAME(LIBRARY_GEOMETRIES, "library_geometries")
VRD_COLLADA_NAME(LIBRARY_VISUAL_SCENES, "library_visual_scenes")
VRD_COLLADA_NAME(MATRIX, "matrix")
VRD_COLLADA_NAME(MESH, "mesh")
VRD_COLLADA_NAME(NODE, "node")
VRD_COLLADA_NAME(P, "p")
VRD_COLLADA_NAME(PARAM, "param")
VRD_COLLADA_NAME(PH, "ph")
VRD_COLLADA_NAME(PLACEHOLDER, "placeholder")
VRD_COLLADA_NAME(POLYGONS, "polygons")
VRD_COLLADA_NAME(POLYLIST, "polylist")
VRD_COLLADA_NAME(REP, "rep")
VRD_COLLADA_NAME(REPORTS, "reports")
VRD_COLLADA_NAME(SCALE, "scale")
VRD_COLLADA_NAME(SCENE, "scene")
VRD_COLLADA_NAME(SOURCE, "source")
VRD_COLLADA_NAME(STRINGS, "strings")
VRD_COLLADA_NAME(TECHNIQUE, "technique")
VRD_COLLADA_NAME(TECHNIQUE_COMMON, "technique_common")
VRD_COLLADA_NAME(TRIANGLES, "triangles")
VRD_COLLADA_NAME(UNIT, "unit")
VRD_COLLADA_NAME(VCOUNT, "vcount")
VRD_COLLADA_NAME(VERTICES, "vertices")
VRD_COLLADA_NAME(VISUAL_SCENE, "visual_scene")
#undef VRD_COLLADA_NAME

const std::string MATERIAL_SYMBOL("Material");
// Both the id of the visual scene and the url that instantiates it are built from this string, so
// the two cannot drift apart.
const std::string VISUAL_SCENE_ID("VisualSceneNode");

std::string utf8(const std::wstring& text) {
  return util::toUTF8FromUTF16(text);
}

// A literal may be passed as the name here, unlike for an Element: the text element is opened and
// closed within one call, so the temporary string lives long enough.
void textElement(COLLADASW::StreamWriter& writer, const std::string& name, const std::string& text) {
  writer.appendTextElement(name, text);
}

// --- asset --------------------------------------------------------------------------------

void writeAsset(Context& c) {
  // Author and application are both optional; with neither set, the contributor element is left
  // out altogether and not written empty.
  COLLADASW::StreamWriter& w = *c.writer;
  const ColladaSettings& s = c.settings;
  Element asset(w, ASSET);
  if (!s.author.empty() || !s.applicationString.empty()) {
    Element contributor(w, CONTRIBUTOR);
    if (!s.author.empty())
      textElement(w, "author", escaped(s.author));
    if (!s.applicationString.empty())
      textElement(w, "authoring_tool", escaped(s.applicationString));
  }
  // Taken once, so that the created and modified times are the same text.
  const std::string time = formatAssetTime(common::creationTime());
  textElement(w, "created", time);
  textElement(w, "modified", time);
  if (s.writeUnit) {
    Element unit(w, UNIT);
    unit.attribute("name", "meter").number("meter", 1.0);
  }
  textElement(w, "up_axis", "Y_UP");
}

// --- geometry -----------------------------------------------------------------------------

/// The uv sets of \p mesh that are written: considered and not empty.
std::vector<uint32_t> writtenUVSets(const vrdx::Mesh& mesh, int textureCoordinates) {
  // The result holds mesh set indices in rising order. With sets 0 and 2 filled and 1 empty,
  // UVS_ALL gives {0, 2} and UVS_FIRST gives {0}; any other setting gives none. writeMesh and
  // writeMeshNode both number the sets by their place in this list, so they must call it with the
  // same arguments.
  uint32_t considered = 0;
  // The minimum covers a mesh with no uv sets, where set 0 must not be asked for.
  if (textureCoordinates == UVS_FIRST)
    considered = std::min<uint32_t>(1, mesh.getUVSetsCount());
  else if (textureCoordinates == UVS_ALL)
    considered = mesh.getUVSetsCount();
  std::vector<uint32_t> sets;
  for (uint32_t i = 0; i < considered; ++i)
    if (!mesh.getUVCoords(i).empty())
      sets.push_back(i);
  return sets;
}

// A negative encircling face means that the face stands on its own; otherwise it is a hole cut
// into the face of that index.
bool isHoleFace(const vrdx::Mesh& mesh, uint32_t f) {
  return mesh.getFaceEncirclingFace(f) >= 0;
}

// Writes the flat number array and an accessor that cuts it into tuples of params.size() numbers.
// params must not be empty, as its size is the divisor below. The name is escaped here, so callers
// pass it raw.
void writeSource(COLLADASW::StreamWriter& w, const std::string& id, const std::string& name,
                 const std::vector<double>& values, const std::vector<const std::string*>& params) {
  Element source(w, SOURCE);
  source.attribute("id", id).attribute("name", escaped(name));
  // The accessor refers to the array by this id, which is unique as long as the source id is.
  const std::string arrayId = id + "-array";
  {
    Element array(w, FLOAT_ARRAY);
    array.attribute("id", arrayId).number("count", static_cast<unsigned long>(values.size()));
    if (!values.empty())
      w.appendValues(values.data(), values.size());
  }
  Element technique(w, TECHNIQUE_COMMON);
  Element accessor(w, ACCESSOR);
  // Twelve values with the params X, Y and Z give a stride of 3 and a count of 4.
  const unsigned long stride = params.size();
  accessor.attribute("source", "#" + arrayId)
      .number("count", static_cast<unsigned long>(values.size() / stride))
      .number("stride", stride);
  for (const std::string* param : params) {
    Element p(w, PARAM);
    p.attribute("name", *param).attribute("type", "float");
  }
}

const std::string X("X"), Y("Y"), Z("Z"), S("S"), T("T");

/// The index of corner \p k of face \p f in the given list, 0 where the
/// list is shorter than the face (a reader must not run past it).
uint32_t cornerIndex(const uint32_t* indices, uint32_t count, uint32_t k) {
  return indices != nullptr && k < count ? indices[k] : 0;
}

// Describes which index columns a corner carries. writeMesh fills it while it writes the sources,
// and appendCorners reads it for every face, so it must be complete before the first index is
// written.
struct MeshLayout {
  bool normals = false;
  std::vector<uint32_t> uvSets;
  bool separated = false;
  // Running total of the corners of the faces before: faces of 4, 3 and 3 corners give 0, 4 and 7.
  std::vector<uint32_t> firstCorner; ///< per face, SEPARATED
};

// Adds the indices of one face to `out`, interleaved by corner: vertex, then normal, then one per
// written uv set. A triangle with normals and two uv sets adds 3 * 4 = 12 numbers. The list is not
// cleared first, which lets writeMesh join many faces into one.
void appendCorners(const vrdx::Mesh& mesh, const MeshLayout& layout, uint32_t f, std::vector<unsigned long>& out) {
  const uint32_t n = mesh.getFaceVertexCount(f);
  const uint32_t* vertices = mesh.getFaceVertexIndices(f);
  const uint32_t* normals = layout.normals ? mesh.getFaceVertexNormalIndices(f) : nullptr;
  const uint32_t normalCount = layout.normals ? mesh.getFaceVertexNormalCount(f) : 0;
  for (uint32_t k = 0; k < n; ++k) {
    // With separated positions, each corner has its own entry, found by counting: corner 2 of a
    // face that starts at 4 is entry 6.
    out.push_back(layout.separated ? layout.firstCorner[f] + k : vertices[k]);
    if (layout.normals)
      out.push_back(cornerIndex(normals, normalCount, k));
    // The uv lists may be missing or shorter than the face; cornerIndex then fills in 0, which
    // keeps the number of columns per corner constant.
    for (uint32_t set : layout.uvSets)
      out.push_back(cornerIndex(mesh.getFaceUVIndices(f, set), mesh.getFaceUVCount(f, set), k));
  }
}

// The element is written even for an empty list, so a mesh without faces still gets its index
// element.
void writeIndexList(COLLADASW::StreamWriter& w, const std::string& name, const std::vector<unsigned long>& values) {
  Element element(w, name);
  if (!values.empty())
    w.appendValues(values);
}

// Writes one geometry in dependency order: the sources first, then the vertices element that
// refers to the positions, then one primitive whose inputs refer to all of them. geometryId must
// be unique in the document, because the vertices id is derived from it.
void writeMesh(Context& c, const vrdx::Mesh& mesh, const std::string& geometryId, IDSource& sources) {
  COLLADASW::StreamWriter& w = *c.writer;
  const ColladaSettings& s = c.settings;
  const std::string name = utf8(mesh.getName());
  Element geometry(w, GEOMETRY);
  geometry.attribute("id", geometryId).attribute("name", escaped(name));
  Element meshElement(w, MESH);

  MeshLayout layout;
  // Separation concerns positions alone; normals and uvs keep their shared lists and indices in
  // either mode.
  layout.separated = s.vertexIndexing == SEPARATED;
  const uint32_t faceCount = mesh.getFaceCount();
  const std::string positionsId = sources.nextId();
  if (layout.separated) {
    const std::vector<double>& coords = mesh.getVertexCoords();
    // Repeats each position once per face corner. Two quads sharing an edge have 6 vertices but
    // give 8 corners, or 24 numbers. Hole faces are included, since their corners are looked up
    // through firstCorner as well.
    std::vector<double> corners;
    layout.firstCorner.resize(faceCount);
    uint32_t corner = 0;
    for (uint32_t f = 0; f < faceCount; ++f) {
      layout.firstCorner[f] = corner;
      const uint32_t* vertices = mesh.getFaceVertexIndices(f);
      // `corner` advances together with k but is not reset, so at the next face it holds that
      // face's first entry.
      for (uint32_t k = 0; k < mesh.getFaceVertexCount(f); ++k, ++corner) {
        // Widened before the multiplication, as three times a large 32-bit index could wrap
        // around.
        const size_t at = size_t(vertices[k]) * 3;
        corners.insert(corners.end(), coords.begin() + at, coords.begin() + at + 3);
      }
    }
    writeSource(w, positionsId, name + "_positions", corners, {&X, &Y, &Z});
  } else {
    writeSource(w, positionsId, name + "_positions", mesh.getVertexCoords(), {&X, &Y, &Z});
  }
  std::string normalsId;
  // Decided for the mesh as a whole: once there are normals, each corner gets a normal column,
  // including corners of faces that have no normal indices.
  if (!mesh.getVertexNormalsCoords().empty()) {
    layout.normals = true;
    normalsId = sources.nextId();
    writeSource(w, normalsId, name + "_normals", mesh.getVertexNormalsCoords(), {&X, &Y, &Z});
  }
  layout.uvSets = writtenUVSets(mesh, s.textureCoordinates);
  std::vector<std::string> uvIds;
  // uvIds runs parallel to layout.uvSets, so entry k of both names the same set when the inputs
  // are written.
  for (uint32_t set : layout.uvSets) {
    uvIds.push_back(sources.nextId());
    writeSource(w, uvIds.back(), utf8(common::uvSetName(static_cast<int>(set))) + "_uv", mesh.getUVCoords(set),
                {&S, &T});
  }
  // The primitive's VERTEX input has to name a vertices element and not the position source, hence
  // this extra step between the two.
  const std::string verticesId = geometryId + "-vertices";
  {
    Element vertices(w, VERTICES);
    vertices.attribute("id", verticesId);
    Element input(w, INPUT);
    input.attribute("semantic", "POSITION").attribute("source", "#" + positionsId);
  }

  // One hole face is enough to need polygons, the one kind here that can express holes. Without
  // holes, a single face that is not a triangle makes it a polylist.
  uint32_t holeFaces = 0;
  bool allTriangles = true;
  for (uint32_t f = 0; f < faceCount; ++f) {
    if (isHoleFace(mesh, f))
      ++holeFaces;
    else if (mesh.getFaceVertexCount(f) != 3)
      allTriangles = false;
  }
  // The preparator triangulates under triangulateMeshes, so triangles then;
  // a face of other size never goes into a triangles list.
  const std::string& kind = holeFaces > 0 ? POLYGONS : (!allTriangles ? POLYLIST : TRIANGLES);
  // `kind` refers to one of the constants above and not to a temporary, so the name the writer
  // points to stays valid until this element closes at the end of the method.
  Element primitive(w, kind);
  // Hole faces are written inside the face that surrounds them and do not count as primitives: 10
  // faces of which 2 are holes give 8. The material symbol has to match the one writeMeshNode
  // binds.
  primitive.attribute("material", MATERIAL_SYMBOL).number("count", static_cast<unsigned long>(faceCount - holeFaces));
  // Numbers the index columns in the order in which appendCorners emits them. With normals and two
  // uv sets the offsets are 0, 1, 2 and 3; a change of order in one place needs the same change in
  // the other.
  unsigned long offset = 0;
  {
    Element input(w, INPUT);
    input.attribute("semantic", "VERTEX").attribute("source", "#" + verticesId).number("offset", offset++);
  }
  if (layout.normals) {
    Element input(w, INPUT);
    input.attribute("semantic", "NORMAL").attribute("source", "#" + normalsId).number("offset", offset++);
  }
  // The set number is the place among the written sets, not the mesh's own index. For sets {0, 2}
  // the inputs get 0 and 1, and writeMeshNode binds the same numbers.
  for (size_t k = 0; k < uvIds.size(); ++k) {
    Element input(w, INPUT);
    input.attribute("semantic", "TEXCOORD")
        .attribute("source", "#" + uvIds[k])
        .number("offset", offset++)
        .number("set", static_cast<unsigned long>(k));
  }
  std::vector<unsigned long> indices;
  if (kind == POLYGONS) {
    // Each face gets its own element here, `p` without holes and `ph` with them, so the list is
    // cleared before every use.
    for (uint32_t f = 0; f < faceCount; ++f) {
      if (isHoleFace(mesh, f))
        continue;
      indices.clear();
      appendCorners(mesh, layout, f, indices);
      const uint32_t holeCount = mesh.getFaceHolesCount(f);
      const uint32_t* holes = holeCount > 0 ? mesh.getFaceHolesIndices(f) : nullptr;
      if (holes == nullptr) {
        writeIndexList(w, P, indices);
        continue;
      }
      // Holds the outline first and then one `h` per hole; it closes at the end of this round of
      // the loop, before the next face starts.
      Element ph(w, PH);
      writeIndexList(w, P, indices);
      for (uint32_t h = 0; h < holeCount; ++h) {
        // A hole index beyond the last face is skipped, since firstCorner and the face lists have
        // no such entry.
        if (holes[h] >= faceCount)
          continue;
        indices.clear();
        appendCorners(mesh, layout, holes[h], indices);
        writeIndexList(w, H, indices);
      }
    }
    // Polygons carry neither a vcount nor one common index list, so the rest does not apply to
    // them.
    return;
  }
  if (kind == POLYLIST) {
    // There are no hole faces in this branch, so the number of entries equals the count attribute
    // written above.
    std::vector<unsigned long> counts;
    counts.reserve(faceCount);
    for (uint32_t f = 0; f < faceCount; ++f)
      counts.push_back(mesh.getFaceVertexCount(f));
    writeIndexList(w, VCOUNT, counts);
  }
  // The list is still empty, as the branch that used it has returned; all faces now go into a
  // single `p`.
  for (uint32_t f = 0; f < faceCount; ++f)
    appendCorners(mesh, layout, f, indices);
  writeIndexList(w, P, indices);
}

// --- scene --------------------------------------------------------------------------------

struct Statistics {
  // names, polygons, materialUses and occurrences are parallel lists: entry i of each describes
  // the i-th mesh written.
  std::vector<std::wstring> names;
  std::vector<int32_t> polygons;
  // Leads from a mesh to its entry in those lists, so that the scene pass can count its uses.
  std::unordered_map<const vrdx::Mesh*, size_t> positions;
  std::vector<std::map<std::wstring, int32_t>> materialUses;
  std::vector<int32_t> occurrences;
};

std::wstring materialName(const std::shared_ptr<vrdx::Material>& material) {
  return material != nullptr ? material->name() : std::wstring();
}

// A list without exactly 16 numbers counts as identity too, so the caller leaves the matrix out
// and does not index into it.
bool isIdentity(const std::vector<double>& m) {
  if (m.size() != 16)
    return true;
  // Indices 0, 5, 10 and 15 form the diagonal, whether the matrix is stored by rows or by columns.
  // The comparison is exact, so a tiny deviation still gets written.
  for (size_t i = 0; i < 16; ++i)
    if (m[i] != (i % 5 == 0 ? 1.0 : 0.0))
      return false;
  return true;
}

// Must be written before the node's matrix: COLLADA applies the last listed transformation first,
// so points are placed and then scaled. With a factor of 0.01, a translation by 100 ends up as 1.
void writeScale(Context& c) {
  Element scale(*c.writer, SCALE);
  const double f = c.settings.globalScalingFactor;
  c.writer->appendValues(f, f, f);
}

void writeTransformation(Context& c, const std::vector<double>& m) {
  if (isIdentity(m))
    return;
  Element matrix(*c.writer, MATRIX);
  // Stored column-major, written row by row.
  double rows[4][4];
  // A translation is stored in m[12], m[13] and m[14] and lands in the last column, rows[0][3] to
  // rows[2][3].
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 4; ++col)
      rows[r][col] = m[size_t(col) * 4 + size_t(r)];
  c.writer->appendValues(rows);
}

// The bools, floats and strings groups are written even when they have no entries. The inner
// blocks close one group before the next opens, which makes them siblings. A null key or string is
// written as empty text.
void writeReports(Context& c, const vrdx::Reports& reports) {
  COLLADASW::StreamWriter& w = *c.writer;
  Element extra(w, EXTRA);
  Element technique(w, TECHNIQUE);
  technique.attribute("profile", "Plenwick");
  Element all(w, REPORTS);
  {
    Element bools(w, BOOLS);
    for (const auto& [key, value] : reports.mBools) {
      Element rep(w, REP);
      rep.attribute("key", escaped(key != nullptr ? utf8(*key) : std::string())).attribute("val", value ? "1" : "0");
    }
  }
  {
    Element floats(w, FLOATS);
    for (const auto& [key, value] : reports.mFloats) {
      Element rep(w, REP);
      rep.attribute("key", escaped(key != nullptr ? utf8(*key) : std::string())).number("val", value);
    }
  }
  Element strings(w, STRINGS);
  for (const auto& [key, value] : reports.mStrings) {
    Element rep(w, REP);
    rep.attribute("key", escaped(key != nullptr ? utf8(*key) : std::string()))
        .attribute("val", escaped(value != nullptr ? utf8(*value) : std::string()));
  }
}

// Writes the node of one mesh, which refers to the geometry by id and binds its material. `names`
// has to be the list of the enclosing node, because it keeps the names of siblings apart.
void writeMeshNode(Context& c, const EncodeInstance& instance, size_t meshIndex, const vrdx::Mesh& mesh,
                   const std::string& geometryId, COLLADABU::IDList& names, bool underInstanceNode) {
  COLLADASW::StreamWriter& w = *c.writer;
  const ColladaSettings& s = c.settings;
  // The material list may be shorter than the mesh list; a mesh beyond its end is treated as
  // having no material.
  const std::shared_ptr<vrdx::Material> material =
      meshIndex < instance.materials.size() ? instance.materials[meshIndex] : nullptr;
  std::wstring name;
  if (s.meshGranularity == PER_MATERIAL || (s.meshGranularity == INSTANCED && instance.prototypeIndex < 0))
    name = materialName(material);
  else
    name = mesh.getName();
  Element node(w, NODE);
  node.attribute("name", names.addId(utf8(name), true, false)).attribute("type", "NODE");
  // The node above an instance with several meshes already holds the scale and the transformation,
  // and repeating them here would apply both twice. Likewise, with shape groups the group node
  // holds the scale.
  if (!underInstanceNode) {
    if (!s.createShapeGroups)
      writeScale(c);
    writeTransformation(c, instance.transformation);
  }
  {
    Element instanceGeometry(w, INSTANCE_GEOMETRY);
    instanceGeometry.attribute("url", "#" + geometryId);
    Element bind(w, BIND_MATERIAL);
    Element technique(w, TECHNIQUE_COMMON);
    Element instanceMaterial(w, INSTANCE_MATERIAL);
    instanceMaterial.attribute("symbol", MATERIAL_SYMBOL)
        .attribute("target", "#" + boundMaterialIds(c, material.get()).materialId);
    // The same list as in writeMesh, so input_set k reaches the k-th TEXCOORD input, while the
    // semantic keeps the name of the mesh's own set index.
    const std::vector<uint32_t> sets = writtenUVSets(mesh, s.textureCoordinates);
    for (size_t k = 0; k < sets.size(); ++k) {
      Element input(w, BIND_VERTEX_INPUT);
      input.attribute("semantic", utf8(common::uvSetName(static_cast<int>(sets[k]))))
          .attribute("input_semantic", "TEXCOORD")
          .number("input_set", static_cast<unsigned long>(k));
    }
  }
  // Comes after the geometry instance, as the schema wants extras last in a node. It runs once per
  // mesh node, so an instance with three meshes carries its reports three times.
  if (s.reportMode == PROPAGATE_TO_LEAF && instance.reports != nullptr)
    writeReports(c, *instance.reports);
}

// With the base name "city", START_SHAPE and a first group "Lot" give "scene_city_Lot" before
// sanitizing, MEMORY_BUDGET and file index 2 give "scene_city_2", and other granularities give
// plain "scene_city".
std::string sceneName(const Context& c) {
  std::string name = "scene_" + utf8(c.settings.baseName);
  if (c.settings.fileGranularity == START_SHAPE)
    name += "_" + (c.groups.empty() ? std::string() : c.groups.front().name);
  else if (c.settings.fileGranularity == MEMORY_BUDGET)
    name += "_" + std::to_string(c.fileIndex);
  sanitizeText(name);
  return name;
}

// The pointers lead into the strings of `values`; iterating by reference matters, since pointers
// into loop copies would dangle.
void setStrings(vrd::AttributeMapBuilder& builder, const wchar_t* key, const std::vector<std::wstring>& values) {
  std::vector<const wchar_t*> pointers;
  for (const std::wstring& value : values)
    pointers.push_back(value.c_str());
  (void)builder.setStringArray(key, pointers.data(), pointers.size());
}

void handStatistics(Context& c, const Statistics& stats) {
  if (c.callbacks == nullptr)
    return;
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  // Each mesh is counted once, however many nodes use it, and hole faces are part of the face
  // counts.
  int32_t total = 0;
  for (int32_t count : stats.polygons)
    total += count;
  (void)builder->setInt(L"Total Polygons", total);
  (void)builder->setInt(L"Total Meshes", static_cast<int32_t>(stats.names.size()));
  setStrings(*builder, L"Name", stats.names);
  (void)builder->setIntArray(L"Polygons", stats.polygons.data(), stats.polygons.size());
  // One text per mesh. Under INSTANCED it lists every material with its number of uses, ordered by
  // name, as in "Brick(2),Glass(1),". Otherwise it is the first name in that order, or empty for a
  // mesh that no node used.
  std::vector<std::wstring> materials;
  for (const auto& uses : stats.materialUses) {
    std::wstring text;
    if (c.settings.meshGranularity == INSTANCED) {
      for (const auto& [name, count] : uses)
        text += name + L"(" + std::to_wstring(count) + L"),";
    } else if (!uses.empty()) {
      text = uses.begin()->first;
    }
    materials.push_back(text);
  }
  if (c.settings.meshGranularity == INSTANCED)
    (void)builder->setIntArray(L"Instance Occurrences", stats.occurrences.data(), stats.occurrences.size());
  setStrings(*builder, L"Material", materials);
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> map(builder->createAttributeMap());
  // Copied into contiguous 64-bit values because logStats takes a pointer and a count; with no
  // pending shapes it gets null and 0.
  std::vector<uint64_t> indices(c.pendingInitialShapes.begin(), c.pendingInitialShapes.end());
  (void)c.callbacks->logStats(c.outputHandle, indices.empty() ? nullptr : indices.data(), indices.size(),
                              vrd::CT_GEOMETRY, map.get());
}

} // namespace

// Gives local time without a zone suffix, or an empty string if the conversion fails. tm_year
// counts from 1900 and tm_mon from 0, hence the additions.
std::string formatAssetTime(std::time_t time) {
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr)
    return std::string();
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// Stops at the first instance whose geometry has a non-empty mesh list.
bool hasMeshes(const ColladaEncoder::Context& context) {
  for (const ColladaEncoder::ShapeGroup& group : context.groups)
    for (const EncodeInstance& instance : group.instances)
      if (instance.geometry != nullptr && !instance.geometry->getMeshes().empty())
        return true;
  return false;
}

void writeDocument(ColladaEncoder::Context& context, const std::filesystem::path& file) {
  COLLADASW::StreamWriter writer(COLLADABU::NativeString(file.string()), true,
                                 context.settings.colladaVersion == COLLADA_1_5_0
                                     ? COLLADASW::StreamWriter::COLLADA_1_5_0
                                     : COLLADASW::StreamWriter::COLLADA_1_4_1);
  // The context outlives this call but the writer does not, so the pointer is reset on every way
  // out, exceptions included. Being declared after the writer, this object is destroyed before it.
  struct Detach {
    ColladaEncoder::Context& context;
    ~Detach() {
      context.writer = nullptr;
      context.materialIds.clear();
    }
  } detach{context};
  context.writer = &writer;
  writer.startDocument();
  writeAsset(context);
  // Materials go before meshes because the mesh nodes refer to material ids.
  ColladaEncoder::processMaterials(context);
  ColladaEncoder::processMeshes(context);
  context.materialIds.clear();
  writer.endDocument();
}

} // namespace collada

using namespace collada;

// Works in two passes: the first writes each distinct mesh once and notes its id, the second
// builds the node tree and links to those ids. Statistics are started in the first and completed
// in the second.
void ColladaEncoder::processMeshes(Context& c) {
  const FirstRunGuard guard;
  if (gGeometryWriterHook != nullptr)
    gGeometryWriterHook();
  COLLADASW::StreamWriter& w = *c.writer;
  const ColladaSettings& s = c.settings;
  // Both counters are local, so ids are handed out afresh for each document.
  IDSource geometries("Geometry");
  IDSource sources("GeometrySource");
  std::set<const vrdx::Geometry*> written;
  std::unordered_map<const vrdx::Mesh*, std::string> geometryIds;
  Statistics stats;
  const bool meshes = hasMeshes(c);

  if (meshes) {
    // The schema wants at least one geometry in this library, so without meshes the element is
    // left out.
    Element library(w, LIBRARY_GEOMETRIES);
    for (const ShapeGroup& group : c.groups)
      for (const EncodeInstance& instance : group.instances) {
        // The insertion doubles as the test: it fails for a geometry that an earlier instance
        // already brought in.
        if (instance.geometry == nullptr || !written.insert(instance.geometry.get()).second)
          continue;
        for (const std::shared_ptr<vrdx::Mesh>& mesh : instance.geometry->getMeshes()) {
          // Different geometries may share a mesh, so meshes are checked on their own as well.
          if (mesh == nullptr || geometryIds.count(mesh.get()) != 0)
            continue;
          const std::string id = geometries.nextId();
          geometryIds.emplace(mesh.get(), id);
          writeMesh(c, *mesh, id, sources);
          // One entry goes into every list at once to keep them parallel. The position is taken
          // before the name is added, so the first mesh gets 0.
          if (s.writeLog) {
            stats.positions.emplace(mesh.get(), stats.names.size());
            stats.names.push_back(mesh->getName());
            stats.polygons.push_back(static_cast<int32_t>(mesh->getFaceCount()));
            stats.materialUses.emplace_back();
            stats.occurrences.push_back(0);
          }
        }
      }
  }

  {
    Element library(w, LIBRARY_VISUAL_SCENES);
    Element scene(w, VISUAL_SCENE);
    scene.attribute("id", VISUAL_SCENE_ID).attribute("name", sceneName(c));
    COLLADABU::IDList sceneNames;
    // Without meshes the document is not written; the scene stays empty.
    for (size_t g = 0; meshes && g < c.groups.size(); ++g) {
      const ShapeGroup& group = c.groups[g];
      COLLADABU::IDList groupNames;
      // Held by pointer because the node is optional yet must stay open across the loop below. It
      // closes at the end of this round, after the instance nodes inside it.
      std::unique_ptr<Element> groupNode;
      if (s.createShapeGroups) {
        groupNode = std::make_unique<Element>(w, NODE);
        groupNode->attribute("name", sceneNames.addId(group.name, true, false)).attribute("type", "NODE");
        writeScale(c);
      }
      for (const EncodeInstance& instance : group.instances) {
        if (instance.geometry == nullptr)
          continue;
        // Hides the outer bool of the same name for the rest of this loop body.
        const auto& meshes = instance.geometry->getMeshes();
        std::unique_ptr<Element> instanceNode;
        COLLADABU::IDList instanceNames;
        // Two or more meshes share a parent node that carries the scale and transformation once; a
        // single mesh has both on its own node. Attributes must be added before the first child
        // element is opened.
        if (meshes.size() >= 2) {
          instanceNode = std::make_unique<Element>(w, NODE);
          if (!instance.shapeName.empty())
            instanceNode->attribute("name", groupNames.addId(utf8(instance.shapeName), true, false));
          instanceNode->attribute("type", "NODE");
          if (!s.createShapeGroups)
            writeScale(c);
          writeTransformation(c, instance.transformation);
        }
        for (size_t m = 0; m < meshes.size(); ++m) {
          // A null mesh has no id and is skipped, while m still advances, so the later meshes keep
          // their own materials.
          const auto found = meshes[m] != nullptr ? geometryIds.find(meshes[m].get()) : geometryIds.end();
          if (found == geometryIds.end())
            continue;
          writeMeshNode(c, instance, m, *meshes[m], found->second, instanceNode ? instanceNames : groupNames,
                        instanceNode != nullptr);
          if (s.writeLog) {
            // The entry exists, as the first pass adds a position for each id it hands out
            // whenever writeLog is set.
            const size_t at = stats.positions.at(meshes[m].get());
            ++stats.occurrences[at];
            ++stats.materialUses[at][materialName(m < instance.materials.size() ? instance.materials[m] : nullptr)];
          }
        }
      }
    }
    {
      // Follows the nodes, since the schema puts extras at the end of a visual scene.
      Element extra(w, EXTRA);
      extra.attribute("type", "parameters");
      Element technique(w, TECHNIQUE);
      technique.attribute("profile", "srl");
      Element placeholder(w, PLACEHOLDER);
    }
  }
  // Has to wait for the second pass, which counts occurrences and material uses.
  if (s.writeLog)
    handStatistics(c, stats);
  // The scene element comes after the libraries in the schema, so it is written last.
  Element scene(w, SCENE);
  Element instance(w, INSTANCE_VISUAL_SCENE);
  instance.attribute("url", "#" + VISUAL_SCENE_ID);
}
