//===- util/polygon/LargestRectangleDanielsFast.h - Largest rectangle leaf -===//
//
// The leaf of the largest axis-parallel rectangle search: it prunes pieces by
// their bounding box and finds candidates in closed form from the edges that
// touch the rectangle's corners. Candidates are compared with mBest, the best
// rectangle so far, kept in the unrotated, unmirrored frame of the search.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLYGON_LARGESTRECTANGLEDANIELSFAST_H
#define UTIL_POLYGON_LARGESTRECTANGLEDANIELSFAST_H

#include "util/polygon/AxisRectangle2d.h"
#include "util/polygon/Trapezoidalization.h"

#include <cstdint>
#include <vector>

namespace util {

class LargestRectangleDanielsFast : public Trapezoidalization::RecursionLeaf {
public:
  using Vertices = std::vector<Trapezoidalization::Vertex>;

  AxisRectangle2d mBest;

  explicit LargestRectangleDanielsFast(const AxisRectangle2d& best) : mBest(best) {}

  void processTrapezoid(const Trapezoidalization& quad, size_t upperFirst, size_t lowerFirst, size_t upperSecond,
                        size_t lowerSecond, bool rotated) override;
  void processPiece(const Trapezoidalization& piece) override;
  bool isPromising(const Trapezoidalization& piece, bool walkChains) override;

  // Candidate generators. Edges are named by their first vertex and run to
  // its next. Each writes every candidate that beats mBest into \p out (the
  // last one wins) and answers whether there was one.

  /// Lower-left corner on edge \p a, upper-right corner on edge \p b.
  bool twoContact(const Vertices& v, size_t a, size_t b, AxisRectangle2d& out) const;
  /// Lower-left corner on edge \p e1, lower-right on \p e2; the upper-left
  /// (with \p leftSide) or the upper-right corner on \p e3.
  bool threeContact(const Vertices& v, size_t e1, size_t e2, size_t e3, bool leftSide, AxisRectangle2d& out) const;
  /// One corner on each edge's line.
  bool fourContact(const Vertices& v, size_t lowerLeft, size_t lowerRight, size_t upperRight, size_t upperLeft,
                   AxisRectangle2d& out) const;
  /// Whether the chain from \p first to \p last leaves the sides of
  /// \p mask or enters \p rect's interior.
  static bool isChainBlocking(const Vertices& v, size_t first, size_t last, const AxisRectangle2d& rect, uint8_t mask);

private:
  /// Every candidate of a refined piece whose lower-left corner touches its
  /// lower-left chain (with \p twoContactsOnly, the two-contact ones);
  /// \p mirrored when the piece is mirrored in y.
  void searchLowerLeftChain(const Trapezoidalization& piece, bool mirrored, bool twoContactsOnly);
  /// Makes \p candidate the best, turning it back from the mirrored frame.
  void store(const AxisRectangle2d& candidate, bool mirrored);
  bool offer(const Vector2<double>& a, const Vector2<double>& b, AxisRectangle2d& out) const;
};

} // namespace util

#endif // UTIL_POLYGON_LARGESTRECTANGLEDANIELSFAST_H
