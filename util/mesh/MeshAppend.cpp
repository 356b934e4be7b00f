//===- util/mesh/MeshAppend.cpp - Growing a mesh: append, vertices, uvs ---===//
#include "util/FaceHoleMap.h"
#include "util/Mesh.h"

#include "SameMaterial.h"

#include <algorithm>
#include <stdexcept>

namespace util {

namespace {

// Indices are 32-bit with kNoIndex reserved: a mesh never reaches it.
void checkVertexCount(uint64_t count) {
  // The count arrives as 64 bits, so a sum such as V0 + coords.size() cannot wrap before it is
  // compared. Both callers check before they change any list, so a throw leaves the mesh as it
  // was.
  if (count >= kNoIndex)
    throw std::length_error("util::Mesh: too many vertices");
}

// Rewrites the values of layer k in place through remap. kNoIndex means "no tag set" and passes
// through; any other value must be below remap.size(), since there is no bounds check.
void mapTagLayer(FaceIndexLayers& layers, uint32_t k, const std::vector<uint32_t>& remap) {
  if (!layers.hasLayer(k))
    return;
  for (uint32_t i = 0; i < layers.mCount; ++i) {
    uint32_t& value = layers.at(k, i);
    if (value != kNoIndex)
      value = remap[value];
  }
}

uint32_t mapTagSet(uint32_t tagSet, const std::vector<uint32_t>& remap) {
  return tagSet == kNoIndex ? kNoIndex : remap[tagSet];
}

// Room for \p extra more items, growing geometrically: a mesh that many
// small meshes are appended to one by one must not be moved each time.
template <typename T> void reserveToAppend(std::vector<T>& items, size_t extra) {
  // With 100 items at capacity 100 and 4 more to come, needed is 104 and the capacity becomes 200,
  // so the next 96 items cause no move. A plain reserve(104) would move the list again at the next
  // append.
  const size_t needed = items.size() + extra;
  if (needed > items.capacity())
    items.reserve(std::max(needed, 2 * items.capacity()));
}

} // namespace

// Takes the arrays over without copying elements; afterwards the caller's vectors hold what the
// new mesh had in those members. The uv sets are padded last because other methods index
// mUVSets[k] with no size check.
std::unique_ptr<Mesh> Mesh::createBySwapping(const std::string& name, std::vector<Vector3<double>>& coords,
                                             std::vector<Vector3<double>>& normals,
                                             std::vector<std::vector<Vector2<double>>>& uvSets,
                                             std::vector<MeshFace>& faces, const Material& material, IndexList& holes) {
  auto mesh = std::make_unique<Mesh>(name, material);
  mesh->mVertexCoords.swap(coords);
  mesh->mVertexNormals.swap(normals);
  mesh->mUVSets.swap(uvSets);
  mesh->mFaces.swap(faces);
  mesh->mHoles.swap(holes);
  mesh->padUVSets();
  return mesh;
}

// Hands the members of the source to appendArrays, which reads its arguments while it grows this
// mesh. They must therefore not be this mesh's own lists, hence the copy, for which the recursion
// ends after one level.
void Mesh::append(const Mesh& other, bool appendMaterials, bool flip) {
  if (&other == this) {
    // The lists grow while the source is read: read a copy instead.
    const Mesh copy(other);
    append(copy, appendMaterials, flip);
    return;
  }
  appendArrays(other.mVertexCoords, other.mVertexNormals, other.mUVSets, other.mFaces, other.mPoints, other.mLines,
               other.mHoles, other.mVertexLayers, other.mMaterial, other.mMaterials, other.mMaterialStarts,
               other.mTagSets, appendMaterials, flip);
}

// Appends raw arrays in numbered steps whose order matters: offsets are taken before the lists
// grow, and the flip comes last, when everything from the source is in place. Source records are
// copied and then renumbered, so the source itself stays unchanged.
void Mesh::appendArrays(const std::vector<Vector3<double>>& coords, const std::vector<Vector3<double>>& normals,
                        const std::vector<std::vector<Vector2<double>>>& uvSets, const std::vector<MeshFace>& faces,
                        const std::vector<MeshFace>& points, const std::vector<MeshFace>& lines, const IndexList& holes,
                        const std::vector<IndexList>& vertexLayers, const Material& material,
                        const std::vector<Material>& materials, const IndexList& materialStarts,
                        const TagSetTable& tagSets, bool appendMaterials, bool flip) {
  // Sizes before the append serve as offsets for source indices: with 8 vertices in the target,
  // source vertex 2 becomes 10. L0 and P0 are needed in step 12, when the lists have already
  // grown.
  const uint32_t F0 = static_cast<uint32_t>(mFaces.size());
  const uint32_t V0 = static_cast<uint32_t>(mVertexCoords.size());
  const uint32_t N0 = static_cast<uint32_t>(mVertexNormals.size());
  const uint32_t L0 = static_cast<uint32_t>(mLines.size());
  const uint32_t P0 = static_cast<uint32_t>(mPoints.size());
  checkVertexCount(uint64_t(V0) + coords.size());
  // The source may bring fewer than kUVSetCount sets; a null result stands for a set it does not
  // have.
  auto sourceSet = [&uvSets](uint32_t k) -> const std::vector<Vector2<double>>* {
    return k < uvSets.size() ? &uvSets[k] : nullptr;
  };

  // 1. Holes, renumbered past the target's faces.
  for (uint32_t entry : holes)
    mHoles.push_back(entry == kNoIndex ? kNoIndex : entry + F0);

  // 2. A uv set only the source has: the target's faces share one (0, 0).
  for (uint32_t k = 0; k < kUVSetCount; ++k) {
    const auto* set = sourceSet(k);
    if (!mUVSets[k].empty() || !set || set->empty())
      continue;
    // This entry must exist before step 3 measures the sets. The offset for set k is then 1, so
    // source uv 0 becomes 1 and index 0 stays with the target's old faces.
    mUVSets[k].emplace_back(0.0, 0.0);
    for (MeshFace& face : mFaces)
      face.mIndexLayers.fillLayer(k, face.getCornerCount(), 0);
  }
  // 3.
  bool hasSet[kUVSetCount];
  uint32_t uvOffset[kUVSetCount];
  for (uint32_t k = 0; k < kUVSetCount; ++k) {
    // True if the target had the set or step 2 has just started it. A source face without layer k
    // then needs a filler in step 9, so that faces with and without uvs do not mix within one set.
    hasSet[k] = !mUVSets[k].empty();
    uvOffset[k] = static_cast<uint32_t>(mUVSets[k].size());
  }

  // 4.
  mVertexCoords.insert(mVertexCoords.end(), coords.begin(), coords.end());
  const uint32_t V1 = static_cast<uint32_t>(mVertexCoords.size());

  // 5. Per-vertex layer 0; other non-empty layers keep one value per vertex.
  const bool targetLayer0 = !mVertexLayers.empty() && !mVertexLayers[0].empty();
  // Layer 0 is built if either side has it, and vertices without a value get kNoIndex. With 3
  // target vertices lacking the layer and source values {5, 6}, the result is three times
  // kNoIndex, then 5, 6. The first resize puts the source values at V0; the second fills up to V1
  // if the source layer is shorter.
  if (targetLayer0 || !vertexLayers.empty()) {
    if (mVertexLayers.empty())
      mVertexLayers.resize(1);
    IndexList& layer0 = mVertexLayers[0];
    if (!vertexLayers.empty()) {
      layer0.resize(V0, kNoIndex);
      layer0.insert(layer0.end(), vertexLayers[0].begin(), vertexLayers[0].end());
    }
    layer0.resize(V1, kNoIndex);
  }
  for (size_t j = 1; j < mVertexLayers.size(); ++j)
    if (!mVertexLayers[j].empty())
      mVertexLayers[j].resize(V1, kNoIndex);

  // 6. Normals.
  enum class Normals { kNone, kOffset, kPerSourceFace, kKeep } mode = Normals::kNone;
  uint32_t normalOffset = 0;
  uint32_t sourceNormalsStart = static_cast<uint32_t>(mVertexNormals.size());
  if (F0 > 0) {
    if (N0 == 0 && !normals.empty()) {
      // Only the source has normals, so each old face gets one of its own, shared by its corners
      // and negated for holes. With 6 target faces these fill slots 0 to 5, and source normal 1
      // becomes 7. Step 1 has already added the source's holes to mHoles, but they are numbered
      // from F0 up and do not touch these faces.
      const FaceHoleMap targetHoles(mHoles);
      for (uint32_t i = 0; i < F0; ++i) {
        MeshFace& face = mFaces[i];
        const uint32_t index = static_cast<uint32_t>(mVertexNormals.size());
        mVertexNormals.push_back(targetHoles.isHole(i) ? -face.mNormal : face.mNormal);
        face.mNormalIndices.assign(face.getCornerCount(), index);
      }
      normalOffset = sourceNormalsStart = static_cast<uint32_t>(mVertexNormals.size());
      mVertexNormals.insert(mVertexNormals.end(), normals.begin(), normals.end());
      mode = Normals::kOffset;
    } else if (N0 > 0 && normals.empty()) {
      // Only the target has normals. Source face j gets its normal at slot N0 + j, a position step
      // 9 relies on, so nothing else may be pushed in between.
      const FaceHoleMap sourceHoles(holes);
      for (uint32_t j = 0; j < faces.size(); ++j)
        mVertexNormals.push_back(sourceHoles.isHole(j) ? -faces[j].mNormal : faces[j].mNormal);
      mode = Normals::kPerSourceFace;
    } else if (N0 > 0) {
      mVertexNormals.insert(mVertexNormals.end(), normals.begin(), normals.end());
      normalOffset = N0;
      mode = Normals::kOffset;
    }
  } else if (!normals.empty()) {
    // Without faces in the target the source's list replaces the target's, so the source indices
    // hold without an offset.
    mVertexNormals = normals;
    sourceNormalsStart = 0;
    mode = Normals::kKeep;
  }

  // 7.
  for (uint32_t k = 0; k < kUVSetCount; ++k)
    if (const auto* set = sourceSet(k))
      mUVSets[k].insert(mUVSets[k].end(), set->begin(), set->end());

  // 8. Tag sets.
  std::vector<uint32_t> remap;
  const bool remapTags = !tagSets.empty();
  if (remapTags) {
    remap.resize(tagSets.size());
    // An empty table takes over the source's table whole, and the indices map to themselves.
    // Otherwise equal sets are shared: target {B} and source {A, B} give the table {B, A} and
    // remap {1, 0}.
    if (mTagSets.empty()) {
      mTagSets = tagSets;
      for (uint32_t t = 0; t < remap.size(); ++t)
        remap[t] = t;
    } else {
      for (uint32_t t = 0; t < remap.size(); ++t)
        remap[t] = mTagSets.findOrAdd(tagSets[t]);
    }
  }

  // 9. Faces.
  reserveToAppend(mFaces, faces.size());
  // The room reserved above keeps mFaces from moving during this loop. Each face is copied first
  // and then renumbered in its new place.
  for (uint32_t j = 0; j < faces.size(); ++j) {
    mFaces.push_back(faces[j]);
    MeshFace& face = mFaces.back();
    for (uint32_t& v : face.mVertexIndices)
      v += V0;
    if (mode == Normals::kOffset)
      for (uint32_t& n : face.mNormalIndices)
        n += normalOffset;
    else if (mode == Normals::kPerSourceFace)
      face.mNormalIndices.assign(face.getCornerCount(), N0 + j);
    for (uint32_t k = 0; k < kUVSetCount; ++k) {
      if (face.mIndexLayers.hasLayer(k)) {
        // The values of all layers share one array; blockStart gives where layer k begins in it,
        // and the mCount entries from there belong to that layer.
        const uint32_t start = face.mIndexLayers.blockStart(k);
        for (uint32_t i = 0; i < face.mIndexLayers.mCount; ++i)
          face.mIndexLayers.mValues[start + i] += uvOffset[k];
      } else if (hasSet[k]) {
        // Step 7 has already added the source's uvs, so this filler (0, 0) lands behind them and
        // leaves uvOffset valid. Each such face gets one entry, shared by its corners.
        const uint32_t index = static_cast<uint32_t>(mUVSets[k].size());
        mUVSets[k].emplace_back(0.0, 0.0);
        face.mIndexLayers.fillLayer(k, face.getCornerCount(), index);
      }
    }
    if (remapTags) {
      face.mTagSet = mapTagSet(face.mTagSet, remap);
      mapTagLayer(face.mIndexLayers, FaceIndexLayers::kEdgeTagLayer, remap);
      mapTagLayer(face.mIndexLayers, FaceIndexLayers::kVertexTagLayer, remap);
    }
  }
  // 10, 11. Points, then lines.
  for (const MeshFace& point : points) {
    mPoints.push_back(point);
    for (uint32_t& v : mPoints.back().mVertexIndices)
      v += V0;
    if (remapTags)
      mPoints.back().mTagSet = mapTagSet(point.mTagSet, remap);
  }
  for (const MeshFace& line : lines) {
    mLines.push_back(line);
    MeshFace& record = mLines.back();
    for (uint32_t& v : record.mVertexIndices)
      v += V0;
    if (remapTags) {
      record.mTagSet = mapTagSet(line.mTagSet, remap);
      mapTagLayer(record.mIndexLayers, FaceIndexLayers::kVertexTagLayer, remap);
    }
  }

  // 12. Material runs.
  if (appendMaterials && !(points.empty() && lines.empty() && faces.empty())) {
    // Run starts count records of one list, chosen in the same order as in primitiveList():
    // points, then lines, then faces. K is where the appended records begin there, and 0 means the
    // target had none, so the source's materials are taken over whole.
    const uint32_t K = P0 != 0 ? P0 : (L0 != 0 ? L0 : F0);
    if (K == 0) {
      mMaterial = material;
      mMaterials = materials;
      mMaterialStarts = materialStarts;
    } else if (mMaterials.empty() && materials.empty()) {
      // An empty mMaterials means that mMaterial covers all records. If both sides are so and the
      // values agree, nothing changes; otherwise 10 target faces in A plus a source in B give {A,
      // B} with starts {0, 10}.
      if (!sameOwnValues(mMaterial, material)) {
        mMaterials = {mMaterial, material};
        mMaterialStarts = {0, K};
      }
    } else if (mMaterials.empty()) {
      mMaterials.push_back(mMaterial);
      mMaterialStarts.push_back(0);
      // If the source's first run has the target's material, it continues that run and is skipped.
      // For 10 target faces in A and source runs A from 0 and B from 4, the result is A from 0 and
      // B from 14. The branches below join runs in the same way at the target's last material.
      const size_t s = sameOwnValues(materials[0], mMaterial) ? 1 : 0;
      for (size_t e = s; e < materials.size(); ++e) {
        mMaterials.push_back(materials[e]);
        mMaterialStarts.push_back(K + materialStarts[e]);
      }
    } else if (materials.empty()) {
      if (!sameOwnValues(material, mMaterials.back())) {
        mMaterials.push_back(material);
        mMaterialStarts.push_back(K);
      }
    } else {
      const size_t s = sameOwnValues(materials[0], mMaterials.back()) ? 1 : 0;
      for (size_t e = s; e < materials.size(); ++e) {
        mMaterials.push_back(materials[e]);
        mMaterialStarts.push_back(K + materialStarts[e]);
      }
    }
  }

  // 13. Flip what came from the source.
  if (flip) {
    // Faces from F0 on are the source's. Normals are negated once each through their own list, not
    // through the faces, because several corners may share one. sourceNormalsStart lies behind any
    // normals step 6 made for the target, so those keep their direction.
    for (size_t f = F0; f < mFaces.size(); ++f)
      mFaces[f].reverse();
    if (mode != Normals::kNone)
      for (size_t n = sourceNormalsStart; n < mVertexNormals.size(); ++n)
        mVertexNormals[n] = -mVertexNormals[n];
  }
  invalidateCaches();
}

// Empty run lists are what makes mMaterial count for the whole mesh. They are cleared before the
// argument is read, so it must not refer to an element of mMaterials.
void Mesh::setMaterial(const Material& material) {
  mMaterials.clear();
  mMaterialStarts.clear();
  mMaterial = material;
}

void Mesh::setMaterials(const std::vector<Material>& materials, const IndexList& starts) {
  if (materials.size() == 1) {
    // The argument may be mMaterials itself, which setMaterial clears before it reads the
    // material, so the element is copied first.
    const Material only = materials[0];
    setMaterial(only);
    return;
  }
  if (&materials != &mMaterials)
    mMaterials = materials;
  if (&starts != &mMaterialStarts)
    mMaterialStarts = starts;
}

// Returns the index of the new vertex. Layers in use get kNoIndex to keep one value per vertex;
// empty ones stay empty, which marks them as absent.
uint32_t Mesh::addVertex(const Vector3<double>& p) {
  checkVertexCount(uint64_t(mVertexCoords.size()) + 1);
  mVertexCoords.push_back(p);
  for (IndexList& layer : mVertexLayers)
    if (!layer.empty())
      layer.push_back(kNoIndex);
  return static_cast<uint32_t>(mVertexCoords.size() - 1);
}

// Layers below j that did not exist are created empty and so count as absent. The values should
// have one entry per vertex, as the length is not checked.
void Mesh::setVertexLayer(uint32_t j, const IndexList& values) {
  if (mVertexLayers.size() < size_t(j) + 1)
    mVertexLayers.resize(size_t(j) + 1);
  mVertexLayers[j] = values;
}

void Mesh::removeVertexLayer(uint32_t j) {
  if (j >= mVertexLayers.size())
    return;
  // The layer is emptied rather than erased, so later layers keep their numbers. Once all are
  // empty the whole list goes, because appendArrays takes a non-empty list as a sign that there is
  // layer data.
  mVertexLayers[j].clear();
  for (const IndexList& layer : mVertexLayers)
    if (!layer.empty())
      return;
  mVertexLayers.clear();
}

// Replaces set k with one uv per face corner and shares none: a first face with 4 corners uses 0
// to 3, and the next starts at 4. Faces without corners lose all their index layers.
void Mesh::projectUVs(uint32_t k, const Matrix<double>& transform) {
  std::vector<Vector2<double>>& set = mUVSets[k];
  set.clear();
  for (MeshFace& face : mFaces) {
    const uint32_t n = face.getCornerCount();
    if (n == 0) {
      face.mIndexLayers = FaceIndexLayers();
      continue;
    }
    face.mIndexLayers.addLayer(k, n);
    for (uint32_t j = 0; j < n; ++j) {
      Vector3<double> q;
      transform.transformPoint(q, mVertexCoords[face.mVertexIndices[j]]);
      face.mIndexLayers.at(k, j) = static_cast<uint32_t>(set.size());
      // Flattens the transformed point by folding z into u: (3, 2, 1) gives the uv (2, 2).
      set.emplace_back(q.x - q.z, q.y);
    }
  }
}

void Mesh::offsetUVSet(uint32_t k, double du, double dv) {
  for (Vector2<double>& uv : mUVSets[k])
    uv = Vector2<double>(uv.x + du, uv.y + dv);
}

// Scales about (0, 0), so the order with offsetUVSet matters: u = 1 offset by 1 and then scaled by
// 2 gives 4, the other way round 3.
void Mesh::scaleUVSet(uint32_t k, double su, double sv) {
  for (Vector2<double>& uv : mUVSets[k])
    uv = Vector2<double>(uv.x * su, uv.y * sv);
}

// Bit k of mMask tells whether a face has layer k; for mask 101 in binary, layers 0 and 2 are
// present. Faces without the bit are left alone, and the other sets keep their numbers.
void Mesh::deleteUVSet(uint32_t k) {
  mUVSets[k].clear();
  for (MeshFace& face : mFaces)
    if ((face.mIndexLayers.mMask >> k) & 1u)
      face.mIndexLayers.removeLayer(k);
}

int Mesh::getMeshType() const {
  if (!mFaces.empty())
    return 1;
  if (!mLines.empty())
    return 2;
  return mPoints.empty() ? 0 : 3;
}

} // namespace util
