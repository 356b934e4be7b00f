//===- vrdx/Mesh.h - Immutable polygon mesh of flat arrays ----------------===//
#ifndef VRDX_MESH_H
#define VRDX_MESH_H

#include "vrd/Export.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/Content.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {

class Material;

/// A polygon mesh as flat arrays of doubles and 32-bit indices, so encoders
/// read corners, normals and uvs per face as pointer and count without
/// copying. Holes are faces of their own, listed by the face around them.
/// Made only by MeshBuilder; immutable and safe to read from any thread.
///
/// The face argument f of the accessors is a precondition and not checked;
/// every accessor that takes a uv set s throws std::range_error
/// "illegal uvset" when s is not below getUVSetsCount(). A face with count 0
/// may receive a pointer into the next face's run and must not read it.
class VRD_API Mesh : public Content {
public:
  /// The data record of a mesh; the builder fills one and the mesh takes it
  /// over. Per uv set k: coordinate arrays 2 + 2k (u, v) and 3 + 2k
  /// (regions, four doubles each), index arrays 4 + 2k (uv indices) and
  /// 5 + 2k (region per face), count and offset arrays 3 + k.
  struct Payload {
    std::wstring mName;
    /// 0 vertex coordinates, 1 normals, then coordinates and regions per set.
    std::vector<std::vector<double>> mCoordArrays = std::vector<std::vector<double>>(2);
    /// 0 vertex indices, 1 hole faces, 2 material per face, 3 normal indices.
    std::vector<std::vector<uint32_t>> mIndexArrays = std::vector<std::vector<uint32_t>>(4);
    /// Per face: 0 vertex, 1 hole, 2 normal index counts, 3 + k uv counts.
    std::vector<std::vector<uint32_t>> mCountArrays = std::vector<std::vector<uint32_t>>(3);
    BoundingBox mBoundingBox;
    std::vector<std::shared_ptr<Material>> mMaterials;
    /// Per face: the start of its run in the index array of the same role.
    std::vector<std::vector<uint32_t>> mOffsetArrays = std::vector<std::vector<uint32_t>>(3);
    /// Per face: the face whose hole list names it, -1 for none.
    std::vector<int32_t> mEncirclingFaces;
  };

  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  /// Deletes the payload and with it the material references.
  ~Mesh() override;

  const std::wstring& getName() const;
  /// The box of every vertex a face names; empty for a mesh without faces.
  const BoundingBox& getBoundingBox() const;
  /// x, y, z per vertex.
  const std::vector<double>& getVertexCoords() const;
  /// x, y, z per normal.
  const std::vector<double>& getVertexNormalsCoords() const;
  uint32_t getUVSetsCount() const;
  /// u, v per coordinate of set \p s.
  const std::vector<double>& getUVCoords(uint32_t s) const;
  /// minU, minV, maxU, maxV per region of set \p s; region 0 is the whole
  /// texture.
  const std::vector<double>& getTextureRegions(uint32_t s) const;
  const std::vector<std::shared_ptr<Material>>& getMaterials() const;

  /// The number of faces, holes included.
  uint32_t getFaceCount() const;
  const std::vector<uint32_t>& getFaceVertexCounts() const;
  uint32_t getFaceVertexCount(uint32_t f) const;
  const uint32_t* getFaceVertexIndices(uint32_t f) const;

  /// The number of hole entries of all faces together.
  uint32_t getHolesCount() const;
  const std::vector<uint32_t>& getFaceHolesCounts() const;
  uint32_t getFaceHolesCount(uint32_t f) const;
  /// Null when the mesh has no hole entries or f's run starts at their end.
  const uint32_t* getFaceHolesIndices(uint32_t f) const;

  const std::vector<uint32_t>& getFaceMaterialIndices() const;
  uint32_t getFaceMaterialIndex(uint32_t f) const;

  const std::vector<uint32_t>& getFaceVertexNormalCounts() const;
  uint32_t getFaceVertexNormalCount(uint32_t f) const;
  /// Null when the mesh has no normal indices at all.
  const uint32_t* getFaceVertexNormalIndices(uint32_t f) const;

  const std::vector<uint32_t>& getFaceUVCounts(uint32_t s) const;
  uint32_t getFaceUVCount(uint32_t f, uint32_t s) const;
  /// Null when set \p s has no uv indices at all.
  const uint32_t* getFaceUVIndices(uint32_t f, uint32_t s) const;
  const std::vector<uint32_t>& getFaceTextureRegionIndices(uint32_t s) const;
  uint32_t getFaceTextureRegionIndex(uint32_t f, uint32_t s) const;

  /// The face of which \p f is a hole, -1 when it is none.
  int32_t getFaceEncirclingFace(uint32_t f) const;

  /// An estimate in bytes of the memory the mesh holds, from the reserved
  /// capacities of its arrays.
  uint64_t getUsedMem() const;

protected:
  /// Takes over \p payload.
  explicit Mesh(const Payload* payload);

  const Payload* mPayload;

private:
  void requireUVSet(uint32_t s) const;
};

} // namespace vrdx

#endif // VRDX_MESH_H
