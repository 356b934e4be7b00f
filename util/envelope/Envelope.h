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

class MeshRemapper;
class TriangleMesh;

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

/// The index of set \p set of \p table with every tag of \p tags added.
uint32_t addTagList(TagSetTable& table, uint32_t set, const EnvelopeTagList& tags);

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

// ---- Lifting onto a non-planar footprint (local frame) --------------------

/// The footprint's height below \p point: the line from it along
/// \p searchDirection meets a triangle of \p triangles (else the nearest
/// triangle edge is taken, as findInterpolationWeights does), whose corners'
/// \p heights are blended by their weights. A corner the tessellator made
/// stands in with the first other corner of its triangle that is a footprint
/// vertex (below heights.size()), else with vertex 0. 0 without triangles.
double interpolateFootprintHeight(const TriangleMesh& triangles, const std::vector<double>& heights,
                                  const Vector3<double>& point, const Vector3<double>& searchDirection,
                                  const Vector3<double>& normal);

/// Whether \p direction points into the face at \p corner: both edges at
/// the corner see it on their inner side, or either one at a reflex corner.
bool pointsIntoCorner(const std::vector<Vector3<double>>& coords, const MeshFace& face, uint32_t corner,
                      const Vector3<double>& direction);

/// How far the line from \p corner along \p direction runs before it comes
/// closest to the line of an edge that does not touch the corner: the
/// smallest positive parameter, 3.4028234663852886e38 when there is none
/// (faces of fewer than 3 corners included). Edges parallel to the
/// direction (|u x e|² below 1e-8) are skipped.
double distanceToFarEdges(const std::vector<Vector3<double>>& coords, const MeshFace& face, uint32_t corner,
                          const Vector3<double>& direction);

/// The amount of its remainder \p lengths each vertex may slide along its
/// unit direction: all of it for a vertex that no facing face holds back,
/// else as far as its faces allow, one vertex per face and pass, in at most
/// 10 passes. \p projected are the vertices on a plane across the
/// direction; \p passes receives the passes run.
std::vector<double> distributeLiftRemainders(std::vector<Vector3<double>> projected,
                                             const std::vector<MeshFace>& facing,
                                             const std::vector<Vector3<double>>& directions,
                                             const std::vector<double>& lengths, size_t* passes = nullptr);

/// \p envelope, built on the flat \p footprint, raised onto the footprint's
/// real \p heights (one per footprint vertex) along \p direction; faces,
/// holes, material and tags are the envelope's, the face normals new. The
/// caller owns the result.
std::unique_ptr<Mesh> nonplanarizeEnvelope(const Mesh& footprint, const std::vector<double>& heights,
                                           const Vector3<double>& direction, const Mesh& envelope,
                                           size_t* passes = nullptr);

// ---- Holes and inner side faces (input coordinates) -----------------------

/// The envelope vertices on the line through \p origin along \p direction:
/// within a radius from 0.0016 doubling up to 0.1024, the closest vertex of
/// the lower and of the upper half once the vertices found spread more than
/// \p minBaseHeight · 0.1 + 8e-4 along the line (equal distances: the lower
/// one). False when no radius finds such a spread or the two are one
/// vertex. Throws std::runtime_error "findVertexClosestToRay() failed." when
/// a half has no vertex.
bool findVertexClosestToRay(const std::vector<Vector3<double>>& coords, const Vector3<double>& origin,
                            const Vector3<double>& direction, double minBaseHeight, uint32_t& lower, uint32_t& upper);

/// Whether the line through vertex \p v along \p direction passes the
/// segment from vertex \p a to \p b within 8e-4 of its ends. A segment
/// parallel to the direction counts as crossed: the closest point is then
/// not computed and its parameter stays 0.
bool rayCrossesSegment(const std::vector<Vector3<double>>& coords, uint32_t a, uint32_t b, uint32_t v,
                       const Vector3<double>& direction);

/// Gives the inner side face \p face, built over the edge from hole corner
/// position \p p to \p q of \p hole, the tags of the footprint face
/// \p footprintFace and the hole edge's and corners' edge and vertex tags,
/// mapped into the result's table by \p remapper (linked to the footprint
/// mesh's table).
void copyHoleEdgeLayers(MeshRemapper& remapper, MeshFace& face, const MeshFace& hole, uint32_t p, uint32_t q,
                        const MeshFace& footprintFace);

/// \p envelope (with face \p hole of \p footprint already cut out) with one
/// inner side face per hole edge, named "EnvelopeWithInnerFaces": the
/// walls' lower boundary back on the footprint's hole, their tags those of
/// the footprint face and of the hole's edges and corners plus \p inner,
/// and the bottom's hole face tagged \p bottom. The caller owns the result.
/// Throws std::runtime_error "addInnerSideFacesAndNonplanarizeHoles():
/// failed to extract points in plane." when a wall's edges cannot be walked
/// at any tolerance, and findVertexClosestToRay's error.
std::unique_ptr<Mesh> addInnerSideFacesAndNonplanarizeHoles(const Mesh& envelope, const Mesh& footprint,
                                                            uint32_t footprintFace, uint32_t hole,
                                                            const Vector3<double>& direction, double minBaseHeight,
                                                            const EnvelopeTagList& inner,
                                                            const EnvelopeTagList& bottom);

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
  /// Runs before the prism of hole \p position (in the face's hole list)
  /// cuts the envelope; may throw anything.
  std::function<void(size_t position)> mBeforeHoleCut;
  /// Sees (and may change) the edges found in a wall's plane for the hole
  /// face \p hole, reversed as collectEdgesInPlane gives them.
  std::function<void(uint32_t hole, EdgeList& edges)> mEdgesInPlane;
};

/// Installs \p seams for the calling thread (null removes them).
void setEnvelopeSeamsForTesting(const EnvelopeSeams* seams);
const EnvelopeSeams* envelopeSeams();

} // namespace util

#endif // UTIL_ENVELOPE_ENVELOPE_H
