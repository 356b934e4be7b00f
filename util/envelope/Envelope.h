//===- util/envelope/Envelope.h - The envelope kernel and its steps -------===//
//
// createEnvelope sweeps a planar footprint face upwards level by level: each
// piece edge gets a side plane at its footprint edge's angle, the planes are
// trimmed against each other, cut at the next event height and the section
// there becomes the next level's pieces. The pieces' side faces and tops are
// then assembled into one closed, tagged surface. Everything but
// createEnvelope works in the local frame: y up from the footprint plane.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_ENVELOPE_ENVELOPE_H
#define UTIL_ENVELOPE_ENVELOPE_H

#include "util/FaceHoleMap.h"
#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/TagSetTable.h"
#include "util/Vector.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace util {

/// The angles of every parameter slot from mHeight on (degrees, 90 is
/// vertical). The list is ascending in height and starts at 0.
struct EnvelopeHeightGroup {
  double mHeight = 0.0;
  std::vector<double> mAngles;
};

/// One piece of one level: a flat polygon at a height of the local frame.
struct EnvelopeLevelEntry {
  /// One face over vertices 0 ... N-1 in order.
  std::unique_ptr<Mesh> mPiece;
  /// The footprint edge each piece edge descends from.
  std::vector<uint32_t> mEdgeIds;
  /// The trimmed, cut and repaired side faces; face i stands on edge i.
  std::unique_ptr<Mesh> mSideFaces;
  /// Where the section above this piece was split, and on which edge.
  std::vector<uint32_t> mSplitEdgeIds;
  std::vector<Vector3<double>> mSplitPoints;
  /// Not raised further: the piece becomes a flat top face.
  bool mIsTop = false;
  size_t mHeightGroup = 0;
};

using EnvelopeLevels = std::vector<std::vector<EnvelopeLevelEntry>>;

/// A list of tags added together to a face's tag set.
using EnvelopeTagList = std::vector<Tag>;

/// The five auto-tag lists, in the order the caller passes them.
struct EnvelopeTagLists {
  EnvelopeTagList mBottom;
  EnvelopeTagList mSideBase;
  EnvelopeTagList mSideSlope;
  EnvelopeTagList mSideInner;
  EnvelopeTagList mTop;
};

// ---- Side-face repair and sections ----------------------------------------

/// Makes neighbouring faces of the side-face ring share their ridge points
/// and turns top edges shorter than \p tolerance into points. A ring that
/// needs nothing stays the same object; otherwise \p mesh is replaced by a
/// new mesh "enforced sidefaces".
void enforceSideFaces(std::unique_ptr<Mesh>& mesh, double tolerance);

/// The section polygon over the ring's quads, split where it touches or
/// crosses itself. The four outputs are cleared first.
void createBaseMeshes(const Mesh& sideFaces, const std::vector<uint32_t>& edgeIds,
                      std::vector<std::unique_ptr<Mesh>>& pieces, std::vector<std::vector<uint32_t>>& pieceEdgeIds,
                      std::vector<uint32_t>& splitEdgeIds, std::vector<Vector3<double>>& splitPoints);

/// The polygon's closest crossing or near touch: a vertex at position
/// \p v on (or near) the edge from position \p s to s + 1.
bool findPolygonPinch(const std::vector<Vector3<double>>& coords, const std::vector<uint32_t>& polygon, size_t& s,
                      size_t& v);

/// Cuts \p polygon at the pinch (s, v) into two polygons that both keep v.
void splitPolygonAtPinch(const std::vector<uint32_t>& polygon, size_t s, size_t v, const std::vector<uint32_t>& edgeIds,
                         std::vector<uint32_t>& polygon1, std::vector<uint32_t>& polygon2,
                         std::vector<uint32_t>& edgeIds1, std::vector<uint32_t>& edgeIds2);

// ---- Level step -------------------------------------------------------------

/// One unbounded side plane per piece edge, as a quad "sidePlanesMesh".
/// \p angles are per footprint edge; clamped slopes add a warning line.
std::unique_ptr<Mesh> createSidePlanesMesh(const Mesh& piece, const std::vector<double>& angles,
                                           const std::vector<uint32_t>& edgeIds, const Vector3<double>& direction,
                                           std::wstring* warnings);

/// The side planes trimmed against their neighbours; \p problems gets the
/// faces that became empty.
std::unique_ptr<Mesh> bicutSidePlanes(const Mesh& piece, const Mesh& sidePlanes, double threshold,
                                      std::vector<uint32_t>& problems);

/// The lowest height where a ridge line pierces another side face.
double findLowestRidgeHit(const Mesh& sideFaces);

/// Raises entry \p i of level \p k; answers 1 when the trimming lost side
/// faces, else 0. May append entries to level k + 1.
int advanceEnvelopePiece(EnvelopeLevels& levels, size_t k, size_t i, double maxHeight,
                         const std::vector<double>& angles, const std::vector<EnvelopeHeightGroup>& groups,
                         const Vector3<double>& direction, std::wstring* warnings);

// ---- Assembly and clean-up ------------------------------------------------

/// The side faces of footprint edge \p edge stacked over all levels, or
/// null when the edge has none.
std::unique_ptr<Mesh> combineSideFaces(const EnvelopeLevels& levels, uint32_t edge, double baseHeight, bool vertical,
                                       const Mesh& footprint, const EnvelopeTagList& sideBase,
                                       const EnvelopeTagList& sideSlope);

/// One flat top face from a top piece, with the footprint face's tags and
/// the top tags.
std::unique_ptr<Mesh> createTopMesh(const Mesh& piece, const Mesh& footprint, const EnvelopeTagList& top);

/// Welds until no edge is open (six tries), then drops the vertices that
/// only continue an edge.
void cleanupEnvelope(Mesh& mesh);

bool hasOpenEdge(const Mesh& mesh, const MeshEdgeMap& edges);

void removeTwoNeighbourVertices(Mesh& mesh, const MeshEdgeMap& edges);

// ---- Kernel -----------------------------------------------------------------

/// The flat footprint of face \p face of \p mesh in the local frame, the
/// matrix \p toLocal into it and the height of every corner above the
/// lowest one.
std::unique_ptr<Mesh> createLocalFaceMesh(const Mesh& mesh, uint32_t face, Matrix<double>& toLocal,
                                          std::vector<double>& footprintHeights);

/// The envelope of face \p face of \p mesh, in the mesh's coordinates, or
/// null when it cannot be built. \p slotPerEdge holds one slot per corner;
/// \p baseHeights and \p angles are per slot. Warnings are appended to
/// \p warnings when given. The caller owns the result.
std::unique_ptr<Mesh> createEnvelope(const Mesh& mesh, uint32_t face, const FaceHoleMap& holes, double maxHeight,
                                     const std::vector<EnvelopeHeightGroup>& groups,
                                     const std::vector<double>& baseHeights, const std::vector<double>& angles,
                                     const std::vector<uint32_t>& slotPerEdge, const Vector3<double>& direction,
                                     const EnvelopeTagLists& tags, std::wstring* warnings);

/// Test seams of the sweep, per thread. Null members change nothing.
struct EnvelopeSeams {
  /// Sees (and may replace) the trimmed side faces of a step.
  std::function<void(std::unique_ptr<Mesh>&)> mAfterBicut;
  /// Maps a step's cut height, given its piece's height.
  std::function<double(double cutHeight, double pieceHeight)> mCutHeight;
  /// When it answers true for a level, that level's steps cut at their
  /// piece's own height and hand back a copy of the piece as the section,
  /// as a degenerate event would.
  std::function<bool(size_t level)> mRepeatPiece;
  /// Turns off the rule that ends a step at its own piece's height.
  bool mWithoutSameHeightRule = false;
};

/// Installs \p seams for the calling thread (null removes them).
void setEnvelopeSeamsForTesting(const EnvelopeSeams* seams);
const EnvelopeSeams* envelopeSeams();

} // namespace util

#endif // UTIL_ENVELOPE_ENVELOPE_H
