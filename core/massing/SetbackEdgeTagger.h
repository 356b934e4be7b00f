//===- core/massing/SetbackEdgeTagger.h - Edge tags of setback results ----===//
//
// Every mesh the setback kernel hands on says per edge how it relates to
// the source face: front (along a set-back outline edge), side, back (along
// the inner line of a strip) or remainder (along an outline edge that was
// not set back). Edges along the source outline also keep the edge tags
// their source edges share, and edges starting at a source corner that
// corner's vertex tags.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_MASSING_SETBACKEDGETAGGER_H
#define VRD_CORE_MASSING_SETBACKEDGETAGGER_H

#include "util/Mesh.h"
#include "util/Vector.h"

#include <boost/container/small_vector.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace massing {

/// The face-local edges that count as set back for one result mesh.
using ActiveEdges = std::set<uint32_t>;

class SetbackEdgeTagger {
public:
  /// Takes \p sourceMesh, the extracted face (face 0) with its holes (faces
  /// 1..) in the shape's coordinates; \p rotated holds its vertices in the
  /// face frame, one per vertex of \p sourceMesh.
  SetbackEdgeTagger(std::unique_ptr<util::Mesh> sourceMesh, const std::vector<util::Vector3<double>>& rotated);

  /// Rebuilds \p mesh (still in the face frame) with the edge tags of layer
  /// 10, the source corners' vertex tags of layer 11 and the source face's
  /// tag set on every face; its tag-set table becomes a copy of the source
  /// mesh's with the sets the tags need. \p activeEdges are the set-back
  /// edges of the group (of all groups for the remainder).
  void tag(std::unique_ptr<util::Mesh>& mesh, const ActiveEdges& activeEdges, bool isRemainder) const;

  const util::Mesh& sourceMesh() const { return *mSourceMesh; }
  const std::vector<std::vector<util::Vector2<double>>>& rings() const { return mRings; }

  std::unique_ptr<util::Mesh> mSourceMesh;
  /// Per face of the source mesh its corners in the face frame; ring 0 is
  /// the outline.
  std::vector<std::vector<util::Vector2<double>>> mRings;
  /// Per set-back edge the inner ends of its forward and backward strip
  /// sides, written by the kernel's strip step.
  std::unordered_map<uint32_t, std::pair<util::Vector2<double>, util::Vector2<double>>> mBackSegments;
};

namespace detail {

/// Where one result vertex lies relative to the source rings.
struct RingVertex {
  util::Vector2<double> mPoint;
  /// 0 on a ring corner, 1 on a ring edge, 2 inside.
  int mKind = 2;
  /// The ring it lies on; -1 inside.
  int mRing = -1;
  /// The ring edges it lies on: (incoming, outgoing) at a corner.
  boost::container::small_vector<uint32_t, 4> mRingEdges;
};

/// The classification of \p p against \p rings (first ring that has it).
RingVertex classifyRingVertex(const util::Vector2<double>& p,
                              const std::vector<std::vector<util::Vector2<double>>>& rings);

} // namespace detail

} // namespace massing

#endif // VRD_CORE_MASSING_SETBACKEDGETAGGER_H
