//===- core/geometry/GeometryBuilder.cpp - vrdx::GeometryBuilder ----------===//
#include "vrdx/GeometryBuilder.h"

#include "core/attributes/AttributablePayload.h"
#include "core/geometry/GeometryImpl.h"

#include "vrdx/URI.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace vrdx {

namespace {

// Without this check a null mesh would reach the box and the conversions.
void requireMesh(const std::shared_ptr<Mesh>& mesh) {
  if (!mesh)
    throw std::invalid_argument("mesh must not be null");
}

} // namespace

// The attribute store is made by the first setter: most geometries (every
// initial shape's) carry none, and an empty store costs some hundred bytes.
GeometryBuilder::GeometryBuilder() : mURI(URI::create()) {}

// Starts from an existing geometry: the meshes are shared with it, but the attribute store is
// copied, so setters called on the builder do not reach the geometry. A geometry of another
// implementation makes the cast throw std::bad_cast.
GeometryBuilder::GeometryBuilder(const Geometry& geometry) : mURI(geometry.getURI()), mMeshes(geometry.getMeshes()) {
  const GeometryImpl& impl = dynamic_cast<const GeometryImpl&>(geometry);
  if (const vrd::AttributablePayload* attributes = impl.getAttributes())
    mAttributes = std::make_unique<vrd::AttributablePayload>(*attributes);
}

GeometryBuilder::~GeometryBuilder() = default;

// Gives the geometry its own copy of the attributes, so the builder can be changed and used again.
// A builder without meshes gets std::range_error from the GeometryImpl constructor.
std::shared_ptr<Geometry> GeometryBuilder::createShared(std::wstring*) const {
  return std::make_shared<GeometryImpl>(mURI, mMeshes,
                                        mAttributes ? std::make_unique<vrd::AttributablePayload>(*mAttributes)
                                                    : std::unique_ptr<vrd::AttributablePayload>());
}

std::shared_ptr<Geometry> GeometryBuilder::createSharedAndReset(std::wstring*) {
  // The geometry takes the store only once it is made, so a refusal leaves
  // the builder as it was.
  std::shared_ptr<Geometry> geometry = std::make_shared<GeometryImpl>(mURI, mMeshes, std::move(mAttributes));
  // From here on nothing can touch the finished geometry. The new URI keeps the next geometry from
  // sharing the identity of this one.
  mURI = URI::create();
  mMeshes.clear();
  mAttributes.reset();
  return geometry;
}

// Every setter goes through here, so the store appears with the first attribute and is reused
// afterwards.
vrd::AttributablePayload& GeometryBuilder::attributes() {
  if (!mAttributes)
    mAttributes = std::make_unique<vrd::AttributablePayload>();
  return *mAttributes;
}

// Returns the position of the mesh in the list, 0 for the first one. A mesh added twice is listed
// twice, with an index for each.
uint32_t GeometryBuilder::addMesh(const std::shared_ptr<Mesh>& mesh) {
  requireMesh(mesh);
  mMeshes.push_back(mesh);
  return static_cast<uint32_t>(mMeshes.size() - 1);
}

// All meshes are checked before the first is added, so a null among them throws and leaves the
// list unchanged.
void GeometryBuilder::addMeshes(const std::vector<std::shared_ptr<Mesh>>& meshes) {
  std::for_each(meshes.begin(), meshes.end(), requireMesh);
  mMeshes.insert(mMeshes.end(), meshes.begin(), meshes.end());
}

void GeometryBuilder::setURI(const std::shared_ptr<URI>& uri) {
  mURI = uri;
}

void GeometryBuilder::setBool(const std::wstring& key, uint8_t value) {
  attributes().setBool(key, value);
}
void GeometryBuilder::setInt(const std::wstring& key, int32_t value) {
  attributes().setInt(key, value);
}
void GeometryBuilder::setFloat(const std::wstring& key, double value) {
  attributes().setFloat(key, value);
}
void GeometryBuilder::setString(const std::wstring& key, const std::wstring& value) {
  attributes().setString(key, value);
}
void GeometryBuilder::setBoolArray(const std::wstring& key, const std::vector<uint8_t>& values) {
  attributes().setBoolArray(key, values);
}
void GeometryBuilder::setIntArray(const std::wstring& key, const std::vector<int32_t>& values) {
  attributes().setIntArray(key, values);
}
void GeometryBuilder::setFloatArray(const std::wstring& key, const std::vector<double>& values) {
  attributes().setFloatArray(key, values);
}
void GeometryBuilder::setStringArray(const std::wstring& key, const std::vector<std::wstring>& values) {
  attributes().setStringArray(key, values);
}
void GeometryBuilder::setBlindData(const std::wstring& key, void* value) {
  attributes().setBlindData(key, value);
}

} // namespace vrdx
