//===- codecs/fbx/FBXMeshConversion.cpp - Prepared meshes as FBX meshes ---===//
#include "codecs/fbx/FBXMeshConversion.h"

#include "util/StringConversion.h"
#include "vrd/LogLevel.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Mesh.h"

#include <string>
#include <vector>

namespace fbx {

namespace {

/// The faces in written order: each outer face, then its holes when they
/// are written.
std::vector<uint32_t> writtenFaces(const vrdx::Mesh& mesh, bool writeHoles, std::vector<bool>* holeFlags) {
  // Example: face 0 has face 2 as its hole and face 1 stands alone. With holes written the order
  // is 0, 2, 1 and the flags are false, true, false; without them it is 0, 1.
  std::vector<uint32_t> faces;
  faces.reserve(mesh.getFaceCount());
  for (uint32_t f = 0; f < mesh.getFaceCount(); ++f) {
    // A face with an encircling face is itself a hole. It is reached through its outer face below,
    // so taking it here too would write it twice.
    if (mesh.getFaceEncirclingFace(f) >= 0)
      continue;
    faces.push_back(f);
    if (holeFlags != nullptr)
      holeFlags->push_back(false);
    if (!writeHoles)
      continue;
    const uint32_t count = mesh.getFaceHolesCount(f);
    const uint32_t* holes = count > 0 ? mesh.getFaceHolesIndices(f) : nullptr;
    for (uint32_t h = 0; holes != nullptr && h < count; ++h) {
      // A hole index beyond the last face is dropped together with its flag, which keeps flags and
      // faces the same length.
      if (holes[h] >= mesh.getFaceCount())
        continue;
      faces.push_back(holes[h]);
      if (holeFlags != nullptr)
        holeFlags->push_back(true);
    }
  }
  return faces;
}

void addNormals(const vrdx::Mesh& mesh, const std::vector<uint32_t>& faces, bool indexed, fbxio::Mesh& out) {
  const std::vector<double>& normals = mesh.getVertexNormalsCoords();
  // Without one whole normal there is nothing to write, and the mesh gets no normal layer.
  if (normals.size() < 3)
    return;
  const size_t normalCount = normals.size() / 3;
  // A face without its normal indices would shift every later corner onto
  // its neighbour's normal: such a mesh is written without normals.
  for (uint32_t f : faces) {
    const uint32_t* indices = mesh.getFaceVertexNormalIndices(f);
    // All faces are checked before anything is built, so the loops below may use the indices
    // unchecked and a rejected mesh leaves no partial layer behind.
    bool complete = indices != nullptr && mesh.getFaceVertexNormalCount(f) == mesh.getFaceVertexCount(f);
    for (uint32_t k = 0; complete && k < mesh.getFaceVertexCount(f); ++k)
      complete = indices[k] < normalCount;
    if (!complete) {
      vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
          "[fbx] Mesh '%s' has faces without vertex normals; it is written without normals.") %
          util::toUTF8FromUTF16(mesh.getName());
      return;
    }
  }
  fbxio::LayerElement<fbxio::Vec3> element;
  element.mapping = fbxio::MappingMode::ByPolygonVertex;
  // A cube with 6 normals and 24 corners gets 6 vectors and 24 indices when indexed, and otherwise
  // 24 vectors with no index list.
  element.reference = indexed ? fbxio::ReferenceMode::IndexToDirect : fbxio::ReferenceMode::Direct;
  if (indexed)
    for (size_t n = 0; n < normalCount; ++n)
      element.direct.push_back({normals[3 * n], normals[3 * n + 1], normals[3 * n + 2]});
  // Entries are matched to corners by position alone, so faces and corners must be visited in the
  // order used for polygonVertices.
  for (uint32_t f : faces) {
    const uint32_t* indices = mesh.getFaceVertexNormalIndices(f);
    for (uint32_t k = 0; k < mesh.getFaceVertexCount(f); ++k) {
      if (indexed)
        element.index.push_back(static_cast<int32_t>(indices[k]));
      else
        element.direct.push_back({normals[3 * indices[k]], normals[3 * indices[k] + 1], normals[3 * indices[k] + 2]});
    }
  }
  out.normals.push_back(std::move(element));
}

void addUVSets(const vrdx::Mesh& mesh, const std::vector<uint32_t>& faces, bool firstOnly, fbxio::Mesh& out) {
  uint32_t sets = mesh.getUVSetsCount();
  if (firstOnly && sets > 1)
    sets = 1;
  for (uint32_t s = 0; s < sets; ++s) {
    // An empty set keeps its layer without a uv element: the writer skips
    // elements without mapping.
    fbxio::LayerElement<fbxio::Vec2> element;
    const std::vector<double>& uvs = mesh.getUVCoords(s);
    if (!uvs.empty()) {
      const size_t uvCount = uvs.size() / 2;
      element.name = "uvSet" + std::to_string(s);
      element.mapping = fbxio::MappingMode::ByPolygonVertex;
      element.reference = fbxio::ReferenceMode::IndexToDirect;
      element.direct.reserve(uvCount);
      for (size_t i = 0; i < uvCount; ++i)
        element.direct.push_back({uvs[2 * i], uvs[2 * i + 1]});
      for (uint32_t f : faces) {
        const uint32_t corners = mesh.getFaceVertexCount(f);
        // A count that differs from the face's corners makes the whole face unmapped. Within a
        // matching face, a single index past the last coordinate pair makes just that corner -1.
        const uint32_t* indices = mesh.getFaceUVCount(f, s) == corners ? mesh.getFaceUVIndices(f, s) : nullptr;
        // A face without coordinates in this set is unmapped (-1), so later
        // faces keep their own.
        for (uint32_t k = 0; k < corners; ++k)
          element.index.push_back(indices != nullptr && indices[k] < uvCount ? static_cast<int32_t>(indices[k]) : -1);
      }
    }
    // Pushed for empty sets too, so that position s in the list remains uv set s.
    out.uvSets.push_back(std::move(element));
  }
}

} // namespace

// Expects a mesh without polygons in the output, since the offsets below are taken from the length
// of its vertex list. One face list is built and then shared by polygons, hole flags, normals and
// uv sets, which is what keeps them aligned.
void convertMesh(const vrdx::Mesh& mesh, const MeshConversionSettings& settings, fbxio::Mesh& out) {
  fbxio::LayerElement<int32_t> smoothing;
  smoothing.mapping = fbxio::MappingMode::AllSame;
  smoothing.reference = fbxio::ReferenceMode::Direct;
  smoothing.direct.push_back(0);
  out.smoothing.push_back(std::move(smoothing));

  const std::vector<double>& coords = mesh.getVertexCoords();
  const size_t vertexCount = coords.size() / 3;
  out.controlPoints.reserve(vertexCount);
  for (size_t v = 0; v < vertexCount; ++v)
    out.controlPoints.push_back({coords[3 * v], coords[3 * v + 1], coords[3 * v + 2]});

  // Both the option and an actual hole are needed, so a mesh without holes gets no hole layer.
  const bool writeHoles = settings.writeHoles && mesh.getHolesCount() > 0;
  std::vector<bool> holeFlags;
  const std::vector<uint32_t> faces = writtenFaces(mesh, writeHoles, &holeFlags);
  size_t corners = 0;
  for (uint32_t f : faces)
    corners += mesh.getFaceVertexCount(f);
  out.polygonVertices.reserve(corners);
  out.polygonStarts.reserve(faces.size() + 1);
  for (uint32_t f : faces) {
    // Vertex indices are copied as they are: each face must have them, and they must refer to the
    // control points above.
    const uint32_t* indices = mesh.getFaceVertexIndices(f);
    for (uint32_t k = 0; k < mesh.getFaceVertexCount(f); ++k)
      out.polygonVertices.push_back(static_cast<int32_t>(indices[k]));
    // The length after a face is the start of the next one: a triangle followed by a quad appends
    // 3 and 7.
    out.polygonStarts.push_back(out.polygonVertices.size());
  }
  if (writeHoles) {
    fbxio::LayerElement<int32_t> holes;
    holes.mapping = fbxio::MappingMode::ByPolygon;
    holes.reference = fbxio::ReferenceMode::Direct;
    // One value per written polygon, 1 for a hole and 0 for an outer face.
    holes.direct.assign(holeFlags.begin(), holeFlags.end());
    out.holes.push_back(std::move(holes));
  }
  addNormals(mesh, faces, settings.indexedNormals, out);
  if (settings.textureCoordinates != 0)
    addUVSets(mesh, faces, settings.textureCoordinates == 1, out);
}

} // namespace fbx
