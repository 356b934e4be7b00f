//===- bench/boolean/CgalBooleanPeer.cpp - CGAL's corefinement union ------===//
#include "bench/boolean/CgalBooleanPeer.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Surface_mesh.h>

namespace vrdbench {

namespace {

namespace PMP = CGAL::Polygon_mesh_processing;
using Inexact = CGAL::Surface_mesh<CGAL::Exact_predicates_inexact_constructions_kernel::Point_3>;
using Exact = CGAL::Surface_mesh<CGAL::Exact_predicates_exact_constructions_kernel::Point_3>;

// Adds the points in input order and records their handles, so that a triangle's corner numbers
// can index the handle list directly. Each corner must be below the number of points.
template <typename SurfaceMesh> SurfaceMesh toSurfaceMesh(const PeerMesh& in) {
  using Point = typename SurfaceMesh::Point;
  SurfaceMesh out;
  std::vector<typename SurfaceMesh::Vertex_index> vertices;
  for (const auto& p : in.mPoints)
    vertices.push_back(out.add_vertex(Point(p[0], p[1], p[2])));
  for (const auto& t : in.mTriangles)
    out.add_face(vertices[t[0]], vertices[t[1]], vertices[t[2]]);
  return out;
}

template <typename SurfaceMesh> size_t unite(SurfaceMesh& a, SurfaceMesh& b) {
  SurfaceMesh out;
  if (!PMP::corefine_and_compute_union(a, b, out))
    return 0;
  return out.number_of_faces();
}

} // namespace

// Only the pair of arrays that mExact selects is ever filled; the other stays empty. The pristine
// operands are kept apart from the copies that a union consumes.
struct CgalUnionPeer::State {
  bool mExact = false;
  Inexact mInexact[2], mInexactCopy[2];
  Exact mExactMeshes[2], mExactCopy[2];
};

// Converts the operands but leaves the copies empty, so reload() has to run before the first
// unite().
CgalUnionPeer::CgalUnionPeer(const PeerMesh& a, const PeerMesh& b, bool exact) : mState(std::make_unique<State>()) {
  mState->mExact = exact;
  if (exact) {
    mState->mExactMeshes[0] = toSurfaceMesh<Exact>(a);
    mState->mExactMeshes[1] = toSurfaceMesh<Exact>(b);
  } else {
    mState->mInexact[0] = toSurfaceMesh<Inexact>(a);
    mState->mInexact[1] = toSurfaceMesh<Inexact>(b);
  }
}

// Defined here, where State is a complete type, as the unique_ptr needs that to delete it.
CgalUnionPeer::~CgalUnionPeer() = default;

void CgalUnionPeer::reload() {
  for (int i = 0; i < 2; ++i) {
    if (mState->mExact)
      mState->mExactCopy[i] = mState->mExactMeshes[i];
    else
      mState->mInexactCopy[i] = mState->mInexact[i];
  }
}

size_t CgalUnionPeer::unite() {
  // The qualified name is required: inside the class, the member unite() hides the free template.
  return mState->mExact ? vrdbench::unite(mState->mExactCopy[0], mState->mExactCopy[1])
                        : vrdbench::unite(mState->mInexactCopy[0], mState->mInexactCopy[1]);
}

// A list of one mesh runs no union and answers that mesh's own face count.
size_t cgalIteratedUnion(const std::vector<PeerMesh>& meshes) {
  if (meshes.empty())
    return 0;
  Inexact accumulator = toSurfaceMesh<Inexact>(meshes.front());
  for (size_t i = 1; i < meshes.size(); ++i) {
    Inexact next = toSurfaceMesh<Inexact>(meshes[i]), out;
    // Refines accumulator and next in place, which does no harm: next ends with this step and
    // accumulator is replaced by the result below.
    if (!PMP::corefine_and_compute_union(accumulator, next, out))
      return 0;
    accumulator = std::move(out);
  }
  return accumulator.number_of_faces();
}

} // namespace vrdbench
