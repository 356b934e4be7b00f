//===- util/cutting/PerimeterSplit.cpp - A face boundary split by lengths -===//
//
// The setbacks per stretch of a footprint measure positions along the
// perimeter from a start corner. The face is rebuilt from that corner with
// a vertex at every position, then turned back so that its first corner
// stays first; the reported corner positions are turned with it.
//
//===----------------------------------------------------------------------===//
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/cutting/CuttingTolerances.h"

#include <algorithm>

namespace util {

void Mesh::splitFacePerimeter(uint32_t faceIndex, const IndexList& corners, const std::vector<double>& lengths,
                              const std::vector<double>& positions, std::vector<IndexList>& stretches) {
  stretches.clear();
  if (corners.empty() || faceIndex >= mFaces.size())
    return;
  const MeshFace source = mFaces[faceIndex];
  const uint32_t n = source.getCornerCount();
  for (const uint32_t c : corners)
    if (c >= n)
      return;
  stretches.resize(positions.size() + 1);

  MeshFace rebuilt;
  uint32_t firstCornerAt = kNoIndex;
  const auto append = [&](uint32_t corner) {
    rebuilt.appendCornerFrom(source, corner, false);
    if (corner == 0)
      firstCornerAt = rebuilt.getCornerCount() - 1;
  };
  append(corners[0]);
  stretches[0].push_back(0);
  uint32_t walk = corners[0];
  // Listed corners past the cumulative lengths cannot be measured.
  const size_t listed = std::min(corners.size(), lengths.size());
  size_t j = 0;
  for (size_t k = 0; k < positions.size(); ++k) {
    const double p = positions[k];
    bool onEdge = false;
    while (j < listed) {
      if (walk != corners[j]) {
        do {
          walk = (walk + 1) % n;
          append(walk);
        } while (walk != corners[j]);
        stretches[k].push_back(rebuilt.getCornerCount() - 1);
      }
      if (p <= lengths[j]) {
        onEdge = true;
        break;
      }
      ++j;
    }
    if (!onEdge)
      break;
    const double from = j == 0 ? 0.0 : lengths[j - 1], to = lengths[j];
    if (p - from > kCutVertexReuseDistance && to - p > kCutVertexReuseDistance) {
      insertSplitVertex(rebuilt, source, corners[j], (p - from) / (to - from), nullptr);
      stretches[k + 1].push_back(rebuilt.getCornerCount() - 1);
    } else if (p - from <= kCutVertexReuseDistance && !stretches[k].empty()) {
      // The position is the listed corner itself: it starts the next stretch.
      stretches[k + 1].push_back(stretches[k].back());
      stretches[k].pop_back();
    }
  }
  for (uint32_t c = (walk + 1) % n; c != corners[0]; c = (c + 1) % n)
    append(c);

  const uint32_t count = rebuilt.getCornerCount();
  if (firstCornerAt != kNoIndex && firstCornerAt != 0) {
    rebuilt.rotateStart(count - firstCornerAt);
    for (IndexList& stretch : stretches)
      for (uint32_t& x : stretch)
        x = (x + count - firstCornerAt) % count;
  }
  computeFaceNormal(mVertexCoords, &rebuilt, rebuilt.mNormal);
  rebuilt.mTagSet = source.mTagSet;
  mFaces[faceIndex] = std::move(rebuilt);
  invalidateCaches();
}

} // namespace util
