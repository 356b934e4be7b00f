//===- core/geometry/GeometryImpl.cpp - The geometry of the extension API -===//
#include "core/geometry/GeometryImpl.h"

#include "core/attributes/AttributablePayload.h"
#include "core/uri/URIImpl.h"

#include "util/StringConversion.h"
#include "vrdx/Mesh.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace vrdx {

namespace {

const char* const kNoMeshText = "VRDX geometry violation: geometry must at least contain one mesh";

// Joins the boxes of the meshes. The pointers are dereferenced unchecked, so the list must hold no
// null; GeometryBuilder sees to that when meshes are added.
BoundingBox boxOfMeshes(const std::vector<std::shared_ptr<Mesh>>& meshes) {
  BoundingBox box;
  for (const std::shared_ptr<Mesh>& mesh : meshes)
    box.add(mesh->getBoundingBox());
  return box;
}

/// What a geometry without attributes answers: an empty store.
const vrd::AttributablePayload& emptyAttributes() {
  // A function-local static is made once, even with concurrent first calls, and lives to the end
  // of the program. References to it therefore outlast any geometry.
  static const vrd::AttributablePayload empty;
  return empty;
}

} // namespace

// The attributes are moved last. Both the test for an empty list and the box computation can
// throw, and until the move the store still belongs to the caller, which createSharedAndReset() of
// the builder relies on.
GeometryImpl::GeometryImpl(const std::shared_ptr<URI>& uri, const std::vector<std::shared_ptr<Mesh>>& meshes,
                           std::unique_ptr<vrd::AttributablePayload>&& attributes)
    : Geometry(uri, meshes), mConverter(&convertMeshesToCoreGeometry) {
  if (mMeshes.empty())
    throw std::range_error(kNoMeshText);
  mBoundingBox = boxOfMeshes(mMeshes);
  mAttributes = std::move(attributes);
}

GeometryImpl::GeometryImpl(const std::shared_ptr<URI>& uri, const GeometryAssetProxyRef& proxy)
    : Geometry(uri), mConverter(&convertMeshesToCoreGeometry) {
  convertCoreGeometryToMeshes(proxy, TextureRegionsPerMesh(), util::Vector3<double>(0.0, 0.0, 0.0), mMeshes, nullptr);
  // A proxy without vertices has an inverted box; taking its corners as
  // points would make the box span all of space.
  const util::BoundingBox box = proxy->getBoundingBox();
  // Values 0 to 2 are the lower corner and 3 to 5 the upper one. All three axes must be in order
  // before the corners are added.
  if (box[0] <= box[3] && box[1] <= box[4] && box[2] <= box[5]) {
    mBoundingBox.add(box[0], box[1], box[2]);
    mBoundingBox.add(box[3], box[4], box[5]);
  }
  // Fills entry 0 with the proxy, so an uncentred request with clean-up on returns it without a
  // conversion and without texts. The other entries are converted from the extension meshes on
  // request. No entry lock is needed, as no other thread can know the object yet.
  CoreGeometryCacheEntry& entry = cacheEntry(entryIndex(false, true));
  entry.mCoreGeometry = proxy;
  entry.mComputed = true;
}

GeometryImpl::~GeometryImpl() = default;

// Goes through the constructor for meshes, so the box comes from the moved meshes and not from the
// proxy. The proxy is not put into the cache either, because the meshes may differ from it by the
// offset.
std::shared_ptr<Geometry> GeometryImpl::createFromCoreGeometry(const GeometryAssetProxyRef& proxy,
                                                               const TextureRegionsPerMesh& textureRegions,
                                                               const util::Vector3<double>& offset,
                                                               const MaterialCache* materialCache) {
  std::vector<std::shared_ptr<Mesh>> meshes;
  convertCoreGeometryToMeshes(proxy, textureRegions, offset, meshes, materialCache);
  auto uri = std::make_shared<URIImpl>(util::toUTF16FromUTF8(proxy->mName));
  return std::make_shared<GeometryImpl>(uri, meshes, nullptr);
}

GeometryAssetProxyRef GeometryImpl::getCoreGeometry(std::wstring* messages, bool cleanup) const {
  return getCached(false, cleanup, nullptr, nullptr, nullptr, messages);
}

GeometryAssetProxyRef GeometryImpl::getCoreGeometryCentered(double* x, double* y, double* z, std::wstring* messages,
                                                            std::vector<uint32_t>* cornerOrigins, bool cleanup) const {
  if (cornerOrigins == nullptr)
    return getCached(true, cleanup, x, y, z, messages);
  // The corner origins belong to the caller's list, so nothing is cached.
  double centroid[3] = {0.0, 0.0, 0.0};
  // The texts go straight to the caller here, and x, y and z are written only after the conversion
  // has succeeded.
  GeometryAssetProxyRef proxy = mConverter(mURI->wstring(), mMeshes, centroid, messages, cornerOrigins, cleanup);
  if (x != nullptr)
    *x = centroid[0];
  if (y != nullptr)
    *y = centroid[1];
  if (z != nullptr)
    *z = centroid[2];
  return proxy;
}

// The lock covers only the lookup and creation of an entry, never a conversion. The returned
// reference stays valid after it is released, because an entry lives on the heap and is not
// replaced once made.
GeometryImpl::CoreGeometryCacheEntry& GeometryImpl::cacheEntry(size_t index) const {
  std::lock_guard<std::mutex> lock(mCacheEntriesLock);
  std::unique_ptr<CoreGeometryCacheEntry>& entry = mCoreGeometryCache[index];
  if (!entry)
    entry = std::make_unique<CoreGeometryCacheEntry>();
  return *entry;
}

// Answers from the entry for the two flags, converting on the first request; centred without
// clean-up is entry 2 + 1 = 3. The texts and the centroid are stored with the result, so later
// callers receive the same ones as the first.
GeometryAssetProxyRef GeometryImpl::getCached(bool centered, bool cleanup, double* x, double* y, double* z,
                                              std::wstring* messages) const {
  CoreGeometryCacheEntry& entry = cacheEntry(entryIndex(centered, cleanup));
  // Held through the conversion: concurrent requests for this entry wait for
  // the one result, other entries are not blocked.
  std::lock_guard<std::mutex> lock(entry.mLock);
  if (!entry.mComputed) {
    // Texts and centroid go to the entry only with a result, so a failed
    // conversion leaves the entry as it was and the next call starts afresh.
    std::wstring texts;
    double centroid[3] = {0.0, 0.0, 0.0};
    // The centroid pointer also switches the centring on, so it must be null for an uncentred
    // form. That entry's stored centroid then stays zero.
    entry.mCoreGeometry = mConverter(mURI->wstring(), mMeshes, centered ? centroid : nullptr, &texts, nullptr, cleanup);
    entry.mMessages = std::move(texts);
    std::copy(centroid, centroid + 3, entry.mCentroid);
    // Set last, so a throwing conversion leaves the flag false while the guard releases the lock.
    entry.mComputed = true;
  }
  if (messages != nullptr)
    messages->append(entry.mMessages);
  if (x != nullptr)
    *x = entry.mCentroid[0];
  if (y != nullptr)
    *y = entry.mCentroid[1];
  if (z != nullptr)
    *z = entry.mCentroid[2];
  return entry.mCoreGeometry;
}

const BoundingBox& GeometryImpl::getBoundingBox() const {
  return mBoundingBox;
}

// Lets the getters below work without a null test of their own: a geometry without attributes
// answers like one with an empty store.
const Attributable& GeometryImpl::attributesView() const {
  if (mAttributes)
    return *mAttributes;
  return emptyAttributes();
}

const std::vector<std::wstring>& GeometryImpl::getKeys() const {
  return attributesView().getKeys();
}
bool GeometryImpl::hasKey(const std::wstring& key) const {
  return attributesView().hasKey(key);
}
uint8_t GeometryImpl::getType(const std::wstring& key) const {
  return attributesView().getType(key);
}
uint8_t GeometryImpl::getBool(const std::wstring& key) const {
  return attributesView().getBool(key);
}
int32_t GeometryImpl::getInt(const std::wstring& key) const {
  return attributesView().getInt(key);
}
double GeometryImpl::getFloat(const std::wstring& key) const {
  return attributesView().getFloat(key);
}
const std::wstring& GeometryImpl::getString(const std::wstring& key) const {
  return attributesView().getString(key);
}
const std::vector<uint8_t>& GeometryImpl::getBoolArray(const std::wstring& key) const {
  return attributesView().getBoolArray(key);
}
const std::vector<int32_t>& GeometryImpl::getIntArray(const std::wstring& key) const {
  return attributesView().getIntArray(key);
}
const std::vector<double>& GeometryImpl::getFloatArray(const std::wstring& key) const {
  return attributesView().getFloatArray(key);
}
const std::vector<std::wstring>& GeometryImpl::getStringArray(const std::wstring& key) const {
  return attributesView().getStringArray(key);
}
void* GeometryImpl::getBlindData(const std::wstring& key) const {
  return attributesView().getBlindData(key);
}

} // namespace vrdx
