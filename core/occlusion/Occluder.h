//===- core/occlusion/Occluder.h - Occlusion queries of rules -------------===//
#ifndef VRD_CORE_OCCLUSION_OCCLUDER_H
#define VRD_CORE_OCCLUSION_OCCLUDER_H

#include "core/occlusion/TriangleMeshCache.h"

#include "util/Matrix.h"
#include "util/Vector.h"
#include "util/mesh/OffsetDirections.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

/// What rules ask of the shapes around the asking one: mesh containment,
/// overlap and contact, and the context questions about labelled shapes
/// (distance, count, area and position values). The query mesh is in the
/// asking initial shape's frame; \p origin is that initial shape's world
/// origin and \p ownHandle its occlusion handle (0 when none). An empty
/// \p label matches every registered shape, any other only shapes labelled
/// exactly so. None of the queries changes the occluder.
class Occluder {
public:
  using Label = std::shared_ptr<const std::wstring>;

  virtual ~Occluder();

  /// The label of every unlabelled shape: one process-wide empty string.
  static const Label& emptyLabel();

  virtual bool inside(const util::TriangleMesh& query, const util::Vector3<double>& origin, double tolerance,
                      uint64_t ownHandle, const Label& label) const = 0;
  virtual bool overlaps(const util::TriangleMesh& query, bool queryClosed, const util::Vector3<double>& origin,
                        double tolerance, uint64_t ownHandle, const Label& label) const = 0;
  virtual bool touches(const util::TriangleMesh& query, const util::Vector3<double>& origin, double tolerance,
                       uint64_t ownHandle, const Label& label) const = 0;
  /// The smallest distance between the box \p boxTransform makes of the unit
  /// cube and the box of a matching shape; DBL_MAX when nothing matches.
  virtual double minimumDistance(const util::Matrix<double>& boxTransform, const util::Vector3<double>& origin,
                                 uint64_t ownHandle, const Label& label) const = 0;
  /// Appends the geometry area of every matching shape.
  virtual void collectContextShapes(std::vector<double>& areas, uint64_t ownHandle, const Label& label) const = 0;
  /// Appends, per matching shape, its box's minimum (or, with \p useMaximum,
  /// maximum) coordinate on \p axis (0 to 2).
  virtual void getContextValues(std::vector<double>& values, int32_t axis, bool useMaximum,
                                const util::Vector3<double>& origin, uint64_t ownHandle, const Label& label) const = 0;
  virtual int64_t contextCount(uint64_t ownHandle, const Label& label) const = 0;

  /// Shapes whose scales quantise to the same two ratios share one list of
  /// offset directions of a triangle mesh.
  struct OffsetKey {
    std::shared_ptr<const util::TriangleMesh> mMesh;
    /// nearbyint(s_x * 100000 / s_y) and nearbyint(s_x * 100000 / s_z).
    double mRatioXY = 0.0;
    double mRatioXZ = 0.0;
    bool operator==(const OffsetKey& other) const {
      return mMesh == other.mMesh && mRatioXY == other.mRatioXY && mRatioXZ == other.mRatioXZ;
    }
  };
  /// FNV-1a (64 bits) of each field's eight bytes, -0 as +0, the mesh by its
  /// address: h(xy) without its top bit, XOR h(mesh) >> 1, XOR h(xz) << 1.
  static uint64_t hashOffsetKey(uint64_t meshAddress, double ratioXY, double ratioXZ);
  struct OffsetKeyHash {
    size_t operator()(const OffsetKey& key) const;
  };

  /// The offset directions of \p mesh under a transform of scale \p scale,
  /// computed once per key. A scale component below 1e-12 has no ratios:
  /// such a shape gets none (null), like an open mesh. Not locked: only the
  /// filling thread, or the inter occluder under its exclusive lock, calls it.
  std::shared_ptr<const util::OffsetDirectionList>
  getOffsetDirections(const util::Vector3<double>& scale, const std::shared_ptr<const util::TriangleMesh>& mesh);

protected:
  Occluder() = default;
  /// The triangle mesh of \p mesh from \p cache with, for a closed mesh, its
  /// offset directions under \p scale (none for an open one).
  util::TriangleMeshWithOffsets makeMeshPair(TriangleMeshCache& cache, const util::Mesh& mesh,
                                             const util::Vector3<double>& scale);
  Occluder(const Occluder&) = delete;
  Occluder& operator=(const Occluder&) = delete;

  std::unordered_map<OffsetKey, std::shared_ptr<const util::OffsetDirectionList>, OffsetKeyHash> mOffsetDirections;
};

#endif // VRD_CORE_OCCLUSION_OCCLUDER_H
