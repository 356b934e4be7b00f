//===- util/cutting/MeshPieces.h - Pieces of a face cut by many planes ----===//
//
// The face-by-face cuts split a copy of one face by a series of planes into
// pieces (faces over the cut mesh's vertex coordinates), drop some of them
// and join the rest again. Splitting appends vertices to the mesh; the
// piece lists are the caller's and never shared.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_CUTTING_MESHPIECES_H
#define UTIL_CUTTING_MESHPIECES_H

#include "util/Mesh.h"

#include <cstdint>
#include <vector>

namespace util {

class TriangleMesh;

/// What a face-by-face cut did to a face or a mesh.
constexpr int kPiecesUnchanged = 0;
constexpr int kPiecesRemoved = 1;
constexpr int kPiecesChanged = 2;

/// A face's outcome folded into the mesh's so far: the same answer keeps
/// it, any other answer (or a change) makes it a change.
inline int combinePieceOutcomes(int sofar, int next) {
  return next == kPiecesChanged || next != sofar ? kPiecesChanged : sofar;
}

/// For each face of \p cutter in order: extends its distance list (0 within
/// \p tolerance) and replaces every piece by its pieces on both sides of
/// that face's plane (a piece the plane does not cross stays whole).
/// \pre \p distances holds one list per cutter face
void splitPiecesByMeshPlanes(Mesh& mesh, std::vector<MeshFace>& pieces, const Mesh& cutter,
                             PlaneDistanceLists& distances, double tolerance);

/// Keeps, in order, the pieces whose centroid is not inside \p inside.
/// Answers whether any piece went.
bool removePiecesInsideMesh(const std::vector<Vector3<double>>& coords, const TriangleMesh& inside,
                            std::vector<MeshFace>& pieces);

/// The plain average of the face's corner positions (the origin without
/// corners).
Vector3<double> computeFaceCentroid(const std::vector<Vector3<double>>& coords, const MeshFace& face);

/// Welds the vertices the pieces use from \p baseVertexCount on that lie
/// within 0.0008 of each other; \p coords shrinks by the welded vertices,
/// and with them \p layers when given (the per-vertex layers the
/// coordinates belong to). When anything was welded, \p dropEmpty removes
/// pieces left without corners, and every distance list is cut back to
/// \p baseVertexCount (the later distances are computed again when
/// needed). Answers the vertices welded away.
uint64_t weldPieces(uint32_t baseVertexCount, std::vector<Vector3<double>>& coords, PlaneDistanceLists& distances,
                    std::vector<MeshFace>& pieces, bool dropEmpty, std::vector<IndexList>* layers = nullptr);

/// Removes every edge two pieces share: the pieces come back as few faces
/// as possible, a merged region enclosing another as an outer face with
/// holes, listed in \p holes (groups over the piece positions). Touching
/// holes may add vertices to \p coords (and \p layers, as for weldPieces).
void mergePieces(std::vector<Vector3<double>>& coords, std::vector<MeshFace>& pieces, IndexList& holes,
                 std::vector<IndexList>* layers = nullptr);

/// After a face-by-face cut appended pieces: \p sourceOfAppended names,
/// for every face from \p entryFaces on, the face it was cut from. The
/// material runs are rebuilt so that every piece keeps its face's
/// material (appended faces would fall into the last run otherwise).
/// Nothing without runs.
void keepPieceMaterials(Mesh& mesh, uint32_t entryFaces, const IndexList& sourceOfAppended);

} // namespace util

#endif // UTIL_CUTTING_MESHPIECES_H
