//===- vrdx/MeshBuilder.h - Collects, checks and builds meshes ------------===//
#ifndef VRDX_MESHBUILDER_H
#define VRDX_MESHBUILDER_H

#include "vrd/Export.h"
#include "vrdx/Mesh.h"
#include "vrdx/SharedPtrBuilder.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {

class MeshBuilderAccess;

/// Collects the arrays and faces of a mesh. Decoders set the name, add
/// coordinates, normals, uvs per set and materials, then faces (holes are
/// faces of their own, named by the face around them), and finish with
/// createSharedAndReset. Building checks the data and throws
/// std::range_error or std::invalid_argument with a text beginning
/// "VRDX mesh violation: "; two faults are repaired instead and reported
/// with texts beginning "VRDX mesh cleanup: " appended to the messages. One
/// thread at a time: even the const createShared repairs the builder.
class VRD_API MeshBuilder : public SharedPtrBuilder<Mesh> {
public:
  /// One face under construction.
  struct FaceRecord {
    std::vector<uint32_t> mVertexIndices;
    std::vector<uint32_t> mHoleIndices;
    std::vector<uint32_t> mNormalIndices;
    /// Per uv set the corners' uv indices; empty where the face has none.
    std::vector<std::vector<uint32_t>> mUVIndices;
    /// Per uv set the region the face uses.
    std::vector<uint32_t> mTextureRegionIndices;
    uint32_t mMaterialIndex = 0;
  };

  MeshBuilder();
  /// A deep copy.
  MeshBuilder(const MeshBuilder& other);
  /// A deep copy whose vertex coordinates and normals are transformed by
  /// \p matrix (16 doubles, column by column).
  MeshBuilder(const MeshBuilder& other, const std::vector<double>& matrix);
  /// The data of \p mesh, ready to change and build again; a face without
  /// uvs in a set gets region 0 there.
  explicit MeshBuilder(const Mesh& mesh);
  /// The same with coordinates and normals transformed by \p matrix.
  MeshBuilder(const Mesh& mesh, const std::vector<double>& matrix);
  MeshBuilder& operator=(const MeshBuilder& other);
  virtual ~MeshBuilder();

  /// A mesh from a copy of the builder's data after the check; the builder
  /// keeps its (repaired) data. A builder that has received nothing gives a
  /// mesh without faces and without check.
  std::shared_ptr<Mesh> createShared(std::wstring* messages = nullptr) const override;
  /// A mesh that takes over the builder's data after the check; the builder
  /// is empty afterwards. When the check throws, the builder keeps its data
  /// with the repairs made so far.
  std::shared_ptr<Mesh> createSharedAndReset(std::wstring* messages = nullptr) override;

  /// Drops every datum and face.
  void reset();
  /// Drops the materials; the faces keep their material indices.
  void resetMaterials();
  void setName(const std::wstring& name);
  /// Returns the material's index.
  uint32_t addMaterial(const std::shared_ptr<Material>& material);
  void addMaterials(const std::vector<std::shared_ptr<Material>>& materials);

  /// Appends x, y, z; returns the vertex's index.
  uint32_t addVertexCoords(const double* xyz);
  void addVertexCoords(const double* values, size_t count);
  void addVertexCoords(const std::vector<double>& values);
  /// Appends x, y, z; returns the normal's index.
  uint32_t addNormalCoords(const double* xyz);
  void addNormalCoords(const double* values, size_t count);
  void addNormalCoords(const std::vector<double>& values);
  // The uv and region operations first create every missing set up to s,
  // each with the default region (0, 0, 1, 1), so the first region added
  // explicitly to a set gets index 1.
  /// Appends u, v to set \p s; returns the coordinate's index.
  uint32_t addUVCoords(uint32_t s, const double* uv);
  void addUVCoords(uint32_t s, const double* values, size_t count);
  void addUVCoords(uint32_t s, const std::vector<double>& values);
  /// Appends minU, minV, maxU, maxV to set \p s; returns the region's index.
  uint32_t addTextureRegionCoords(uint32_t s, const double* region);
  void addTextureRegionCoords(uint32_t s, const double* values, size_t count);
  void addTextureRegionCoords(uint32_t s, const std::vector<double>& values);

  /// Appends an empty face; returns its index.
  uint32_t addFace();
  /// Appends a face using region 0 in each of its uv sets; returns its index.
  uint32_t addFace(const std::vector<uint32_t>& vertexIndices, const std::vector<uint32_t>& holeIndices,
                   uint32_t materialIndex, const std::vector<uint32_t>& normalIndices,
                   const std::vector<std::vector<uint32_t>>& uvIndices);
  /// The same from pointers: uv list i takes uvCounts[i] values from
  /// uvIndices[i]. Throws std::invalid_argument when the two lists differ in
  /// length.
  uint32_t addFace(const uint32_t* vertexIndices, size_t vertexCount, const uint32_t* holeIndices, size_t holeCount,
                   uint32_t materialIndex, const uint32_t* normalIndices, size_t normalCount,
                   const std::vector<const uint32_t*>& uvIndices, const std::vector<size_t>& uvCounts);

  // The per-face operations throw std::out_of_range "illegal face index"
  // when faceIndex names no added face.
  void addFaceVertexIndex(uint32_t faceIndex, uint32_t vertexIndex);
  void addFaceHoleIndex(uint32_t faceIndex, uint32_t holeFaceIndex);
  void addFaceNormalIndex(uint32_t faceIndex, uint32_t normalIndex);
  /// Extends the face's uv lists and regions up to set \p s, then appends.
  void addFaceUVIndex(uint32_t faceIndex, uint32_t s, uint32_t uvIndex);
  void setFaceVertexIndices(uint32_t faceIndex, const std::vector<uint32_t>& vertexIndices);
  void setFaceNormalIndices(uint32_t faceIndex, const std::vector<uint32_t>& normalIndices);
  /// Extends the face's uv lists and regions up to set \p s, then replaces.
  void setFaceUVIndices(uint32_t faceIndex, uint32_t s, const std::vector<uint32_t>& uvIndices);
  void setFaceMaterialIndex(uint32_t faceIndex, uint32_t materialIndex);
  /// Extends only the face's region list up to set \p s, then sets it.
  void setFaceTextureRegionIndex(uint32_t faceIndex, uint32_t s, uint32_t regionIndex);

  /// True without data: no name, coordinates, normals, uv set, face or
  /// material (only uv set 0 is looked at; sets are made from 0 upwards).
  bool isEmpty() const;

private:
  friend class MeshBuilderAccess;

  Mesh::Payload& payload() const;
  FaceRecord& face(uint32_t faceIndex);
  std::vector<double>& coordArray(size_t index);
  void ensureUVSet(uint32_t s);
  /// Validates, and repairs a missing material and zero-length normals.
  void checkAndClean(std::wstring* messages) const;

  mutable std::unique_ptr<Mesh::Payload> mPayload;
  std::unique_ptr<std::deque<FaceRecord>> mFaces;
};

} // namespace vrdx

#endif // VRDX_MESHBUILDER_H
