//===- util/cutting/ClosedCutterCut.cpp - Cutting a mesh by a closed mesh -===//
//
// Face by face, never as a solid: a face is split by the planes of every
// cutter face (and of the prisms raised from its holes that the cutter
// reaches), its pieces are judged by their centroids, and the pieces left
// are merged back into as few faces as possible with their own holes.
//
//===----------------------------------------------------------------------===//
#include "util/FaceHoleMap.h"
#include "util/MeshEdges.h"
#include "util/TriangleMesh.h"
#include "util/Triangulator.h"
#include "util/cutting/MeshPieces.h"
#include "util/meshrepair/FaceProjection.h"

#include <boost/dynamic_bitset.hpp>

#include <cmath>
#include <memory>

namespace util {

namespace {

// The limit is inclusive: a new vertex exactly this far from a cutter edge still counts as lying
// on it.
constexpr double kCutterEdgeDistance = 0.0008;
constexpr double kHoleCornerSwapDistance = 0.0024;
constexpr double kCutCollinearDegrees = 2.0;

// Appends rather than replaces, so one outer face can collect holes over several calls. A null or
// empty list returns before outerToHoles[outer] would create an empty entry.
void recordHoles(std::map<uint32_t, IndexList>& outerToHoles, uint32_t outer, const IndexList* holes) {
  if (holes == nullptr || holes->empty())
    return;
  IndexList& list = outerToHoles[outer];
  list.insert(list.end(), holes->begin(), holes->end());
}

// The comparison with 0.0 is exact and relies on distances near a plane having been snapped to 0
// beforehand. A vertex beyond the end of a list has no distance to that plane yet and is passed
// over.
bool touchesAPlane(const std::vector<MeshFace>& pieces, const PlaneDistanceLists& distances) {
  for (const MeshFace& piece : pieces)
    for (const uint32_t v : piece.mVertexIndices)
      for (const std::vector<double>& list : distances)
        if (v < list.size() && list[v] == 0.0)
          return true;
  return false;
}

// A hole the cutter left alone. Its centroid later decides which piece of the outer face takes it
// over.
struct UntouchedHole {
  uint32_t mFace;
  Vector3<double> mCentroid;
};

/// The face emptied with its holes: those the cutter reached and, since
/// a hole must not outlive its face, the untouched ones too.
void emptyFaceWithHoles(std::vector<MeshFace>& faces, uint32_t face, const std::vector<UntouchedHole>& untouched) {
  faces[face].clear();
  for (const UntouchedHole& hole : untouched)
    faces[hole.mFace].clear();
}

/// Hole pieces q of each outer piece p from a merge's hole list.
std::map<uint32_t, IndexList> holesPerPiece(const IndexList& holes) {
  std::map<uint32_t, IndexList> out;
  const std::vector<HoleGroup> groups = buildHoleGroups(holes);
  for (const HoleGroup& group : groups) {
    IndexList& list = out[group.mOuter];
    list.insert(list.end(), group.mHoles.begin(), group.mHoles.end());
  }
  return out;
}

// Subtracts from d its part along the line and measures the rest, so unit must have length 1. The
// line is endless here; the caller limits it to the edge.
double distanceToLine(const Vector3<double>& v, const Vector3<double>& p, const Vector3<double>& unit) {
  const Vector3<double> d = v - p;
  return (d - unit * d.dot(unit)).length();
}

} // namespace

// Cuts face a together with its holes and reports what became of it. Pieces stay in local lists
// until the outcome is known, so an early return with kPiecesUnchanged leaves mFaces as it was;
// vertices added by the splitting may remain and are dropped by cutByMesh.
int Mesh::cutFaceByMesh(uint32_t a, const Mesh& cutter, const TriangleMesh& inside, PlaneDistanceLists& distances,
                        const FaceHoleMap& holes, Triangulator& triangulator,
                        std::map<uint32_t, IndexList>& outerToHoles, const Vector3<double>& direction, double start,
                        double end, double tolerance) {
  // A hole is dealt with when its outer face is cut, so on its own turn it counts as unchanged.
  if (holes.isHole(a))
    return kPiecesUnchanged;
  if (mFaces[a].mVertexIndices.empty())
    return kPiecesRemoved;
  // Vertices from this index on were created while cutting this face, and pieces after the first
  // are appended from stepFaces on. Both counts must be taken before any splitting.
  const uint32_t stepVertices = static_cast<uint32_t>(mVertexCoords.size());
  const uint32_t stepFaces = static_cast<uint32_t>(mFaces.size());
  const IndexList* holesOfA = holes.getHoles(a);

  std::vector<UntouchedHole> untouched;
  IndexList cutHoles;
  std::vector<std::unique_ptr<Mesh>> prisms;
  std::vector<std::unique_ptr<TriangleMesh>> prismTests;
  if (holesOfA) {
    for (const uint32_t h : *holesOfA) {
      std::vector<MeshFace> pieces{mFaces[h]};
      splitPiecesByMeshPlanes(*this, pieces, cutter, distances, tolerance);
      const bool removed = removePiecesInsideMesh(mVertexCoords, inside, pieces);
      // A hole is untouched only if the cutter removed none of it and none of its corners lies on
      // a cutter plane.
      if (!removed && !touchesAPlane(pieces, distances)) {
        untouched.push_back({h, pieces.empty() ? Vector3<double>() : computeFaceCentroid(mVertexCoords, pieces[0])});
        continue;
      }
      // A hole wholly inside the cutter has no pieces left and needs no prism: the cutter already
      // removes that area from the face.
      if (!pieces.empty()) {
        // Only the shape of what is left matters here: the welded and
        // merged pieces are judged, not kept.
        std::vector<Vector3<double>> coords = mVertexCoords;
        PlaneDistanceLists none;
        weldPieces(stepVertices, coords, none, pieces, true);
        IndexList pieceHoles;
        mergePieces(coords, pieces, pieceHoles);
        // What is left of the hole encloses a hole of its own, which a prism raised from the whole
        // hole does not describe. The face is given up uncut and keeps all its holes.
        if (!pieceHoles.empty()) {
          recordHoles(outerToHoles, a, holesOfA);
          return kPiecesUnchanged;
        }
        prisms.push_back(createFacePrism(h, direction, start, end));
        prismTests.push_back(createTriangleMesh(triangulator, *prisms.back(), 0));
      }
      cutHoles.push_back(h);
    }
  }

  std::vector<MeshFace> pieces{mFaces[a]};
  splitPiecesByMeshPlanes(*this, pieces, cutter, distances, tolerance);
  // The prism planes must split the pieces before any are judged: a centroid speaks for a whole
  // piece only if no boundary runs through it.
  for (const std::unique_ptr<Mesh>& prism : prisms) {
    PlaneDistanceLists prismDistances(prism->mFaces.size());
    splitPiecesByMeshPlanes(*this, pieces, *prism, prismDistances, tolerance);
  }
  // The cutter alone decides whether the face changes, so this test comes before the prisms remove
  // anything. If it takes no piece, the splits are discarded with the local list.
  if (!removePiecesInsideMesh(mVertexCoords, inside, pieces)) {
    recordHoles(outerToHoles, a, holesOfA);
    return kPiecesUnchanged;
  }
  // The openings of these holes are now part of the outline of the pieces, so their faces must not
  // remain as holes too.
  for (const uint32_t h : cutHoles)
    mFaces[h].clear();
  if (pieces.empty()) {
    emptyFaceWithHoles(mFaces, a, untouched);
    return kPiecesRemoved;
  }
  for (const std::unique_ptr<TriangleMesh>& test : prismTests)
    removePiecesInsideMesh(mVertexCoords, *test, pieces);
  weldPieces(stepVertices, mVertexCoords, distances, pieces, true, &mVertexLayers);
  if (pieces.empty()) {
    emptyFaceWithHoles(mFaces, a, untouched);
    return kPiecesRemoved;
  }

  IndexList pieceHoles;
  mergePieces(mVertexCoords, pieces, pieceHoles, &mVertexLayers);
  const std::map<uint32_t, IndexList> holesOf = holesPerPiece(pieceHoles);
  // Piece 0 takes the place of face a and the others are appended in order. With a = 3 and
  // stepFaces = 10, pieces 0, 1 and 2 become faces 3, 10 and 11.
  const auto faceOf = [&](uint32_t p) { return p == 0 ? a : stepFaces + p - 1; };
  boost::dynamic_bitset<uint32_t> isHolePiece(pieces.size());
  for (const auto& [outer, list] : holesOf)
    for (const uint32_t q : list)
      if (q < pieces.size())
        isHolePiece.set(q);

  mFaces[a] = pieces[0];
  for (size_t p = 1; p < pieces.size(); ++p)
    mFaces.push_back(pieces[p]);

  std::vector<bool> placed(untouched.size(), false);
  for (uint32_t p = 0; p < pieces.size(); ++p) {
    const auto found = holesOf.find(p);
    if (found != holesOf.end())
      for (const uint32_t q : found->second)
        outerToHoles[faceOf(p)].push_back(faceOf(q));
    // A hole goes under one outer piece only: hole pieces lie inside their
    // outer piece and would take it a second time.
    if (isHolePiece.test(p))
      continue;
    for (size_t u = 0; u < untouched.size(); ++u)
      if (!placed[u] && isPointInFace(mVertexCoords, mFaces[faceOf(p)], untouched[u].mCentroid)) {
        outerToHoles[faceOf(p)].push_back(untouched[u].mFace);
        placed[u] = true;
      }
  }
  return kPiecesChanged;
}

// Cuts each face on its own, then repairs what spans faces: hole list, materials, shared vertices
// and straight corners.
int Mesh::cutByMesh(const Mesh& cutter, const Vector3<double>& direction, double start, double end, double tolerance) {
  if (mVertexCoords.empty())
    return kPiecesRemoved;
  Triangulator triangulator;
  const std::unique_ptr<TriangleMesh> inside = createTriangleMesh(triangulator, cutter, 0);
  PlaneDistanceLists distances(cutter.mFaces.size());
  const FaceHoleMap holes(mHoles);
  std::map<uint32_t, IndexList> outerToHoles;
  if (mFaces.empty()) {
    removeEmptyFaces();
    removeUnusedVertices();
    invalidateCaches();
    return kPiecesRemoved;
  }

  const uint32_t entryVertices = static_cast<uint32_t>(mVertexCoords.size());
  const uint32_t entryFaces = static_cast<uint32_t>(mFaces.size());
  int result = kPiecesUnchanged;
  IndexList sourceOfAppended;
  // The bound is the count at entry, so pieces appended on the way are not cut a second time.
  for (uint32_t i = 0; i < entryFaces; ++i) {
    const int r = cutFaceByMesh(i, cutter, *inside, distances, holes, triangulator, outerToHoles, direction, start, end,
                                tolerance);
    // The first outcome is taken as it is, so that the initial kPiecesUnchanged does not count as
    // the outcome of a face.
    result = i == 0 ? r : combinePieceOutcomes(result, r);
    // Only the new slots are filled with i. With 6 faces at entry, face 2 adding 3 pieces gives 2,
    // 2, 2, and face 3 adding one more appends a 3.
    sourceOfAppended.resize(mFaces.size() - entryFaces, i);
  }
  keepPieceMaterials(*this, entryFaces, sourceOfAppended);

  if (result == kPiecesUnchanged) {
    removeUnusedVertices();
  } else if (result == kPiecesRemoved) {
    removeEmptyFaces();
    removeUnusedVertices();
  } else {
    // The hole list is written before removeEmptyFaces, because outerToHoles holds face indices
    // that shift once faces are dropped.
    FaceHoleMap::writeHoleList(outerToHoles, mHoles);
    // The weld inside cutFaceByMesh saw one face at a time; this one joins the vertices that
    // neighbouring faces each created on a common edge.
    bool changed = weldPieces(entryVertices, mVertexCoords, distances, mFaces, false, &mVertexLayers) != 0;

    // New vertices may go when they are straight, except where a cutter
    // edge passes: those mark a corner of the cut outline.
    boost::dynamic_bitset<uint32_t> selection(mVertexCoords.size());
    for (size_t v = entryVertices; v < mVertexCoords.size(); ++v)
      selection.set(v);
    const MeshEdgeMap cutterEdges(cutter, nullptr, 0, nullptr);
    for (const MeshEdge& edge : cutterEdges.mEdges) {
      const Vector3<double>& p = cutter.mVertexCoords[edge.mV0];
      const Vector3<double>& q = cutter.mVertexCoords[edge.mV1];
      Vector3<double> unit = q - p;
      double length = 0.0;
      unit.normalize(length);
      for (size_t v = entryVertices; v < mVertexCoords.size(); ++v) {
        const Vector3<double>& x = mVertexCoords[v];
        if (distanceToLine(x, p, unit) <= kCutterEdgeDistance && (x - p).length() <= length &&
            (x - q).length() <= length)
          selection.reset(v);
      }
    }
    if (!mHoles.empty()) {
      // A selected hole corner next to an older vertex hands its place in
      // the removal to that vertex.
      const FaceHoleMap rebuilt(mHoles);
      boost::dynamic_bitset<uint32_t> holeCorner(mVertexCoords.size());
      for (const auto& [hole, outer] : rebuilt.mOuterOf)
        if (hole < mFaces.size())
          for (const uint32_t v : mFaces[hole].mVertexIndices)
            holeCorner.set(v);
      for (size_t t = holeCorner.find_first(); t != holeCorner.npos; t = holeCorner.find_next(t)) {
        if (!selection.test(t))
          continue;
        // The first match by index wins, not the nearest. Since t is itself selected, it cannot
        // match itself.
        for (size_t k = 0; k < mVertexCoords.size(); ++k)
          if (!selection.test(k) && (mVertexCoords[k] - mVertexCoords[t]).length() < kHoleCornerSwapDistance) {
            selection.set(k);
            selection.reset(t);
            break;
          }
      }
    }
    // The call stands left of the || so that it runs even when the weld has already set changed.
    changed = removeCollinearVertices(kCutCollinearDegrees, true, &selection, false, true) != 0 || changed;
    removeUnusedVertices();
    removeEmptyFaces();
    if (changed)
      updateFaceNormals();
  }
  invalidateCaches();
  return result;
}

} // namespace util
