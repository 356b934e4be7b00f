//===- vrdx/GeometryBuilder.h - Builds geometries -------------------------===//
#ifndef VRDX_GEOMETRYBUILDER_H
#define VRDX_GEOMETRYBUILDER_H

#include "vrd/Export.h"
#include "vrdx/AttributableSetter.h"
#include "vrdx/Geometry.h"
#include "vrdx/SharedPtrBuilder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class AttributablePayload;
}

namespace vrdx {

class Mesh;
class URI;

/// Collects meshes, a URI and attributes for a new geometry. Not thread-safe:
/// one builder is used by one thread at a time.
class VRD_API GeometryBuilder : public SharedPtrBuilder<Geometry>, public AttributableSetter {
public:
  /// The empty URI, no meshes, no attributes.
  GeometryBuilder();
  /// The URI, meshes and attributes of \p geometry, which must have been made
  /// by the core (std::bad_cast otherwise).
  explicit GeometryBuilder(const Geometry& geometry);
  GeometryBuilder(const GeometryBuilder&) = delete;
  GeometryBuilder& operator=(const GeometryBuilder&) = delete;
  ~GeometryBuilder() override;

  /// A geometry from the URI, the meshes and a copy of the attributes; the
  /// builder is unchanged. Throws std::range_error without a mesh. The
  /// messages are not written.
  std::shared_ptr<Geometry> createShared(std::wstring* messages = nullptr) const override;
  /// A geometry that takes over the URI, the meshes and the attributes; the
  /// builder then starts afresh. When the geometry cannot be made (no mesh:
  /// std::range_error) the builder keeps everything. The messages are not
  /// written.
  std::shared_ptr<Geometry> createSharedAndReset(std::wstring* messages = nullptr) override;

  /// Appends \p mesh; answers its index. Throws std::invalid_argument "mesh
  /// must not be null" for an empty pointer and changes nothing.
  uint32_t addMesh(const std::shared_ptr<Mesh>& mesh);
  /// Appends the meshes in order; with an empty pointer among them throws
  /// like addMesh and appends none.
  void addMeshes(const std::vector<std::shared_ptr<Mesh>>& meshes);
  void setURI(const std::shared_ptr<URI>& uri);

  // A later value of a key replaces the earlier one; a key keeps the type of
  // its first value (std::invalid_argument "key already in use").
  void setBool(const std::wstring& key, uint8_t value) override;
  void setInt(const std::wstring& key, int32_t value) override;
  void setFloat(const std::wstring& key, double value) override;
  void setString(const std::wstring& key, const std::wstring& value) override;
  void setBoolArray(const std::wstring& key, const std::vector<uint8_t>& values) override;
  void setIntArray(const std::wstring& key, const std::vector<int32_t>& values) override;
  void setFloatArray(const std::wstring& key, const std::vector<double>& values) override;
  void setStringArray(const std::wstring& key, const std::vector<std::wstring>& values) override;
  /// Throws std::runtime_error "blind data not supported".
  void setBlindData(const std::wstring& key, void* value) override;

private:
  vrd::AttributablePayload& attributes();

  std::shared_ptr<URI> mURI;
  std::vector<std::shared_ptr<Mesh>> mMeshes;
  std::unique_ptr<vrd::AttributablePayload> mAttributes;
};

} // namespace vrdx

#endif // VRDX_GEOMETRYBUILDER_H
