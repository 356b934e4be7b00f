//===- util/polygon/Trapezoidalization.h - Vertex graph of a region --------===//
//
// All rings of a region with holes in one vertex array linked by successor,
// with vertical chords between vertically adjacent vertices whose connecting
// segment runs inside the region. The largest-rectangle search decomposes
// and cuts it into pieces; a piece may know its four extreme vertices.
// Indices are positions in mVertices and mean nothing across objects.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLYGON_TRAPEZOIDALIZATION_H
#define UTIL_POLYGON_TRAPEZOIDALIZATION_H

#include "util/Vector.h"
#include "util/polygon/Polygon2d.h"

#include <boost/container/small_vector.hpp>

#include <cstddef>
#include <map>
#include <vector>

namespace util {

class Trapezoidalization {
public:
  struct Vertex {
    double x = 0.0;
    double y = 0.0;
    size_t next = 0;
    /// Put on an edge by the decomposition, not a corner of the input.
    bool inserted = false;
    size_t up = 0;
    size_t down = 0;
    bool hasUp = false;
    bool hasDown = false;
  };

  /// What the recursive search hands its pieces to. Never owned or deleted
  /// through this interface, hence no virtual destructor.
  class RecursionLeaf {
  public:
    /// The trapezoid between the edges \p upperFirst to \p upperSecond and
    /// \p lowerFirst to \p lowerSecond of \p quad; \p rotated when the
    /// piece is in the quarter-turned frame.
    virtual void processTrapezoid(const Trapezoidalization& quad, size_t upperFirst, size_t lowerFirst,
                                  size_t upperSecond, size_t lowerSecond, bool rotated) = 0;
    /// An xy-monotone piece with its four extreme vertices known.
    virtual void processPiece(const Trapezoidalization& piece) = 0;
    /// Whether \p piece can still hold a better result.
    virtual bool isPromising(const Trapezoidalization& piece, bool walkChains) = 0;

  protected:
    RecursionLeaf() = default;
    RecursionLeaf(const RecursionLeaf&) = default;
    RecursionLeaf& operator=(const RecursionLeaf&) = default;
    ~RecursionLeaf() = default;
  };

  std::vector<Vertex> mVertices;
  size_t mTop = 0;
  size_t mBottom = 0;
  bool mHasTopBottom = false;
  size_t mRight = 0;
  size_t mLeft = 0;
  bool mHasLeftRight = false;

  /// Which edge pairs the meeting test visits: those whose closed x-ranges
  /// overlap (sorted and swept), or every pair. Both give the same answer;
  /// the second is the reference.
  enum class EdgePairs { Nearby, AllPairs };

  /// Fills the graph from \p region and answers whether it is usable: a
  /// counter-clockwise outer ring and clockwise holes, each of finite
  /// twice-area at least 1e-6, coordinates truncated to four decimals that
  /// fit a 64-bit integer when scaled, and no two edges crossing, touching
  /// or overlapping. A vertex equal to its successor after the truncation
  /// is dropped; a ring left with fewer than 3 is refused. Empty holes are
  /// skipped; a null ring is refused.
  bool init(const Polygon2DUtils::Polygon2dWithHoles& region, EdgePairs pairs = EdgePairs::Nearby);
  /// Whether any two edges cross, touch or overlap (finite coordinates).
  bool hasMeetingEdges(EdgePairs pairs) const;

  /// Sweeps from left to right, shooting a ray up from every vertex (and
  /// down with \p bothDirections) and inserting a vertex where it meets an
  /// edge; with \p withLinks, links vertically adjacent vertices joined
  /// inside the region.
  void decompose(bool bothDirections, bool withLinks);

  /// (x, y) becomes (y, -x); the extreme fields turn with the frame.
  void rotateClockwise();
  /// (x, y) becomes (-y, x).
  void rotateCounterClockwise();
  /// Reverses every ring (after mirroring, which reverses orientation).
  void reverseOrientation();

  /// The bounding box, from the extreme vertices where they are known; with
  /// \p walkChains and only one pair known, the other axis is taken from the
  /// chains between that pair.
  void boundingBox(Vector2<double>& minimum, Vector2<double>& maximum, bool walkChains) const;

  /// Fills \p target with this region without inserted vertices (save the
  /// extreme ones) and without links.
  void compact(Trapezoidalization& target) const;

  /// Upper and lower edge bounding one interval of a split line inside the
  /// region.
  struct CrossingPair {
    size_t upper;
    size_t lower;
  };
  /// The x between the two middle distinct x values; needs two of them.
  double medianSplitX() const;
  /// The edges crossing the vertical line at \p x, by y from the top, two
  /// at a time; an unpaired last edge is left out.
  void crossingEdgePairs(double x, std::vector<CrossingPair>& pairs) const;
  /// Upper and lower vertex of a chord that bounds the strip along a split
  /// line.
  struct StripChord {
    size_t upper;
    size_t lower;
  };
  /// Cuts this decomposed, linked piece along the strip of cells that the
  /// split line of \p pairs crosses: the chords bounding the strip go to
  /// \p chords, the parts beyond them to \p pieces.
  void splitAlong(const std::vector<CrossingPair>& pairs, std::vector<Trapezoidalization>& pieces,
                  std::vector<StripChord>& chords) const;
  /// Fills \p target with the part visible along vertical lines from the
  /// horizontal chord from mLeft to mRight, as one ring.
  void extractVisible(Trapezoidalization& target) const;
  /// Whether the vertices have at least two distinct x values.
  bool hasTwoDistinctX() const;
  /// Searches this piece (unrotated frame) with vertical split lines.
  void recurseX(RecursionLeaf& leaf) const;
  /// Searches this piece (quarter-turned frame, mLeft and mRight the ends of
  /// its chord) with split lines vertical in that frame.
  void recurseY(RecursionLeaf& leaf) const;
  /// Hands the quad of \p pair's two edges to the leaf.
  void processTrapezoidLeaf(const CrossingPair& pair, RecursionLeaf& leaf, bool rotated) const;

  // Sweep machinery, public for tests.
  /// At most two edges end or start at a vertex of a simple region.
  using EdgeList = boost::container::small_vector<size_t, 2>;
  using EdgeLists = std::vector<EdgeList>;
  std::map<double, std::vector<size_t>> groupVerticesByX() const;
  /// Non-vertical edges by their left end (\p starts) and right end (\p ends).
  void collectEdgeEnds(EdgeLists& starts, EdgeLists& ends) const;
  void linkChords(const std::vector<size_t>& atX, const EdgeLists& starts, const EdgeLists& ends);
  /// Whether edge i-j and edge k-l cross, touch or overlap: an end within
  /// the collinearity tolerance of the other edge's line and in its box, or
  /// the exact sides of both edges' ends opposite. Edges sharing a vertex
  /// meet only when they overlap along a line.
  bool edgesIntersect(size_t i, size_t j, size_t k, size_t l) const;
  /// 0 collinear (within 1e-6), 1 positive, 2 negative.
  int orientation(size_t p, size_t q, size_t r) const;
  /// Whether q lies in the closed box of p and r.
  bool withinBox(size_t p, size_t q, size_t r) const;

  /// y of the non-vertical edge from \p a at \p x, kept between its ends.
  double edgeYAt(size_t a, double x) const;
};

} // namespace util

#endif // UTIL_POLYGON_TRAPEZOIDALIZATION_H
