//===- util/mesh/MeshTags.cpp - Tags of records, edges and vertices -------===//
#include "util/Mesh.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace util {

namespace {

// Adds, removes and clears tags by rewriting the tag-set indices that records, edges and corners
// hold, and evens out tags around marked vertices. A target number selects the place: 0 for the
// records, 1 for faces, 2 for edges or lines, 3 for vertices or points; when deleting, 0 covers
// the edge and vertex layers as well. Most changes go through a memo that lives for one call,
// while remapTags groups coinciding corners and sides and has unifyCornerTags give each group one
// set.
constexpr uint32_t kEdgeLayer = FaceIndexLayers::kEdgeTagLayer;
constexpr uint32_t kVertexLayer = FaceIndexLayers::kVertexTagLayer;

/// Old tag-set index -> new index, computed once per old index within one
/// operation: ten thousand records sharing a set cost one table operation.
template <typename Compute> class TagSetMemo {
public:
  // The callables passed in this file capture their surroundings by reference, so a memo must not
  // outlive the call that made it.
  explicit TagSetMemo(Compute compute) : mCompute(compute) {}

  uint32_t operator()(uint32_t old) {
    const auto found = mMap.find(old);
    if (found != mMap.end())
      return found->second;
    const uint32_t result = mCompute(old);
    mMap.emplace(old, result);
    return result;
  }

private:
  Compute mCompute;
  std::unordered_map<uint32_t, uint32_t> mMap;
};

template <typename Compute> TagSetMemo<Compute> makeMemo(Compute compute) {
  return TagSetMemo<Compute>(compute);
}

template <typename Memo> void mapRecordSets(std::vector<MeshFace>& records, Memo& memo) {
  for (MeshFace& record : records)
    record.mTagSet = memo(record.mTagSet);
}

template <typename Memo> void mapLayerValues(MeshFace& record, uint32_t layer, Memo& memo) {
  FaceIndexLayers& layers = record.mIndexLayers;
  for (uint32_t i = 0; i < layers.mCount; ++i)
    layers.at(layer, i) = memo(layers.at(layer, i));
}

/// Maps the layer of every record that has it; a record without it gets it
/// with every value memo(no tags).
template <typename Memo> void mapOrAddLayer(std::vector<MeshFace>& records, uint32_t layer, Memo& memo) {
  for (MeshFace& record : records) {
    if (record.mIndexLayers.hasLayer(layer))
      mapLayerValues(record, layer, memo);
    else
      record.mIndexLayers.fillLayer(layer, record.getCornerCount(), memo(kNoTagSet));
  }
}

// Records without the layer are left alone, since where there are no tags there is nothing to
// remove; mapOrAddLayer creates the layer because adding needs a place to store the result.
template <typename Memo> void mapPresentLayer(std::vector<MeshFace>& records, uint32_t layer, Memo& memo) {
  for (MeshFace& record : records)
    if (record.mIndexLayers.hasLayer(layer))
      mapLayerValues(record, layer, memo);
}

} // namespace

// In a mesh of lines or points the records themselves are the edges or vertices, so targets 2 and
// 3 change their mTagSet; a face mesh stores these tags in per-corner layers instead. A target
// that does not fit the mesh, or is unknown, changes nothing.
void Mesh::addTag(const Tag& tag, int target) {
  auto memo = makeMemo([&](uint32_t old) { return mTagSets.addTag(old, tag); });
  std::vector<MeshFace>& primitives = primitiveList();
  switch (target) {
  case 0: mapRecordSets(primitives, memo); break;
  case 1:
    if (!mFaces.empty())
      mapRecordSets(primitives, memo);
    break;
  case 2:
    if (!mLines.empty())
      mapRecordSets(primitives, memo);
    else if (!mFaces.empty())
      mapOrAddLayer(primitives, kEdgeLayer, memo);
    break;
  case 3:
    if (!mPoints.empty())
      mapRecordSets(primitives, memo);
    else
      mapOrAddLayer(primitives, kVertexLayer, memo);
    break;
  default: break;
  }
}

// Targets 1 to 3 rewrite only the indices at the chosen place, so another place that uses the same
// set keeps its index. Target 0 removes the tags from the table itself and then has to renumber
// every index in the records and both layers.
void Mesh::deleteTags(const TagQuery& query, int target) {
  if (mTagSets.empty())
    return;
  std::vector<MeshFace>& primitives = primitiveList();
  auto memo = makeMemo([&](uint32_t old) { return mTagSets.removeTagsFromSet(old, query); });
  switch (target) {
  case 1:
    if (!mFaces.empty())
      mapRecordSets(primitives, memo);
    return;
  case 2:
    if (!mLines.empty())
      mapRecordSets(primitives, memo);
    else
      mapPresentLayer(mFaces, kEdgeLayer, memo);
    return;
  case 3:
    if (!mPoints.empty())
      mapRecordSets(primitives, memo);
    else
      mapPresentLayer(primitives, kVertexLayer, memo);
    return;
  case 0: break;
  default: return;
  }

  std::vector<uint32_t> indexMap;
  if (mTagSets.removeTags(query, indexMap) == 0)
    return;
  if (mTagSets.empty()) {
    for (MeshFace& record : primitives) {
      record.mTagSet = kNoTagSet;
      record.mIndexLayers.removeLayer(kVertexLayer);
      record.mIndexLayers.removeLayer(kEdgeLayer);
    }
    return;
  }
  // kNoTagSet is not a position in indexMap and must be passed through before the lookup.
  auto remap = [&](uint32_t old) { return old == kNoTagSet ? kNoTagSet : indexMap[old]; };
  for (MeshFace& record : primitives) {
    record.mTagSet = remap(record.mTagSet);
    for (uint32_t layer : {kEdgeLayer, kVertexLayer})
      if (record.mIndexLayers.hasLayer(layer))
        for (uint32_t i = 0; i < record.mIndexLayers.mCount; ++i)
          record.mIndexLayers.at(layer, i) = remap(record.mIndexLayers.at(layer, i));
  }
}

void Mesh::clearTags() {
  if (mTagSets.empty())
    return;
  // The indices are reset together with the table, because one left behind would refer to a set
  // that is gone.
  for (MeshFace& record : primitiveList()) {
    record.mTagSet = kNoTagSet;
    record.mIndexLayers.removeLayer(kVertexLayer);
    record.mIndexLayers.removeLayer(kEdgeLayer);
  }
  mTagSets.clear();
}

// Gives all corners of the group one set. Sets 4, none, 4 become 4 everywhere; 4 and 7 become the
// set holding the tags of both; 4 and 4, or no tags at all, stay as they are and add no layer.
void Mesh::unifyCornerTags(uint32_t layer, const std::vector<std::pair<uint32_t, uint32_t>>& group,
                           std::vector<MeshFace>& faces, TagSetTable& table) {
  if (group.size() < 2)
    return;
  bool untagged = false;
  IndexList distinct;
  for (const auto& [f, k] : group) {
    const FaceIndexLayers& layers = faces[f].mIndexLayers;
    const uint32_t value = layers.hasLayer(layer) ? layers.at(layer, k) : kNoTagSet;
    if (value == kNoTagSet)
      untagged = true;
    else if (std::find(distinct.begin(), distinct.end(), value) == distinct.end())
      distinct.push_back(value);
  }
  uint32_t unified;
  if (distinct.empty() || (distinct.size() == 1 && !untagged))
    return;
  if (distinct.size() == 1) {
    unified = distinct[0];
  } else {
    // The tags are gathered in a local set first, because findOrAdd may grow the table they are
    // read from.
    TagSet all;
    for (uint32_t n : distinct)
      all.insert(all.end(), table[n].begin(), table[n].end());
    unified = table.findOrAdd(all);
  }
  for (const auto& [f, k] : group) {
    MeshFace& face = faces[f];
    if (!face.mIndexLayers.hasLayer(layer))
      face.mIndexLayers.fillLayer(layer, face.getCornerCount(), kNoTagSet);
    face.mIndexLayers.at(layer, k) = unified;
  }
}

void Mesh::remapTags(const boost::dynamic_bitset<uint32_t>& marked, std::vector<MeshFace>& faces, TagSetTable& table) {
  if (table.empty() || marked.none())
    return;
  // (group key, face, position) in face and corner order; a stable sort by
  // key then yields the groups in ascending key order.
  using Entry = std::tuple<uint64_t, uint32_t, uint32_t>;
  std::vector<Entry> edgeEntries, vertexEntries;
  for (uint32_t f = 0; f < faces.size(); ++f) {
    const IndexList& corners = faces[f].mVertexIndices;
    const uint32_t n = static_cast<uint32_t>(corners.size());
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t v = corners[k];
      if (v >= marked.size() || !marked.test(v))
        continue;
      const uint32_t previous = corners[(k + n - 1) % n];
      const uint32_t next = corners[(k + 1) % n];
      vertexEntries.emplace_back(v, f, k);
      // Keyed (smaller, larger) so that the order is ascending by the
      // smaller index first.
      auto pairKey = [](uint32_t a, uint32_t b) { return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a; };
      // Edge k runs from corner k to the next, so the side to the previous corner is stored there:
      // at corner 0 of a quad it is (0 + 4 - 1) % 4 = 3, and the side to the next corner is 0.
      edgeEntries.emplace_back(pairKey(v, previous), f, (k + n - 1) % n);
      // A side with both ends marked is entered twice for the same face, once from each end. This
      // does no harm: unifyCornerTags collects each distinct set once and writes the same result
      // to both entries.
      edgeEntries.emplace_back(pairKey(v, next), f, k);
    }
  }
  auto byKey = [](const Entry& a, const Entry& b) { return std::get<0>(a) < std::get<0>(b); };
  std::stable_sort(edgeEntries.begin(), edgeEntries.end(), byKey);
  std::stable_sort(vertexEntries.begin(), vertexEntries.end(), byKey);
  std::vector<std::pair<uint32_t, uint32_t>> group;
  auto unifyGroups = [&](const std::vector<Entry>& entries, uint32_t layer) {
    for (size_t i = 0; i < entries.size();) {
      group.clear();
      size_t j = i;
      for (; j < entries.size() && std::get<0>(entries[j]) == std::get<0>(entries[i]); ++j)
        group.emplace_back(std::get<1>(entries[j]), std::get<2>(entries[j]));
      unifyCornerTags(layer, group, faces, table);
      i = j;
    }
  };
  // Both passes may append sets to the table, so their order, like the sorted group order,
  // determines the indices new sets receive.
  unifyGroups(edgeEntries, kEdgeLayer);
  unifyGroups(vertexEntries, kVertexLayer);
}

} // namespace util
