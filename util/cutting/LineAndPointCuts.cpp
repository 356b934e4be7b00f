//===- util/cutting/LineAndPointCuts.cpp - Cutting line and point meshes --===//
#include "util/Mesh.h"
#include "util/cutting/CutVertices.h"
#include "util/cutting/CuttingTolerances.h"
#include "util/mesh/EdgeSplitTracker.h"
#include "util/mesh/MeshPartRecord.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>

namespace util {

namespace {

/// Empties every record whose bit in \p side equals \p sideToEmpty.
void emptyRecordsOfSide(std::vector<MeshFace>& records, const boost::dynamic_bitset<uint32_t>& side, bool sideToEmpty) {
  // Records past the end of side have no bit and are left alone.
  for (size_t i = 0; i < records.size() && i < side.size(); ++i)
    if (side[i] == sideToEmpty)
      records[i].clear();
}

/// A new mesh of \p source's name, coordinates and material holding
/// \p lines or \p points, with its tag sets, material runs and per-vertex
/// layers, compacted to what it uses.
std::unique_ptr<Mesh> makeOtherSide(const Mesh& source, const std::vector<MeshFace>& lines,
                                    const std::vector<MeshFace>& points) {
  // The lists still have the source's positions, emptied records included, so the material starts
  // and vertex layers fit as they are. Compaction therefore comes last.
  auto other = std::make_unique<Mesh>(source.mName, source.mVertexCoords, lines, points, source.mMaterial);
  other->mTagSets = source.mTagSets;
  other->setMaterials(source.mMaterials, source.mMaterialStarts);
  other->mVertexLayers = source.mVertexLayers;
  other->removeEmptyFaces();
  other->removeUnusedVertices();
  return other;
}

bool sameMaterialValues(const Material& a, const Material& b) {
  return a.getValues() == b.getValues();
}

} // namespace

// Sorts each line by the signs of its two end distances and splits those that cross zero. One half
// stays in place and the other is appended, with keptSide growing by one bit for each, so bit i
// keeps describing line i.
void Mesh::splitLines(const std::vector<double>& distances, boost::dynamic_bitset<uint32_t>* keptSide,
                      MeshPartRecord* record) {
  // Fixed before the loop, so appended halves are not looked at again.
  const size_t lineCount = mLines.size();
  // Read before any split: vertices numbered from here on are the ones the cut added.
  const uint32_t vertexCount = static_cast<uint32_t>(mVertexCoords.size());
  if (keptSide != nullptr) {
    keptSide->clear();
    keptSide->resize(lineCount);
  }
  const auto setSide = [&](size_t i, bool kept) {
    if (keptSide != nullptr)
      (*keptSide)[i] = kept;
  };
  EdgeSplitTracker splits;
  for (size_t i = 0; i < lineCount; ++i) {
    const IndexList& corners = mLines[i].mVertexIndices;
    if (corners.size() < 2 || corners[0] >= distances.size() || corners[1] >= distances.size() ||
        corners[0] >= mVertexCoords.size() || corners[1] >= mVertexCoords.size()) {
      // Not a line this cut can place: it stays where it is.
      setSide(i, true);
      continue;
    }
    // Copied out because corners refers into mLines, which grows below.
    const uint32_t a = corners[0], b = corners[1];
    const double da = distances[a], db = distances[b];
    const double lo = std::min(da, db), hi = std::max(da, db);
    // A line lying in the plane goes to the kept side.
    if (lo == 0.0 && hi == 0.0) {
      setSide(i, true);
      continue;
    }
    // An end may touch the plane: -2 and 0 belong to the other side, 0 and 3 to the kept side, and
    // neither is split.
    if (hi <= 0.0) {
      setSide(i, false);
      continue;
    }
    if (lo >= 0.0) {
      setSide(i, true);
      continue;
    }
    // The part holding a stays in line i.
    setSide(i, da > db);
    // With da = -1 and db = 3, line i keeps the end at a and goes to the other side, while the
    // appended half is kept.
    if (keptSide != nullptr)
      keptSide->push_back(da < db);
    MeshFace copy = mLines[i];
    // The distances have opposite signs here, so the divisor is not zero. For -1 and 3, s = -1 /
    // -4 = 0.25, a quarter of the way from a to b.
    const double s = da / (da - db);
    const Vector3<double> p = mVertexCoords[a] * (1.0 - s) + mVertexCoords[b] * s;
    uint32_t x = kNoIndex;
    uint32_t edge = 0;
    bool reused = false;
    // Lines over the same two vertices share one cut vertex when their cut points nearly coincide.
    if (splits.findEdge(a, b, edge))
      for (const EdgeSplit& split : splits.mSplitEdges[edge].mSplits)
        if ((mVertexCoords[split.mVertex] - p).lengthSquared() < kCutVertexReuseSquared) {
          x = split.mVertex;
          reused = true;
          break;
        }
    if (!reused) {
      x = addVertex(p);
      splits.addSplit(a, b, x, s);
    }
    MeshFace& line = mLines[i];
    line.mVertexIndices[1] = x;
    copy.mVertexIndices[0] = x;
    // The corner at x is new on both halves, so neither may inherit the tag of the end it
    // replaced.
    if (line.hasIndexLayer11() && line.mIndexLayers.mCount >= 2) {
      line.mIndexLayers.at(FaceIndexLayers::kVertexTagLayer, 1) = kNoIndex;
      copy.mIndexLayers.at(FaceIndexLayers::kVertexTagLayer, 0) = kNoIndex;
    }
    const uint32_t copyIndex = static_cast<uint32_t>(mLines.size());
    // An appended line falls into the last material run. If that run's values differ from those of
    // the line it came from, a new run starting at the appended line gives the half its own
    // material back.
    if (!mMaterials.empty()) {
      const uint32_t material = faceMaterialIndex(static_cast<uint32_t>(i));
      if (material < mMaterials.size() && !sameMaterialValues(mMaterials.back(), mMaterials[material])) {
        const Material m = mMaterials[material];
        mMaterials.push_back(m);
        mMaterialStarts.push_back(copyIndex);
      }
    }
    mLines.push_back(std::move(copy));
  }
  if (record != nullptr) {
    // Without per-vertex layers the splits go to the record unmapped; the
    // new vertices still get their links in a new layer 0.
    const bool hadLayers = !mVertexLayers.empty();
    if (!hadLayers)
      mVertexLayers.resize(1);
    registerCutVertices(*record, mVertexCoords, mVertexLayers[0], vertexCount);
    copySplitsToRecord(splits, hadLayers ? mVertexLayers[0] : IndexList(), *record);
  }
  invalidateCaches();
}

void Mesh::cutLines(const std::vector<double>& distances, std::unique_ptr<Mesh>& other, bool keepOther,
                    MeshPartRecord* record) {
  boost::dynamic_bitset<uint32_t> kept;
  splitLines(distances, &kept, record);
  // Nothing lies on the other side: this mesh stays whole and the other one is empty apart from
  // its name.
  if (mLines.empty() || kept.all()) {
    if (keepOther)
      other = std::make_unique<Mesh>(mName);
  } else if (kept.none()) {
    // The copy has to be taken before this mesh is emptied below.
    if (keepOther)
      other = std::make_unique<Mesh>(*this);
    assign(Mesh(mName));
  } else {
    // The other side is built while this mesh still holds all lines and vertices, because the
    // copied lines use its vertex numbers.
    if (keepOther) {
      std::vector<MeshFace> lines = mLines;
      emptyRecordsOfSide(lines, kept, true);
      other = makeOtherSide(*this, lines, {});
    }
    emptyRecordsOfSide(mLines, kept, false);
    removeEmptyFaces();
    removeUnusedVertices();
  }
  invalidateCaches();
}

// A point moves only when its distance is below zero. Points in the plane, without a corner or
// without a distance stay here.
void Mesh::cutPoints(const std::vector<double>& distances, std::unique_ptr<Mesh>& other, bool keepOther) {
  std::vector<MeshFace> points;
  if (keepOther)
    points = mPoints;
  // Both lists keep the same positions, and each point is emptied in exactly one of them.
  for (size_t i = 0; i < mPoints.size(); ++i) {
    const IndexList& corners = mPoints[i].mVertexIndices;
    const bool onOtherSide = !corners.empty() && corners[0] < distances.size() && distances[corners[0]] < 0.0;
    if (onOtherSide)
      mPoints[i].clear();
    else if (keepOther)
      points[i].clear();
  }
  // Must come before the vertices are compacted, since points still uses the present numbering.
  if (keepOther)
    other = makeOtherSide(*this, {}, points);
  removeEmptyFaces();
  removeUnusedVertices();
  invalidateCaches();
}

} // namespace util
