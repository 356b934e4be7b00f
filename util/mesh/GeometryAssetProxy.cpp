//===- util/mesh/GeometryAssetProxy.cpp - A shape's geometry --------------===//
#include "util/mesh/GeometryAssetProxy.h"

#include "util/mesh/MeshTolerances.h"

#include <algorithm>
#include <cfloat>
#include <utility>
#include <vector>

namespace {

using util::Matrix;
using util::Mesh;
using util::Vector3;

/// M = M·Scale(s): the first three columns scale.
void scaleMatrix4(Matrix<double>& M, const Vector3<double>& s) {
  // Storage is by column: entry i of column j is at 4 * j + i. The fourth column, the translation,
  // is left alone, so the scale acts on points before whatever M already did.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i)
      M[4 * j + i] *= s[j];
}

bool hasPrimitives(const Mesh* mesh) {
  return mesh != nullptr && (!mesh->mFaces.empty() || !mesh->mLines.empty() || !mesh->mPoints.empty());
}

} // namespace

// The proxy owns the meshes it is given and deletes them at the end, so a mesh must not appear
// twice in the list or belong to a second proxy.
GeometryAssetProxy::GeometryAssetProxy(const std::string& name, const std::vector<util::Mesh*>& meshes)
    : mName(name), mMeshes(meshes) {}

GeometryAssetProxy::GeometryAssetProxy(const std::string& name, util::Mesh* mesh) : mName(name), mMeshes{mesh} {}

GeometryAssetProxy::~GeometryAssetProxy() {
  for (Mesh* mesh : mMeshes)
    delete mesh;
}

namespace {

/// A private proxy with the source's name and frame and copyMesh of each of
/// its meshes, in order.
template <typename CopyMesh>
std::unique_ptr<GeometryAssetProxy> copyProxy(const GeometryAssetProxy& source, CopyMesh copyMesh) {
  auto copy = std::make_unique<GeometryAssetProxy>(source.mName, std::vector<Mesh*>());
  // A fresh copy belongs to whoever asked for it; with this flag off, detach can leave it in place
  // while it has a single holder.
  copy->mCopyOnWrite = false;
  copy->mFrameScale = source.mFrameScale;
  copy->mFrameOffset = source.mFrameOffset;
  copy->mMeshes.reserve(source.mMeshes.size());
  // Null slots are copied as null, so mesh positions agree between source and copy.
  for (const Mesh* mesh : source.mMeshes)
    copy->mMeshes.push_back(mesh != nullptr ? copyMesh(*mesh) : nullptr);
  return copy;
}

} // namespace

std::unique_ptr<GeometryAssetProxy> GeometryAssetProxy::copyFrom(const GeometryAssetProxy& source) {
  return copyProxy(source, [](const Mesh& mesh) { return new Mesh(mesh); });
}

// Only the meshes go through the transform; the frame scale and offset are taken over unchanged.
std::unique_ptr<GeometryAssetProxy> GeometryAssetProxy::transformedCopy(const GeometryAssetProxy& source,
                                                                        const util::Matrix<double>& transform) {
  return copyProxy(source, [&](const Mesh& mesh) { return new Mesh(mesh, transform); });
}

// Makes the holder's proxy private before an edit, copying it when needed; a null holder stays
// null. An uncounted holder always gets a copy, because its own reference is missing from the
// count and a count of 1 belongs to someone else.
void GeometryAssetProxy::detach(GeometryAssetProxyRef& holder) {
  const GeometryAssetProxy* proxy = holder.get();
  if (proxy == nullptr)
    return;
  // Another holder can only add references to a shared proxy, never take the
  // count of a sole holder's proxy above 1, so reading it once is enough.
  if (holder.isCounted() && !proxy->mCopyOnWrite && proxy->mRefCount.load(std::memory_order_acquire) <= 1)
    return;
  // The old proxy is released only after the copy is complete, and the holder ends up counted.
  holder.reset(copyFrom(*proxy).release());
}

void GeometryAssetProxy::mirrorVertices(GeometryAssetProxyRef& holder, bool x, bool y, bool z) {
  // Detach before fetching the pointer: the holder may point to a different proxy afterwards, and
  // the other holders keep the old vertices.
  detach(holder);
  GeometryAssetProxy* proxy = holder.get();
  if (proxy == nullptr)
    return;
  // One box for all meshes, taken by value before any vertex moves, so every mesh is mirrored
  // against the same bounds.
  const util::BoundingBox box = proxy->getBoundingBox();
  const bool selected[3] = {x, y, z};
  for (Mesh* mesh : proxy->mMeshes) {
    if (mesh == nullptr)
      continue;
    for (util::Vector3<double>& v : mesh->mVertexCoords)
      for (int a = 0; a < 3; ++a)
        if (selected[a])
          v[a] = box[a + 3] - v[a];
    // Normals and cached values still describe the old positions, so both are renewed once all
    // vertices of the mesh have moved.
    mesh->updateFaceNormals();
    mesh->invalidateCaches();
  }
}

void GeometryAssetProxy::reverseFaces(GeometryAssetProxyRef& holder) {
  detach(holder);
  if (holder.get() == nullptr)
    return;
  for (Mesh* mesh : holder->mMeshes)
    if (mesh != nullptr)
      mesh->reverseFaces();
}

// Edits the meshes in place without detaching, so a caller sharing the proxy must detach first.
// The same holds for copyUVSet.
void GeometryAssetProxy::deleteUVSet(uint32_t uvSet) {
  for (Mesh* mesh : mMeshes)
    if (mesh != nullptr)
      mesh->deleteUVSet(uvSet);
}

void GeometryAssetProxy::copyUVSet(uint32_t from, uint32_t to) {
  for (Mesh* mesh : mMeshes) {
    if (mesh == nullptr)
      continue;
    // Both numbers must be existing slots of mUVSets. The coordinates are replaced as a whole, so
    // the indices of each face have to follow.
    mesh->mUVSets[to] = mesh->mUVSets[from];
    for (util::MeshFace& face : mesh->mFaces) {
      util::FaceIndexLayers& layers = face.mIndexLayers;
      if (layers.hasLayer(from)) {
        // Read before writing: adding the layer moves the blocks.
        const uint32_t start = layers.blockStart(from);
        const std::vector<uint32_t> indices(&layers.mValues[start], &layers.mValues[start] + layers.mCount);
        layers.setLayer(to, indices.data(), layers.mCount);
      } else if (layers.hasLayer(to)) {
        // A face without the source layer must lose the target layer too: its old indices referred
        // to coordinates that were just replaced.
        layers.removeLayer(to);
      }
    }
  }
}

// Covers only the UVs that faces refer to, so unused entries do not widen the range. Axis 0 reads
// x, any other value y. If nothing qualifies, min stays FLT_MAX and max -FLT_MAX, so min > max
// marks an empty range.
void GeometryAssetProxy::getUVRange(const GeometryAssetProxy& proxy, size_t uvSet, int axis, double* min, double* max) {
  *min = FLT_MAX;
  *max = -FLT_MAX;
  for (const Mesh* mesh : proxy.mMeshes) {
    if (mesh == nullptr || uvSet >= mesh->mUVSets.size() || mesh->mUVSets[uvSet].empty())
      continue;
    const std::vector<util::Vector2<double>>& uvs = mesh->mUVSets[uvSet];
    const uint32_t layer = static_cast<uint32_t>(uvSet);
    double meshMin = FLT_MAX, meshMax = -FLT_MAX;
    for (const util::MeshFace& face : mesh->mFaces) {
      const util::FaceIndexLayers& layers = face.mIndexLayers;
      if (!layers.hasLayer(layer))
        continue;
      for (uint32_t i = 0; i < layers.mCount; ++i) {
        const uint32_t index = layers.at(layer, i);
        if (index >= uvs.size())
          continue;
        const double value = axis == 0 ? uvs[index].x : uvs[index].y;
        meshMin = std::min(meshMin, value);
        meshMax = std::max(meshMax, value);
      }
    }
    *min = std::min(*min, meshMin);
    *max = std::max(*max, meshMax);
  }
}

// Counts faces without those that serve as holes. Each group in mHoles is an outer face, its holes
// and a terminator, which the last group may omit: {0, 3, 4, kNoIndex, 7, 8} names three holes, so
// a mesh of 10 faces counts as 7.
uint64_t GeometryAssetProxy::countFaces(const GeometryAssetProxy& proxy) {
  uint64_t count = 0;
  for (const Mesh* mesh : proxy.mMeshes) {
    if (mesh == nullptr)
      continue;
    const util::IndexList& holes = mesh->mHoles;
    uint64_t holeEntries = 0;
    for (size_t k = 0; k < holes.size(); ++k) {
      // Skip the outer face, count up to the terminator, skip it.
      for (++k; k < holes.size() && holes[k] != util::kNoIndex; ++k)
        ++holeEntries;
    }
    // A list naming more holes than there are faces counts the mesh as 0,
    // never as a wrapped-around count.
    const uint64_t faces = mesh->mFaces.size();
    count += faces > holeEntries ? faces - holeEntries : 0;
  }
  return count;
}

uint64_t GeometryAssetProxy::countVertices(const GeometryAssetProxy& proxy) {
  uint64_t count = 0;
  // A mesh with points counts those instead of its coordinates.
  for (const Mesh* mesh : proxy.mMeshes)
    if (mesh != nullptr)
      count += mesh->mPoints.empty() ? mesh->mVertexCoords.size() : mesh->mPoints.size();
  return count;
}

// Exact comparison is intended for the untouched values 1 and 0; a frame that is merely close
// still goes through the full transform.
bool GeometryAssetProxy::hasDefaultFrame() const {
  return mFrameScale.x == 1.0 && mFrameScale.y == 1.0 && mFrameScale.z == 1.0 && mFrameOffset.x == 0.0 &&
         mFrameOffset.y == 0.0 && mFrameOffset.z == 0.0;
}

util::BoundingBox GeometryAssetProxy::getBoundingBox() const {
  // Starts inverted so that the first mesh sets every bound. Without any mesh it stays inverted,
  // and the negative extents skip the flattening below.
  util::BoundingBox box{DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (const Mesh* mesh : mMeshes) {
    if (mesh == nullptr)
      continue;
    // Each mesh's lock is held only inside its own query.
    const util::BoundingBox& meshBox = *mesh->getBoundingBox();
    for (int a = 0; a < 3; ++a) {
      box[a] = std::min(box[a], meshBox[a]);
      box[a + 3] = std::max(box[a + 3], meshBox[a + 3]);
    }
  }
  for (int a = 0; a < 3; ++a) {
    const double extent = box[a + 3] - box[a];
    // A nearly flat axis is made exactly flat, so later extent tests see 0 instead of rounding
    // noise.
    if (extent >= 0.0 && extent < util::kProxyFlatExtent)
      box[a + 3] = box[a];
  }
  return box;
}

// Maps the geometry's box onto the scope. The factors are multiplied in from the right, so points
// meet them in reverse: minimum to the origin, extent to 1, then the frame, then the scope size.
// For x from 2 to 6, a scope of 10 and the default frame, 3 becomes 1, then 0.25, then 2.5.
util::Matrix<double> GeometryAssetProxy::computeScopeTransform(const util::Vector3<double>& scopeSize) const {
  Matrix<double> M;
  // Without primitives there is no meaningful box to fit, so the matrix is returned as
  // constructed.
  if (std::none_of(mMeshes.begin(), mMeshes.end(), hasPrimitives))
    return M;
  const util::BoundingBox box = getBoundingBox();
  Vector3<double> minimum, extent;
  bool flat[3];
  for (int a = 0; a < 3; ++a) {
    minimum[a] = box[a];
    extent[a] = box[a + 3] - box[a];
    flat[a] = extent[a] <= util::kDegenerateLength;
  }
  Vector3<double> scopeScale, inverseExtent;
  for (int a = 0; a < 3; ++a) {
    scopeScale[a] = flat[a] ? 1.0 : util::clampScopeScale(scopeSize[a]);
    // A flat axis keeps the factor 1, since dividing by its extent would blow up or divide by
    // zero.
    inverseExtent[a] = flat[a] ? 1.0 : 1.0 / extent[a];
  }
  scaleMatrix4(M, scopeScale);
  if (!hasDefaultFrame()) {
    Vector3<double> f = mFrameScale, o = mFrameOffset;
    for (int a = 0; a < 3; ++a) {
      if (flat[a]) {
        // A flat axis is not stretched by the scope: its offset is placed
        // in scope units directly.
        o[a] *= scopeSize[a];
        f[a] = 1.0;
      } else {
        f[a] = util::clampScopeScale(f[a]);
      }
    }
    util::translateMatrix4(M, o);
    scaleMatrix4(M, f);
  }
  scaleMatrix4(M, inverseExtent);
  util::translateMatrix4(M, -minimum);
  return M;
}

// Without a query, any non-empty tag collection is enough; with one, a single matching tag in any
// mesh decides.
bool GeometryAssetProxy::hasTags(const util::TagQuery* query) const {
  for (const Mesh* mesh : mMeshes) {
    if (mesh == nullptr)
      continue;
    if (query == nullptr) {
      if (!mesh->mTagSets.empty())
        return true;
      continue;
    }
    for (const util::TagSet& set : mesh->mTagSets.getSets())
      for (const util::Tag& tag : set)
        if (util::tagMatchesQuery(tag, *query))
          return true;
  }
  return false;
}

// Drops every mesh without faces, including those that have only lines or points, and keeps the
// order of the rest. Null slots disappear too but are not counted: null, one empty and one full
// mesh return 1.
uint64_t GeometryAssetProxy::removeEmptyMeshes() {
  auto empty = [](const Mesh* mesh) { return mesh == nullptr || mesh->mFaces.empty(); };
  if (std::none_of(mMeshes.begin(), mMeshes.end(), empty))
    return 0;
  std::vector<Mesh*> kept;
  uint64_t deleted = 0;
  for (Mesh* mesh : mMeshes) {
    if (!empty(mesh)) {
      kept.push_back(mesh);
    } else if (mesh != nullptr) {
      delete mesh;
      ++deleted;
    }
  }
  mMeshes = std::move(kept);
  return deleted;
}

// Appends all meshes to the first and deletes them. Offsets receives, per slot, the face index at
// which that mesh starts: meshes of 4, 2 and 3 faces give 0, 4, 6. A null slot gets the offset of
// whatever follows. If the list is empty or its first slot is null, nothing is merged and offsets
// stays empty.
void GeometryAssetProxy::mergeMeshes(std::vector<uint32_t>* offsets) {
  if (offsets != nullptr)
    offsets->clear();
  if (mMeshes.empty() || mMeshes.front() == nullptr)
    return;
  Mesh& merged = *mMeshes.front();
  if (offsets != nullptr)
    offsets->push_back(0);
  for (size_t i = 1; i < mMeshes.size(); ++i) {
    // Recorded before the append, while the face count is still the start of the next mesh.
    if (offsets != nullptr)
      offsets->push_back(static_cast<uint32_t>(merged.mFaces.size()));
    if (mMeshes[i] == nullptr)
      continue;
    merged.append(*mMeshes[i], false, false);
    delete mMeshes[i];
  }
  // The remaining slots point to deleted meshes and must go before the destructor sees them.
  mMeshes.resize(1);
}

GeometryAssetProxyRef::GeometryAssetProxyRef(GeometryAssetProxy* proxy) : mProxy(proxy) {
  if (mProxy != nullptr)
    mProxy->addRef();
}

// A copy always takes a count, even from an uncounted reference, so it can outlive the keeper.
GeometryAssetProxyRef::GeometryAssetProxyRef(const GeometryAssetProxyRef& other)
    : GeometryAssetProxyRef(other.mProxy) {}

GeometryAssetProxyRef::GeometryAssetProxyRef(GeometryAssetProxyRef&& other) noexcept : mProxy(other.mProxy) {
  // The moved-to reference may live anywhere: it takes a count of its own.
  if (!other.mCounted && mProxy != nullptr)
    mProxy->addRef();
  // The source is emptied so that its destructor does not give back the count that moved here.
  other.mProxy = nullptr;
  other.mCounted = true;
}

GeometryAssetProxyRef& GeometryAssetProxyRef::operator=(const GeometryAssetProxyRef& other) {
  reset(other.mProxy);
  return *this;
}

GeometryAssetProxyRef& GeometryAssetProxyRef::operator=(GeometryAssetProxyRef&& other) noexcept {
  if (this != &other) {
    // The local holds a count whichever kind of reference other was. That count passes to this
    // object, and clearing moved.mProxy keeps the local's destructor from dropping it.
    GeometryAssetProxyRef moved(std::move(other));
    release();
    mProxy = moved.mProxy;
    mCounted = true;
    moved.mProxy = nullptr;
  }
  return *this;
}

GeometryAssetProxyRef::~GeometryAssetProxyRef() {
  release();
}

// The result does not keep the proxy alive: the keeper, or another counted holder, must outlast
// it.
GeometryAssetProxyRef GeometryAssetProxyRef::uncounted(const GeometryAssetProxyRef& keeper) {
  return GeometryAssetProxyRef(keeper.mProxy, Uncounted{});
}

void GeometryAssetProxyRef::borrow(const GeometryAssetProxyRef& keeper) {
  GeometryAssetProxy* proxy = keeper.mProxy;
  release();
  mProxy = proxy;
  mCounted = false;
}

// The copy constructor would always count, so a borrowed reference has to be borrowed again to
// stay uncounted.
GeometryAssetProxyRef GeometryAssetProxyRef::sameCounting() const {
  return mCounted ? GeometryAssetProxyRef(*this) : uncounted(*this);
}

void GeometryAssetProxyRef::reset(GeometryAssetProxy* proxy) {
  // Add before releasing: resetting a sole holder to its own proxy goes 1, 2, 1, while the reverse
  // order would reach 0 and destroy it.
  if (proxy != nullptr)
    proxy->addRef();
  release();
  mProxy = proxy;
  mCounted = true;
}

void GeometryAssetProxyRef::releaseProxy(GeometryAssetProxy* proxy) {
  // Only the release that brings the count to 0 destroys the proxy, so of several holders letting
  // go, exactly one does it.
  if (proxy != nullptr && proxy->release() == 0)
    proxy->destroy();
}
