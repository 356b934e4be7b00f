//===- util/skeleton/RoofFaces.cpp - Roof polygons from a skeleton --------===//
#include "util/skeleton/RoofFaces.h"
#include "util/skeleton/RoofSkeleton.h"
#include "util/skeleton/SkeletonConstants.h"

#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"
#include "util/PointClustering.h"

#include <cmath>
#include <limits>
#include <set>

namespace cgal {

namespace {

// Skeleton faces whose lifted normals lie closer than this, in degrees, are
// one roof plane.
constexpr double kCoplanarDegrees = 0.01;
constexpr double kCollinearDegrees = 0.5;

long wrap(long i, long n) {
  const long r = i % n;
  return r < 0 ? r + n : r;
}

/// The corner of the largest coordinate \p axis, the first on ties.
long highestCorner(const std::vector<util::Vector3<double>>& coords, const util::MeshFace& face, int axis) {
  long best = 0;
  double highest = -std::numeric_limits<double>::max();
  for (size_t i = 0; i < face.mVertexIndices.size(); ++i) {
    const double c = coords[face.mVertexIndices[i]][axis];
    if (c > highest) {
      highest = c;
      best = static_cast<long>(i);
    }
  }
  return best;
}

/// One face's notch walk; true when it appended a point.
bool removeFaceNotches(std::vector<util::Vector3<double>>& coords, util::MeshFace& face, int axis) {
  bool appended = false;
  long g = highestCorner(coords, face, axis);
  long l = 0;
  while (true) {
    const long n = static_cast<long>(face.mVertexIndices.size());
    if (l >= n)
      break;
    const long i0 = wrap(g + l, n);
    const long i1 = wrap(i0 + 1, n);
    const long i2 = wrap(i0 + 2, n);
    const long i3 = wrap(i0 + 3, n);
    const util::Vector3<double> w0 = coords[face.mVertexIndices[i0]];
    const util::Vector3<double> w1 = coords[face.mVertexIndices[i1]];
    const util::Vector3<double> w2 = coords[face.mVertexIndices[i2]];
    const util::Vector3<double> w3 = coords[face.mVertexIndices[i3]];
    const double reach = (w1 - w0).length();
    util::Vector3<double> u = w3 - w2;
    u.normalize();
    util::Vector3<double> x;
    double v = 0.0;
    const double span = (w3 - w2).lengthSquared();
    if (util::intersectLines(w0, w1, w2, u, 1, x, v) && v >= 0.0 && v < reach && span > (w2 - x).lengthSquared() &&
        span > (w3 - x).lengthSquared()) {
      const auto crossing = static_cast<uint32_t>(coords.size());
      coords.push_back(x);
      appended = true;
      long removed;
      if (i2 != 0) {
        face.mVertexIndices[static_cast<size_t>(i1)] = crossing;
        removed = i2;
      } else {
        face.mVertexIndices[0] = crossing;
        removed = i1;
      }
      face.removeCorner(static_cast<uint32_t>(removed), coords);
      if (removed < i0)
        --g;
      if (face.mVertexIndices.size() == 3)
        break;
    } else {
      ++l;
    }
  }
  return appended;
}

bool isGableFace(const GableFaceList& gableFaces, int id) {
  for (const int32_t f : gableFaces)
    if (f == id)
      return true;
  return false;
}

/// The normal of a face's vertices lifted to (x, y, time).
util::Vector3<double> liftedFaceNormal(Skeleton::Face_const_handle face, std::vector<util::Vector3<double>>& scratch) {
  scratch.clear();
  const RoofHalfedge start = face->halfedge();
  RoofHalfedge h = start;
  do {
    const auto v = h->vertex();
    scratch.emplace_back(v->point().x(), v->point().y(), v->time());
    h = h->next();
  } while (h != start && scratch.size() <= std::numeric_limits<uint32_t>::max());
  util::Vector3<double> normal;
  util::computeFaceNormal(scratch, nullptr, normal);
  return normal;
}

double cornerHeightOf(const std::vector<double>& heights, int id) {
  if (id >= 0 && static_cast<size_t>(id) < heights.size())
    return heights[static_cast<size_t>(id)];
  double highest = -std::numeric_limits<double>::max();
  for (const double h : heights)
    highest = std::max(highest, h);
  return highest;
}

} // namespace

bool removeCrossingNotches(std::vector<util::Vector3<double>>& coords, std::vector<util::MeshFace>& faces, int axis) {
  bool appended = false;
  for (util::MeshFace& face : faces)
    if (face.mVertexIndices.size() > 3 && face.mVertexIndices.size() < (size_t(1) << 31))
      appended = removeFaceNotches(coords, face, axis) || appended;
  return appended;
}

std::vector<uint64_t> remapFaceIndices(const std::vector<uint64_t>& indices, const util::IndexList& removed) {
  std::vector<uint64_t> out;
  out.reserve(indices.size());
  size_t below = 0;
  for (const uint64_t index : indices) {
    while (below < removed.size() && removed[below] < index)
      ++below;
    if (below < removed.size() && removed[below] == index)
      continue;
    out.push_back(index - below);
  }
  return out;
}

bool slideAlongLine(const util::Vector3<double>& source, util::Vector3<double>& target,
                    const util::Vector3<double>& direction, double distance) {
  util::Vector3<double> d = target - source;
  if (!(d.length() > kDegenerateLength))
    return false;
  d.normalize();
  const double c = d.dot(direction);
  if (std::fabs(c) <= kDegenerateLength)
    return false;
  target += d * (distance / c);
  return true;
}

bool shiftAlongEdge(RoofHalfedge x, const util::Vector3<double>& direction, double distance, PositionMap& positions) {
  const util::Vector3<double> source = positions.at(x->opposite()->vertex()->id());
  return slideAlongLine(source, positions.at(x->vertex()->id()), direction, distance);
}

bool buildRoofFaces(const Skeleton& skeleton, const PositionMap& positions, const GableFaceList& gableFaces,
                    std::vector<util::Vector3<double>>& coords, std::vector<util::MeshFace>& faces,
                    std::vector<uint64_t>& gableWallIndices) {
  std::set<int> coplanar;
  std::vector<util::Vector3<double>> scratch;
  for (auto h = skeleton.halfedges_begin(); h != skeleton.halfedges_end(); ++h) {
    if (!h->is_bisector() || h->id() > h->opposite()->id())
      continue;
    const util::Vector3<double> a = liftedFaceNormal(h->face(), scratch);
    const util::Vector3<double> b = liftedFaceNormal(h->opposite()->face(), scratch);
    if (util::angleBetweenUnitVectors(a, b) * kDegreesPerRadian < kCoplanarDegrees) {
      coplanar.insert(h->id());
      coplanar.insert(h->opposite()->id());
    }
  }

  std::map<int, uint32_t> indexOf;
  coords.reserve(coords.size() + skeleton.size_of_vertices());
  for (auto v = skeleton.vertices_begin(); v != skeleton.vertices_end(); ++v) {
    if (indexOf.emplace(v->id(), static_cast<uint32_t>(coords.size())).second)
      coords.push_back(positions.at(v->id()));
  }

  std::set<int> absorbed;
  // Every step leaves one halfedge behind, so a walk longer than all of
  // them never closes.
  const size_t stepLimit = skeleton.size_of_halfedges() + 1;
  for (auto f = skeleton.faces_begin(); f != skeleton.faces_end(); ++f) {
    if (absorbed.count(f->id()) != 0)
      continue;
    if (isGableFace(gableFaces, f->id())) {
      faces.emplace_back();
      gableWallIndices.push_back(faces.size() - 1);
      continue;
    }
    util::IndexList corners;
    const RoofHalfedge start = contourHalfedgeOf(f);
    RoofHalfedge h = start;
    size_t steps = 0;
    do {
      corners.push_back(indexOf.at(h->opposite()->vertex()->id()));
      h = h->next();
      if (coplanar.count(h->id()) != 0 && !isGableFace(gableFaces, h->opposite()->face()->id())) {
        absorbed.insert(h->opposite()->face()->id());
        h = h->opposite()->next();
      }
      if (++steps > stepLimit)
        return false;
    } while (h != start);
    faces.emplace_back(corners);
  }
  return true;
}

void buildGableWalls(const Skeleton& skeleton, PositionMap& positions, const GableFaceList& gableFaces,
                     const std::vector<double>& cornerHeights, double angleDegrees, double gableOverhang,
                     std::vector<util::Vector3<double>>& coords, std::vector<util::MeshFace>& faces,
                     const std::vector<uint64_t>& gableWallIndices) {
  const double slope = std::tan(angleDegrees / 180.0 * kPi);
  size_t k = 0;
  for (auto f = skeleton.faces_begin(); f != skeleton.faces_end(); ++f) {
    if (!isGableFace(gableFaces, f->id()))
      continue;
    const RoofHalfedge c = contourHalfedgeOf(f);
    const auto s = c->opposite()->vertex();
    const auto t = c->vertex();
    const double zs = slope * s->time() + cornerHeightOf(cornerHeights, s->id());
    const double zt = slope * t->time() + cornerHeightOf(cornerHeights, t->id());
    util::Vector3<double> inward(-(t->point().y() - s->point().y()), t->point().x() - s->point().x(), 0.0);
    inward.normalize();
    // The ridge halfedge that ends at this gable's apex: the gable overhang
    // pushed the apex out, the wall keeps it at the footprint edge.
    const RoofHalfedge ridge = c->next()->next()->opposite()->next()->opposite();
    (void)shiftAlongEdge(ridge, inward, gableOverhang, positions);
    const auto first = static_cast<uint32_t>(coords.size());
    coords.emplace_back(s->point().x(), s->point().y(), zs);
    coords.emplace_back(t->point().x(), t->point().y(), zt);
    coords.push_back(positions.at(ridge->vertex()->id()));
    if (k < gableWallIndices.size() && gableWallIndices[k] < faces.size())
      faces[gableWallIndices[k]] = util::MeshFace(util::IndexList{first, first + 1, first + 2});
    ++k;
  }
}

std::unique_ptr<util::Mesh> assembleRoofMesh(const Skeleton& skeleton, PositionMap& positions,
                                             const RoofAssembly& assembly, std::vector<uint64_t>& gableWallIndices) {
  std::vector<util::Vector3<double>> coords;
  std::vector<util::MeshFace> faces;
  if (!buildRoofFaces(skeleton, positions, *assembly.mGableFaces, coords, faces, gableWallIndices))
    return nullptr;
  bool notched = false;
  if (assembly.mEaveOverhang != 0.0 || assembly.mGableOverhang != 0.0)
    notched = removeCrossingNotches(coords, faces, 2);
  const uint64_t merged = util::mergeDuplicatePoints(coords, faces);
  buildGableWalls(skeleton, positions, *assembly.mGableFaces, *assembly.mCornerHeights, assembly.mAngleDegrees,
                  assembly.mGableOverhang, coords, faces, gableWallIndices);
  auto mesh = std::make_unique<util::Mesh>(assembly.mName, coords, faces);
  mesh->updateFaceNormals();
  bool removedFaces = false;
  if (merged != 0) {
    util::IndexList removed;
    mesh->removeEmptyFaces(&removed);
    if (!removed.empty()) {
      removedFaces = true;
      gableWallIndices = remapFaceIndices(gableWallIndices, removed);
    }
  }
  if (notched || removedFaces)
    mesh->removeUnusedVertices();
  if (assembly.mAttempt == 1)
    mesh->removeCollinearVertices(kCollinearDegrees, false, nullptr, true, true);
  return mesh;
}

} // namespace cgal
