//===- util/cutting/HoleSplitHelper.cpp - Hole lists across a cut ---------===//
#include "util/cutting/HoleSplitHelper.h"

#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/console/StandardError.h"

#include <algorithm>

namespace util {

namespace {

// True as soon as one corner uses a vertex numbered firstNewVertex or higher. An empty face
// answers false.
bool isNewVertexIn(const MeshFace& face, uint32_t firstNewVertex) {
  return std::any_of(face.mVertexIndices.begin(), face.mVertexIndices.end(),
                     [firstNewVertex](uint32_t v) { return v >= firstNewVertex; });
}

// Wraps the corner round the boundary, negative ones included: with n = 4, corner -2 gives (-2 +
// 4) % 4 = 2. The face must have at least one corner. A vertex past the end of onCut counts as off
// the cut.
bool onCutAt(const MeshFace& face, const boost::dynamic_bitset<uint32_t>& onCut, int64_t corner) {
  const int64_t n = face.getCornerCount();
  const uint32_t v = face.mVertexIndices[static_cast<size_t>(((corner % n) + n) % n)];
  return v < onCut.size() && onCut[v];
}

/// Calls \p visit(outer, holes) for every group of \p list.
template <typename Visit> void forEachGroup(const IndexList& list, Visit visit) {
  // A list {5, 7, 8, kNoIndex, 9, kNoIndex} gives visit(5, {7, 8}) and then visit(9, {}).
  size_t i = 0;
  while (i < list.size()) {
    const uint32_t outer = list[i++];
    IndexList holes;
    while (i < list.size() && list[i] != kNoIndex)
      holes.push_back(list[i++]);
    // If the last group lacks its terminator, i merely passes the end and the group is still
    // visited.
    ++i; // the terminator
    visit(outer, holes);
  }
}

// Writes the layout forEachGroup reads, so a group passed through both comes out the same.
void appendGroup(IndexList& out, uint32_t outer, const IndexList& holes) {
  out.push_back(outer);
  out.insert(out.end(), holes.begin(), holes.end());
  out.push_back(kNoIndex);
}

} // namespace

// On a square whose corners 1 and 2 are on the cut, forward gives 1 (2 is on, 3 is not) and
// reverse gives 2 (1 is on, 0 is not). The two directions thus name the opposite ends of the same
// cut edge. The constructor uses forward for the outer face and reverse for holes.
std::vector<uint64_t> findStartPoints(const MeshFace& face, const boost::dynamic_bitset<uint32_t>& onCut,
                                      bool reverse) {
  std::vector<uint64_t> out;
  const int64_t n = face.getCornerCount();
  const int64_t step = reverse ? -1 : 1;
  for (int64_t i = 0; i < n; ++i)
    if (onCutAt(face, onCut, i + step) && !onCutAt(face, onCut, i + 2 * step))
      out.push_back(static_cast<uint64_t>(i));
  return out;
}

HoleSplitHelper::OverlappingEdgesIterator::OverlappingEdgesIterator(const std::vector<Vector3<double>>& coords,
                                                                    const boost::dynamic_bitset<uint32_t>& onCut,
                                                                    uint32_t outer, const IndexList& touchedHoles,
                                                                    const std::vector<MeshFace>& faces)
    : mFaces(faces) {
  mCurrent = mCutPointDataMap.end();
  const MeshFace& outerFace = faces[outer];
  const std::vector<uint64_t> starts = findStartPoints(outerFace, onCut, false);
  // The map is still empty at this point, which is what splitOuterFace tests through isEmpty()
  // before it walks.
  if (starts.empty()) {
    writeStandardErrorLine("OverlappingEdgesIterator: did not find any startpoints!");
    return;
  }
  const uint64_t n = outerFace.getCornerCount();
  // The outer face's first edge on the cut becomes the axis along which all other cut corners are
  // sorted.
  const uint64_t s0 = starts.front();
  const Vector3<double> p = coords[outerFace.mVertexIndices[s0]];
  const Vector3<double> q = coords[outerFace.mVertexIndices[(s0 + 1) % n]];
  const double length = (q - p).length();
  // Positions grow from p (0) towards q (length); a point beyond p on the
  // side away from q gets a negative position.
  const auto positionOf = [&](const MeshFace& face, uint64_t corner) {
    const Vector3<double>& r = coords[face.mVertexIndices[corner]];
    const double toP = (r - p).length();
    const double toQ = (r - q).length();
    // With length 10, a corner 3 before p has toP 3 and toQ 13, so it gets -3. One 4 past p has
    // toQ 6 and gets 4, and one 2 beyond q has toP 12 and gets 12.
    return (toP < toQ && toQ > length) ? -toP : toP;
  };
  addEntry(0.0, outer, s0, true, false);
  addEntry(length, outer, (s0 + 1) % n, false, false);
  for (size_t k = 1; k < starts.size(); ++k) {
    const uint64_t s = starts[k];
    addEntry(positionOf(outerFace, s), outer, s, true, false);
    addEntry(positionOf(outerFace, (s + 1) % n), outer, (s + 1) % n, false, false);
  }
  for (const uint32_t hole : touchedHoles) {
    const MeshFace& holeFace = faces[hole];
    const uint64_t m = holeFace.getCornerCount();
    for (const uint64_t s : findStartPoints(holeFace, onCut, true)) {
      // The corner before s is the other end of the hole's edge on the cut, with wraparound when s
      // is 0.
      const uint64_t partner = (s + m - 1) % m;
      addEntry(positionOf(holeFace, s), hole, s, true, true);
      addEntry(positionOf(holeFace, partner), hole, partner, false, true);
    }
  }
  mCurrent = mCutPointDataMap.begin();
  mVisitedCount = 0;
}

void HoleSplitHelper::OverlappingEdgesIterator::addEntry(double key, uint64_t face, uint64_t corner, bool isStartPoint,
                                                         bool isHole) {
  // One position holds one entry: a later corner there replaces the
  // earlier one.
  CutPointData& entry = mCutPointDataMap[key];
  entry.faceIndex = face;
  entry.cornerIndex = corner;
  entry.isStartPoint = isStartPoint ? 1 : 0;
  entry.isHole = isHole ? 1 : 0;
  // The stop set tells getNextFace where a walk along this face's boundary has to leave it.
  mCutCornerMap[face].insert(corner);
}

std::map<double, HoleSplitHelper::OverlappingEdgesIterator::CutPointData>::iterator
HoleSplitHelper::OverlappingEdgesIterator::findEntry(uint64_t face, uint64_t corner) {
  // The map is sorted by position, not by corner, so finding a corner takes a scan.
  for (auto it = mCutPointDataMap.begin(); it != mCutPointDataMap.end(); ++it)
    if (it->second.faceIndex == face && it->second.cornerIndex == corner)
      return it;
  return mCutPointDataMap.end();
}

// Take an outer edge from 0 to 10 and a hole with its start point at 3 and partner at 6. The walk
// goes from 0 along the line to 3, round the hole to 6, along the line to 10, then round the outer
// boundary back to 0. That closes one face containing both boundaries and visits all four entries.
bool HoleSplitHelper::OverlappingEdgesIterator::getNextFace(MeshFace& out) {
  out = MeshFace();
  // Each call starts at the lowest position not yet visited, so repeated calls work through the
  // separate faces along the cut.
  mCurrent = mCutPointDataMap.begin();
  while (mCurrent != mCutPointDataMap.end() && mCurrent->second.visited)
    ++mCurrent;
  if (mCurrent == mCutPointDataMap.end())
    return false;

  while (mCurrent != mCutPointDataMap.end()) {
    CutPointData& entry = mCurrent->second;
    // Running into an entry already used means the boundary has come round, and the face is
    // complete.
    if (entry.visited)
      return true;
    const MeshFace& face = mFaces[entry.faceIndex];
    const uint64_t corner = entry.cornerIndex;
    out.appendCornerFrom(face, static_cast<uint32_t>(corner), false);
    entry.visited = 1;
    // Counted once per entry, so isExhausted() turns true exactly when every entry has been used.
    ++mVisitedCount;

    // Outer start points and hole partners step along the cut line; the
    // other two follow their own boundary to the next corner on the line.
    if (entry.isHole != entry.isStartPoint) {
      ++mCurrent;
      continue;
    }
    const std::set<uint64_t>& stops = mCutCornerMap[entry.faceIndex];
    const uint64_t n = face.getCornerCount();
    uint64_t next = (corner + 1) % n;
    // Corners between two stops are copied on the way. The stop itself is not, because the next
    // round of the outer loop appends it. The step limit ends the walk after one turn round the
    // face.
    for (uint64_t steps = 0; steps < n && stops.count(next) == 0; ++steps) {
      out.appendCornerFrom(face, static_cast<uint32_t>(next), false);
      next = (next + 1) % n;
    }
    const auto found = findEntry(entry.faceIndex, next);
    if (found != mCutPointDataMap.end())
      mCurrent = found;
    // The first call visits the lowest entry, so coming back to it closes the face.
    if (mCurrent == mCutPointDataMap.begin())
      return true;
  }
  writeStandardErrorLine(
      "util::HoleSplitHelper::OverlappingEdgesIterator::getNextFace: mCutPointDataMap.end() reached, unexpected!");
  return false;
}

HoleSplitHelper::HoleSplitHelper(const IndexList& holes) : mHoleList(holes) {
  for (const uint32_t f : mHoleList)
    if (f != kNoIndex)
      mFacesInHoleList.insert(f);
}

// A side with no pieces gets no entry here, and remapHoleList skips faces its map does not hold.
void HoleSplitHelper::recordPieces(uint32_t face, const IndexList& kept, const IndexList& other) {
  if (mFacesInHoleList.count(face) == 0)
    return;
  if (!kept.empty())
    mPiecesKept[face] = kept;
  if (!other.empty())
    mPiecesOther[face] = other;
}

void HoleSplitHelper::remapHoleList(const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces,
                                    const PieceMap& pieces, IndexList& out) const {
  // The output is cleared before mHoleList is read, so out must not be that same list.
  out.clear();
  forEachGroup(mHoleList, [&](uint32_t outer, const IndexList& holes) {
    const auto outerPieces = pieces.find(outer);
    if (outerPieces == pieces.end())
      return;
    // With a single outer piece every hole piece belongs to it, and the inside test is skipped.
    // With several, each hole piece goes to those pieces that contain it.
    const bool single = outerPieces->second.size() == 1;
    for (const uint32_t piece : outerPieces->second) {
      const size_t groupStart = out.size();
      out.push_back(piece);
      for (const uint32_t hole : holes) {
        const auto holePieces = pieces.find(hole);
        if (holePieces == pieces.end())
          continue;
        for (const uint32_t holePiece : holePieces->second)
          if (single || Mesh::isFaceInside(coords, faces, holePiece, piece))
            out.push_back(holePiece);
      }
      // Only the outer index was added, so this piece has no holes and needs no group.
      if (out.size() == groupStart + 1)
        out.pop_back();
      else
        out.push_back(kNoIndex);
    }
  });
}

void HoleSplitHelper::splitHoleGroups(const std::vector<Vector3<double>>& coords, uint32_t firstNewVertex,
                                      const boost::dynamic_bitset<uint32_t>& onCut, std::vector<MeshFace>& faces,
                                      IndexList& cutFaces, IndexList& holes, uint64_t* keptGroups) const {
  // Groups are collected apart because holes is still being read while they are rewritten.
  IndexList result;
  forEachGroup(holes, [&](uint32_t outer, const IndexList& groupHoles) {
    // The split stands first in the condition so that it runs even when no counter is given.
    // Groups the cut did not touch answer true and are not counted.
    if (!splitOuterFace(coords, firstNewVertex, onCut, outer, groupHoles, faces, cutFaces, result) && keptGroups)
      ++*keptGroups;
  });
  holes = std::move(result);
}

bool HoleSplitHelper::splitOuterFace(const std::vector<Vector3<double>>& coords, uint32_t firstNewVertex,
                                     const boost::dynamic_bitset<uint32_t>& onCut, uint32_t outer,
                                     const IndexList& holes, std::vector<MeshFace>& faces, IndexList& cutFaces,
                                     IndexList& out) const {
  // A group naming a face that does not exist is passed on untouched.
  const bool named = outer < faces.size() &&
                     std::all_of(holes.begin(), holes.end(), [&](uint32_t hole) { return hole < faces.size(); });
  // An outer face without new vertices was not cut, so its group still holds.
  if (!named || !isNewVertexIn(faces[outer], firstNewVertex)) {
    appendGroup(out, outer, holes);
    return true;
  }
  IndexList touched, untouched;
  for (const uint32_t hole : holes)
    (isNewVertexIn(faces[hole], firstNewVertex) ? touched : untouched).push_back(hole);
  // The cut crossed the outer face but none of its holes, so no boundaries have to be joined.
  if (touched.empty()) {
    appendGroup(out, outer, holes);
    return true;
  }

  // The results wait here because the walk holds a reference to faces, and a failed walk must
  // leave that vector as it was.
  std::vector<MeshFace> newFaces;
  OverlappingEdgesIterator walk(coords, onCut, outer, touched, faces);
  if (walk.isEmpty()) {
    // Emptying the outer face here would lose it and turn its holes into
    // filled faces: the group stays as it came.
    appendGroup(out, outer, holes);
    return false;
  }
  while (!walk.isExhausted()) {
    MeshFace face;
    if (!walk.getNextFace(face)) {
      // A face that does not close is no boundary: keep the group instead
      // of a partly rebuilt one.
      appendGroup(out, outer, holes);
      return false;
    }
    // Pieces of one or two corners enclose nothing.
    if (face.getCornerCount() < 3)
      continue;
    computeFaceNormal(coords, &face, face.mNormal);
    newFaces.push_back(std::move(face));
  }

  // The old faces are emptied in place rather than erased, since hole lists and cutFaces refer to
  // faces by position.
  faces[outer].clear();
  for (const uint32_t hole : touched)
    faces[hole].clear();
  const uint32_t firstNewFace = static_cast<uint32_t>(faces.size());
  for (MeshFace& face : newFaces)
    faces.push_back(std::move(face));

  const auto outerInList = std::find(cutFaces.begin(), cutFaces.end(), outer);
  if (outerInList != cutFaces.end())
    cutFaces.erase(outerInList);
  for (uint32_t f = firstNewFace; f < faces.size(); ++f)
    cutFaces.push_back(f);

  // Holes the cut missed move to the new face that contains them. A new face without any is a
  // plain face and gets no group.
  for (uint32_t f = firstNewFace; f < faces.size(); ++f) {
    const size_t groupStart = out.size();
    out.push_back(f);
    for (const uint32_t hole : untouched)
      if (Mesh::isFaceInside(coords, faces, hole, f))
        out.push_back(hole);
    if (out.size() == groupStart + 1)
      out.pop_back();
    else
      out.push_back(kNoIndex);
  }
  return true;
}

} // namespace util
