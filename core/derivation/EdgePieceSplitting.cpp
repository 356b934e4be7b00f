//===- core/derivation/EdgePieceSplitting.cpp - Cutting edge pieces at breakpoints ===//
#include "core/derivation/EdgePieceSplitting.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace {

/// Below this many pieces a breakpoint's scan of all pieces is cheaper than
/// sorting the breakpoints.
constexpr size_t kIndexedPiecesMin = 32;

bool isInsideWidth(double y, double g, double f) {
  return g < y && y < f;
}

} // namespace

EdgePiece cutEdgePiece(EdgePiece& piece, double y) {
  const double x = piece.mX0 + (y - piece.mY0) / (piece.mY1 - piece.mY0) * (piece.mX1 - piece.mX0);
  EdgePiece upper{piece.mEdge, x, y, piece.mX1, piece.mY1};
  piece.mX1 = x;
  piece.mY1 = y;
  return upper;
}

void splitEdgePiecesLiterally(std::vector<EdgePiece>& pieces, const std::vector<double>& breakpoints, double g,
                              double f) {
  std::vector<EdgePiece> added;
  for (const double y : breakpoints) {
    if (!isInsideWidth(y, g, f))
      continue;
    added.clear();
    for (EdgePiece& piece : pieces)
      if (piece.mY0 < y && y < piece.mY1)
        added.push_back(cutEdgePiece(piece, y));
    pieces.insert(pieces.end(), added.begin(), added.end());
  }
}

void splitEdgePiecesIndexed(std::vector<EdgePiece>& pieces, const std::vector<double>& breakpoints, double g,
                            double f) {
  const size_t originals = pieces.size();
  // Which original pieces each breakpoint lies strictly inside: a sweep over
  // the breakpoints in ascending y with the pieces begun below y, the one
  // ending first on top.
  std::vector<size_t> order;
  for (size_t k = 0; k < breakpoints.size(); ++k)
    if (isInsideWidth(breakpoints[k], g, f))
      order.push_back(k);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return breakpoints[a] < breakpoints[b]; });
  std::vector<size_t> byStart(originals);
  for (size_t o = 0; o < originals; ++o)
    byStart[o] = o;
  std::sort(byStart.begin(), byStart.end(), [&](size_t a, size_t b) { return pieces[a].mY0 < pieces[b].mY0; });
  // A min-heap on the upper end, kept in a plain vector so that the active
  // pieces can be listed.
  using Ending = std::pair<double, size_t>;
  std::vector<Ending> active;
  const auto later = std::greater<Ending>();
  std::vector<std::vector<uint32_t>> stabbed(breakpoints.size());
  size_t next = 0;
  for (const size_t k : order) {
    const double y = breakpoints[k];
    for (; next < originals && pieces[byStart[next]].mY0 < y; ++next) {
      active.emplace_back(pieces[byStart[next]].mY1, byStart[next]);
      std::push_heap(active.begin(), active.end(), later);
    }
    while (!active.empty() && !(active.front().first > y)) {
      std::pop_heap(active.begin(), active.end(), later);
      active.pop_back();
    }
    for (const Ending& e : active)
      stabbed[k].push_back(static_cast<uint32_t>(e.second));
  }

  // Each original's current parts by lower end, pointing into the list.
  std::vector<std::map<double, size_t>> parts(originals);
  for (size_t o = 0; o < originals; ++o)
    parts[o].emplace(pieces[o].mY0, o);
  std::vector<std::pair<size_t, size_t>> cuts; // (list index, original)
  for (size_t k = 0; k < breakpoints.size(); ++k) {
    const double y = breakpoints[k];
    if (!isInsideWidth(y, g, f) || stabbed[k].empty())
      continue;
    cuts.clear();
    for (const uint32_t o : stabbed[k]) {
      auto it = parts[o].upper_bound(y);
      --it; // the first part starts at the original's lower end, below y
      if (it->first < y && y < pieces[it->second].mY1)
        cuts.emplace_back(it->second, o);
    }
    // A scan of the list meets the parts in list order.
    std::sort(cuts.begin(), cuts.end());
    for (const auto& [index, o] : cuts) {
      const EdgePiece upper = cutEdgePiece(pieces[index], y);
      parts[o].emplace(y, pieces.size());
      pieces.push_back(upper);
    }
  }
}

void splitEdgePieces(std::vector<EdgePiece>& pieces, const std::vector<double>& breakpoints, double g, double f) {
  if (pieces.size() < kIndexedPiecesMin)
    splitEdgePiecesLiterally(pieces, breakpoints, g, f);
  else
    splitEdgePiecesIndexed(pieces, breakpoints, g, f);
}
