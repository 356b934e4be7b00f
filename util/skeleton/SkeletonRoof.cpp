//===- util/skeleton/SkeletonRoof.cpp - Straight-skeleton roof kernel -----===//
#include "util/skeleton/SkeletonRoof.h"
#include "util/skeleton/RoofFaces.h"
#include "util/skeleton/RoofSkeleton.h"
#include "util/skeleton/SkeletonConstants.h"
#include "util/skeleton/SkeletonFailedRT.h"
#include "util/skeleton/SkeletonSeams.h"
#include "util/skeleton/StraightCorner.h"

#include <CGAL/create_straight_skeleton_2.h>

#include <cmath>
#include <limits>
#include <optional>

namespace cgal {

namespace {

// Builds a hip or gable roof by lifting each vertex of a footprint's straight skeleton to slope
// times its time, the distance from the contour. createSkeletonRoof makes up to two attempts; an
// attempt reads the rings, has CGAL build a skeleton, checks it and hands it to roofFromSkeleton.
// There a map from vertex id to position passes through steps in a fixed order: gable apexes,
// heights, levelling, base heights, eave overhang, gable overhang, assembly. The skeleton's own
// points stay unchanged, so later steps can still read plan directions from them.
constexpr double kGableLength = 1e-8;     // shortest ridge, contour edge and apex mismatch of a gable
constexpr double kSquareTolerance = 1e-8; // side spread and corner dot product of a square; its tweak
constexpr double kEqualHeight = 8e-4;
constexpr double kSmallSine = 1e-8;

double sinTwoDegrees() {
  static const double value = std::sin(0.03490658503988659);
  return value;
}

struct Flat {
  double mX;
  double mY;
};

Flat flatOf(Skeleton::Vertex_const_handle v) {
  return {v->point().x(), v->point().y()};
}

Flat minus(const Flat& a, const Flat& b) {
  return {a.mX - b.mX, a.mY - b.mY};
}

double lengthOf(const Flat& a) {
  return std::sqrt(a.mX * a.mX + a.mY * a.mY);
}

Flat unit(const Flat& a) {
  const double length = lengthOf(a);
  if (length <= kDegenerateLength)
    return {0.0, 1.0};
  return {a.mX / length, a.mY / length};
}

// Positive when b lies counterclockwise of a; for unit vectors it is the sine of the angle from a
// to b.
double cross(const Flat& a, const Flat& b) {
  return a.mX * b.mY - a.mY * b.mX;
}

/// Where a ridge halfedge's end meets the gable's contour edge.
struct GableApex {
  RoofHalfedge mRidge;
  double mX;
  double mY;
  double mTime;
};

/// The apex of halfedge h (u -> v) when v is a ridge end whose only inner
/// neighbour is u, in front of a contour edge c1 -> c2 with one end on each
/// side of the ridge.
std::optional<GableApex> findGableApex(RoofHalfedge h, size_t stepLimit) {
  const auto u = h->opposite()->vertex();
  const auto v = h->vertex();
  if (!u->is_skeleton() || !v->is_skeleton())
    return std::nullopt;
  size_t steps = 0;
  // Circles the halfedges that end at v. Each one besides h must come from a contour vertex,
  // otherwise v joins further ridges and is no gable end. The step limit ends the walk if the
  // links never lead back to h.
  for (RoofHalfedge x = h->next()->opposite(); x != h; x = x->next()->opposite()) {
    if (!x->opposite()->vertex()->is_contour() || ++steps > stepLimit)
      return std::nullopt;
  }
  const Flat fu = flatOf(u);
  const Flat fv = flatOf(v);
  const Flat c2 = flatOf(h->next()->vertex());
  const Flat c1 = flatOf(h->next()->opposite()->next()->vertex());
  if (lengthOf(minus(c2, fv)) < kGableLength || lengthOf(minus(c1, fv)) < kGableLength ||
      lengthOf(minus(c1, c2)) < kGableLength)
    return std::nullopt;
  const double ridgeLength = lengthOf(minus(fv, fu));
  const double tv = v->time();
  // u and v coincide here, so the ridge has no direction. The apex is the middle of the contour
  // edge, provided its distance from v equals v's time: c1 (0,0), c2 (2,0) and v (1,1) with time 1
  // give (1,0).
  if (ridgeLength < kGableLength) {
    const Flat middle{(c1.mX + c2.mX) / 2.0, (c1.mY + c2.mY) / 2.0};
    if (!(std::fabs(lengthOf(minus(middle, fv)) - tv) < kGableLength))
      return std::nullopt;
    return GableApex{h, middle.mX, middle.mY, tv};
  }
  const Flat d = unit(minus(fv, fu));
  const Flat e2 = unit(minus(c2, fv));
  const Flat e1 = unit(minus(c1, fv));
  // c2 must lie left of the ridge direction and c1 right of it, each by about 2 degrees or more.
  if (!(cross(d, e2) >= sinTwoDegrees()) || !(cross(e1, d) > sinTwoDegrees()))
    return std::nullopt;
  // Dividing v's distance from the contour edge by the sine between edge and ridge gives the
  // distance along the ridge. With u (1,1), v (3,1), c1 (4,0), c2 (4,2) and both times 1, k is 1
  // and the apex is (4,1) with time 1.
  const double k = tv / cross(unit(minus(c1, c2)), d);
  const double apexTime = (tv - u->time()) / ridgeLength * k + tv;
  return GableApex{h, fv.mX + k * d.mX, fv.mY + k * d.mY, apexTime};
}

std::vector<GableApex> findGableApexes(const Skeleton& skeleton) {
  std::vector<GableApex> apexes;
  const size_t stepLimit = skeleton.size_of_halfedges();
  for (auto h = skeleton.halfedges_begin(); h != skeleton.halfedges_end(); ++h)
    if (std::optional<GableApex> apex = findGableApex(h, stepLimit))
      apexes.push_back(*apex);
  return apexes;
}

// Counts convex bisectors at their end vertices, joins inner edges whose two ends reach 2
// together, and gives each joined group one height. It has to run before the corner heights are
// added, while z is still the height above the base.
void levelRidges(const Skeleton& skeleton, bool valueIsHeight, PositionMap& positions) {
  std::map<int, int> count;
  for (auto q = skeleton.halfedges_begin(); q != skeleton.halfedges_end(); ++q) {
    if (!q->is_bisector() || !q->vertex()->is_skeleton())
      continue;
    const Flat s = flatOf(q->opposite()->vertex());
    const Flat e = flatOf(q->prev()->opposite()->vertex());
    const Flat o = flatOf(q->opposite()->next()->vertex());
    // e and o are the neighbours of s on either side of q. At a convex corner such as s (0,0), o
    // (1,0), e (0,1) the sine is 1 and the bisector counts; at a reflex corner it is negative. The
    // 2 degree slack lets nearly straight corners count.
    if (cross(unit(minus(o, s)), unit(minus(e, s))) >= -sinTwoDegrees()) {
      ++count[q->vertex()->id()];
      ++count[q->opposite()->vertex()->id()];
    }
  }
  IdGroups groups;
  for (auto h = skeleton.halfedges_begin(); h != skeleton.halfedges_end(); ++h) {
    const auto target = h->vertex();
    const auto source = h->opposite()->vertex();
    if (!target->is_skeleton() || !source->is_skeleton() || target->id() < source->id())
      continue;
    // On a plain rectangle each ridge end gets 2 from its two convex corners, so the sum is 4 and
    // the ridge is levelled.
    if (count[target->id()] + count[source->id()] >= 2)
      mergeIntoGroups(target->id(), source->id(), groups);
  }
  for (const std::set<int>& group : groups) {
    double height = 0.0;
    // With a given roof height the group rises to its highest vertex, so the peak is not lowered.
    // With a given angle it takes the mean: 2 and 4 become 3.
    if (valueIsHeight) {
      for (const int id : group)
        height = std::max(height, positions.at(id).z);
    } else {
      for (const int id : group)
        height += positions.at(id).z;
      height /= static_cast<double>(group.size());
    }
    for (const int id : group)
      positions.at(id).z = height;
  }
}

bool applyEaveOverhang(const Skeleton& skeleton, double angleDegrees, double eaveOverhang, PositionMap& positions) {
  if (eaveOverhang == 0.0)
    return true;
  for (auto v = skeleton.vertices_begin(); v != skeleton.vertices_end(); ++v) {
    if (!v->is_contour())
      continue;
    const int node = v->halfedge()->next()->vertex()->id();
    util::Vector3<double>& corner = positions.at(v->id());
    const util::Vector3<double>& end = positions.at(node);
    const double dz = end.z - corner.z;
    // A corner level with its node leaves no slope to extend, and a tiny dz would throw the corner
    // far out. False makes the caller drop the attempt.
    if (std::fabs(dz) < kEqualHeight)
      return false;
    const double s = std::sin(angleDegrees / 180.0 * kPi);
    if (std::fabs(s) < kSmallSine)
      return false;
    // q is the length up the slope that spans dz. At 30 degrees with dz 1 it is 2, so an overhang
    // of 0.5 moves the corner back by a quarter of its vector to the node and lowers it by 0.25.
    const double q = dz / s;
    if (std::fabs(q) < kSmallSine)
      return false;
    corner -= (end - corner) * (eaveOverhang / q);
  }
  return true;
}

bool applyGableOverhang(const std::vector<GableApex>& apexes, double gableOverhang, PositionMap& positions) {
  for (const GableApex& apex : apexes) {
    const RoofHalfedge h = apex.mRidge;
    // This contour halfedge runs outside the eave and ends at c2. The next one, m, follows the
    // gable edge from c2 to c1, so its left normal points out of the footprint.
    const RoofHalfedge gableEdge = h->next()->next()->opposite();
    const RoofHalfedge m = gableEdge->next();
    const Flat a = flatOf(m->opposite()->vertex());
    const Flat b = flatOf(m->vertex());
    util::Vector3<double> outward(-(b.mY - a.mY), b.mX - a.mX, 0.0);
    if (!outward.normalize())
      return false;
    // Moves the apex and both ends of the gable edge along their own ridge or eave lines, by the
    // same distance measured along outward. The lines run through the current positions, so an
    // eave overhang applied earlier is kept.
    if (!shiftAlongEdge(h, outward, gableOverhang, positions) ||
        !shiftAlongEdge(gableEdge, outward, gableOverhang, positions) ||
        !shiftAlongEdge(h->opposite()->prev()->prev(), outward, gableOverhang, positions))
      return false;
  }
  return true;
}

bool makesGables(RoofType type) {
  return type == RoofType::Gable || type == RoofType::GableLevelled;
}

bool levelsRidges(RoofType type) {
  return type == RoofType::HipLevelled || type == RoofType::GableLevelled;
}

/// The ring of a face's corners from corner 1 round to corner 0, without
/// the nearly straight ones when asked, each kept corner's z appended to
/// \p heights.
Ring readFootprintRing(const util::Mesh& mesh, uint32_t face, bool dropStraight, std::vector<double>& heights) {
  const util::IndexList& corners = mesh.mFaces[face].mVertexIndices;
  const auto n = static_cast<uint32_t>(corners.size());
  Ring ring;
  ring.reserve(n);
  // Four corners are read as 1, 2, 3, 0. Ring and heights grow in step, and holes append behind
  // the outer ring, because roofFromSkeleton matches heights to contour vertices purely by their
  // order.
  for (uint32_t i = 1; i <= n; ++i) {
    const uint32_t k = i % n;
    if (dropStraight && isStraightCorner(mesh, face, k, kStraightCornerDegrees))
      continue;
    const util::Vector3<double>& p = mesh.mVertexCoords[corners[k]];
    ring.emplace_back(p.x, p.y);
    heights.push_back(p.z);
  }
  return ring;
}

// Rejected lets createSkeletonRoof go on to its next attempt, while NotSimple ends it at once with
// null.
enum class RoofAttempt { Built, Rejected, NotSimple };

struct RoofAttemptResult {
  RoofAttempt mOutcome = RoofAttempt::Rejected;
  std::unique_ptr<util::Mesh> mMesh;
};

RoofAttemptResult runRoofAttempt(const util::Mesh& source, const util::IndexList* holeFaces, uint32_t faceIndex,
                                 const RoofSettings& settings, int attempt, std::vector<uint64_t>& gableWallIndices) {
  RoofAttemptResult result;
  gableWallIndices.clear();
  std::vector<double> cornerHeights;
  const bool dropStraight = attempt == 2;
  Ring footprint = readFootprintRing(source, faceIndex, dropStraight, cornerHeights);
  SkeletonPtr skeleton;
  if (holeFaces != nullptr) {
    const PointRing outer = toPointRing(footprint);
    if (!isSimplePointRing(outer)) {
      result.mOutcome = RoofAttempt::NotSimple;
      return result;
    }
    std::vector<PointRing> holes;
    for (const uint32_t hole : *holeFaces) {
      // An empty hole face stands for no ring at all.
      if (hole >= source.mFaces.size() || source.mFaces[hole].mVertexIndices.empty())
        continue;
      holes.push_back(toPointRing(readFootprintRing(source, hole, dropStraight, cornerHeights)));
      if (!isSimplePointRing(holes.back())) {
        result.mOutcome = RoofAttempt::NotSimple;
        return result;
      }
    }
    seams::countSkeletonBuild();
    skeleton =
        CGAL::create_interior_straight_skeleton_2(outer.begin(), outer.end(), holes.begin(), holes.end(), Kernel());
    // The outcome is still Rejected here. checkInteriorSkeleton also turns away a null skeleton,
    // which the dereference below depends on.
    if (!seams::acceptAttempt(attempt) || !checkInteriorSkeleton(outer, skeleton))
      return result;
  } else {
    if (!isSimpleRing(footprint)) {
      result.mOutcome = RoofAttempt::NotSimple;
      return result;
    }
    // Moves two corners slightly but keeps their number and order, so cornerHeights still fits. It
    // has to happen before the points are copied for CGAL.
    if (makesGables(settings.mType))
      breakSquareSymmetry(footprint);
    const PointRing outer = toPointRing(footprint);
    seams::countSkeletonBuild();
    skeleton = CGAL::create_interior_straight_skeleton_2(outer.begin(), outer.end(), Kernel());
    if (!seams::acceptAttempt(attempt) || !checkInteriorSkeleton(outer, skeleton))
      return result;
  }
  result.mMesh = roofFromSkeleton(*skeleton, cornerHeights, settings, attempt, source.mName, gableWallIndices);
  if (result.mMesh)
    result.mOutcome = RoofAttempt::Built;
  return result;
}

} // namespace

// Groups built up by this function stay disjoint, so a and b lie in two of them at most and one
// fold is enough: {1,2} and {3,4} joined by 2 and 3 become {1,2,3,4}. The return right after the
// erase matters, as the erase invalidates the loop's iterator.
void mergeIntoGroups(int a, int b, IdGroups& groups) {
  auto holds = [a, b](const std::set<int>& group) { return group.count(a) != 0 || group.count(b) != 0; };
  auto first = std::find_if(groups.begin(), groups.end(), holds);
  if (first == groups.end()) {
    groups.push_back({a, b});
    return;
  }
  first->insert(a);
  first->insert(b);
  for (auto other = groups.begin(); other != groups.end(); ++other) {
    if (other == first || !holds(*other))
      continue;
    first->insert(other->begin(), other->end());
    groups.erase(other);
    return;
  }
}

bool breakSquareSymmetry(Ring& ring) {
  if (ring.size() != 4)
    return false;
  Flat sides[4];
  for (size_t i = 0; i < 4; ++i) {
    const auto& p = ring[i];
    const auto& q = ring[(i + 1) % 4];
    sides[i] = {q.x - p.x, q.y - p.y};
  }
  double shortest = std::numeric_limits<double>::max();
  double longest = 0.0;
  for (const Flat& side : sides) {
    const double length = lengthOf(side);
    if (!(length > kDegenerateLength))
      return false;
    shortest = std::min(shortest, length);
    longest = std::max(longest, length);
  }
  if (!(longest - shortest < kSquareTolerance))
    return false;
  for (size_t i = 0; i < 4; ++i) {
    const Flat a = unit(sides[i]);
    const Flat b = unit(sides[(i + 1) % 4]);
    if (!(std::fabs(a.mX * b.mX + a.mY * b.mY) < kSquareTolerance))
      return false;
  }
  // Both directions are taken before a corner moves. The square (0,0), (1,0), (1,1), (0,1) ends
  // with its last two corners at y 1.00000001.
  const Flat along12 = unit(sides[1]);
  const Flat along03 = unit({ring[3].x - ring[0].x, ring[3].y - ring[0].y});
  ring[2] = {ring[2].x + kSquareTolerance * along12.mX, ring[2].y + kSquareTolerance * along12.mY};
  ring[3] = {ring[3].x + kSquareTolerance * along03.mX, ring[3].y + kSquareTolerance * along03.mY};
  return true;
}

std::unique_ptr<util::Mesh> roofFromSkeleton(const Skeleton& skeleton, const std::vector<double>& cornerHeights,
                                             const RoofSettings& settings, int attempt, const std::string& name,
                                             std::vector<uint64_t>& gableWallIndices) {
  gableWallIndices.clear();
  for (auto v = skeleton.vertices_begin(); v != skeleton.vertices_end(); ++v) {
    // Such a vertex has no usable height. Null from the first attempt leads to the second, which
    // reads the rings without nearly straight corners.
    if (v->time() >= kUnboundedTime) {
      if (attempt == 2)
        throw SkeletonFailedRT(kSkeletonFailed);
      return nullptr;
    }
  }
  PositionMap positions;
  std::map<int, double> times;
  for (auto v = skeleton.vertices_begin(); v != skeleton.vertices_end(); ++v) {
    positions[v->id()] = util::Vector3<double>(v->point().x(), v->point().y(), 0.0);
    times[v->id()] = v->time();
  }
  const bool gables = makesGables(settings.mType);
  std::vector<GableApex> apexes;
  if (gables) {
    apexes = findGableApexes(skeleton);
    for (const GableApex& apex : apexes) {
      // Replaces the ridge end by the apex at the wall. This comes before the angle is derived, so
      // the apex's time counts towards the longest one, and before the eave step, which then moves
      // the gable's corners away from the apex along the wall line.
      const int id = apex.mRidge->vertex()->id();
      positions[id] = util::Vector3<double>(apex.mX, apex.mY, 0.0);
      times[id] = apex.mTime;
    }
  }
  double angle = settings.mValue;
  if (settings.mValueIsHeight) {
    double longest = 0.0;
    for (const auto& [id, time] : times)
      longest = std::max(longest, time);
    // Puts the vertex with the longest time at the given height: height 2 over a longest time of 2
    // gives 45 degrees and slope 1.
    angle = std::atan(settings.mValue / longest) * kDegreesPerRadian;
  }
  const double slope = std::tan(angle / 180.0 * kPi);
  for (auto v = skeleton.vertices_begin(); v != skeleton.vertices_end(); ++v)
    positions[v->id()].z = slope * times[v->id()];
  if (levelsRidges(settings.mType))
    levelRidges(skeleton, settings.mValueIsHeight, positions);

  double highest = -std::numeric_limits<double>::max();
  for (const double h : cornerHeights)
    highest = std::max(highest, h);
  // CGAL numbers the contour vertices in input order before any node, so
  // the first entries of the ascending map are the corners.
  size_t j = 0;
  for (auto& [id, position] : positions) {
    // With corner heights 0, 0, 1, 1 the corners keep these as their base and inner vertices rise
    // by 1. That common base keeps levelled ridges level.
    position.z += j < cornerHeights.size() ? cornerHeights[j] : highest;
    ++j;
  }

  if (!applyEaveOverhang(skeleton, angle, settings.mEaveOverhang, positions))
    return nullptr;
  if (gables && settings.mGableOverhang != 0.0 && !applyGableOverhang(apexes, settings.mGableOverhang, positions))
    return nullptr;
  GableFaceList gableFaces;
  // The halfedge after the ridge runs from its end to c2, so the face across it is the one
  // standing on the gable's contour edge.
  for (const GableApex& apex : apexes)
    gableFaces.push_back(static_cast<int32_t>(apex.mRidge->next()->opposite()->face()->id()));

  RoofAssembly assembly;
  assembly.mCornerHeights = &cornerHeights;
  assembly.mGableFaces = &gableFaces;
  assembly.mAngleDegrees = angle;
  assembly.mGableOverhang = gables ? settings.mGableOverhang : 0.0;
  assembly.mEaveOverhang = settings.mEaveOverhang;
  assembly.mAttempt = attempt;
  assembly.mName = name;
  std::unique_ptr<util::Mesh> mesh = assembleRoofMesh(skeleton, positions, assembly, gableWallIndices);
  // Fewer than two faces counts as a failed attempt. Assembly may have filled the indices by then,
  // so they are emptied to go with null.
  if (!mesh || mesh->mFaces.size() < 2) {
    gableWallIndices.clear();
    return nullptr;
  }
  return mesh;
}

std::unique_ptr<util::Mesh> createSkeletonRoof(const util::Mesh& source, const util::FaceHoleMap& holes,
                                               uint32_t faceIndex, RoofType type, double value, bool valueIsHeight,
                                               double eaveOverhang, double gableOverhang,
                                               std::vector<uint64_t>& gableWallIndices) {
  gableWallIndices.clear();
  // Non-finite numbers would reach the point merge and CGAL's exact
  // arithmetic, which neither handles.
  if (faceIndex >= source.mFaces.size() || !std::isfinite(value) || !std::isfinite(eaveOverhang) ||
      !std::isfinite(gableOverhang))
    return nullptr;
  RoofSettings settings;
  settings.mType = type;
  settings.mValue = value;
  settings.mValueIsHeight = valueIsHeight;
  settings.mEaveOverhang = eaveOverhang;
  settings.mGableOverhang = gableOverhang;
  const util::IndexList* holeFaces = holes.getHoles(faceIndex);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    RoofAttemptResult result = runRoofAttempt(source, holeFaces, faceIndex, settings, attempt, gableWallIndices);
    if (result.mOutcome == RoofAttempt::NotSimple) {
      gableWallIndices.clear();
      return nullptr;
    }
    if (result.mOutcome == RoofAttempt::Built)
      return std::move(result.mMesh);
  }
  gableWallIndices.clear();
  return nullptr;
}

} // namespace cgal
