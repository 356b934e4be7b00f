//===- util/cutting/FaceSplit.cpp - Splitting a face along a distance field ===//
//
// The boundary walk: one pass over the corners, opening a piece on the
// other side at every crossing and closing it again at the crossing that
// pairs with the one that opened it along the cut line. Pieces are held by
// their position in the output vectors, never by address, so growing a
// vector during the walk cannot leave a dangling piece.
//
//===----------------------------------------------------------------------===//
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/cutting/CuttingTolerances.h"
#include "util/cutting/EdgeCrossings.h"
#include "util/mesh/EdgeSplitTracker.h"
#include "util/mesh/MeshTolerances.h"

#include <algorithm>
#include <utility>

namespace util {

// The tracker's reuse test is the one the cuts name.
static_assert(kCoincidentSquared == kCutVertexReuseSquared, "split vertices are reused within 0.0008");

namespace {

/// Its last edge now runs along the cut: no edge tags there.
void untagLastEdge(MeshFace& piece) {
  if (piece.hasIndexLayer10() && piece.mIndexLayers.mCount == piece.getCornerCount())
    piece.mIndexLayers.at(FaceIndexLayers::kEdgeTagLayer, piece.getCornerCount() - 1) = kNoIndex;
}

void reserveLike(MeshFace& piece, const MeshFace& source) {
  piece.mVertexIndices.reserve(source.mVertexIndices.size() + 2);
  piece.mNormalIndices.reserve(source.mNormalIndices.size() + 2);
  piece.mIndexLayers.mValues.reserve(source.mIndexLayers.mValues.size() + 2 * 12);
}

/// Whether crossings at positions \p a and \p b are the two ends of one
/// stretch of the cut inside the face (positions 2k and 2k + 1).
bool arePaired(uint32_t a, uint32_t b) {
  return a != b && a / 2 == b / 2;
}

/// Min and max of the distances at the corners, from the largest float
/// down and up, so that an empty corner list ends with max < 0 (the other
/// side); out-of-range corners are reported through \p valid.
void distanceRange(const IndexList& corners, const std::vector<double>& distances, double& lo, double& hi,
                   bool& valid) {
  lo = kLargestFloat;
  hi = -kLargestFloat;
  valid = true;
  for (const uint32_t c : corners) {
    if (c >= distances.size()) {
      valid = false;
      return;
    }
    lo = std::min(lo, distances[c]);
    hi = std::max(hi, distances[c]);
  }
}

/// The side of corner 0: that of the first corner off the cut, flipped by
/// every crossing at a corner on the cut before it; other when every corner
/// is on the cut.
bool firstCornerKept(const IndexList& corners, const std::vector<double>& distances,
                     const CrossingParameters& crossings) {
  bool flipped = false;
  for (size_t m = 0; m < corners.size(); ++m) {
    const double d = distances[corners[m]];
    if (d == 0.0) {
      if (crossings[m] >= 0.0)
        flipped = !flipped;
    } else {
      return (d > 0.0) != flipped;
    }
  }
  return false;
}

} // namespace

void Mesh::insertSplitVertex(MeshFace& target, const MeshFace& source, uint32_t corner, double t,
                             EdgeSplitTracker* splits) {
  const uint32_t n = source.getCornerCount();
  const uint32_t i = corner, j = (corner + 1) % n;
  const uint32_t a = source.mVertexIndices[i], b = source.mVertexIndices[j];
  const Vector3<double> p = pointOnEdge(mVertexCoords, a, b, t);
  uint32_t vertex = kNoIndex;
  if (splits == nullptr || !splits->findSplitNear(a, b, mVertexCoords, p, vertex)) {
    vertex = addVertex(p);
    if (splits != nullptr)
      splits->addSplit(a, b, vertex, t);
  }
  target.mVertexIndices.push_back(vertex);

  if (!source.mNormalIndices.empty()) {
    Vector3<double> normal =
        mVertexNormals[source.mNormalIndices[i]] * (1.0 - t) + mVertexNormals[source.mNormalIndices[j]] * t;
    normal.normalize();
    target.mNormalIndices.push_back(static_cast<uint32_t>(mVertexNormals.size()));
    mVertexNormals.push_back(normal);
  }

  const uint32_t c = target.getCornerCount();
  FaceIndexLayers& layers = target.mIndexLayers;
  layers.insert(source.mIndexLayers, i);
  const bool aligned = layers.mCount == c;
  for (uint32_t k = 0; k < FaceIndexLayers::kUVLayerCount; ++k) {
    if (!source.mIndexLayers.hasLayer(k) || !aligned || !layers.hasLayer(k) || k >= mUVSets.size())
      continue;
    std::vector<Vector2<double>>& uvs = mUVSets[k];
    const uint32_t ui = source.mIndexLayers.at(k, i), uj = source.mIndexLayers.at(k, j);
    if (ui >= uvs.size() || uj >= uvs.size())
      continue;
    const Vector2<double> uv = uvs[ui] * (1.0 - t) + uvs[uj] * t;
    layers.at(k, c - 1) = static_cast<uint32_t>(uvs.size());
    uvs.push_back(uv);
  }
  // The rest of the split edge keeps the edge's tags; the new corner is no
  // tagged vertex.
  if (source.hasIndexLayer10()) {
    if (!layers.hasLayer(FaceIndexLayers::kEdgeTagLayer) || layers.mCount < c)
      layers.fillLayer(FaceIndexLayers::kEdgeTagLayer, c, kNoIndex);
    layers.at(FaceIndexLayers::kEdgeTagLayer, c - 1) = source.mIndexLayers.at(FaceIndexLayers::kEdgeTagLayer, i);
  } else if (layers.hasLayer(FaceIndexLayers::kEdgeTagLayer) && layers.mCount == c) {
    layers.at(FaceIndexLayers::kEdgeTagLayer, c - 1) = kNoIndex;
  }
  if (layers.hasLayer(FaceIndexLayers::kVertexTagLayer)) {
    if (layers.mCount < c)
      layers.fillLayer(FaceIndexLayers::kVertexTagLayer, c, kNoIndex);
    layers.at(FaceIndexLayers::kVertexTagLayer, c - 1) = kNoIndex;
  }
}

void Mesh::splitFaceByCrossings(const MeshFace& face, bool firstKept, const CrossingParameters& crossings,
                                std::vector<MeshFace>& kept, std::vector<MeshFace>& other, EdgeSplitTracker* splits) {
  const uint32_t n = face.getCornerCount();
  if (n == 0 || crossings.size() < n)
    return;
  IndexList positions;
  if (n != 2)
    crossingPositionsAlongCut(mVertexCoords, face, crossings, positions);
  const size_t keptStart = kept.size(), otherStart = other.size();
  kept.reserve(keptStart + n);
  other.reserve(otherStart + n);

  const auto sideVector = [&](bool keptSide) -> std::vector<MeshFace>& { return keptSide ? kept : other; };
  // Open pieces by (side, position in their vector), the top being built,
  // and the cut-line position of the crossing that opened each.
  boost::container::small_vector<std::pair<bool, size_t>, 8> pieces;
  boost::container::small_vector<uint32_t, 8> openedBy;
  const auto top = [&]() -> MeshFace& { return sideVector(pieces.back().first)[pieces.back().second]; };
  const auto openPiece = [&](bool keptSide) {
    std::vector<MeshFace>& out = sideVector(keptSide);
    out.emplace_back();
    reserveLike(out.back(), face);
    pieces.emplace_back(keptSide, out.size() - 1);
  };

  bool side = firstKept;
  openPiece(side);
  bool crossedAtCorner = false;
  for (uint32_t m = 0; m < n; ++m) {
    top().appendCornerFrom(face, m, crossedAtCorner);
    const double t = crossings[m];
    if (!(t >= 0.0))
      continue;
    const uint32_t v = n == 2 ? m : positions[m];
    if (t < 1.0) {
      if (t > 0.0)
        insertSplitVertex(top(), face, m, t, splits);
    } else {
      crossedAtCorner = true;
      top().appendCornerFrom(face, (m + 1) % n, true);
    }
    const bool closes = pieces.size() > 1 && (n == 2 || arePaired(openedBy.back(), v));
    if (closes) {
      const std::pair<bool, size_t> closed = pieces.back();
      pieces.pop_back();
      MeshFace& piece = sideVector(closed.first)[closed.second];
      if (piece.getCornerCount() > 0) {
        top().appendCornerFrom(piece, piece.getCornerCount() - 1, crossedAtCorner);
        untagLastEdge(piece);
      }
      openedBy.pop_back();
    } else {
      const std::pair<bool, size_t> previous = pieces.back();
      openPiece(!side);
      MeshFace& before = sideVector(previous.first)[previous.second];
      if (before.getCornerCount() > 0) {
        top().appendCornerFrom(before, before.getCornerCount() - 1, crossedAtCorner);
        untagLastEdge(before);
      }
      openedBy.push_back(v);
    }
    side = !side;
  }

  for (const auto& range : {std::make_pair(&kept, keptStart), std::make_pair(&other, otherStart)}) {
    std::vector<MeshFace>& out = *range.first;
    out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(range.second), out.end(),
                             [](const MeshFace& piece) { return piece.getCornerCount() < 3; }),
              out.end());
    for (size_t k = range.second; k < out.size(); ++k) {
      computeFaceNormal(mVertexCoords, &out[k], out[k].mNormal);
      out[k].mTagSet = face.mTagSet;
    }
  }
}

bool Mesh::cutFace(uint32_t faceIndex, const IndexList& corners, const std::vector<double>& distances,
                   std::vector<MeshFace>& otherSide, EdgeSplitTracker* splits) {
  if (faceIndex >= mFaces.size())
    return false;
  double lo = 0.0, hi = 0.0;
  bool valid = true;
  distanceRange(corners, distances, lo, hi, valid);
  if (!valid)
    return false;
  if (lo == 0.0 && hi == 0.0) {
    mFaces[faceIndex].clear();
    return true;
  }
  if (hi <= 0.0) {
    otherSide.push_back(mFaces[faceIndex]);
    mFaces[faceIndex].clear();
    return hi == 0.0;
  }
  if (lo >= 0.0)
    return lo == 0.0;

  const MeshFace& face = mFaces[faceIndex];
  if (corners.size() != face.getCornerCount())
    return false;
  CrossingParameters crossings;
  MeshFace::computeEdgeCrossings(corners, distances, crossings);
  if (!validateCrossings(mVertexCoords, face, corners, distances, crossings))
    return true;
  const bool cornerZeroKept = firstCornerKept(corners, distances, crossings);

  std::vector<MeshFace> kept;
  const size_t otherStart = otherSide.size();
  splitFaceByCrossings(face, cornerZeroKept, crossings, kept, otherSide, splits);

  const size_t keptStart = mFaces.size();
  if (kept.empty()) {
    // No kept piece has 3 corners: keeping the face would repeat its
    // other-side pieces here.
    mFaces[faceIndex].clear();
  } else {
    mFaces[faceIndex] = std::move(kept.front());
    for (size_t k = 1; k < kept.size(); ++k)
      mFaces.push_back(std::move(kept[k]));
  }

  // Pieces of the side without corner 0 start with their edge along the
  // cut when edge 0 is not crossed.
  if (crossings[0] < 0.0) {
    if (cornerZeroKept) {
      for (size_t k = otherStart; k < otherSide.size(); ++k)
        otherSide[k].rotateStart(1);
    } else {
      if (!kept.empty())
        mFaces[faceIndex].rotateStart(1);
      for (size_t k = keptStart; k < mFaces.size(); ++k)
        mFaces[k].rotateStart(1);
    }
  }
  return true;
}

void Mesh::splitFace(const MeshFace& source, const std::vector<double>& distances, std::vector<MeshFace>& out) {
  // The face may be one of the output's own records.
  const bool aliased = !out.empty() && &source >= out.data() && &source < out.data() + out.size();
  const MeshFace copy = aliased ? source : MeshFace();
  const MeshFace& face = aliased ? copy : source;

  double lo = 0.0, hi = 0.0;
  bool valid = true;
  distanceRange(face.mVertexIndices, distances, lo, hi, valid);
  if (!valid || hi <= 0.0 || lo >= 0.0) {
    out.push_back(face);
    return;
  }
  CrossingParameters crossings;
  MeshFace::computeEdgeCrossings(face.mVertexIndices, distances, crossings);
  if (!validateCrossings(mVertexCoords, face, face.mVertexIndices, distances, crossings)) {
    out.push_back(face);
    return;
  }
  const bool cornerZeroKept = firstCornerKept(face.mVertexIndices, distances, crossings);
  // Reused from call to call; the pieces are moved out and it is left empty.
  thread_local std::vector<MeshFace> other;
  other.clear();
  splitFaceByCrossings(face, cornerZeroKept, crossings, out, other, nullptr);
  out.insert(out.end(), std::make_move_iterator(other.begin()), std::make_move_iterator(other.end()));
  other.clear();
}

} // namespace util
