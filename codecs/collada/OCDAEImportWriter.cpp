//===- codecs/collada/OCDAEImportWriter.cpp - The loader's receiver --------===//
#include "codecs/collada/OCDAEImportWriter.h"

#include "codecs/collada/ColladaImportRecords.h"
#include "codecs/collada/ColladaMaterialImport.h"

#include "util/StringConversion.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"

// The loader's headers use std::cerr without including <iostream>.
#include <iostream>

#include <COLLADAFWController.h>
#include <COLLADAFWFileInfo.h>
#include <COLLADAFWGeometry.h>
#include <COLLADAFWIWriter.h>
#include <COLLADAFWInstanceController.h>
#include <COLLADAFWInstanceGeometry.h>
#include <COLLADAFWInstanceNode.h>
#include <COLLADAFWInstanceVisualScene.h>
#include <COLLADAFWLibraryNodes.h>
#include <COLLADAFWMesh.h>
#include <COLLADAFWMeshPrimitiveWithFaceVertexCount.h>
#include <COLLADAFWNode.h>
#include <COLLADAFWPolygons.h>
#include <COLLADAFWScene.h>
#include <COLLADAFWTrifans.h>
#include <COLLADAFWTristrips.h>
#include <COLLADAFWVisualScene.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace collada {

namespace {

using Warning = vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>;

/// By rows, applied to column vectors.
using Matrix = std::array<std::array<double, 4>, 4>;

Matrix identity() {
  Matrix m{};
  for (int i = 0; i < 4; ++i)
    m[i][i] = 1;
  return m;
}

// With column vectors the right factor acts first: multiply(a, b) applies b, then a. Callers rely
// on this order to put a parent's transform, and last of all mRoot, on the left.
Matrix multiply(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k)
        m[r][c] += a[r][k] * b[k][c];
  return m;
}

/// The mesh builder's order: m00, m10, m20, m30, m01, ...
std::vector<double> byColumns(const Matrix& m) {
  std::vector<double> out;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      out.push_back(m[r][c]);
  return out;
}

// Copies the loader's matrix element by element as row and column, so a translation ends up in the
// fourth column, m[r][3]. The node's parents are not included; visit() multiplies them in.
Matrix ownTransform(const COLLADAFW::Node& node) {
  const COLLADABU::Math::Matrix4 loaded = node.getTransformationMatrix();
  Matrix m{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      m[r][c] = loaded[size_t(r)][size_t(c)];
  return m;
}

std::wstring wide(const std::string& utf8) {
  return util::toUTF16FromUTF8(utf8);
}

/// The authoring tools whose files need their own handling.
enum AuthoringTool : int { OTHER_TOOL = 0, SKETCHUP_LATER = 1, SKETCHUP_1_TO_7 = 2, COLLADA_MAYA_2_03B = 3 };

// SketchUp is tested first and split by major version. "SketchUp 7.1.6860" leaves "7.1.6860", the
// dot is at 1 and major becomes 7, giving SKETCHUP_1_TO_7; "SketchUp 8.0" gives SKETCHUP_LATER. A
// version that cannot be read counts as later, too.
AuthoringTool authoringToolOf(const std::string& value) {
  if (value.find("SketchUp") != std::string::npos) {
    // The major version sits at the tenth character of "SketchUp 7.1.6860".
    const std::string rest = value.size() <= 8 ? value : value.size() > 9 ? value.substr(9) : std::string();
    const size_t dot = rest.find('.');
    if (dot == std::string::npos || dot == 0)
      return SKETCHUP_LATER;
    int32_t major = 0;
    const char* first = rest.data();
    const char* last = rest.data() + dot;
    const auto parsed = std::from_chars(first, last, major);
    // The digits must reach exactly to the dot: "7b.1" stops at the "b", and a number too large
    // for int32_t sets ec. Both fall back to SKETCHUP_LATER.
    if (parsed.ec != std::errc() || parsed.ptr != last)
      return SKETCHUP_LATER;
    return major >= 1 && major <= 7 ? SKETCHUP_1_TO_7 : SKETCHUP_LATER;
  }
  if (value.find("ColladaMaya v2.03b") != std::string::npos)
    return COLLADA_MAYA_2_03B;
  return OTHER_TOOL;
}

/// The values of a float-or-double array as doubles.
std::vector<double> valuesOf(const COLLADAFW::FloatOrDoubleArray& array) {
  // Stays empty for a null array or another data type, so callers need one check for emptiness
  // instead of a null check.
  std::vector<double> out;
  if (array.getType() == COLLADAFW::FloatOrDoubleArray::DATA_TYPE_FLOAT) {
    const COLLADAFW::FloatArray* values = array.getFloatValues();
    if (values != nullptr)
      out.assign(values->getData(), values->getData() + values->getCount());
  } else if (array.getType() == COLLADAFW::FloatOrDoubleArray::DATA_TYPE_DOUBLE) {
    const COLLADAFW::DoubleArray* values = array.getDoubleValues();
    if (values != nullptr)
      out.assign(values->getData(), values->getData() + values->getCount());
  }
  return out;
}

// One placement of a geometry, noted during the node walk. The geometry id may turn out to have no
// record, and the transform leaves out mRoot; both are dealt with in createGeometry().
struct InstanceRecord {
  COLLADAFW::UniqueId geometry;
  Matrix transform;
  Bindings bindings;
};

/// The corners of the faces one primitive makes, as positions into its index lists.
struct PrimitiveFaces {
  std::vector<int64_t> counts;       ///< per face; <= 0 marks a hole of |count| corners
  std::vector<uint32_t> cornerIndex; ///< per corner of all faces: position into the primitive's index lists
};

// Walks the primitive's index lists once, with next as the read position. Polygon counts 4 and -3
// give corner positions 0 to 3 for the face and 4 to 6 for its hole. The corners are positions
// into the lists, not vertex indices, so the same position serves vertices, normals and texture
// coordinates.
PrimitiveFaces facesOf(const COLLADAFW::MeshPrimitive& primitive) {
  PrimitiveFaces faces;
  const size_t corners = primitive.getPositionIndices().getCount();
  const auto addSequential = [&](int64_t count, size_t& next) {
    faces.counts.push_back(count);
    for (int64_t k = 0; k < (count < 0 ? -count : count); ++k)
      faces.cornerIndex.push_back(static_cast<uint32_t>(next++));
  };
  size_t next = 0;
  switch (primitive.getPrimitiveType()) {
  case COLLADAFW::MeshPrimitive::TRIANGLES:
    for (size_t f = 0; f < primitive.getFaceCount() && next + 3 <= corners; ++f)
      addSequential(3, next);
    break;
  case COLLADAFW::MeshPrimitive::POLYGONS:
  case COLLADAFW::MeshPrimitive::POLYLIST: {
    const auto& counts = static_cast<const COLLADAFW::Polygons&>(primitive).getGroupedVerticesVertexCountArray();
    for (size_t f = 0; f < counts.getCount(); ++f) {
      const int64_t count = counts[f];
      // A count that runs past the index list ends the primitive here. The faces already gathered
      // stay, and reading beyond the list is avoided.
      if (next + size_t(count < 0 ? -count : count) > corners)
        break;
      addSequential(count, next);
    }
    break;
  }
  case COLLADAFW::MeshPrimitive::TRIANGLE_FANS:
  case COLLADAFW::MeshPrimitive::TRIANGLE_STRIPS: {
    const bool fan = primitive.getPrimitiveType() == COLLADAFW::MeshPrimitive::TRIANGLE_FANS;
    const auto& counts = fan ? static_cast<const COLLADAFW::Trifans&>(primitive).getGroupedVerticesVertexCountArray()
                             : static_cast<const COLLADAFW::Tristrips&>(primitive).getGroupedVerticesVertexCountArray();
    for (size_t g = 0; g < counts.getCount(); ++g) {
      const size_t n = counts[g];
      if (next + n > corners)
        break;
      // A fan or a strip is its triangles: a curved one made one polygon
      // would be triangulated anew, away from the triangles it describes.
      for (size_t k = 0; k + 2 < n; ++k) {
        // With next at 10, a fan of 5 corners gives (10,11,12), (10,12,13) and (10,13,14). A strip
        // of 4 gives (10,11,12) and (11,13,12): odd triangles swap their last two corners, as the
        // winding would otherwise flip from one triangle to the next.
        const std::array<size_t, 3> local = fan          ? std::array<size_t, 3>{0, k + 1, k + 2}
                                            : k % 2 == 0 ? std::array<size_t, 3>{k, k + 1, k + 2}
                                                         : std::array<size_t, 3>{k, k + 2, k + 1};
        faces.counts.push_back(3);
        for (size_t corner : local)
          faces.cornerIndex.push_back(static_cast<uint32_t>(next + corner));
      }
      // Advances by the whole group, even when it has fewer than three corners and made no
      // triangle, so that the next group starts at its own indices.
      next += n;
    }
    break;
  }
  default: break;
  }
  return faces;
}

// Null means that importGeometry() goes on with the primitive; a name means it is logged and
// skipped.
const char* unsupportedPrimitiveName(COLLADAFW::MeshPrimitive::PrimitiveType type) {
  switch (type) {
  case COLLADAFW::MeshPrimitive::LINES: return "lines";
  case COLLADAFW::MeshPrimitive::LINE_STRIPS: return "line strips";
  case COLLADAFW::MeshPrimitive::POINTS: return "points";
  default: return nullptr;
  }
}

// Bounds the recursion of visit(), counting both child nodes and instanced nodes. Reaching it is
// reported with the TOO_MANY_INSTANCES text.
constexpr size_t MAX_NODE_DEPTH = 1000;

const wchar_t* const UNSUPPORTED_GEOMETRY = L"COLLADA Reader: ignored unsupported geometry type (e.g. lines)";
const wchar_t* const ZERO_VERTICES = L"detected zero vertices in geometry";
const wchar_t* const UNRESOLVED_NODE = L"COLLADA Reader: could not resolve one or more node references, asset may be "
                                       L"incomplete";
const wchar_t* const UNRESOLVED_VISUAL_SCENE = L"COLLADA Decoder: could not resolve visual scene reference, asset may "
                                               L"be incomplete";
const wchar_t* const CYCLIC_NODE = L"COLLADA Reader: ignored cyclic node reference, asset may be incomplete";
const wchar_t* const TOO_MANY_INSTANCES = L"COLLADA Reader: too many node instances, asset truncated";

} // namespace

// Collects what the loader delivers and joins it afterwards. The write methods store objects by id
// without resolving references, since a scene or node may name something that arrives later;
// createGeometry() resolves them. Scenes and nodes are held as plain pointers into the loader's
// data, which must therefore stay alive until createGeometry() has returned.
class OCDAEImportWriter::Receiver : public COLLADAFW::IWriter {
public:
  // The first callback records each message, the second records equal texts once. Both capture
  // this, so the object must keep its address for as long as mMaterials exists.
  Receiver(const std::wstring& key, const vrdx::ResolveMap* resolveMap, vrd::Cache* cache)
      : mMaterials(
            key, resolveMap, cache, [this](const std::wstring& text) { mWarnings.push_back(text); },
            [this](const std::wstring& text) { warnOnce(text); }) {}

  void cancel(const COLLADAFW::String& errorMessage) override {
    // Goes to the log and not into mWarnings, so warnings() does not show a cancelled load.
    Warning("collada parser has been cancelled: '%s'") % errorMessage;
  }
  void start() override {}
  void finish() override {}

  // Builds mRoot and detects the authoring tool. mTool has to be set before the geometries arrive,
  // because importGeometry() reads it to decide on the check for reversed twins.
  bool writeGlobalAsset(const COLLADAFW::FileInfo* asset) override {
    return guarded([&] {
      const double unit = asset->getUnit().getLinearUnitMeter();
      Matrix scale = identity();
      for (int i = 0; i < 3; ++i)
        scale[i][i] = unit;
      // The new factor goes on the left, so scaling comes first and the turn for Z_UP after it.
      // With a unit of 0.01 and Z_UP, the point (100, 200, 300) becomes (1, 2, 3) and then (1, 3,
      // -2).
      mRoot = multiply(scale, mRoot);
      mUnit = unit;
      mUnitKnown = true;
      switch (asset->getUpAxisType()) {
      // guarded() catches this, keeps it for failure() and answers false to the loader.
      case COLLADAFW::FileInfo::X_UP: throw std::invalid_argument("COLLADA decoder: cannot handle x-up scenes");
      case COLLADAFW::FileInfo::Z_UP: {
        // Maps (x, y, z) to (x, z, -y): the file's up direction (0, 0, 1) becomes (0, 1, 0). This
        // is a rotation, not a mirroring, so face windings keep their sense.
        const Matrix turn = {{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}}};
        mRoot = multiply(turn, mRoot);
        break;
      }
      default: break;
      }
      const COLLADAFW::FileInfo::ValuePairPointerArray& pairs = asset->getValuePairArray();
      for (size_t i = 0; i < pairs.getCount(); ++i) {
        // The first authoring_tool entry decides; later ones are not looked at.
        if (pairs[i]->first != "authoring_tool")
          continue;
        mTool = authoringToolOf(pairs[i]->second);
        break;
      }
    });
  }

  bool writeScene(const COLLADAFW::Scene* scene) override {
    if (const COLLADAFW::InstanceVisualScene* instance = scene->getInstanceVisualScene())
      mSceneReferences.push_back(instance->getInstanciatedObjectId());
    return true;
  }

  bool writeVisualScene(const COLLADAFW::VisualScene* visualScene) override {
    // emplace keeps the first scene if an id is delivered twice; the other maps filled by the
    // write methods of this class behave alike.
    mVisualScenes.emplace(visualScene->getUniqueId(), visualScene);
    return true;
  }

  bool writeLibraryNodes(const COLLADAFW::LibraryNodes* libraryNodes) override {
    const COLLADAFW::NodePointerArray& nodes = libraryNodes->getNodes();
    // Registers the top nodes of the library. A node nested below them can be resolved by id once
    // visit() has passed it and put it into mVisitedNodes.
    for (size_t i = 0; i < nodes.getCount(); ++i)
      mLibraryNodes.emplace(nodes[i]->getUniqueId(), nodes[i]);
    return true;
  }

  bool writeGeometry(const COLLADAFW::Geometry* geometry) override {
    try {
      importGeometry(*geometry);
    } catch (...) {
      // A geometry that cannot be read is left out; its instances are skipped.
    }
    return true;
  }

  bool writeMaterial(const COLLADAFW::Material* material) override {
    mMaterials.storeMaterial(*material);
    return true;
  }
  // The loader keeps its effects until it goes, after the assembly.
  bool writeEffect(const COLLADAFW::Effect* effect) override {
    mMaterials.storeEffect(*effect);
    return true;
  }
  bool writeCamera(const COLLADAFW::Camera*) override { return true; }
  bool writeImage(const COLLADAFW::Image* image) override {
    mMaterials.storeImage(*image);
    return true;
  }
  bool writeLight(const COLLADAFW::Light*) override { return true; }
  bool writeAnimation(const COLLADAFW::Animation*) override { return true; }
  bool writeAnimationList(const COLLADAFW::AnimationList*) override { return true; }
  bool writeSkinControllerData(const COLLADAFW::SkinControllerData*) override { return true; }

  bool writeController(const COLLADAFW::Controller* controller) override {
    // Keeps just the link from a controller to its source. visit() places that source as a plain
    // geometry, so a skinned mesh appears in its undeformed shape.
    mControllers.emplace(controller->getUniqueId(), controller->getSource());
    return true;
  }

  bool writeFormulas(const COLLADAFW::Formulas*) override { return true; }
  bool writeKinematicsScene(const COLLADAFW::KinematicsScene*) override { return true; }

  std::shared_ptr<vrdx::GeometryBuilder> createGeometry();

  // Null unless a guarded() body has thrown; a geometry that failed to import does not show up
  // here.
  std::exception_ptr failure() const { return mFailure; }
  const std::vector<std::wstring>& warnings() const { return mWarnings; }

private:
  /// Runs \p body; an exception is kept for the decoder and stops the load.
  template <typename Body> bool guarded(Body body) {
    try {
      body();
      return true;
    } catch (...) {
      // The first exception is the one reported; a later one does not replace it.
      if (!mFailure)
        mFailure = std::current_exception();
      return false;
    }
  }

  void warnOnce(const std::wstring& text) {
    // Compares the full text, so a message stands where it first occurred in the list, however
    // many nodes cause it.
    if (mOnceOnly.insert(text).second)
      mWarnings.push_back(text);
  }

  void importGeometry(const COLLADAFW::Geometry& geometry);
  void visit(const COLLADAFW::Node& node, const Matrix& parent, size_t depth);
  void addInstance(const COLLADAFW::UniqueId& geometry, const Matrix& transform,
                   const COLLADAFW::MaterialBindingArray& bindings);

  std::map<COLLADAFW::UniqueId, const COLLADAFW::Node*> mLibraryNodes;
  std::vector<COLLADAFW::UniqueId> mSceneReferences;
  std::map<COLLADAFW::UniqueId, const COLLADAFW::VisualScene*> mVisualScenes;
  // In the order of the walk, which is also the order of the meshes in the result.
  std::vector<InstanceRecord> mInstances;
  std::map<COLLADAFW::UniqueId, COLLADAFW::UniqueId> mControllers;
  // Nodes reached so far, from scenes and libraries alike. This lets a node instance name a scene
  // node that came earlier in the walk, which mLibraryNodes does not hold.
  std::map<COLLADAFW::UniqueId, const COLLADAFW::Node*> mVisitedNodes;
  /// The nodes on the path of the current visit (cyclic node instances).
  std::set<COLLADAFW::UniqueId> mPath;
  std::map<COLLADAFW::UniqueId, std::unique_ptr<GeometryRecord>> mGeometries;
  // Unit scale and up-axis turn. It is kept apart from the node transforms and multiplied in once
  // per instance at the end.
  Matrix mRoot = identity();
  std::vector<std::wstring> mWarnings;
  std::set<std::wstring> mOnceOnly;
  double mUnit = 1;
  // Tells a unit of 1 given by the asset from the default 1 of mUnit.
  bool mUnitKnown = false;
  AuthoringTool mTool = OTHER_TOOL;
  std::exception_ptr mFailure;
  /// The material every face group starts with.
  std::shared_ptr<vrdx::Material> mDefaultMaterial = vrdx::MaterialBuilder().createShared();
  // Last: its callbacks append to the warnings above.
  ColladaMaterialImport mMaterials;
};

// Turns one mesh into a GeometryRecord that all its instances share. Texture coordinates are
// stored beside the builder, as face and index pairs per group, because the material binding of
// each instance has a say in which set is used. The record enters mGeometries in the last step, so
// an exception on the way leaves no half-built entry.
void OCDAEImportWriter::Receiver::importGeometry(const COLLADAFW::Geometry& geometry) {
  if (geometry.getType() != COLLADAFW::Geometry::GEO_TYPE_MESH) {
    warnOnce(UNSUPPORTED_GEOMETRY);
    Warning("%s") % std::wstring(UNSUPPORTED_GEOMETRY);
    return;
  }
  const auto& mesh = static_cast<const COLLADAFW::Mesh&>(geometry);
  const COLLADAFW::MeshPrimitiveArray& primitives = mesh.getMeshPrimitives();
  size_t faceTotal = 0;
  // Counted over all primitives before anything is built, so that a mesh without faces gets the
  // warning about empty geometry rather than the one about zero vertices.
  for (size_t p = 0; p < primitives.getCount(); ++p)
    faceTotal += primitives[p]->getFaceCount();
  const std::wstring name = wide(geometry.getName());
  if (faceTotal == 0) {
    mWarnings.push_back(L"ignoring empty/invalid geometry '" + name + L"'");
    return;
  }
  const std::vector<double> positions = valuesOf(mesh.getPositions());
  if (positions.empty()) {
    Warning("    detected zero vertices in geometry %s") % geometry.getName();
    warnOnce(ZERO_VERTICES);
    return;
  }
  auto record = std::make_unique<GeometryRecord>();
  vrdx::MeshBuilder& builder = record->builder;
  // Integer division drops an incomplete last vertex: 10 values make 3 vertices, and 9 values are
  // handed on. The normals are cut the same way.
  const size_t vertexCount = positions.size() / 3;
  builder.addVertexCoords(positions.data(), vertexCount * 3);
  const std::vector<double> normals = valuesOf(mesh.getNormals());
  builder.addNormalCoords(normals.data(), normals.size() / 3 * 3);
  record->texCoords = valuesOf(mesh.getUVCoords());
  const std::shared_ptr<vrdx::Material>& defaultMaterial = mDefaultMaterial;

  // SketchUp writes double-sided faces as reversed twins: welded corners find them.
  const bool checkBackFaces = mTool == SKETCHUP_LATER || mTool == SKETCHUP_1_TO_7;
  // Maps each vertex to the first one with exactly equal coordinates, without a tolerance. If
  // vertices 0 and 5 share a position, welded[5] is 0. This serves the twin check alone; the
  // builder still gets the original indices.
  std::vector<uint32_t> welded;
  if (checkBackFaces) {
    std::map<std::array<double, 3>, uint32_t> first;
    welded.resize(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v)
      welded[v] = first.emplace(std::array<double, 3>{positions[v * 3], positions[v * 3 + 1], positions[v * 3 + 2]}, v)
                      .first->second;
  }
  // Holds the sorted welded corners of the outer faces seen so far. Sorting drops the winding, so
  // a face and its reversed twin have the same key.
  std::set<std::vector<uint32_t>> outerFaces;
  uint64_t outerCount = 0;
  uint64_t repeated = 0;

  uint32_t material = 0;
  uint32_t faceIndex = 0;
  for (size_t p = 0; p < primitives.getCount(); ++p) {
    const COLLADAFW::MeshPrimitive& primitive = *primitives[p];
    // Neighbouring primitives with the same material id share a group; ids A, A, B, A make three
    // groups. Each new group adds one material to the builder, so the two grow in step. Testing p
    // == 0 first keeps back() from being called on an empty list.
    if (p == 0 || primitive.getMaterialId() != record->groups.back().materialId) {
      record->groups.emplace_back();
      record->groups.back().materialId = primitive.getMaterialId();
      material = builder.addMaterial(defaultMaterial);
    }
    // Checked after the group is opened, so groups.back() exists for the next primitive even when
    // this one is skipped.
    if (const char* unsupported = unsupportedPrimitiveName(primitive.getPrimitiveType())) {
      Warning("    ignoring unsupported COLLADA primitive type '%s'") % unsupported;
      continue;
    }
    FaceMaterialGroup& group = record->groups.back();
    const COLLADAFW::IndexListArray& uvLists = primitive.getUVCoordIndicesArray();
    // List i of the pairs belongs to UV index list i; inputSets leads from a set index to that i.
    group.texCoordPairs.resize(uvLists.getCount());
    for (size_t i = 0; i < uvLists.getCount(); ++i)
      group.inputSets[uvLists[i]->getSetIndex()] = i;

    const COLLADAFW::UIntValuesArray& positionIndices = primitive.getPositionIndices();
    const COLLADAFW::UIntValuesArray& normalIndices = primitive.getNormalIndices();
    const PrimitiveFaces faces = facesOf(primitive);
    // Runs on through all faces of the primitive, in step with faces.cornerIndex, and is not reset
    // for each face.
    size_t corner = 0;
    uint32_t lastOuter = faceIndex;
    for (int64_t count : faces.counts) {
      const size_t n = size_t(count < 0 ? -count : count);
      std::vector<uint32_t> vertices;
      std::vector<uint32_t> normalCorners;
      for (size_t k = 0; k < n; ++k, ++corner) {
        const uint32_t at = faces.cornerIndex[corner];
        vertices.push_back(positionIndices[at]);
        // The normal list may be shorter than the position list. Missing entries are left out
        // here, and the size comparison below then drops the normals of the whole face.
        if (at < normalIndices.getCount())
          normalCorners.push_back(normalIndices[at]);
        for (size_t i = 0; i < uvLists.getCount(); ++i) {
          const COLLADAFW::UIntValuesArray& uv = uvLists[i]->getIndices();
          if (at < uv.getCount())
            group.texCoordPairs[i].emplace_back(faceIndex, uv[at]);
        }
      }
      const uint32_t face = builder.addFace();
      builder.setFaceVertexIndices(face, vertices);
      // Normals are set for all corners of a face or for none; a partial list would no longer
      // match its vertices corner by corner.
      if (normalCorners.size() == vertices.size())
        builder.setFaceNormalIndices(face, normalCorners);
      builder.setFaceMaterialIndex(face, material);
      if (count <= 0) {
        // A hole before any outer face of its primitive belongs to the primitive's first face.
        builder.addFaceHoleIndex(lastOuter, face);
      } else {
        lastOuter = face;
        if (checkBackFaces) {
          std::vector<uint32_t> key;
          for (uint32_t v : vertices)
            key.push_back(v < welded.size() ? welded[v] : v);
          // Without sorting, the twins (0,1,2) and (2,1,0) would count as different faces.
          std::sort(key.begin(), key.end());
          ++outerCount;
          if (!outerFaces.insert(key).second)
            ++repeated;
        }
      }
      // Keeps faceIndex equal to the index the next addFace() returns. The texture coordinate
      // pairs are written with it before the face exists, so faces must be added here and nowhere
      // in between.
      faceIndex = face + 1;
    }
  }
  builder.setName(name);
  // If each outer face has one twin, both sides are already modelled and the mesh is single-sided:
  // 12 faces in 6 pairs give outerCount 12 and repeated 6, and 12 == 2 * 6. With no twins,
  // repeated is 0 and the mesh counts as double-sided. Holes are not counted.
  record->doubleSided =
      checkBackFaces ? !(outerCount > 0 && outerCount == 2 * repeated) : defaultMaterial->doubleSided();
  mGeometries.emplace(geometry.getUniqueId(), std::move(record));
}

// Records the placement without looking the geometry up; createGeometry() does that.
void OCDAEImportWriter::Receiver::addInstance(const COLLADAFW::UniqueId& geometry, const Matrix& transform,
                                              const COLLADAFW::MaterialBindingArray& bindings) {
  // Nested node instances multiply: 20 levels that each instance the next one twice make 2^20, or
  // 1,048,576, placements from a few nodes. The cap bounds the memory this takes.
  if (mInstances.size() >= MAX_INSTANCE_RECORDS) {
    warnOnce(TOO_MANY_INSTANCES);
    return;
  }
  InstanceRecord record{geometry, transform, {}};
  for (size_t b = 0; b < bindings.getCount(); ++b) {
    Binding binding;
    binding.material = bindings[b].getReferencedMaterial();
    const COLLADAFW::TextureCoordinateBindingArray& sets = bindings[b].getTextureCoordinateBindingArray();
    for (size_t s = 0; s < sets.getCount(); ++s)
      binding.texCoordSets.emplace(sets[s].getSemantic(), sets[s].getSetIndex());
    // Keyed by the material id that the face groups carry as well. If an id is bound twice in one
    // instance, the later binding replaces the earlier.
    record.bindings[bindings[b].getMaterialId()] = std::move(binding);
  }
  mInstances.push_back(std::move(record));
}

// Walks depth first: the node's own geometries, its children, its node instances, then its
// controllers. The limits are tested before mPath is touched, so an early return leaves no id
// behind.
void OCDAEImportWriter::Receiver::visit(const COLLADAFW::Node& node, const Matrix& parent, size_t depth) {
  // The walk recurses: a node tree deeper than any sane asset would exhaust the stack.
  if (mInstances.size() >= MAX_INSTANCE_RECORDS || depth >= MAX_NODE_DEPTH) {
    warnOnce(TOO_MANY_INSTANCES);
    return;
  }
  mVisitedNodes[node.getUniqueId()] = &node;
  mPath.insert(node.getUniqueId());
  const Matrix world = multiply(parent, ownTransform(node));
  const COLLADAFW::InstanceGeometryPointerArray& geometries = node.getInstanceGeometries();
  for (size_t i = 0; i < geometries.getCount(); ++i)
    addInstance(geometries[i]->getInstanciatedObjectId(), world, geometries[i]->getMaterialBindings());
  const COLLADAFW::NodePointerArray& children = node.getChildNodes();
  for (size_t i = 0; i < children.getCount(); ++i)
    visit(*children[i], world, depth + 1);
  const COLLADAFW::InstanceNodePointerArray& instances = node.getInstanceNodes();
  for (size_t i = 0; i < instances.getCount(); ++i) {
    const COLLADAFW::UniqueId& id = instances[i]->getInstanciatedObjectId();
    // Tested before the lookup, because a node on the path is in mVisitedNodes and would be
    // entered again. A node instanced twice side by side is no cycle and is placed twice.
    if (mPath.count(id) > 0) {
      warnOnce(CYCLIC_NODE);
      continue;
    }
    auto found = mVisitedNodes.find(id);
    if (found == mVisitedNodes.end()) {
      found = mLibraryNodes.find(id);
      if (found == mLibraryNodes.end()) {
        warnOnce(UNRESOLVED_NODE);
        continue;
      }
    }
    // The instanced node is placed below this one with its own transform; the parents it has where
    // it was defined play no part.
    visit(*found->second, world, depth + 1);
  }
  const COLLADAFW::InstanceControllerPointerArray& controllers = node.getInstanceControllers();
  for (size_t i = 0; i < controllers.getCount(); ++i) {
    const auto controller = mControllers.find(controllers[i]->getInstanciatedObjectId());
    if (controller == mControllers.end()) {
      mWarnings.push_back(L"Invalid indirection found in controller " + wide(controllers[i]->getName()) +
                          L". Ignoring.");
      continue;
    }
    addInstance(controller->second, world, controllers[i]->getMaterialBindings());
  }
  // Leaves the path, so that later siblings may instance this node without being taken for a
  // cycle.
  mPath.erase(node.getUniqueId());
}

// Resolves the references and builds one mesh per placement. Call it once, after the load: the
// walk appends to mInstances, which is not cleared, so a second call would add the placements
// again.
std::shared_ptr<vrdx::GeometryBuilder> OCDAEImportWriter::Receiver::createGeometry() {
  for (const COLLADAFW::UniqueId& reference : mSceneReferences) {
    const auto scene = mVisualScenes.find(reference);
    if (scene == mVisualScenes.end()) {
      warnOnce(UNRESOLVED_VISUAL_SCENE);
      Warning("%s") % std::wstring(UNRESOLVED_VISUAL_SCENE);
      continue;
    }
    const COLLADAFW::NodePointerArray& roots = scene->second->getRootNodes();
    for (size_t i = 0; i < roots.getCount(); ++i)
      visit(*roots[i], identity(), 0);
  }
  // Has to run before the first assignMaterials() call below, and after the load, when the tool
  // and the effects are known.
  mMaterials.processEffects(mTool == SKETCHUP_1_TO_7 || mTool == COLLADA_MAYA_2_03B);
  auto result = std::make_shared<vrdx::GeometryBuilder>();
  for (const InstanceRecord& instance : mInstances) {
    const auto geometry = mGeometries.find(instance.geometry);
    // Reached for geometries that were refused or failed to import; the placement is dropped
    // without a further warning.
    if (geometry == mGeometries.end())
      continue;
    // Each placement works on its own copy of the builder, so materials assigned for one instance
    // do not reach the next. mRoot stands on the left and so acts after all node transforms.
    vrdx::MeshBuilder copy(geometry->second->builder, byColumns(multiply(mRoot, instance.transform)));
    mMaterials.assignMaterials(copy, instance.bindings, *geometry->second, mDefaultMaterial);
    std::wstring messages;
    try {
      // Messages can come with a usable mesh, so they are collected whether or not one was made. A
      // failing mesh is reported below and the others still get built.
      const std::shared_ptr<vrdx::Mesh> mesh = copy.createShared(&messages);
      if (!messages.empty())
        mWarnings.push_back(messages);
      if (mesh != nullptr)
        result->addMesh(mesh);
    } catch (const std::exception& error) {
      mWarnings.push_back(L"mesh creation failed: " + wide(error.what()));
    }
  }
  // Written when the asset gave a unit. The factor is already part of mRoot, so a reader of this
  // value must not scale the meshes by it again.
  if (mUnitKnown)
    result->setFloat(L"/scale/appliedUnitToMeter", mUnit);
  return result;
}

OCDAEImportWriter::OCDAEImportWriter(const std::wstring& key, const vrdx::ResolveMap* resolveMap, vrd::Cache* cache)
    : mReceiver(std::make_unique<Receiver>(key, resolveMap, cache)) {}

// Defined here, where Receiver is a complete type, as the unique_ptr needs that to delete it.
OCDAEImportWriter::~OCDAEImportWriter() = default;

// The reference is valid for as long as this object lives; the loader must not use it beyond that.
COLLADAFW::IWriter& OCDAEImportWriter::receiver() {
  return *mReceiver;
}

std::exception_ptr OCDAEImportWriter::failure() const {
  return mReceiver->failure();
}

std::shared_ptr<vrdx::GeometryBuilder> OCDAEImportWriter::createGeometry() {
  return mReceiver->createGeometry();
}

// Each warning ends with a line feed, the last one too. createGeometry() adds warnings of its own,
// so the text is complete after that call.
std::wstring OCDAEImportWriter::getWarnings() const {
  std::wstring text;
  for (const std::wstring& warning : mReceiver->warnings())
    text += warning + L"\n";
  return text;
}

bool OCDAEImportWriter::hasWarnings() const {
  return !mReceiver->warnings().empty();
}

} // namespace collada
