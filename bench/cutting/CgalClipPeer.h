//===- bench/cutting/CgalClipPeer.h - CGAL's clip and split as the peer ---===//
#ifndef VRD_BENCH_CUTTING_CGALCLIPPEER_H
#define VRD_BENCH_CUTTING_CGALCLIPPEER_H

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vrdbench {

/// A CGAL Surface_mesh of a triangle mesh, built once outside the timing;
/// every run works on a fresh copy. CGAL's headers stay in their own
/// compilation unit.
class CgalClipPeer {
public:
  CgalClipPeer(const std::vector<std::array<double, 3>>& points, const std::vector<std::array<uint32_t, 3>>& triangles);
  ~CgalClipPeer();

  /// Copies the mesh into the work mesh (untimed by the caller).
  void prepare();
  /// Clips the work mesh by the plane, closing it (clip_volume); answers
  /// the face count left.
  size_t clip(const std::array<double, 4>& plane);
  /// Clips the work mesh by both planes in turn, closing it; the first cap
  /// is triangulated before the second clip. Answers the face count left.
  size_t clipSlab(const std::array<double, 4>& first, const std::array<double, 4>& second);
  /// Clips the work mesh (open) by the closed triangle mesh, keeping what
  /// lies inside it (outside, for a clipper turned inside out); answers the
  /// face count left.
  size_t clipByMesh(const std::vector<std::array<double, 3>>& points,
                    const std::vector<std::array<uint32_t, 3>>& triangles);
  /// Splits the work mesh along the plane (both sides kept, open); answers
  /// the face count.
  size_t split(const std::array<double, 4>& plane);

private:
  struct State;
  std::unique_ptr<State> mState;
};

} // namespace vrdbench

#endif // VRD_BENCH_CUTTING_CGALCLIPPEER_H
