//===- util/cutting/HoleSplitHelper.h - Hole lists across a cut -----------===//
//
// A cut splits outer faces and their holes on their own, so afterwards the
// hole list names faces that are now several pieces on either side, and
// where the cut passed through a hole the outer piece and the hole piece
// overlap on the cut line. The helper rewrites the hole list for one side
// in terms of that side's pieces and replaces an outer piece and the hole
// pieces reaching the cut line by new faces without holes, found by walking
// the outer boundary, the cut line and the hole boundaries in turn.
//
// Both sides are plain face vectors (the mesh's faces for the kept side,
// the cutter's other-side faces for the other), so one code serves both.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_CUTTING_HOLESPLITHELPER_H
#define UTIL_CUTTING_HOLESPLITHELPER_H

#include "util/MeshFace.h"
#include "util/Vector.h"

#include <boost/dynamic_bitset.hpp>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace util {

/// The corner positions i of \p face (ascending) where the boundary turns
/// off the cut line: forward, corner i + 1 is on the cut and i + 2 is not;
/// with \p reverse, corner i - 1 is on the cut and i - 2 is not.
std::vector<uint64_t> findStartPoints(const MeshFace& face, const boost::dynamic_bitset<uint32_t>& onCut, bool reverse);

class HoleSplitHelper {
public:
  using PieceMap = std::map<uint32_t, IndexList>;

  /// Walks the boundaries of one outer face and the holes that reach the
  /// cut line, yielding the faces they enclose together one by one.
  class OverlappingEdgesIterator {
  public:
    struct CutPointData {
      uint64_t faceIndex = 0;
      uint64_t cornerIndex = 0;
      uint8_t isStartPoint = 0;
      uint8_t isHole = 0;
      uint8_t visited = 0;
    };

    /// Without a start point on the outer face the iterator stays empty
    /// and a line goes to standard error.
    OverlappingEdgesIterator(const std::vector<Vector3<double>>& coords, const boost::dynamic_bitset<uint32_t>& onCut,
                             uint32_t outer, const IndexList& touchedHoles, const std::vector<MeshFace>& faces);

    bool isEmpty() const { return mCutPointDataMap.empty(); }
    bool isExhausted() const { return mVisitedCount == mCutPointDataMap.size(); }

    /// The next new face into \p out. False when the walk cannot close the
    /// face: every entry was visited already, or it ran off the end of the
    /// cut line (a line goes to standard error then); \p out is partial.
    bool getNextFace(MeshFace& out);

  private:
    void addEntry(double key, uint64_t face, uint64_t corner, bool isStartPoint, bool isHole);
    std::map<double, CutPointData>::iterator findEntry(uint64_t face, uint64_t corner);

    std::map<double, CutPointData> mCutPointDataMap;
    std::map<double, CutPointData>::iterator mCurrent;
    uint64_t mVisitedCount = 0;
    const std::vector<MeshFace>& mFaces;
    std::map<uint64_t, std::set<uint64_t>> mCutCornerMap;
  };

  explicit HoleSplitHelper(const IndexList& holes);

  /// Remembers the pieces of face \p face on each side (non-empty lists
  /// only, replacing earlier ones) when the hole list names it.
  void recordPieces(uint32_t face, const IndexList& kept, const IndexList& other);

  /// \p out := the hole list in terms of the pieces in \p pieces.
  void remapHoleList(const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces,
                     const PieceMap& pieces, IndexList& out) const;

  /// Replaces, group by group, outer faces whose boundary and holes meet
  /// the cut line by new faces appended to \p faces; \p holes is rewritten
  /// in place and \p cutFaces (the side's changed faces) follows. A group
  /// that cannot be rebuilt stays as it came, nothing emptied; \p keptGroups
  /// counts those.
  void splitHoleGroups(const std::vector<Vector3<double>>& coords, uint32_t firstNewVertex,
                       const boost::dynamic_bitset<uint32_t>& onCut, std::vector<MeshFace>& faces, IndexList& cutFaces,
                       IndexList& holes, uint64_t* keptGroups = nullptr) const;

  /// One group of splitHoleGroups, appended to \p out; answers false when
  /// the group was kept as it came because the walk failed.
  bool splitOuterFace(const std::vector<Vector3<double>>& coords, uint32_t firstNewVertex,
                      const boost::dynamic_bitset<uint32_t>& onCut, uint32_t outer, const IndexList& holes,
                      std::vector<MeshFace>& faces, IndexList& cutFaces, IndexList& out) const;

  IndexList mHoleList;
  std::set<uint32_t> mFacesInHoleList;
  PieceMap mPiecesKept;
  PieceMap mPiecesOther;
  IndexList mKeptHoleList;
  IndexList mOtherHoleList;
};

} // namespace util

#endif // UTIL_CUTTING_HOLESPLITHELPER_H
