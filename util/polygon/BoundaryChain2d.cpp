//===- util/polygon/BoundaryChain2d.cpp - Boundary between extreme vertices ===//
#include "util/polygon/BoundaryChain2d.h"

namespace util {

namespace {

/// The share along \p chain at which coordinate \p axis (0 x, 1 y) reaches
/// \p value.
double paramAt(const BoundaryChain2d& chain, int axis, double value) {
  if (chain.edges.empty())
    return 0.0;
  auto start = [axis](const LineSegment2d& e) { return axis == 0 ? e.x0 : e.y0; };
  auto end = [axis](const LineSegment2d& e) { return axis == 0 ? e.x1 : e.y1; };
  const double a = start(chain.edges.front());
  const double b = end(chain.edges.back());
  // Only the two ends of the chain decide the direction; equal ends count as falling.
  const bool rising = a < b;
  if (rising ? value < a : value > a)
    return -1.0;
  if (rising ? value > b : value < b)
    return 2.0;
  double earlier = 0.0;
  for (const LineSegment2d& e : chain.edges) {
    if (rising ? end(e) >= value : end(e) <= value) {
      const double fraction =
          rising ? (value - start(e)) / (end(e) - start(e)) : (start(e) - value) / (start(e) - end(e));
      // The first edge to reach the value is taken. With edge lengths 2 and 6, a value halfway
      // along the second gives (0.5 * 6 + 2) / 8 = 0.625.
      return (fraction * e.length + earlier) / chain.length;
    }
    earlier += e.length;
  }
  return 1.0;
}

} // namespace

void BoundaryChain2d::addEdge(const Vector2<double>& p, const Vector2<double>& q) {
  edges.emplace_back(p, q);
  // The running total is the divisor for all shares, so edges must be added through here.
  length += edges.back().length;
}

Vector2<double> BoundaryChain2d::pointAt(double t) const {
  if (edges.empty())
    return {before.x1, before.y1};
  for (const LineSegment2d& e : edges) {
    const double share = e.length / length;
    // The reverse of the share computed above: with lengths 2 and 6, t = 0.625 passes the first
    // share of 0.25, leaving 0.375 of 0.75, the second edge's midpoint.
    if (share >= t) {
      const double f = t / share;
      return {e.x0 + f * (e.x1 - e.x0), e.y0 + f * (e.y1 - e.y0)};
    }
    t -= share;
  }
  // Rounding in the subtractions can leave t just above the last share; the chain's end is the
  // answer then.
  return {edges.back().x1, edges.back().y1};
}

double BoundaryChain2d::paramAtX(double x) const {
  return paramAt(*this, 0, x);
}

double BoundaryChain2d::paramAtY(double y) const {
  return paramAt(*this, 1, y);
}

} // namespace util
