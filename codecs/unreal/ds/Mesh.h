//===- codecs/unreal/ds/Mesh.h - A triangle mesh with levels of detail ----===//
#ifndef VRD_CODECS_UNREAL_DS_MESH_H
#define VRD_CODECS_UNREAL_DS_MESH_H

#include "codecs/unreal/ds/Colors.h"

#include <array>
#include <cstdint>
#include <vector>

namespace unreal::ds {

/// A triangle mesh as the exporter writes it: vertices, triangles with a
/// material slot each, per-corner normals and colours (corner 3f + k of face
/// f), texture-coordinate channels with per-face indices, and further levels
/// of detail. Counts are set first; every setter checks its indices and
/// throws std::out_of_range outside them, and a negative count throws
/// std::invalid_argument. Setting a count keeps the values below it; new
/// values are 0 (indices of face texture coordinates: -1, colours white).
class FDatasmithMesh {
public:
  void SetVerticesCount(int32_t count);
  void SetVertex(int32_t index, float x, float y, float z);
  void SetFacesCount(int32_t count);
  void SetFace(int32_t index, int32_t vertex0, int32_t vertex1, int32_t vertex2, int32_t materialId = 0);
  /// The normal of corner \p cornerIndex (0 to 3 · faces - 1).
  void SetNormal(int32_t cornerIndex, float x, float y, float z);
  void SetVertexColor(int32_t cornerIndex, const FColor& color);
  void SetUVChannelsCount(int32_t count);
  void SetUVCount(int32_t channel, int32_t count);
  void SetUV(int32_t channel, int32_t index, double u, double v);
  void SetFaceUV(int32_t faceIndex, int32_t channel, int32_t index0, int32_t index1, int32_t index2);
  /// Appends a copy of \p lod as the next level, followed by copies of its
  /// own levels, so nothing of it is dropped.
  void AddLOD(const FDatasmithMesh& lod);

  int32_t GetVerticesCount() const { return static_cast<int32_t>(mVertices.size() / 3); }
  std::array<float, 3> GetVertex(int32_t index) const;
  int32_t GetFacesCount() const { return static_cast<int32_t>(mFaces.size() / 4); }
  /// Three vertex indices and the material slot.
  std::array<int32_t, 4> GetFace(int32_t index) const;
  /// Whether any normal or colour was set.
  bool HasNormals() const { return mHasNormals; }
  bool HasVertexColors() const { return mHasVertexColors; }
  std::array<float, 3> GetNormal(int32_t cornerIndex) const;
  FColor GetVertexColor(int32_t cornerIndex) const;
  int32_t GetUVChannelsCount() const { return static_cast<int32_t>(mChannels.size()); }
  int32_t GetUVCount(int32_t channel) const;
  std::array<double, 2> GetUV(int32_t channel, int32_t index) const;
  std::array<int32_t, 3> GetFaceUV(int32_t faceIndex, int32_t channel) const;
  int32_t GetLODsCount() const { return static_cast<int32_t>(mLODs.size()); }
  const FDatasmithMesh& GetLOD(int32_t index) const;

  /// The arrays as the mesh file stores them.
  const std::vector<float>& vertices() const { return mVertices; }
  const std::vector<int32_t>& faces() const { return mFaces; }
  const std::vector<float>& normals() const { return mNormals; }
  const std::vector<FColor>& colors() const { return mColors; }
  const std::vector<double>& uvs(int32_t channel) const;
  const std::vector<int32_t>& faceUVs(int32_t channel) const;

private:
  struct Channel {
    std::vector<double> uvs;      // u, v per coordinate
    std::vector<int32_t> faceUVs; // three per face
  };
  const Channel& channel(int32_t index) const;
  Channel& channel(int32_t index);

  std::vector<float> mVertices;
  std::vector<int32_t> mFaces;
  std::vector<float> mNormals;
  std::vector<FColor> mColors;
  bool mHasNormals = false;
  bool mHasVertexColors = false;
  std::vector<Channel> mChannels;
  std::vector<FDatasmithMesh> mLODs;
};

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_MESH_H
