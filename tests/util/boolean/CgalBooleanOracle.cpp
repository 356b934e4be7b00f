//===- tests/util/boolean/CgalBooleanOracle.cpp - CGAL's exact booleans ---===//
#include "CgalBooleanOracle.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

namespace vrdtest {

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

// Vertices are added in point order, so vertices[i] matches index i in the triangles. add_face
// returns the null face when a triangle does not fit a manifold, consistently oriented surface,
// such as a third triangle on one edge, and the conversion then fails.
bool toSurfaceMesh(const OracleMesh& in, SurfaceMesh& out) {
  std::vector<SurfaceMesh::Vertex_index> vertices;
  for (const auto& p : in.mPoints)
    vertices.push_back(out.add_vertex(Kernel::Point_3(p[0], p[1], p[2])));
  for (const auto& t : in.mTriangles)
    if (out.add_face(vertices[t[0]], vertices[t[1]], vertices[t[2]]) == SurfaceMesh::null_face())
      return false;
  return true;
}

} // namespace

std::optional<double> cgalBooleanVolume(const OracleMesh& a, const OracleMesh& b, OracleBoolean op) {
  // Corefinement modifies its operands, so it works on these local meshes and leaves a and b
  // untouched.
  SurfaceMesh ma, mb, out;
  if (!toSurfaceMesh(a, ma) || !toSurfaceMesh(b, mb))
    return std::nullopt;
  try {
    bool ok = false;
    switch (op) {
    case OracleBoolean::kUnion: ok = PMP::corefine_and_compute_union(ma, mb, out); break;
    case OracleBoolean::kIntersection: ok = PMP::corefine_and_compute_intersection(ma, mb, out); break;
    case OracleBoolean::kDifference: ok = PMP::corefine_and_compute_difference(ma, mb, out); break;
    }
    if (!ok)
      return std::nullopt;
  } catch (...) {
    // CGAL reports some unusable input by throwing, for example self-intersections met during
    // corefinement; that counts as a refusal too.
    return std::nullopt;
  }
  // A valid but empty result, such as the intersection of two disjoint cubes, is 0.0 and stays
  // distinct from a refusal.
  if (out.number_of_faces() == 0)
    return 0.0;
  // Coordinates stay exact up to here; only the final volume is rounded to a double.
  return CGAL::to_double(PMP::volume(out));
}

// Defined here so that the header needs no CGAL includes.
struct CgalUnionAccumulator::State {
  SurfaceMesh mUnion;
  SurfaceMesh mCandidate;
  bool mEmpty = true;
  double mVolume = 0.0;
  double mCandidateVolume = 0.0;
};

CgalUnionAccumulator::CgalUnionAccumulator() : mState(std::make_unique<State>()) {}

// Defaulted here because unique_ptr needs the complete State to delete it.
CgalUnionAccumulator::~CgalUnionAccumulator() = default;

std::optional<double> CgalUnionAccumulator::tryAdd(const OracleMesh& mesh) {
  SurfaceMesh next;
  if (!toSurfaceMesh(mesh, next))
    return std::nullopt;
  mState->mCandidate.clear();
  if (mState->mEmpty) {
    // The first mesh becomes the candidate as it is, without corefinement.
    mState->mCandidate = next;
  } else {
    try {
      // Corefining a copy keeps mUnion intact, so after a refusal the caller can go on with
      // another mesh.
      SurfaceMesh copy = mState->mUnion;
      if (!PMP::corefine_and_compute_union(copy, next, mState->mCandidate))
        return std::nullopt;
    } catch (...) {
      return std::nullopt;
    }
  }
  mState->mCandidateVolume = CGAL::to_double(PMP::volume(mState->mCandidate));
  return mState->mCandidateVolume;
}

// Call only after tryAdd returned a volume: a refused union leaves no usable candidate, and
// mCandidateVolume is then still that of an earlier one.
void CgalUnionAccumulator::accept() {
  mState->mUnion = mState->mCandidate;
  mState->mVolume = mState->mCandidateVolume;
  mState->mEmpty = false;
}

double CgalUnionAccumulator::volume() const {
  return mState->mVolume;
}

bool cgalSelfIntersects(const OracleMesh& mesh) {
  // Through a soup: solids meeting at a vertex or an edge are not a valid
  // surface mesh until the soup step gives each its own copy there.
  std::vector<Kernel::Point_3> points;
  for (const auto& p : mesh.mPoints)
    points.emplace_back(p[0], p[1], p[2]);
  std::vector<std::vector<std::size_t>> polygons;
  for (const auto& t : mesh.mTriangles)
    polygons.push_back({t[0], t[1], t[2]});
  // May append duplicated points and reindex or reverse polygons, so it must run before the
  // conversion below.
  PMP::orient_polygon_soup(points, polygons);
  SurfaceMesh m;
  PMP::polygon_soup_to_polygon_mesh(points, polygons, m);
  return PMP::does_self_intersect(m);
}

} // namespace vrdtest
