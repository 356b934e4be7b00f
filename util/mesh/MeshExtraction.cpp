//===- util/mesh/MeshExtraction.cpp - Faces, lines and points cut out -----===//
#include "util/FaceHoleMap.h"
#include "util/Mesh.h"
#include "util/mesh/FaceExtraction.h"
#include "util/mesh/TagSetRemapper.h"

namespace util {

// Cuts single faces, lines and points out of a mesh, or sweeps a face into a prism, and returns
// the result as a new mesh. Positions are copied and vertices renumbered from 0, so indices in the
// result no longer match the source mesh. Where tags are carried over, the copied record is
// pointed at a fresh tag table that then moves into the new mesh; record and table have to change
// together. Lines and points get the default shader material.
static Material defaultShaderMaterial() {
  return Material(Shader::getDefaultShader());
}

std::unique_ptr<Mesh> Mesh::extractFaceAsMesh(const FaceHoleMap& holes, uint32_t face,
                                              FaceExtraction* provenance) const {
  const IndexList* holeFaces = holes.getHoles(face);
  if (holeFaces && holeFaces->empty())
    holeFaces = nullptr;
  // The outer face becomes record 0 and its holes follow in list order. These are copies, so the
  // renumbering below leaves mFaces untouched.
  std::vector<MeshFace> records;
  records.reserve(1 + (holeFaces ? holeFaces->size() : 0));
  records.push_back(mFaces[face]);
  if (holeFaces)
    for (const uint32_t hole : *holeFaces)
      records.push_back(mFaces[hole]);
  size_t corners = 0;
  for (const MeshFace& record : records)
    corners += record.getCornerCount();

  if (provenance) {
    // Both lists are expected to be empty on entry: the code below writes to front(), which is
    // then the entry added here.
    provenance->mVertexSources.emplace_back();
    provenance->mFaceSources.emplace_back(IndexList{face});
    if (holeFaces)
      provenance->mFaceSources.front().insert(provenance->mFaceSources.front().end(), holeFaces->begin(),
                                              holeFaces->end());
  }
  // One hole group in the new numbering: outer face, holes, then the kNoIndex terminator. Two
  // holes give 0, 1, 2, kNoIndex, which is why the loop includes size() itself.
  IndexList holeList;
  if (holeFaces) {
    for (uint32_t i = 0; i <= holeFaces->size(); ++i)
      holeList.push_back(i);
    holeList.push_back(kNoIndex);
  }

  std::vector<Vector3<double>> coords, normals;
  std::vector<std::vector<Vector2<double>>> uvSets(kUVSetCount);
  coords.reserve(corners);
  if (!mVertexNormals.empty())
    normals.reserve(corners);
  for (size_t k = 0; k < kUVSetCount && k < mUVSets.size(); ++k)
    if (!mUVSets[k].empty())
      uvSets[k].reserve(corners);
  for (MeshFace& record : records) {
    // The source vertices have to be noted before the corner loop overwrites the record's indices.
    if (provenance)
      provenance->mVertexSources.front().insert(provenance->mVertexSources.front().end(), record.mVertexIndices.begin(),
                                                record.mVertexIndices.end());
    FaceIndexLayers& layers = record.mIndexLayers;
    // Each corner gets its own entries, even where corners shared one in the source, so a new
    // index is the running size of its list. The lists may advance at different rates: a 4-corner
    // outer face without normals and a triangular hole with normals give the hole vertices 4 to 6
    // but normals 0 to 2.
    for (uint32_t j = 0; j < record.getCornerCount(); ++j) {
      uint32_t& vertex = record.mVertexIndices[j];
      coords.push_back(mVertexCoords[vertex]);
      vertex = static_cast<uint32_t>(coords.size() - 1);
      if (!record.mNormalIndices.empty()) {
        uint32_t& normal = record.mNormalIndices[j];
        normals.push_back(mVertexNormals[normal]);
        normal = static_cast<uint32_t>(normals.size() - 1);
      }
      for (uint32_t k = 0; k < FaceIndexLayers::kUVLayerCount; ++k)
        if (layers.hasLayer(k)) {
          uint32_t& uv = layers.at(k, j);
          uvSets[k].push_back(mUVSets[k][uv]);
          uv = static_cast<uint32_t>(uvSets[k].size() - 1);
        }
    }
  }

  TagSetTable tags;
  if (!mTagSets.empty()) {
    TagSetRemapper remapper(mTagSets);
    for (MeshFace& record : records)
      remapper.remapFaceTags(record);
    tags = std::move(remapper.mTable);
  }
  auto mesh = std::make_unique<Mesh>(mName, coords, normals, uvSets, records, findFaceGroup(face), holeList);
  mesh->mTagSets = std::move(tags);
  if (provenance) {
    // Vertex i of the result stands for entry i of mVertexSources.front(); both were filled in
    // corner order.
    IndexList numbering(corners);
    for (uint32_t i = 0; i < corners; ++i)
      numbering[i] = i;
    mesh->setVertexLayer(0, numbering);
  }
  return mesh;
}

// Carries over only corner positions and tags, not uvs or holes. Normals are computed afresh from
// the transformed corners.
std::unique_ptr<Mesh> Mesh::extractFaceTransformed(uint32_t face, const Matrix<double>& transform) const {
  const MeshFace& source = mFaces[face];
  const uint32_t n = source.getCornerCount();
  std::vector<Vector3<double>> coords(n);
  MeshFace record;
  for (uint32_t i = 0; i < n; ++i) {
    transform.transformPoint(coords[i], mVertexCoords[source.mVertexIndices[i]]);
    record.mVertexIndices.push_back(i);
  }
  std::unique_ptr<Mesh> mesh;
  if (mTagSets.empty()) {
    mesh = std::make_unique<Mesh>(mName, coords, std::vector<MeshFace>{record});
  } else {
    TagSetRemapper remapper(mTagSets);
    remapper.copyFaceTags(record, source);
    mesh = std::make_unique<Mesh>(mName, coords, std::vector<MeshFace>{record});
    mesh->mTagSets = std::move(remapper.mTable);
  }
  mesh->updateFaceNormals();
  return mesh;
}

// The canonical form is the unit segment along x with normal z; the line's length and place are
// dropped, its tags are not.
std::unique_ptr<Mesh> Mesh::extractLineAsMesh(const MeshFace& line, bool canonical) const {
  std::vector<Vector3<double>> coords{{0, 0, 0}, {1, 0, 0}};
  Vector3<double> normal(0, 0, 1);
  if (!canonical) {
    coords = {mVertexCoords[line.mVertexIndices[0]], mVertexCoords[line.mVertexIndices[1]]};
    normal = line.mNormal;
  }
  MeshFace record(0, 1, normal);
  if (line.mTagSet == kNoIndex && !line.hasIndexLayer11())
    return std::make_unique<Mesh>(mName, coords, std::vector<MeshFace>{record}, std::vector<MeshFace>{},
                                  defaultShaderMaterial());
  TagSetRemapper remapper(mTagSets);
  remapper.copyFaceTags(record, line);
  auto mesh = std::make_unique<Mesh>(mName, coords, std::vector<MeshFace>{record}, std::vector<MeshFace>{},
                                     defaultShaderMaterial());
  mesh->mTagSets = std::move(remapper.mTable);
  return mesh;
}

std::unique_ptr<Mesh> Mesh::extractPointAsMesh(const MeshFace& point, bool canonical) const {
  const std::vector<Vector3<double>> coords{canonical ? Vector3<double>(0, 0, 0)
                                                      : mVertexCoords[point.mVertexIndices[0]]};
  MeshFace record(0u, canonical ? Vector3<double>(0, 0, 1) : point.mNormal);
  if (point.mTagSet == kNoIndex)
    return std::make_unique<Mesh>(mName, coords, std::vector<MeshFace>{}, std::vector<MeshFace>{record},
                                  defaultShaderMaterial());
  TagSetTable tags;
  // An index past the end of the source table becomes kNoIndex instead of being looked up.
  record.mTagSet = point.mTagSet < mTagSets.size() ? tags.findOrAdd(mTagSets[point.mTagSet]) : kNoIndex;
  auto mesh = std::make_unique<Mesh>(mName, coords, std::vector<MeshFace>{}, std::vector<MeshFace>{record},
                                     defaultShaderMaterial());
  mesh->mTagSets = std::move(tags);
  return mesh;
}

// The offsets bottom and top are multiples of direction, so its length counts. Holes of the face
// are not considered.
std::unique_ptr<Mesh> Mesh::createFacePrism(uint32_t face, const Vector3<double>& direction, double bottom,
                                            double top) const {
  const IndexList& corners = mFaces[face].mVertexIndices;
  const uint32_t n = static_cast<uint32_t>(corners.size());
  std::vector<Vector3<double>> coords(2 * size_t(n));
  // Faces 0 and 1 are the two caps, both in the source corner order; face 2 + i is the side on
  // edge i.
  std::vector<MeshFace> faces(n + 2);
  for (uint32_t i = 0; i < n; ++i) {
    const Vector3<double>& p = mVertexCoords[corners[i]];
    coords[i] = p + direction * bottom;
    coords[n + i] = p + direction * top;
    faces[0].mVertexIndices.push_back(i);
    faces[1].mVertexIndices.push_back(n + i);
    // The modulo closes the ring: for a triangle and i = 2, next is 0 and the side is 5, 3, 0, 2.
    const uint32_t next = (i + 1) % n;
    faces[2 + i].mVertexIndices = {n + i, n + next, next, i};
  }
  auto mesh = std::make_unique<Mesh>(mName, coords, faces);
  mesh->updateFaceNormals();
  return mesh;
}

} // namespace util
