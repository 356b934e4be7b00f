//===- util/skeleton/OffsetKernel.cpp - Polygon offsets through skeletons -===//
#include "util/skeleton/OffsetBuilder.h"
#include "util/skeleton/OffsetMesh.h"
#include "util/skeleton/SkeletonConstants.h"
#include "util/skeleton/SkeletonSeams.h"
#include "util/skeleton/StraightCorner.h"

#include "util/FaceMeasures.h"
#include "util/RuntimeErrorST.h"

#include <CGAL/create_straight_skeleton_2.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace cgal {

namespace {

constexpr uint32_t kCrossingKeyBase = 1000000;

bool isFrameCorner(Skeleton::Vertex_const_handle v) {
  return v->is_contour() && v->id() < 4;
}

void rotateRight(util::IndexList& corners) {
  if (!corners.empty())
    std::rotate(corners.begin(), corners.end() - 1, corners.end());
}

void rotateLeft(util::IndexList& corners) {
  if (!corners.empty())
    std::rotate(corners.begin(), corners.begin() + 1, corners.end());
}

} // namespace

OffsetBuilder::OffsetBuilder(const Skeleton& skeleton, double meanHeight, double distance, bool holes, bool reverse,
                             const std::vector<uint32_t>* ringSizes)
    : mMeanHeight(meanHeight), mDistance(distance), mReach(std::fabs(distance)) {
  computeCrossings(skeleton);
  buildBorderFaces(skeleton, holes, ringSizes);
  buildInsideFaces(skeleton);
  if (reverse)
    for (util::MeshFace& face : mBorderFaces)
      face.reverse();
}

uint32_t OffsetBuilder::indexOf(uint32_t key, const util::Vector3<double>& p) {
  const auto found = mVertexIndex.find(key);
  if (found != mVertexIndex.end())
    return found->second;
  const auto index = static_cast<uint32_t>(mCoords.size());
  mCoords.push_back(p);
  mVertexIndex.emplace(key, index);
  return index;
}

uint32_t OffsetBuilder::crossingIndex(Halfedge h) {
  const auto key = static_cast<uint32_t>(std::max(h->id(), h->opposite()->id())) + kCrossingKeyBase;
  return indexOf(key, mCrossings.at(h->id()));
}

uint32_t OffsetBuilder::vertexIndex(Skeleton::Vertex_const_handle v) {
  return indexOf(static_cast<uint32_t>(v->id()), util::Vector3<double>(v->point().x(), v->point().y(), mMeanHeight));
}

void OffsetBuilder::computeCrossings(const Skeleton& skeleton) {
  const double e = mReach;
  for (auto h = skeleton.halfedges_begin(); h != skeleton.halfedges_end(); ++h) {
    const auto s = h->opposite()->vertex();
    const auto t = h->vertex();
    if (mDistance > 0.0 && (isFrameCorner(s) || isFrameCorner(t))) {
      mBeyond.insert(h->id());
      continue;
    }
    const double ts = s->time();
    const double tt = t->time();
    if (ts >= kUnboundedTime || tt >= kUnboundedTime)
      throw util::RuntimeErrorST(kSkeletonFailed);
    const double lo = std::min(ts, tt);
    const double hi = std::max(ts, tt);
    if (lo <= e && e < hi) {
      const double share = (e - tt) / (ts - tt);
      const double x = t->point().x() + (s->point().x() - t->point().x()) * share;
      const double y = t->point().y() + (s->point().y() - t->point().y()) * share;
      mCrossings.emplace(h->id(), util::Vector3<double>(x, y, mMeanHeight));
    } else if (e <= lo) {
      mBeyond.insert(h->id());
    }
  }
}

void OffsetBuilder::buildBorderFaces(const Skeleton& skeleton, bool holes, const std::vector<uint32_t>* ringSizes) {
  const double e = mReach;
  for (auto f = skeleton.faces_begin(); f != skeleton.faces_end(); ++f) {
    const Halfedge c = contourHalfedgeOf(f);
    if (mDistance > 0.0 && mBeyond.count(c->id()) != 0)
      continue;
    util::MeshFace face;
    Halfedge h = c;
    do {
      if (mBeyond.count(h->id()) != 0) {
        // An edge that ends exactly on the offset line (a ridge at the
        // offset's very time) still brings that end, as an edge rising to
        // it does: without it the face would lose a corner.
        if (h->vertex()->time() == e && !isFrameCorner(h->vertex()))
          face.mVertexIndices.push_back(vertexIndex(h->vertex()));
      } else {
        if (mCrossings.count(h->id()) != 0) {
          face.mVertexIndices.push_back(crossingIndex(h));
          if (h->vertex()->time() < e)
            face.mVertexIndices.push_back(vertexIndex(h->vertex()));
        } else {
          face.mVertexIndices.push_back(vertexIndex(h->vertex()));
        }
      }
      h = h->next();
    } while (h != c);
    if (mDistance > 0.0)
      std::reverse(face.mVertexIndices.begin(), face.mVertexIndices.end());
    rotateRight(face.mVertexIndices);
    mBorderFaces.push_back(std::move(face));
  }

  if (mDistance > 0.0) {
    std::reverse(mBorderFaces.begin(), mBorderFaces.end());
  } else if (holes) {
    // Each ring's faces come out one place late: its first edge's face last.
    std::vector<size_t> permutation;
    if (ringSizes != nullptr) {
      size_t offset = 0;
      for (const uint32_t size : *ringSizes) {
        for (size_t i = 1; i < size; ++i)
          permutation.push_back(offset + i);
        if (size > 0)
          permutation.push_back(offset);
        offset += size;
      }
    }
    if (permutation.size() == mBorderFaces.size()) {
      std::vector<util::MeshFace> reordered;
      reordered.reserve(permutation.size());
      for (const size_t old : permutation)
        reordered.push_back(mBorderFaces[old]);
      mBorderFaces.swap(reordered);
    }
  } else if (!mBorderFaces.empty()) {
    std::rotate(mBorderFaces.begin(), mBorderFaces.begin() + 1, mBorderFaces.end());
  }
}

void OffsetBuilder::buildInsideFaces(const Skeleton& skeleton) {
  std::set<int> visited;
  // A loop that never closes would mean a broken half-edge structure.
  const size_t stepLimit = skeleton.size_of_halfedges() + 1;
  for (auto f = skeleton.faces_begin(); f != skeleton.faces_end(); ++f) {
    const Halfedge c = contourHalfedgeOf(f);
    if (mDistance > 0.0 && mBeyond.count(c->id()) != 0)
      continue;
    const Halfedge start = c->next();
    Halfedge h = start;
    do {
      if (visited.count(h->id()) != 0)
        break;
      if (mCrossings.count(h->id()) != 0) {
        util::MeshFace face;
        const Halfedge g = h->opposite();
        Halfedge x = g;
        size_t steps = 0;
        do {
          if (mCrossings.count(x->id()) != 0) {
            face.mVertexIndices.push_back(crossingIndex(x));
            x = x->opposite();
            visited.insert(x->id());
          }
          x = x->next();
          if (++steps > stepLimit)
            throw util::RuntimeErrorST(kSkeletonFailed);
        } while (x != g);
        rotateLeft(face.mVertexIndices);
        if (mDistance <= 0.0)
          std::reverse(face.mVertexIndices.begin(), face.mVertexIndices.end());
        mInsideFaces.push_back(std::move(face));
        break;
      }
      h = h->next();
    } while (h != start);
  }
}

void OffsetBuilder::append(const OffsetBuilder& other) {
  const auto base = static_cast<uint32_t>(mCoords.size());
  mCoords.insert(mCoords.end(), other.mCoords.begin(), other.mCoords.end());
  for (util::MeshFace face : other.mBorderFaces) {
    for (uint32_t& v : face.mVertexIndices)
      v += base;
    mBorderFaces.push_back(std::move(face));
  }
  if (!mInsideFaces.empty() && !other.mInsideFaces.empty()) {
    for (util::MeshFace face : other.mInsideFaces) {
      std::reverse(face.mVertexIndices.begin(), face.mVertexIndices.end());
      for (uint32_t& v : face.mVertexIndices)
        v += base;
      mInsideFaces.push_back(std::move(face));
    }
  }
}

util::IndexList buildInsideHoleList(const std::vector<util::Vector3<double>>& coords,
                                    const std::vector<util::MeshFace>& faces, uint32_t firstInside) {
  util::IndexList holes;
  if (faces.size() < static_cast<size_t>(firstInside) + 2)
    return holes;
  std::vector<uint32_t> outlines;
  std::vector<uint32_t> candidates;
  for (auto i = firstInside; i < faces.size(); ++i)
    (faces[i].mNormal.z > 0.0 ? outlines : candidates).push_back(i);
  for (const uint32_t outline : outlines) {
    for (auto n = candidates.begin(); n != candidates.end();) {
      if (util::Mesh::isFaceInside(coords, faces, *n, outline)) {
        if (holes.empty() || holes.back() == util::kNoIndex)
          holes.push_back(outline);
        holes.push_back(*n);
        n = candidates.erase(n);
      } else {
        ++n;
      }
    }
    if (!holes.empty() && holes.back() != util::kNoIndex)
      holes.push_back(util::kNoIndex);
  }
  return holes;
}

std::unique_ptr<util::Mesh> OffsetBuilder::createMesh(const std::string& name, const util::Material& material,
                                                      const util::Vector3<double>& offset) const {
  std::vector<util::MeshFace> faces = mBorderFaces;
  faces.insert(faces.end(), mInsideFaces.begin(), mInsideFaces.end());
  for (util::MeshFace& face : faces)
    util::computeFaceNormal(mCoords, &face, face.mNormal);
  const util::IndexList holes = buildInsideHoleList(mCoords, faces, static_cast<uint32_t>(mBorderFaces.size()));
  std::vector<util::Vector3<double>> coords = mCoords;
  if (offset != util::Vector3<double>(0.0, 0.0, 0.0))
    for (util::Vector3<double>& p : coords)
      p += offset;
  return std::make_unique<util::Mesh>(name, coords, std::vector<util::Vector3<double>>(),
                                      std::vector<std::vector<util::Vector2<double>>>(), faces, material, holes);
}

namespace {

/// The 2D ring of a face's corners (reversed when asked), without the
/// nearly straight ones when asked. Adds the kept corners' heights to
/// \p heightSum when given.
PointRing ringOfFace(const util::Mesh& mesh, uint32_t face, bool reversed, bool dropStraight,
                     double* heightSum = nullptr) {
  const util::IndexList& corners = mesh.mFaces[face].mVertexIndices;
  const auto n = static_cast<uint32_t>(corners.size());
  PointRing ring;
  ring.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t k = reversed ? n - 1 - i : i;
    if (dropStraight && isStraightCorner(mesh, face, k, kStraightCornerDegrees))
      continue;
    const util::Vector3<double>& p = mesh.mVertexCoords[corners[k]];
    ring.emplace_back(p.x, p.y);
    if (heightSum != nullptr)
      *heightSum += p.z;
  }
  return ring;
}

SkeletonPtr interiorSkeleton(const PointRing& ring) {
  seams::countSkeletonBuild();
  return CGAL::create_interior_straight_skeleton_2(ring.begin(), ring.end(), Kernel());
}

SkeletonPtr exteriorSkeleton(const PointRing& ring, double distance) {
  seams::countSkeletonBuild();
  return CGAL::create_exterior_straight_skeleton_2(distance, ring.begin(), ring.end(), Kernel());
}

enum class OffsetAttempt { Built, Rejected, NotSimple };

struct OffsetAttemptResult {
  OffsetAttempt mOutcome = OffsetAttempt::Rejected;
  std::unique_ptr<util::Mesh> mMesh;
};

OffsetAttemptResult runAttempt(const util::Mesh& centred, const util::IndexList* holeFaces, double distance,
                               const util::Vector3<double>& centre, int attempt) {
  OffsetAttemptResult result;
  const bool dropStraight = attempt == 2;
  double heightSum = 0.0;
  const PointRing outer = ringOfFace(centred, 0, false, dropStraight, &heightSum);
  if (!isSimplePointRing(outer)) {
    result.mOutcome = OffsetAttempt::NotSimple;
    return result;
  }
  const double meanHeight = heightSum / static_cast<double>(outer.size());

  // Empty hole faces stand for no ring at all.
  std::vector<uint32_t> holes;
  if (holeFaces != nullptr)
    for (const uint32_t hole : *holeFaces)
      if (hole < centred.mFaces.size() && !centred.mFaces[hole].mVertexIndices.empty())
        holes.push_back(hole);

  std::unique_ptr<OffsetBuilder> builder;
  if (holes.empty()) {
    const bool shrink = distance <= 0.0;
    const SkeletonPtr skeleton = shrink ? interiorSkeleton(outer) : exteriorSkeleton(outer, distance);
    const bool usable =
        shrink ? checkInteriorSkeleton(outer, skeleton) : checkExteriorSkeleton(outer, skeleton, distance);
    if (!seams::acceptAttempt(attempt) || !usable)
      return result;
    builder = std::make_unique<OffsetBuilder>(*skeleton, meanHeight, distance, false, false, nullptr);
  } else if (distance <= 0.0) {
    std::vector<PointRing> holeRings;
    std::vector<uint32_t> ringSizes{centred.mFaces[0].getCornerCount()};
    for (const uint32_t hole : holes) {
      holeRings.push_back(ringOfFace(centred, hole, false, dropStraight));
      if (!isSimplePointRing(holeRings.back())) {
        result.mOutcome = OffsetAttempt::NotSimple;
        return result;
      }
      ringSizes.push_back(centred.mFaces[hole].getCornerCount());
    }
    seams::countSkeletonBuild();
    const SkeletonPtr skeleton = CGAL::create_interior_straight_skeleton_2(
        outer.begin(), outer.end(), holeRings.begin(), holeRings.end(), Kernel());
    if (!seams::acceptAttempt(attempt) || !checkInteriorSkeleton(outer, skeleton))
      return result;
    builder = std::make_unique<OffsetBuilder>(*skeleton, meanHeight, distance, true, false, &ringSizes);
  } else {
    const SkeletonPtr skeleton = exteriorSkeleton(outer, distance);
    if (!seams::acceptAttempt(attempt) || !checkExteriorSkeleton(outer, skeleton, distance))
      return result;
    builder = std::make_unique<OffsetBuilder>(*skeleton, meanHeight, distance, true, false, nullptr);
    // Each hole shrinks on its own skeleton, by the same amount.
    for (const uint32_t hole : holes) {
      const PointRing ring = ringOfFace(centred, hole, true, dropStraight);
      if (!isSimplePointRing(ring)) {
        result.mOutcome = OffsetAttempt::NotSimple;
        return result;
      }
      const SkeletonPtr holeSkeleton = interiorSkeleton(ring);
      if (checkInteriorSkeleton(ring, holeSkeleton))
        builder->append(OffsetBuilder(*holeSkeleton, meanHeight, -distance, false, true, nullptr));
    }
  }
  result.mOutcome = OffsetAttempt::Built;
  result.mMesh = builder->createMesh(centred.mName, centred.mMaterial, centre);
  return result;
}

} // namespace

std::unique_ptr<util::Mesh> createOffsetMesh(const util::Mesh& source, const util::FaceHoleMap& holes,
                                             uint32_t /*faceIndex*/, double distance) {
  // CGAL's exterior frame and the crossings are meaningless at a non-finite
  // distance, and CGAL's own checks are compiled out.
  if (!std::isfinite(distance) || source.mFaces.empty())
    return nullptr;
  util::Vector3<double> centre;
  const std::unique_ptr<util::Mesh> centred = source.centerAtVertexCentroid(centre);
  const util::IndexList* holeFaces = holes.getHoles(0);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    OffsetAttemptResult result = runAttempt(*centred, holeFaces, distance, centre, attempt);
    if (result.mOutcome == OffsetAttempt::NotSimple)
      return nullptr;
    if (result.mOutcome == OffsetAttempt::Built)
      return std::move(result.mMesh);
  }
  return nullptr;
}

} // namespace cgal
