//===- util/skeleton/CgalSkeleton.h - CGAL types of the skeleton code -----===//
//
// Internal to this folder: only its CGAL units and the CGAL oracle libraries
// of the tests include it, since CGAL's headers are slow to parse and CGAL
// code needs -frounding-math.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_SKELETON_CGALSKELETON_H
#define UTIL_SKELETON_CGALSKELETON_H

#include "util/skeleton/SimpleRing.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Straight_skeleton_2.h>
#include <boost/shared_ptr.hpp>

#include <vector>

namespace cgal {

using Kernel = CGAL::Epick;
using Point = Kernel::Point_2;
using PointRing = std::vector<Point>;
using Skeleton = CGAL::Straight_skeleton_2<Kernel>;
using SkeletonPtr = boost::shared_ptr<Skeleton>;

PointRing toPointRing(const Ring& ring);
/// isSimpleRing of CGAL points.
bool isSimplePointRing(const PointRing& ring);

/// Min x, min y, max x, max y of a ring; +inf minima and -inf maxima for no
/// points, which no vertex passes.
struct RingBox {
  double mMinX;
  double mMinY;
  double mMaxX;
  double mMaxY;
};
RingBox computeRingBox(const PointRing& ring);

/// The contour halfedge of a skeleton face: its halfedge, or the first after
/// it that is not a bisector.
Skeleton::Halfedge_const_handle contourHalfedgeOf(Skeleton::Face_const_handle face);

/// Every contour vertex's bisector (but the frame corners, ids 0 to 3, when
/// asked) halves the angle between its two edges within 0.01 degrees.
bool hasValidContourBisectors(const Skeleton& skeleton, bool skipFrameVertices);
/// An interior skeleton of \p outer: present, every vertex within the
/// ring's box grown by 1, valid bisectors.
bool checkInteriorSkeleton(const PointRing& outer, const SkeletonPtr& skeleton);
/// An exterior skeleton of \p ring at \p distance: present, CGAL's frame
/// margin exists, every vertex within the ring's box grown by margin + 1,
/// valid bisectors but at the frame's corners.
bool checkExteriorSkeleton(const PointRing& ring, const SkeletonPtr& skeleton, double distance);

} // namespace cgal

#endif // UTIL_SKELETON_CGALSKELETON_H
