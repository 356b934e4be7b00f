//===- util/mesh/ConnectedComponents.cpp - Pieces of a mesh ---------------===//
//
// Pieces are found with a union-find over the joining rules, which gives the
// same pieces as a breadth-first walk: a piece's label is the rank of its
// lowest record, and its records are taken in index order, so the walk's
// visiting order is not observable. Each piece is compacted on its own
// (vertices, normals and uvs renumbered in ascending old order, as the
// compaction of a full copy would), so the work stays near-linear in the
// size of the mesh however many pieces it has.
//
//===----------------------------------------------------------------------===//
#include "util/FaceHoleMap.h"
#include "util/Mesh.h"
#include "util/MeshEdges.h"
#include "util/UnionFind.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <numeric>

namespace util {

namespace {

const std::vector<MeshFace>& consideredRecords(const Mesh& mesh) {
  if (!mesh.mPoints.empty())
    return mesh.mPoints;
  if (!mesh.mLines.empty())
    return mesh.mLines;
  return mesh.mFaces;
}

// Faces join across an edge that at most two face sides run along.
void joinAcrossEdges(const std::vector<MeshFace>& faces, UnionFind& sets) {
  std::vector<std::pair<uint64_t, uint32_t>> sides;
  size_t corners = 0;
  for (const MeshFace& f : faces)
    corners += f.mVertexIndices.size();
  sides.reserve(corners);
  for (size_t i = 0; i < faces.size(); ++i) {
    const IndexList& v = faces[i].mVertexIndices;
    for (size_t j = 0; j < v.size(); ++j)
      sides.emplace_back(edgeKey(v[j], v[(j + 1) % v.size()]), static_cast<uint32_t>(i));
  }
  std::sort(sides.begin(), sides.end());
  for (size_t a = 0; a < sides.size();) {
    size_t b = a + 1;
    while (b < sides.size() && sides[b].first == sides[a].first)
      ++b;
    if (b - a == 2)
      sets.join(sides[a].second, sides[a + 1].second);
    a = b;
  }
}

// Holes join their outer face: a hole its (last named) outer face, an
// outer face that is not a hole itself every hole listed for it.
void joinHoles(const FaceHoleMap& holes, UnionFind& sets) {
  for (const auto& entry : holes.mOuterOf)
    sets.join(entry.first, entry.second);
  for (const auto& entry : holes.mHolesOf)
    if (!holes.isHole(entry.first))
      for (uint32_t h : entry.second)
        sets.join(entry.first, h);
}

// Renumbers the indices a piece uses in ascending old order; \p slot is a
// scratch array over the old indices, all kNoIndex between calls.
class Compactor {
public:
  explicit Compactor(size_t n) : mSlot(n, kNoIndex) {}

  void use(uint32_t i) {
    if (i < mSlot.size() && mSlot[i] == kNoIndex) {
      mSlot[i] = 0;
      mUsed.push_back(i);
    }
  }
  /// Sorts the used indices and numbers them.
  template <typename T> std::vector<T> take(const std::vector<T>& values) {
    std::sort(mUsed.begin(), mUsed.end());
    std::vector<T> out;
    out.reserve(mUsed.size());
    for (uint32_t i : mUsed) {
      mSlot[i] = static_cast<uint32_t>(out.size());
      out.push_back(values[i]);
    }
    return out;
  }
  uint32_t map(uint32_t i) const { return i < mSlot.size() ? mSlot[i] : i; }
  void reset() {
    for (uint32_t i : mUsed)
      mSlot[i] = kNoIndex;
    mUsed.clear();
  }

private:
  std::vector<uint32_t> mSlot;
  std::vector<uint32_t> mUsed;
};

void dropNormalsAndUVLayers(MeshFace& record) {
  record.mNormalIndices.clear();
  for (uint32_t k = 0; k < FaceIndexLayers::kUVLayerCount; ++k)
    if (record.mIndexLayers.hasLayer(k))
      record.mIndexLayers.removeLayer(k);
}

} // namespace

void Mesh::buildVertexRecordMap(VertexRecordMap& out, const FaceHoleMap* holes,
                                const boost::dynamic_bitset<uint32_t>* filter) const {
  out.assign(mVertexCoords.size(), IndexList());
  const std::vector<MeshFace>& records = consideredRecords(*this);
  for (size_t r = 0; r < records.size(); ++r) {
    if (holes != nullptr && holes->isHole(static_cast<uint32_t>(r)))
      continue;
    for (uint32_t v : records[r].mVertexIndices)
      if (v < out.size() && (filter == nullptr || (v < filter->size() && filter->test(v))))
        out[v].push_back(static_cast<uint32_t>(r));
  }
}

void Mesh::splitConnectedComponents(std::vector<std::unique_ptr<Mesh>>& out) const {
  const std::vector<MeshFace>& records = consideredRecords(*this);
  const size_t m = records.size();
  if (m < 2)
    return;
  const bool faces = &records == &mFaces;
  const bool points = &records == &mPoints;

  UnionFind sets(m);
  std::unique_ptr<FaceHoleMap> holes;
  if (faces) {
    joinAcrossEdges(records, sets);
    if (!mHoles.empty()) {
      holes = std::make_unique<FaceHoleMap>(mHoles);
      joinHoles(*holes, sets);
    }
  } else {
    VertexRecordMap users;
    buildVertexRecordMap(users, nullptr, nullptr);
    for (const IndexList& list : users)
      if (points || list.size() <= 2)
        for (size_t k = 1; k < list.size(); ++k)
          sets.join(list[0], list[k]);
  }

  // Labels in the order of each piece's lowest record.
  std::vector<uint32_t> label(m, kNoIndex);
  std::vector<uint32_t> labelOfRoot(m, kNoIndex);
  uint32_t labels = 0;
  for (uint32_t r = 0; r < m; ++r) {
    uint32_t& l = labelOfRoot[sets.find(r)];
    if (l == kNoIndex)
      l = labels++;
    label[r] = l;
  }
  if (labels < 2)
    return;

  // The records of each piece, ascending (a counting sort by label).
  std::vector<uint32_t> first(labels + 1, 0);
  for (uint32_t r = 0; r < m; ++r)
    ++first[label[r] + 1];
  std::partial_sum(first.begin(), first.end(), first.begin());
  std::vector<uint32_t> byLabel(m);
  {
    std::vector<uint32_t> fill(first.begin(), first.end() - 1);
    for (uint32_t r = 0; r < m; ++r)
      byLabel[fill[label[r]]++] = r;
  }

  // Material entry per record: one sweep when the starts ascend.
  std::vector<uint32_t> materialOf;
  if (!mMaterials.empty()) {
    materialOf.resize(m);
    if (std::is_sorted(mMaterialStarts.begin(), mMaterialStarts.end())) {
      uint32_t k = 0;
      for (uint32_t r = 0; r < m; ++r) {
        while (k + 1 < mMaterialStarts.size() && mMaterialStarts[k + 1] <= r)
          ++k;
        materialOf[r] = k;
      }
    } else {
      for (uint32_t r = 0; r < m; ++r)
        materialOf[r] = faceMaterialIndex(r);
    }
  }

  Compactor vertices(mVertexCoords.size());
  Compactor normals(mVertexNormals.size());
  std::vector<Compactor> uvs;
  if (faces)
    for (const auto& set : mUVSets)
      uvs.emplace_back(set.size());

  out.reserve(out.size() + labels);
  for (uint32_t c = 0; c < labels; ++c) {
    std::vector<MeshFace> pieceRecords;
    IndexList pieceHoles;
    std::vector<Material> materials;
    IndexList starts;
    pieceRecords.reserve(first[c + 1] - first[c]);
    for (uint32_t i = first[c]; i < first[c + 1]; ++i) {
      const uint32_t r = byLabel[i];
      if (holes && holes->isHole(r))
        continue;
      const uint32_t newIndex = static_cast<uint32_t>(pieceRecords.size());
      pieceRecords.push_back(records[r]);
      if (!mMaterials.empty()) {
        const Material& material = mMaterials[materialOf[r]];
        if (materials.empty() || !(material.getValues() == materials.back().getValues())) {
          materials.push_back(material);
          starts.push_back(newIndex);
        }
      }
      const IndexList* ownHoles = holes ? holes->getHoles(r) : nullptr;
      if (ownHoles != nullptr) {
        pieceHoles.push_back(newIndex);
        for (uint32_t h : *ownHoles) {
          pieceHoles.push_back(static_cast<uint32_t>(pieceRecords.size()));
          pieceRecords.push_back(records[h]);
        }
        pieceHoles.push_back(kNoIndex);
      }
    }

    auto piece = std::make_unique<Mesh>(mName, mMaterial);
    for (MeshFace& record : pieceRecords) {
      for (uint32_t v : record.mVertexIndices)
        vertices.use(v);
      if (!faces) {
        // A line or point piece has neither normals nor uv sets.
        dropNormalsAndUVLayers(record);
        continue;
      }
      for (uint32_t n : record.mNormalIndices)
        normals.use(n);
      for (uint32_t k = 0; k < uvs.size(); ++k)
        if (record.mIndexLayers.hasLayer(k))
          for (uint32_t j = 0; j < record.mIndexLayers.mCount; ++j)
            uvs[k].use(record.mIndexLayers.at(k, j));
    }
    piece->mVertexCoords = vertices.take(mVertexCoords);
    if (faces) {
      piece->mVertexNormals = normals.take(mVertexNormals);
      for (uint32_t k = 0; k < uvs.size(); ++k)
        piece->mUVSets[k] = uvs[k].take(mUVSets[k]);
    }
    for (MeshFace& record : pieceRecords) {
      for (uint32_t& v : record.mVertexIndices)
        v = vertices.map(v);
      if (!faces)
        continue;
      if (!mVertexNormals.empty())
        for (uint32_t& n : record.mNormalIndices)
          n = normals.map(n);
      for (uint32_t k = 0; k < uvs.size(); ++k)
        if (!mUVSets[k].empty() && record.mIndexLayers.hasLayer(k))
          for (uint32_t j = 0; j < record.mIndexLayers.mCount; ++j)
            record.mIndexLayers.at(k, j) = uvs[k].map(record.mIndexLayers.at(k, j));
    }
    vertices.reset();
    normals.reset();
    for (Compactor& set : uvs)
      set.reset();

    if (faces)
      piece->mFaces = std::move(pieceRecords);
    else if (points)
      piece->mPoints = std::move(pieceRecords);
    else
      piece->mLines = std::move(pieceRecords);
    piece->mHoles = std::move(pieceHoles);
    if (materials.size() == 1)
      piece->setMaterial(materials.front());
    else if (!materials.empty())
      piece->setMaterials(materials, starts);
    piece->mTagSets = mTagSets;
    out.push_back(std::move(piece));
  }
}

} // namespace util
