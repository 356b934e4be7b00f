//===- codecs/obj/OBJProtoMesh.h - One group of an OBJ file as a mesh -----===//
//
// An OBJ file holds one list of positions, uvs and normals for all its
// groups; each group becomes a mesh that carries only the entries its own
// faces use, numbered in order of first use.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_OBJ_OBJPROTOMESH_H
#define VRD_CODECS_OBJ_OBJPROTOMESH_H

#include "vrdx/MeshBuilder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vrdx {
class Material;
}

namespace obj {

/// Maps global indices to local ones in order of first use (open
/// addressing: one probe per corner on the hot path).
class IndexRemap {
public:
  /// The local index of \p global, given the next one when it is new.
  uint32_t localIndex(uint32_t global);
  /// The global indices in order of first use.
  const std::vector<uint32_t>& used() const { return mUsed; }
  void clear();

private:
  void grow();

  std::vector<uint32_t> mUsed;
  /// Slots hold local index + 1; 0 is free.
  std::vector<uint32_t> mSlots;
};

/// The default material's name in the material table.
inline constexpr std::string_view DEFAULT_MATERIAL_NAME = "@@@default@@@";

/// The materials of a material library by name (the first of equal names).
using MaterialsByName = std::unordered_map<std::wstring, std::shared_ptr<vrdx::Material>>;

/// Collects the faces of one group and builds its mesh. Faces are kept in
/// flat index lists while the file is read and handed to the mesh builder
/// only when the mesh is built, so a large file holds each face in a few
/// bytes rather than in a builder record of its own.
class OBJProtoMesh {
public:
  enum Kind { POSITION = 0, UV = 1, NORMAL = 2 };

  void setName(const std::wstring& name) { mName = name; }
  uint32_t faceCount() const { return static_cast<uint32_t>(mMaterialIndices.size()); }

  /// The local index of the global entry \p global of \p kind.
  uint32_t getLocalIndex(Kind kind, uint32_t global) { return mRemaps[kind].localIndex(global); }

  /// Adds a face of local indices; \p uvs and \p normals may be shorter than
  /// \p positions (dropped references) and are left out when empty.
  void addFace(const std::vector<uint32_t>& positions, const std::vector<uint32_t>& uvs,
               const std::vector<uint32_t>& normals, std::string_view material);

  /// Hands the builder the entries the faces use, the faces, and one
  /// material per material name (the library's, else the default), then
  /// builds the mesh.
  std::shared_ptr<vrdx::Mesh> finalize(const std::vector<double>& positions, const std::vector<double>& uvs,
                                       const std::vector<double>& normals, const MaterialsByName& materials,
                                       std::wstring& warnings);

private:
  /// One kind of per-corner index: the count per face and the indices.
  struct CornerLists {
    std::vector<uint32_t> counts;
    std::vector<uint32_t> indices;
    void add(const std::vector<uint32_t>& corners) {
      counts.push_back(static_cast<uint32_t>(corners.size()));
      indices.insert(indices.end(), corners.begin(), corners.end());
    }
  };

  std::wstring mName;
  CornerLists mCorners[3];
  std::vector<uint32_t> mMaterialIndices;
  std::unordered_map<std::string, uint32_t> mMaterialTable;
  std::vector<std::string> mMaterialNames;
  IndexRemap mRemaps[3];
  // The last material name's index, so runs of faces skip the look-up.
  std::string mLastMaterial;
  uint32_t mLastMaterialIndex = UINT32_MAX;
};

} // namespace obj

#endif // VRD_CODECS_OBJ_OBJPROTOMESH_H
