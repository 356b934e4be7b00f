//===- util/mesh/MeshCompaction.cpp - Merging and dropping unused data ----===//
#include "util/FaceHoleMap.h"
#include "util/Mesh.h"
#include "util/PointClustering.h"

namespace util {

namespace {

// remap starts at first: with first = 10, value 12 becomes remap[2], and values below 10 stay.
// kNoIndex is not tested for, so the layer must hold real indices throughout.
void remapLayerValues(std::vector<MeshFace>& records, uint32_t k, uint32_t first, const IndexList& remap) {
  for (MeshFace& record : records) {
    if (!record.mIndexLayers.hasLayer(k))
      continue;
    for (uint32_t i = 0; i < record.mIndexLayers.mCount; ++i) {
      uint32_t& value = record.mIndexLayers.at(k, i);
      if (value >= first)
        value = remap[value - first];
    }
  }
}

// Slot first + i receives the old element survivors[i]. For 5 values, first 2, one merged and
// survivors {2, 4}, slot 2 stays, slot 3 takes old element 4, and 4 values remain. The survivors
// must ascend, or an element would be overwritten before it is moved.
template <typename T>
void moveSurvivors(std::vector<T>& values, uint32_t first, const IndexList& survivors, uint64_t merged) {
  const size_t count = values.size() - merged;
  for (size_t k = first; k < count; ++k)
    values[k] = values[survivors[k - first]];
  values.resize(count);
  values.shrink_to_fit();
}

} // namespace

// Picks the one list that the compaction methods work on and that the material starts count in:
// points before lines before faces. An empty mesh gives the empty face list.
std::vector<MeshFace>& Mesh::primitiveList() {
  return !mPoints.empty() ? mPoints : (!mLines.empty() ? mLines : mFaces);
}

// Normals below first are neither merged nor moved. The records are renumbered with the final
// positions in remap, which agree with where moveSurvivors then puts the elements, so both steps
// belong together.
uint64_t Mesh::mergeNormals(double tolerance, uint32_t first) {
  IndexList remap, survivors;
  const uint64_t merged = mergeClosePoints(mVertexNormals, remap, survivors, tolerance, first);
  if (merged == 0)
    return 0;
  for (std::vector<MeshFace>* list : {&mFaces, &mPoints, &mLines})
    for (MeshFace& record : *list)
      for (uint32_t& n : record.mNormalIndices)
        if (n >= first)
          n = remap[n - first];
  moveSurvivors(mVertexNormals, first, survivors, merged);
  return merged;
}

uint64_t Mesh::mergeUVs(uint32_t k, double tolerance, uint32_t first) {
  std::vector<Vector2<double>>& set = mUVSets[k];
  if (set.empty() || first >= set.size())
    return 0;
  // The uvs are lifted to z = 0 so that the clustering for 3D points serves them too; their
  // distances stay the same.
  std::vector<Vector3<double>> points;
  points.reserve(set.size());
  for (const Vector2<double>& uv : set)
    points.emplace_back(uv.x, uv.y, 0.0);
  IndexList remap, survivors;
  const uint64_t merged = mergeClosePoints(points, remap, survivors, tolerance, first);
  if (merged == 0)
    return 0;
  for (std::vector<MeshFace>* list : {&mFaces, &mPoints, &mLines})
    remapLayerValues(*list, k, first, remap);
  moveSurvivors(set, first, survivors, merged);
  return merged;
}

// Closes the gaps left by records without corners and adjusts what refers to records by position:
// the material starts and the hole groups. If given, removed receives the old indices of the
// dropped records in ascending order.
void Mesh::removeEmptyFaces(IndexList* removed) {
  std::vector<MeshFace>& list = primitiveList();
  if (removed)
    removed->clear();
  const bool hasHoles = !mHoles.empty();
  std::vector<HoleGroup> groups;
  // The groups must be read while mHoles still matches the old numbering; they are renumbered at
  // the end, once newIndex is complete.
  if (hasHoles)
    groups = buildHoleGroups(mHoles);
  // Old -> new record index (kNoIndex for dropped ones); hole groups are
  // renumbered once through it instead of once per dropped record.
  std::vector<uint32_t> newIndex(list.size(), kNoIndex);
  const IndexList oldStarts = mMaterialStarts;
  size_t w = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].mVertexIndices.empty()) {
      if (removed)
        removed->push_back(static_cast<uint32_t>(i));
      continue;
    }
    if (w < i)
      list[w] = std::move(list[i]);
    newIndex[i] = static_cast<uint32_t>(w);
    ++w;
  }
  const size_t dropped = list.size() - w;
  // Every start moves down by the records dropped before it (all equal
  // starts alike, so empty runs stay in place).
  if (dropped > 0) {
    // One walk serves all starts, since i and the tally carry on from start to start; this needs
    // ascending starts. With records 1 and 4 dropped, starts {0, 4, 6} become {0, 3, 4}.
    size_t droppedBefore = 0, i = 0;
    for (size_t m = 0; m < mMaterialStarts.size(); ++m) {
      for (; i < oldStarts[m] && i < newIndex.size(); ++i)
        droppedBefore += newIndex[i] == kNoIndex;
      mMaterialStarts[m] = static_cast<uint32_t>(oldStarts[m] - droppedBefore);
    }
  }
  if (dropped > 0 && mMaterialStarts.size() >= 2) {
    bool rebuild = false;
    // A start equal to the one before, or not below w, means that a run has lost all its records.
    for (size_t l = 1; l < mMaterialStarts.size(); ++l)
      rebuild = rebuild || mMaterialStarts[l] == mMaterialStarts[l - 1] || mMaterialStarts[l] >= w;
    if (rebuild) {
      std::vector<Material> materials;
      IndexList starts;
      // Of equal starts the last wins, because the runs before it are empty, and neighbours that
      // now have equal materials join. For materials {A, B, A} with starts {0, 3, 3}, B is dropped
      // and the second A joins the first, which leaves a single material.
      for (size_t m = 0; m < mMaterialStarts.size(); ++m) {
        if (mMaterialStarts[m] >= w)
          break;
        if (m + 1 < mMaterialStarts.size() && mMaterialStarts[m] == mMaterialStarts[m + 1])
          continue;
        if (!materials.empty() && mMaterials[m] == materials.back())
          continue;
        starts.push_back(mMaterialStarts[m]);
        materials.push_back(mMaterials[m]);
      }
      // A single material is stored as mMaterial with empty run lists, the form the other methods
      // expect.
      if (materials.size() == 1) {
        const Material only = materials[0];
        setMaterial(only);
      } else {
        mMaterials.swap(materials);
        mMaterialStarts.swap(starts);
      }
    }
  }
  list.resize(w);
  invalidateCaches();
  if (hasHoles) {
    // Dropped records map to kNoIndex. Values outside the list, kNoIndex among them, pass through
    // unchanged.
    auto renumber = [&newIndex](uint32_t old) { return old < newIndex.size() ? newIndex[old] : old; };
    for (HoleGroup& group : groups) {
      group.mNewOuter = renumber(group.mOuter);
      for (size_t p = 0; p < group.mHoles.size(); ++p)
        group.mNewHoles[p] = renumber(group.mHoles[p]);
    }
    writeHoleGroups(groups, mHoles);
  }
  if (dropped > 15)
    list.shrink_to_fit();
}

// Drops vertices that no record of primitiveList() uses and returns how many. Vertex layers and
// the optional selection are compacted in step with the coordinates. Corner indices must be below
// the vertex count, since they are used directly as bit positions.
uint64_t Mesh::removeUnusedVertices(boost::dynamic_bitset<uint32_t>* selection) {
  const size_t n = mVertexCoords.size();
  if (n == 0)
    return 0;
  if (mFaces.empty() && mLines.empty() && mPoints.empty()) {
    mVertexCoords.clear();
    mVertexLayers.clear();
    invalidateCaches();
    if (selection)
      selection->clear();
    return n;
  }
  std::vector<MeshFace>& list = primitiveList();
  boost::dynamic_bitset<uint32_t> used(n);
  for (const MeshFace& record : list)
    for (uint32_t v : record.mVertexIndices)
      used.set(v);
  if (used.all())
    return 0;
  std::vector<uint32_t> newIndex(n, kNoIndex);
  std::vector<Vector3<double>> coords;
  coords.reserve(used.count());
  for (size_t j = 0; j < n; ++j) {
    if (!used[j])
      continue;
    const size_t i = coords.size();
    newIndex[j] = static_cast<uint32_t>(i);
    coords.push_back(mVertexCoords[j]);
    // The write position i never passes the read position j, so the bits can move down in place.
    if (selection && j < selection->size() && i < selection->size())
      (*selection)[i] = (*selection)[j];
  }
  const size_t kept = coords.size();
  for (IndexList& layer : mVertexLayers) {
    if (layer.empty())
      continue;
    size_t i = 0;
    for (size_t j = 0; j < n && j < layer.size(); ++j)
      if (used[j])
        layer[i++] = layer[j];
    layer.resize(kept);
  }
  invalidateCaches();
  mVertexCoords.swap(coords);
  if (selection && selection->size() > kept)
    selection->resize(kept);
  for (MeshFace& record : list)
    for (uint32_t& v : record.mVertexIndices)
      v = newIndex[v];
  return n - kept;
}

// Same scheme as removeUnusedVertices: mark, compact, renumber. Records without normal indices
// mark nothing; the indices that exist must be real ones, as kNoIndex is not skipped here.
uint64_t Mesh::removeUnusedNormals() {
  const size_t n = mVertexNormals.size();
  if (n == 0)
    return 0;
  if (mFaces.empty() && mLines.empty() && mPoints.empty()) {
    mVertexNormals.clear();
    return n;
  }
  std::vector<MeshFace>& list = primitiveList();
  boost::dynamic_bitset<uint32_t> used(n);
  for (const MeshFace& record : list)
    for (uint32_t i : record.mNormalIndices)
      used.set(i);
  if (used.all())
    return 0;
  std::vector<uint32_t> newIndex(n, kNoIndex);
  std::vector<Vector3<double>> normals;
  normals.reserve(used.count());
  for (size_t j = 0; j < n; ++j)
    if (used[j]) {
      newIndex[j] = static_cast<uint32_t>(normals.size());
      normals.push_back(mVertexNormals[j]);
    }
  mVertexNormals.swap(normals);
  for (MeshFace& record : list)
    for (uint32_t& i : record.mNormalIndices)
      i = newIndex[i];
  return n - mVertexNormals.size();
}

uint64_t Mesh::removeUnusedUVs(uint32_t k) {
  std::vector<Vector2<double>>& set = mUVSets[k];
  const size_t m = set.size();
  if (m == 0)
    return 0;
  boost::dynamic_bitset<uint32_t> used(m);
  for (const MeshFace& face : mFaces)
    if (face.mIndexLayers.hasLayer(k))
      for (uint32_t i = 0; i < face.mIndexLayers.mCount; ++i)
        used.set(face.mIndexLayers.at(k, i));
  if (used.all())
    return 0;
  IndexList newIndex(m, kNoIndex);
  std::vector<Vector2<double>> kept;
  kept.reserve(used.count());
  for (size_t j = 0; j < m; ++j)
    if (used[j]) {
      newIndex[j] = static_cast<uint32_t>(kept.size());
      kept.push_back(set[j]);
    }
  set.swap(kept);
  // Only now do the faces get their new numbers, as the marking above needed the old ones. Each
  // value in layer k was marked as used, so none turns into kNoIndex.
  remapLayerValues(mFaces, k, 0, newIndex);
  return m - set.size();
}

uint64_t Mesh::removeUnusedTagSets() {
  const size_t n = mTagSets.size();
  if (n == 0)
    return 0;
  std::vector<MeshFace>& list = primitiveList();
  boost::dynamic_bitset<uint32_t> used(n);
  // Unlike vertex or normal indices, a tag index may be kNoIndex, so both the marking and the
  // renumbering have to skip it.
  auto mark = [&used](uint32_t t) {
    if (t != kNoIndex)
      used.set(t);
  };
  for (const MeshFace& record : list) {
    mark(record.mTagSet);
    for (uint32_t k : {FaceIndexLayers::kEdgeTagLayer, FaceIndexLayers::kVertexTagLayer})
      if (record.mIndexLayers.hasLayer(k))
        for (uint32_t i = 0; i < record.mIndexLayers.mCount; ++i)
          mark(record.mIndexLayers.at(k, i));
  }
  if (used.all())
    return 0;
  IndexList newIndex(n, kNoIndex);
  std::vector<TagSet> sets;
  for (size_t j = 0; j < n; ++j)
    if (used[j]) {
      // This number must match the position the set gets when the table is rebuilt below, so sets
      // are collected and added in the same order.
      newIndex[j] = static_cast<uint32_t>(sets.size());
      sets.push_back(mTagSets[j]);
    }
  // Distinct sets stay distinct, so findOrAdd appends each in order.
  TagSetTable table;
  for (const TagSet& set : sets)
    table.findOrAdd(set);
  mTagSets = std::move(table);
  for (MeshFace& record : list) {
    if (record.mTagSet != kNoIndex)
      record.mTagSet = newIndex[record.mTagSet];
    for (uint32_t k : {FaceIndexLayers::kEdgeTagLayer, FaceIndexLayers::kVertexTagLayer})
      if (record.mIndexLayers.hasLayer(k))
        for (uint32_t i = 0; i < record.mIndexLayers.mCount; ++i) {
          uint32_t& value = record.mIndexLayers.at(k, i);
          if (value != kNoIndex)
            value = newIndex[value];
        }
  }
  return n - sets.size();
}

void Mesh::deleteHoles(IndexList* removed) {
  if (!mHoles.empty()) {
    const FaceHoleMap holes(mHoles);
    // The faces are only emptied here, so the indices from the map stay valid throughout the loop.
    // The calls below then close the gaps, and they run even without holes, so other empty faces
    // go too.
    for (const auto& entry : holes.mOuterOf) {
      MeshFace& face = mFaces[entry.first];
      face.mVertexIndices.clear();
      face.mNormalIndices.clear();
      face.mIndexLayers = FaceIndexLayers();
      face.mTagSet = kNoIndex;
    }
  }
  removeEmptyFaces(removed);
  removeUnusedVertices(nullptr);
}

// Works on a bare list and keeps the order of the records. Nothing that refers to them by index is
// adjusted, so for the lists of a mesh with holes or material runs removeEmptyFaces() is needed.
void removeEmptyFaceRecords(std::vector<MeshFace>& faces) {
  size_t w = 0;
  for (size_t i = 0; i < faces.size(); ++i)
    if (!faces[i].mVertexIndices.empty()) {
      if (w < i)
        faces[w] = std::move(faces[i]);
      ++w;
    }
  faces.resize(w);
}

} // namespace util
