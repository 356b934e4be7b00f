//===- core/massing/SetbackFace.h - The planar kernel of the setbacks -----===//
//
// One face of one mesh: strips of given depths cut along groups of its
// edges, their overlaps given to the earlier group, the remainder, and the
// meshes of both back in the shape's frame with their edge tags. All planar
// work runs in the face's frame on integer polygon sets (1/8192 units).
//
// Errors leave as std::runtime_error: "Setback failed, parallel lines!",
// "Setback failed, geometry outside the integer grid!" and "Setback
// failed, polygon operation failed!"; the operations report them.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_MASSING_SETBACKFACE_H
#define VRD_CORE_MASSING_SETBACKFACE_H

#include "core/massing/SetbackEdgeTagger.h"
#include "core/massing/SetbackParams.h"

#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/MeshAttributeTransfer.h"
#include "util/Vector.h"
#include "util/polygon/PolygonSet.h"

#include <boost/container/small_vector.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class Processor;
struct ComponentData;

namespace GC {
class SplitNode;
}

namespace util {
class FaceHoleMap;
class Triangulator;
} // namespace util

namespace massing {

/// The selectors of the Setback enumeration the kernel treats itself.
enum SetbackSelector : int32_t { kSetbackSelectorIdx = 0, kSetbackSelectorAll = 5, kSetbackSelectorPred = 39 };

/// The face-local edges one group selects, ascending.
using GroupEdges = boost::container::small_vector<uint32_t, 8>;

class SetbackFace {
public:
  /// One set-back edge: its strip (absent when empty) and distance.
  struct EdgeStrip {
    std::unique_ptr<util::BoostPolygonUtils::PolygonSet> mStrip;
    double mDistance = 0.0;
  };

  /// Whether face-local edge \p edge passes a group's selector.
  using EdgeTest = std::function<bool(uint32_t edge)>;

  /// The state of face \p faceIndex (not a hole) of \p mesh, whose hole map
  /// is \p faceHoleMap; \p firstEdge is the face's first global edge index.
  /// The mesh is not owned and must outlive this object; \p triangulator is
  /// read during construction only. Throws the grid error when the outline
  /// cannot be put on the grid.
  SetbackFace(const util::Mesh& mesh, const util::FaceHoleMap& faceHoleMap, uint64_t faceIndex, int32_t firstEdge,
              size_t groupCount, util::Triangulator& triangulator);
  SetbackFace(const SetbackFace&) = delete;
  SetbackFace& operator=(const SetbackFace&) = delete;
  ~SetbackFace();

  /// Fills group \p group's edge list from a pattern entry: the idx entry
  /// picks edge rint(\p indexValue) mod c; pred asks \p node's predicate
  /// about a temporary edge shape of every edge no group has taken yet;
  /// other selectors test every such edge with selectComponents. With
  /// \p gapLength not negative, short runs of unselected edges between
  /// selected ones join the group.
  void selectEdges(Processor& processor, size_t group, int32_t selector, double indexValue,
                   const std::shared_ptr<ComponentData>& componentData, const GC::SplitNode* node, double gapLength);
  /// The same with the selector's test given as \p test (not read for idx):
  /// it is asked once per edge no group has taken, in ascending order.
  void selectEdges(size_t group, int32_t selector, double indexValue, double gapLength, const EdgeTest& test);

  /// Rebuilds edgeStrips from the groups' edges and \p params; \p growth is
  /// 0 outside the area search.
  void computeDistances(const SetbackParams& params, double growth);
  /// Builds every strip and the remainder; \p mitreSameGroup splits corners
  /// between two edges of one group along the bisector.
  void computeStrips(bool mitreSameGroup);
  /// The remainder's area in square units (holes counted out); 0 without.
  double remainderArea() const;

  /// A cleaned flat mesh of \p set at the face's height in the face frame;
  /// null when empty.
  std::unique_ptr<util::Mesh> polygonSetToMesh(const util::BoostPolygonUtils::PolygonSet& set) const;
  /// Cuts every hole's prism out of \p mesh.
  void cutHoles(util::Mesh& mesh) const;
  /// The mesh of group \p group, or of all groups when \p group is
  /// negative; \p remainderPolygonMesh is polygonSetToMesh of the
  /// remainder (may be null). Takes the group's strips out of edgeStrips.
  std::unique_ptr<util::Mesh> groupMesh(int64_t group, const util::Mesh* remainderPolygonMesh);
  /// The remainder successor's mesh from polygonSetToMesh of the remainder.
  std::unique_ptr<util::Mesh> remainderMesh(const util::Mesh* remainderPolygonMesh) const;
  /// The set-back edges of group \p group (of all groups when negative),
  /// as computeStrips left them.
  ActiveEdges activeEdges(int64_t group) const;
  /// Tags \p mesh, brings it back into the shape's frame and re-attaches
  /// the source face's normals and uvs.
  void finish(std::unique_ptr<util::Mesh>& mesh, const ActiveEdges& activeEdges, bool isRemainder) const;

  const util::Mesh* mMesh = nullptr;
  uint64_t mFaceIndex = 0;
  int32_t mFirstEdge = 0;
  double mHeight = 0.0;
  std::vector<util::Vector2<double>> mOutline;
  std::vector<std::vector<util::Vector2<double>>> mHoleRings;
  /// The face frame's inverse: brings results back.
  util::Matrix<double> mFrame;
  std::unique_ptr<util::BoostPolygonUtils::PolygonSet> mFacePolygon;
  std::unique_ptr<util::BoostPolygonUtils::PolygonSet> mRemainder;
  std::vector<GroupEdges> mGroupEdges;
  std::vector<std::unique_ptr<util::Mesh>> mHoleCutters;
  std::unique_ptr<util::MeshAttributeTransfer> mAttributeTransfer;
  std::unique_ptr<SetbackEdgeTagger> mTagger;
  util::Vector3<double> mNormal;
  std::vector<util::Vector2<double>> mCornerPoints;
  std::map<uint32_t, EdgeStrip> mEdgeStrips;
  /// Per face-local edge its distance right after computeStrips (0 when
  /// not set back).
  std::vector<double> mStripDistances;
};

} // namespace massing

#endif // VRD_CORE_MASSING_SETBACKFACE_H
