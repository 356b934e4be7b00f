//===- bench/boolean/CgalBooleanPeer.h - CGAL's corefinement union --------===//
#ifndef VRD_BENCH_BOOLEAN_CGALBOOLEANPEER_H
#define VRD_BENCH_BOOLEAN_CGALBOOLEANPEER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vrdbench {

/// A closed triangle mesh as CGAL's input.
struct PeerMesh {
  std::vector<std::array<double, 3>> mPoints;
  std::vector<std::array<uint32_t, 3>> mTriangles;
};

/// Two operands converted to CGAL surface meshes once; union() copies them
/// (corefinement changes its inputs) and unites the copies.
class CgalUnionPeer {
public:
  /// \p exact: Exact_predicates_exact_constructions_kernel, else the
  /// inexact-constructions kernel.
  CgalUnionPeer(const PeerMesh& a, const PeerMesh& b, bool exact);
  ~CgalUnionPeer();
  /// Fresh copies of the operands for the next unite (outside the timing).
  void reload();
  /// corefine_and_compute_union of the copies; answers the result's face
  /// count (0 when CGAL refuses).
  size_t unite();

private:
  struct State;
  std::unique_ptr<State> mState;
};

/// A list of closed meshes united one after the other in list order with
/// the inexact-constructions kernel (conversion inside: each step's inputs
/// are fresh surface meshes); answers the result's face count, 0 when CGAL
/// refuses a step.
size_t cgalIteratedUnion(const std::vector<PeerMesh>& meshes);

} // namespace vrdbench

#endif // VRD_BENCH_BOOLEAN_CGALBOOLEANPEER_H
