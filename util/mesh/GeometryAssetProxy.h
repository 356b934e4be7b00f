//===- util/mesh/GeometryAssetProxy.h - A shape's geometry ----------------===//
//
// A named, reference-counted list of owned meshes with a stored frame inside
// the scope's unit cube. Shapes hold proxies through GeometryAssetProxyRef
// and share them until one changes its geometry: a shared proxy (count 2 or
// more, or the copy-on-write flag set) is never changed; the holder detaches
// a private copy first. Only the count is thread-safe; meshes, name and frame
// are changed by the sole holder of a private proxy and otherwise only read.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESH_GEOMETRYASSETPROXY_H
#define UTIL_MESH_GEOMETRYASSETPROXY_H

#include "util/GeometryUtils.h"
#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/TagSetTable.h"
#include "util/Vector.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GeometryAssetProxyRef;

class GeometryAssetProxy {
public:
  /// Set by both constructors, clear in every copy: while set, the next
  /// change of a shape's geometry works on a private copy even when nobody
  /// else holds this proxy.
  bool mCopyOnWrite = true;
  /// Number of GeometryAssetProxyRef holders.
  std::atomic<uint32_t> mRefCount{0};
  std::string mName;
  /// Owned; null entries are skipped.
  std::vector<util::Mesh*> mMeshes;
  /// The stored frame: size and minimum corner of the geometry inside the
  /// scope's unit cube, in units of the scope size.
  util::Vector3<double> mFrameScale{1.0, 1.0, 1.0};
  util::Vector3<double> mFrameOffset{0.0, 0.0, 0.0};

  /// Takes ownership of the meshes.
  GeometryAssetProxy(const std::string& name, const std::vector<util::Mesh*>& meshes);
  GeometryAssetProxy(const std::string& name, util::Mesh* mesh);
  GeometryAssetProxy(const GeometryAssetProxy&) = delete;
  GeometryAssetProxy& operator=(const GeometryAssetProxy&) = delete;
  /// Deletes every non-null mesh in list order.
  ~GeometryAssetProxy();
  /// Destroys and frees the proxy.
  void destroy() { delete this; }

  /// A private copy (flag clear, count 0) with the name, the frame and a deep
  /// copy of every mesh in order.
  static std::unique_ptr<GeometryAssetProxy> copyFrom(const GeometryAssetProxy& source);
  /// copyFrom with every mesh's coordinates mapped by \p transform (name and
  /// frame unchanged).
  static std::unique_ptr<GeometryAssetProxy> transformedCopy(const GeometryAssetProxy& source,
                                                             const util::Matrix<double>& transform);

  /// Copy on write before a change: unless the held proxy is unflagged and
  /// held only by \p holder, \p holder receives a private copy (copyFrom,
  /// count 1) and gives up the shared one. An uncounted holder always
  /// shares its proxy. A null holder stays null.
  static void detach(GeometryAssetProxyRef& holder);
  /// Detaches \p holder's proxy, then replaces coordinate i of every vertex
  /// by the proxy box's maximum on i minus it, for each selected axis, and
  /// recomputes the face normals. Detaches even with no axis selected.
  static void mirrorVertices(GeometryAssetProxyRef& holder, bool x, bool y, bool z);
  /// Detaches \p holder's proxy, then reverses every face of every mesh and
  /// negates the vertex normals.
  static void reverseFaces(GeometryAssetProxyRef& holder);
  /// The range of u (\p axis 0) or v (any other axis) over the coordinates
  /// of uv set \p uvSet that faces reference through their layer of that
  /// set, over all meshes. Starts from +FLT_MAX and -FLT_MAX (as doubles),
  /// which stay when nothing is referenced.
  static void getUVRange(const GeometryAssetProxy& proxy, size_t uvSet, int axis, double* min, double* max);
  /// Empties uv set \p uvSet of every mesh and drops its layer from every
  /// face. The caller detaches first. \pre uvSet < 10
  void deleteUVSet(uint32_t uvSet);
  /// In every mesh: uv set \p to becomes a copy of set \p from; a face with
  /// the layer of \p from gets the same indices as layer \p to, a face
  /// without it loses layer \p to. The caller detaches first.
  /// \pre from, to < 10
  void copyUVSet(uint32_t from, uint32_t to);
  /// The faces of all meshes that are not listed as holes.
  static uint64_t countFaces(const GeometryAssetProxy& proxy);
  /// Per mesh its point records when it has any, else its vertices, summed.
  static uint64_t countVertices(const GeometryAssetProxy& proxy);

  void addRef() { mRefCount.fetch_add(1, std::memory_order_relaxed); }
  /// Answers the new count; the caller whose release answers 0 deletes the
  /// proxy.
  uint32_t release() { return mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1; }

  /// Scale (1, 1, 1) and offset (0, 0, 0), compared exactly (NaN is not).
  bool hasDefaultFrame() const;
  /// The box of all meshes; an axis thinner than 4e-4 is made exactly flat.
  /// Without vertices: every min +DBL_MAX, every max -DBL_MAX.
  util::BoundingBox getBoundingBox() const;
  /// The transform from mesh coordinates to the scope of size \p scopeSize:
  /// the box is normalised to the unit cube, placed by the stored frame and
  /// stretched to the scope. A flat axis keeps its thickness and sits at the
  /// offset; a scope size closer to 0 than 1e-5 scales by ±1e-5.
  util::Matrix<double> computeScopeTransform(const util::Vector3<double>& scopeSize) const;
  /// Without a query: some mesh's table holds a set. With one: some tag of
  /// some set of some table matches (the first match in mesh, set and tag
  /// order). Only the tables are looked at.
  bool hasTags(const util::TagQuery* query) const;

  /// Deletes the meshes without faces (also those with lines or points);
  /// answers how many went.
  uint64_t removeEmptyMeshes();
  /// Appends every further mesh to the first (its materials are not carried)
  /// and deletes it; \p offsets receives each old mesh's first face index in
  /// the merged mesh. Nothing happens without meshes.
  void mergeMeshes(std::vector<uint32_t>* offsets = nullptr);

  /// Untags every mesh, then collapses vertices of each until the integer
  /// part of its vertex count times (1 - \p fraction), at least 3, is left or
  /// no collapse is cheap enough; open borders and faces with holes keep
  /// their vertices. When any went, the meshes left without faces (line and
  /// point meshes too) go. Answers the vertices removed.
  uint64_t reduceGeometry(double fraction);

  // Clean-up steps run on every mesh in list order; each answers the sum of
  // the meshes' counts. They run repair steps, so they are defined with
  // them (util_meshrepair): callers sit there or above.
  /// Welds every mesh at \p distance in clean-up mode; when anything was
  /// welded, the meshes left without faces (line and point meshes too) go.
  uint64_t mergeVertices(double distance);
  /// Straight vertices within \p angleDegrees, uvs and tags checked,
  /// boundary vertices not kept.
  uint64_t removeCollinearVertices(double angleDegrees);
  /// Coplanar faces within \p angleDegrees, materials, uvs and tags
  /// compared, compacted, needle corners kept.
  uint64_t mergeCoplanarFaces(double angleDegrees);
  /// Duplicate faces of either orientation, attributes compared.
  uint64_t removeDuplicateFaces();
  /// Faces of area below \p minArea, compacted; when any went, the meshes
  /// left without faces go.
  uint64_t removeSmallFaces(double minArea);

  /// Keeps the side n·v + d >= 0 of \p holder's geometry (distances within
  /// 8e-4 count as 0). Answers 0 when everything lies on the kept side
  /// (nothing changes), 1 when everything lies behind the plane, also
  /// without meshes (nothing changes either: the caller empties the shape),
  /// 2 when the plane cuts a mesh or separates two: then the proxy is
  /// detached, each mesh trimmed and the meshes left without faces removed.
  /// Defined with the cutting kernels (util_cutting).
  static int trimByPlane(GeometryAssetProxyRef& holder, const util::Vector3<double>& n, double d);
};

/// The holding pointer of shapes: owns one count of its proxy and deletes
/// the proxy when its release brings the count to 0.
///
/// A reference may also hold no count (uncounted()): for the records of one
/// derivation that share the proxy another holder keeps for longer than any
/// of them is read, so that copying and deleting them writes nothing every
/// thread of the derivation shares. Only sameCounting() passes that on; every
/// other copy or move of such a reference takes a count of its own.
class GeometryAssetProxyRef {
public:
  GeometryAssetProxyRef() = default;
  explicit GeometryAssetProxyRef(GeometryAssetProxy* proxy);
  GeometryAssetProxyRef(const GeometryAssetProxyRef& other);
  GeometryAssetProxyRef(GeometryAssetProxyRef&& other) noexcept;
  GeometryAssetProxyRef& operator=(const GeometryAssetProxyRef& other);
  GeometryAssetProxyRef& operator=(GeometryAssetProxyRef&& other) noexcept;
  ~GeometryAssetProxyRef();

  /// A reference to \p keeper's proxy without a count. Whoever makes one
  /// sees to it that \p keeper (or another counted holder) outlives every
  /// read through it; deleting it never touches the proxy.
  static GeometryAssetProxyRef uncounted(const GeometryAssetProxyRef& keeper);
  /// Refers to \p keeper's proxy as uncounted() does, giving up what this
  /// reference held.
  void borrow(const GeometryAssetProxyRef& keeper);
  /// A copy that holds a count exactly when this reference does.
  GeometryAssetProxyRef sameCounting() const;
  /// False for a reference made by uncounted() (or sameCounting() of one).
  bool isCounted() const { return mCounted; }

  /// Holds \p proxy instead, with a count: the new reference is added before
  /// the old one is released, so resetting to the held proxy is safe.
  void reset(GeometryAssetProxy* proxy);

  GeometryAssetProxy* get() const { return mProxy; }
  GeometryAssetProxy* operator->() const { return mProxy; }
  GeometryAssetProxy& operator*() const { return *mProxy; }
  explicit operator bool() const { return mProxy != nullptr; }

private:
  struct Uncounted {};
  // Returned as a temporary, so no move turns it into a counted reference.
  GeometryAssetProxyRef(GeometryAssetProxy* proxy, Uncounted) : mProxy(proxy), mCounted(false) {}
  static void releaseProxy(GeometryAssetProxy* proxy);
  void release() {
    if (mCounted)
      releaseProxy(mProxy);
  }

  GeometryAssetProxy* mProxy = nullptr;
  bool mCounted = true;
};

#endif // UTIL_MESH_GEOMETRYASSETPROXY_H
