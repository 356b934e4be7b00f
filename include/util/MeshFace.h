//===- util/MeshFace.h - Face records and their per-corner layers ---------===//
//
// A face has n corners and n edges; edge k runs from corner k to corner
// (k + 1) mod n. Per-corner data (vertex indices, uv layers 0-9, the vertex
// tag layer 11, normal indices unless mNormalsPerEdge) follows its corner;
// per-edge data (the edge tag layer 10, normal indices when mNormalsPerEdge)
// stays on its geometric edge through every corner operation, or on the
// longer of two merged edges. 0xFFFFFFFF means none in every index.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESHFACE_H
#define UTIL_MESHFACE_H

#include "util/Vector.h"
#include "vrd/Export.h"

#include <boost/container/small_vector.hpp>

#include <cstdint>
#include <vector>

namespace util {

class Mesh;

/// The index list of every record: four entries without a heap block.
using IndexList = boost::container::small_vector<uint32_t, 4>;

/// One crossing parameter per edge of a face cut by a distance field:
/// -1 none, 0 at the edge's first corner, (0, 1) inside, 1 at its end.
using CrossingParameters = boost::container::small_vector<double, 32>;

/// "None" in vertex, normal, layer and tag-set indices.
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

/// Up to 12 layers of one 32-bit value per corner (or per edge): uv set
/// indices (layers 0-9), edge tag sets (10), vertex tag sets (11). The
/// values hold one block of mCount values per present layer, blocks in
/// increasing layer order; layer k starts at popcount(mMask & (2^k - 1)) ·
/// mCount. A layer is present when its bit is set and mCount is not 0.
/// Layer numbers must be 0-11 and positions below mCount (preconditions).
class VRD_API FaceIndexLayers {
public:
  static constexpr uint32_t kLayerCount = 12;
  static constexpr uint32_t kUVLayerCount = 10;
  static constexpr uint32_t kEdgeTagLayer = 10;
  static constexpr uint32_t kVertexTagLayer = 11;

  uint32_t mCount = 0;
  uint32_t mMask = 0;
  IndexList mValues;

  bool hasLayer(uint32_t k) const { return ((mMask >> k) & 1u) != 0 && mCount != 0; }
  /// Position of layer k's block in mValues.
  uint32_t blockStart(uint32_t k) const;
  /// Value at position i of layer k. \pre layer k is present, i < mCount
  uint32_t& at(uint32_t k, uint32_t i) { return mValues[blockStart(k) + i]; }
  uint32_t at(uint32_t k, uint32_t i) const { return mValues[blockStart(k) + i]; }

  /// Ensures layer k exists (new values 0) and sets the count to n; n = 0
  /// clears the whole record.
  void addLayer(uint32_t k, uint32_t n);
  /// Changes the count of every present layer to n (new values 0); n = 0
  /// clears the record. Without layers only the count changes.
  void resize(uint32_t n);
  /// addLayer(k, n), then every value of layer k = value.
  void fillLayer(uint32_t k, uint32_t n, uint32_t value);
  /// addLayer(k, n), then layer k = the first n of \p values.
  void setLayer(uint32_t k, const uint32_t* values, uint32_t n);
  /// Removes layer k; removing the only layer also zeroes the count.
  void removeLayer(uint32_t k);
  /// Rewrites layer k with reverseIndices(block, shift).
  void reverseLayer(uint32_t k, uint32_t shift);
  /// Every block: the value at position i moves to (i + a) mod mCount.
  void rotate(uint32_t a);
  /// Removes position i from every block; the record clears at count 0.
  void eraseCorner(uint32_t i);
  /// Inserts one position at p in every block: S's value at i where S has
  /// the layer (created here when this record has it or has no positions
  /// yet), else 0.
  void insertCornerFrom(const FaceIndexLayers& source, uint32_t i, uint32_t p);
  /// Appends one position to every block, like insertCornerFrom at the end;
  /// layers S has and this record (with positions) lacks are not created.
  void insert(const FaceIndexLayers& source, uint32_t i);

private:
  void clear();
};

/// out[k] = in[(shift - k) mod n]: shift 0 keeps the first value and
/// reverses the rest (per-edge data), shift 1 swaps the first two and
/// reverses the rest (per-corner data keeping edge 0 as edge 0).
VRD_API void reverseIndices(uint32_t* values, uint32_t n, uint32_t shift);
VRD_API void reverseIndices(IndexList& values, uint32_t shift);

/// A face, line (two corners) or point (one corner) record of a mesh.
class VRD_API MeshFace {
public:
  /// Corners: indices into the mesh's vertex coordinates, in boundary order.
  IndexList mVertexIndices;
  /// Empty, or one index into the vertex normals per corner (per edge when
  /// mNormalsPerEdge is 1).
  IndexList mNormalIndices;
  FaceIndexLayers mIndexLayers;
  /// The unit face normal; a line's or point's own normal for those records.
  Vector3<double> mNormal;
  uint8_t mNormalsPerEdge = 0;
  /// Index into the mesh's tag-set table, or kNoIndex for no tags.
  uint32_t mTagSet = kNoIndex;

  MeshFace() = default;
  /// A record with these corners and nothing else.
  explicit MeshFace(const IndexList& vertexIndices) : mVertexIndices(vertexIndices) {}
  /// A record with these corners and this normal.
  MeshFace(const IndexList& vertexIndices, const Vector3<double>& normal)
      : mVertexIndices(vertexIndices), mNormal(normal) {}
  /// A line record from v0 to v1 with the line's normal.
  MeshFace(uint32_t v0, uint32_t v1, const Vector3<double>& normal) : mVertexIndices{v0, v1}, mNormal(normal) {}
  /// A point record with the point's normal.
  MeshFace(uint32_t vertex, const Vector3<double>& normal) : mVertexIndices{vertex}, mNormal(normal) {}
  /// A record with \p face's corners and \p layers; no normal indices, a
  /// zero normal, mNormalsPerEdge 0 and no tag set.
  MeshFace(const MeshFace& face, const FaceIndexLayers& layers)
      : mVertexIndices(face.mVertexIndices), mIndexLayers(layers) {}

  uint32_t getCornerCount() const { return static_cast<uint32_t>(mVertexIndices.size()); }
  bool hasIndexLayer10() const { return mIndexLayers.hasLayer(FaceIndexLayers::kEdgeTagLayer); }
  bool hasIndexLayer11() const { return mIndexLayers.hasLayer(FaceIndexLayers::kVertexTagLayer); }

  /// \p out[i] := where edge i of the corner list \p corners crosses the
  /// cut of \p distances (read at the corner indices), always computed
  /// from the edge's end with the lower index so that the two faces of an
  /// edge agree. Defined in util/cutting.
  static void computeEdgeCrossings(const IndexList& corners, const std::vector<double>& distances,
                                   CrossingParameters& out);
  /// Reverses the boundary and negates the normal: [A, B, C, D] becomes
  /// [B, A, D, C], and edge 0 stays the edge between A and B.
  void reverse();
  /// Removes corner i; the merged edge keeps the per-edge data of the
  /// strictly longer of its two edges (the incoming one on ties).
  void removeCorner(uint32_t i, const std::vector<Vector3<double>>& coords);
  /// Removes corner i; the merged edge keeps the outgoing edge's per-edge
  /// data when keepOutgoing, else the incoming edge's.
  /// \pre at least two corners when keepOutgoing is set
  void removeCornerAt(uint32_t i, bool keepOutgoing);
  /// Inserts a copy of S's corner i before position p; both new edges keep
  /// the split edge's per-edge data. Answers where the new corner ends:
  /// p, or the old corner count when p = 0 (the face is rotated so that its
  /// first corner stays first).
  uint32_t insertCornerFrom(const MeshFace& source, uint32_t i, uint32_t p);
  /// Appends a copy of S's corner i; with skipRepeat nothing happens when it
  /// repeats this face's first or last vertex. Takes S's normal and tag set.
  void appendCornerFrom(const MeshFace& source, uint32_t i, bool skipRepeat);
  /// Overwrites corner j with S's corner i.
  /// \pre this record has every uv layer S has
  void copyCornerFrom(const MeshFace& source, uint32_t i, uint32_t j);
  /// Moves every per-corner and per-edge value from position k to
  /// (k + a) mod n: corner n - a becomes the first.
  void rotateStart(uint32_t a);
  /// The uv layers of the side quad built on \p source's edge from corner
  /// \p i to the next: every uv layer \p source has becomes a layer of
  /// \p target (added when missing), all of \p target's layers get 4
  /// positions, and each such layer holds (a, b, b, a), a and b the
  /// source's values at corners i and i + 1 (mod n). Nothing when \p source
  /// has no corners. \pre i below \p source's corner count
  static void setSideQuadLayers(const MeshFace& source, uint32_t i, MeshFace& target);
  /// Empties the record: no corners, normal indices or layers, no tag set.
  void clear();
  /// n corners; the normal indices follow when present, the layers get
  /// count n (cleared at 0). Grown layer 10/11 entries are kNoIndex.
  void resize(uint32_t n);
  /// Drops corners that repeat the kept corner before them (cyclically); a
  /// kept corner takes the per-edge values of the last corner of its run.
  /// Fewer than 3 corners left empty the record. Answers whether it changed.
  /// \pre at least one corner
  bool removeRepeatedCorners();
  /// Every occurrence but the last of a vertex named twice moves onto a new
  /// copy of that vertex appended to \p mesh, in corner order.
  void separateRepeatedVertices(Mesh& mesh);
  /// Appends this face's layer-k coordinates, taken from \p oldCoords, to
  /// \p newCoords as ((u - offsetU)·scaleU, (v - offsetV)·scaleV) and points
  /// layer k at them.
  void rebuildUVLayer(uint32_t k, const std::vector<Vector2<double>>& oldCoords,
                      std::vector<Vector2<double>>& newCoords, double offsetU, double scaleU, double offsetV,
                      double scaleV);

  /// The corners' angles in degrees, in corner order (empty without
  /// corners); a zero-length edge counts as the direction (0, 1, 0) at its
  /// first corner and (0, -1, 0) at its second.
  void computeCornerAngles(const std::vector<Vector3<double>>& coords, std::vector<double>& out) const;
  /// True when two edges that are not neighbours cross or touch in the
  /// plane that drops \p normal's dominant axis (x dropped: (y, z); y
  /// dropped: (z, x); z dropped: (x, y)). Never for three corners or fewer.
  bool isSelfIntersecting(const Vector3<double>& normal, const std::vector<Vector3<double>>& coords) const;
  /// Faces of four corners or more: re-derives the uvs (every present set)
  /// and the vertex normal (per-corner normals only) of \p corner from its
  /// neighbours by barycentric weights in the face plane; a value off by
  /// 1e-6 or more (uv, squared) or more than 6.4e-7 (normal, squared) is
  /// appended to its list and the corner repointed to it.
  void reinterpolateCornerAttributes(const std::vector<Vector3<double>>& coords,
                                     std::vector<std::vector<Vector2<double>>>& uvSets,
                                     std::vector<Vector3<double>>& normals, uint32_t corner);

  /// The longest run of corners two faces share through a vertex, running
  /// opposite ways: its first corner in each face (each in its own order)
  /// and its length (0 when they share nothing there).
  struct SharedRun {
    uint32_t mFirst = 0;
    uint32_t mSecond = 0;
    uint32_t mLength = 0;
  };
  static SharedRun findSharedRun(const MeshFace& first, const MeshFace& second, uint32_t vertex);
  /// Joins \p second into this face along \p run (of at least two corners,
  /// fewer than both faces have): the corners of \p second after the run,
  /// then this face's from the run's last corner round to its first, started
  /// at this face's first edge when that is left (else at the part from this
  /// face). Tag set and material stay; the normal is recomputed and
  /// \p second is emptied.
  void spliceSharedRun(const std::vector<Vector3<double>>& coords, MeshFace& second, const SharedRun& run);
};

} // namespace util

#endif // UTIL_MESHFACE_H
