//===- util/cutting/SplitTrackingRecord.cpp - What a tracked split cut off ===//
#include "util/cutting/SplitTrackingRecord.h"

#include <numeric>

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::MeshFace;

namespace {

// Traces every piece of a split back to its source mesh through per-vertex layer 0. `reset` saves
// that layer and replaces it by the identity, so that after the cuts a piece's layer tells which
// source vertex each of its own came from. `addPiece` uses it to append the piece to the source's
// records and to note those records in the slab, then gives the piece an identity of its own.
// `reset` therefore has to precede the cuts, and each piece should be recorded once.
IndexList identityOfLength(size_t n) {
  IndexList out(n);
  std::iota(out.begin(), out.end(), 0u);
  return out;
}

uint32_t mapped(const std::vector<uint32_t>& map, uint32_t value) {
  return value < map.size() ? map[value] : kNoIndex;
}

/// Per set of \p piece's table the index of an equal set in \p table;
/// the identity when \p table is still empty (it takes a copy).
std::vector<uint32_t> mapTagSets(const util::TagSetTable& pieceTable, util::TagSetTable& table) {
  std::vector<uint32_t> map(pieceTable.size(), kNoIndex);
  // Only the first tagged piece supplies the table; later ones are looked up in it and add
  // nothing. Against {A, B}, a piece with {B, C} maps to [1, kNoIndex].
  if (table.empty()) {
    table = pieceTable;
    std::iota(map.begin(), map.end(), 0u);
    return map;
  }
  const std::vector<util::TagSet>& sets = table.getSets();
  for (size_t s = 0; s < pieceTable.size(); ++s)
    for (size_t t = 0; t < sets.size(); ++t)
      if (sets[t] == pieceTable[s]) {
        map[s] = static_cast<uint32_t>(t);
        break;
      }
  return map;
}

void copyTagLayer(const MeshFace& primitive, uint32_t layer, const std::vector<uint32_t>& tagMap, MeshFace& out) {
  if (!primitive.mIndexLayers.hasLayer(layer))
    return;
  const uint32_t n = primitive.mIndexLayers.mCount;
  out.mIndexLayers.addLayer(layer, n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t v = primitive.mIndexLayers.at(layer, i);
    out.mIndexLayers.at(layer, i) = v == kNoIndex ? kNoIndex : mapped(tagMap, v);
  }
}

} // namespace

void SplitTrackingRecord::reset(std::vector<std::unique_ptr<Mesh>>& meshes, uint32_t cutCount) {
  mSources.clear();
  mSlabs.clear();
  mSources.resize(meshes.size());
  // Cuts separate slabs, so 3 cuts need 4 entries. Widening first keeps the addition from
  // wrapping.
  mSlabs.resize(size_t(cutCount) + 1);
  for (size_t i = 0; i < meshes.size(); ++i) {
    Mesh& mesh = *meshes[i];
    MeshPartRecord& source = mSources[i];
    source.mCoords = mesh.mVertexCoords;
    // Must be saved before the identity overwrites it below.
    if (!mesh.mVertexLayers.empty())
      source.mVertexLayer = mesh.mVertexLayers[0];
    if (mesh.mVertexLayers.empty())
      mesh.mVertexLayers.resize(1);
    mesh.mVertexLayers[0] = identityOfLength(mesh.mVertexCoords.size());
  }
}

void SplitTrackingRecord::addPiece(Mesh& piece, uint32_t sourceIndex, uint32_t slabIndex) {
  if (piece.isEmpty())
    return;
  MeshPartRecord& source = mSources[sourceIndex];
  // A copy, because the piece's layer is overwritten at the end while the slab keeps this map.
  const IndexList vmap = piece.mVertexLayers.empty() ? IndexList() : piece.mVertexLayers[0];
  const bool tagged = !piece.mTagSets.empty();
  std::vector<uint32_t> tagMap;
  if (tagged)
    tagMap = mapTagSets(piece.mTagSets, source.mTagSets);

  // Taken before any face is appended, as holes and slab entries are offset by it: with 4 records
  // present, hole 1 becomes 5.
  const uint32_t base = static_cast<uint32_t>(source.mRecords.size());
  for (const uint32_t h : piece.mHoles)
    source.mHoles.push_back(h == kNoIndex ? kNoIndex : h + base);

  const std::vector<MeshFace>& primitives = !piece.mPoints.empty()  ? piece.mPoints
                                            : !piece.mLines.empty() ? piece.mLines
                                                                    : piece.mFaces;
  for (const MeshFace& primitive : primitives) {
    IndexList corners;
    corners.reserve(primitive.mVertexIndices.size());
    // With the map [7, 9, 12], corner vertex 2 becomes 12 and vertex 5 becomes `kNoIndex`. Without
    // a map the piece's own numbers are used.
    for (const uint32_t v : primitive.mVertexIndices)
      corners.push_back(vmap.empty() ? v : v < vmap.size() ? vmap[v] : kNoIndex);
    MeshFace face(corners, primitive.mNormal);
    if (tagged) {
      face.mTagSet = primitive.mTagSet == kNoIndex ? kNoIndex : mapped(tagMap, primitive.mTagSet);
      copyTagLayer(primitive, util::FaceIndexLayers::kEdgeTagLayer, tagMap, face);
      copyTagLayer(primitive, util::FaceIndexLayers::kVertexTagLayer, tagMap, face);
    }
    source.mRecords.push_back(std::move(face));
  }

  // The three lists grow in step; entry k of each describes the same piece.
  SplitSlabRecord& slab = mSlabs[slabIndex];
  slab.mSourceIndices.push_back(sourceIndex);
  slab.mVertexMaps.push_back(vmap);
  slab.mFaceIndices.emplace_back();
  IndexList& faces = slab.mFaceIndices.back();
  faces.reserve(primitives.size());
  for (uint32_t f = 0; f < primitives.size(); ++f)
    faces.push_back(base + f);

  if (piece.mVertexLayers.empty())
    piece.mVertexLayers.resize(1);
  // Sized by the map, so a piece without one ends with an empty layer.
  piece.mVertexLayers[0] = identityOfLength(vmap.size());
}
