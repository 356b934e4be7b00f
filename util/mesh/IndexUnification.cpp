//===- util/mesh/IndexUnification.cpp - One index per corner --------------===//
#include "util/HashCombine.h"
#include "util/Mesh.h"

#include <algorithm>

namespace util {

namespace {

/// Numbers tuples of S 32-bit values in order of first appearance. The keys
/// live in one flat array (stride S) and an open-addressing table of new
/// indices finds them: no allocation per key.
class TupleNumbering {
public:
  TupleNumbering(uint32_t width, size_t expected) : mWidth(width) {
    size_t capacity = 16;
    while (capacity < 2 * expected)
      capacity *= 2;
    mSlots.assign(capacity, kNoIndex);
    mKeys.reserve(expected * width);
  }

  uint32_t size() const { return mCount; }

  /// The index of \p key, numbered next when new (\p inserted set then).
  uint32_t findOrAdd(const uint32_t* key, bool& inserted) {
    const uint64_t hash = hashOf(key);
    size_t mask = mSlots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const uint32_t index = mSlots[slot];
      if (index == kNoIndex) {
        inserted = true;
        const uint32_t fresh = mCount++;
        mKeys.insert(mKeys.end(), key, key + mWidth);
        mSlots[slot] = fresh;
        if (2 * size_t(mCount) > mSlots.size())
          grow();
        return fresh;
      }
      if (std::equal(key, key + mWidth, mKeys.data() + size_t(index) * mWidth)) {
        inserted = false;
        return index;
      }
    }
  }

private:
  uint64_t hashOf(const uint32_t* key) const {
    uint64_t hash = 0;
    for (uint32_t i = 0; i < mWidth; ++i)
      hash = hashCombine(hash, key[i]);
    return hash;
  }

  void grow() {
    std::vector<uint32_t> slots(mSlots.size() * 2, kNoIndex);
    const size_t mask = slots.size() - 1;
    for (uint32_t index = 0; index < mCount; ++index) {
      size_t slot = hashOf(mKeys.data() + size_t(index) * mWidth) & mask;
      while (slots[slot] != kNoIndex)
        slot = (slot + 1) & mask;
      slots[slot] = index;
    }
    mSlots.swap(slots);
  }

  uint32_t mWidth;
  uint32_t mCount = 0;
  std::vector<uint32_t> mKeys;
  std::vector<uint32_t> mSlots;
};

} // namespace

/// Unifies the vertex indices with the normal indices (when \p withNormals)
/// and the layers of \p uvSets; the key of a corner is (vertex, normal or
/// none, uv index or none per set).
static void unifyStreams(Mesh& mesh, bool withNormals, const IndexList& uvSets) {
  const uint32_t width = 1 + (withNormals ? 1 : 0) + static_cast<uint32_t>(uvSets.size());
  size_t room = mesh.mVertexCoords.size();
  if (withNormals)
    room = std::max(room, mesh.mVertexNormals.size());
  for (uint32_t k : uvSets)
    room = std::max(room, mesh.mUVSets[k].size());

  std::vector<Vector3<double>> coords, normals;
  std::vector<std::vector<Vector2<double>>> uvs(uvSets.size());
  coords.reserve(room);
  if (withNormals)
    normals.reserve(room);
  for (auto& set : uvs)
    set.reserve(room);

  TupleNumbering numbering(width, room);
  IndexList key(width);
  for (std::vector<MeshFace>* list : {&mesh.mFaces, &mesh.mLines, &mesh.mPoints}) {
    for (MeshFace& record : *list) {
      // Normal indices are read per corner, whatever mNormalsPerEdge says.
      const bool hasNormals = withNormals && !record.mNormalIndices.empty();
      FaceIndexLayers& layers = record.mIndexLayers;
      const uint32_t corners = record.getCornerCount();
      for (uint32_t c = 0; c < corners; ++c) {
        uint32_t w = 0;
        key[w++] = record.mVertexIndices[c];
        if (withNormals)
          key[w++] = hasNormals ? record.mNormalIndices[c] : kNoIndex;
        for (uint32_t k : uvSets)
          key[w++] = layers.hasLayer(k) ? layers.at(k, c) : kNoIndex;
        bool inserted = false;
        const uint32_t index = numbering.findOrAdd(key.data(), inserted);
        if (inserted) {
          coords.push_back(mesh.mVertexCoords[key[0]]);
          if (withNormals)
            normals.push_back(key[1] != kNoIndex ? mesh.mVertexNormals[key[1]] : Vector3<double>());
          const uint32_t first = withNormals ? 2 : 1;
          for (size_t s = 0; s < uvSets.size(); ++s) {
            const uint32_t uv = key[first + s];
            uvs[s].push_back(uv != kNoIndex ? mesh.mUVSets[uvSets[s]][uv] : Vector2<double>());
          }
        }
        record.mVertexIndices[c] = index;
        if (hasNormals)
          record.mNormalIndices[c] = index;
        for (uint32_t k : uvSets)
          if (layers.hasLayer(k))
            layers.at(k, c) = index;
      }
    }
  }
  mesh.mVertexCoords.swap(coords);
  if (withNormals)
    mesh.mVertexNormals.swap(normals);
  for (size_t s = 0; s < uvSets.size(); ++s)
    mesh.mUVSets[uvSets[s]].swap(uvs[s]);
}

void Mesh::unifyIndices(bool withNormals, bool withUVSet0) {
  mVertexLayers.clear();
  const bool useNormals = withNormals && !mVertexNormals.empty();
  const bool useUVs = withUVSet0 && !mUVSets[0].empty();
  if (!useNormals && !useUVs)
    return;
  unifyStreams(*this, useNormals, useUVs ? IndexList{0} : IndexList{});
}

void Mesh::unifyIndicesAllSets() {
  IndexList sets;
  for (uint32_t k = 0; k < kUVSetCount; ++k)
    if (!mUVSets[k].empty())
      sets.push_back(k);
  const uint32_t last = sets.empty() ? 0 : sets.back() + 1;
  mVertexLayers.clear();
  if (mVertexNormals.empty() && sets.empty())
    return;
  if (last <= 1) {
    unifyIndices(true, true);
    return;
  }
  unifyStreams(*this, !mVertexNormals.empty(), sets);
}

} // namespace util
