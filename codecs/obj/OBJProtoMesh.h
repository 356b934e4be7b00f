//===- codecs/obj/OBJProtoMesh.h - One group of an OBJ file as a mesh -----===//
//
// An OBJ file holds one list of positions, uvs and normals for all its
// groups; each group becomes a mesh that carries only the entries its own
// faces use, numbered in order of first use.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_OBJ_OBJPROTOMESH_H
#define VRD_CODECS_OBJ_OBJPROTOMESH_H

#include "codecs/obj/CoordinateList.h"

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

/// The local index of each global entry of one kind (positions, uvs or
/// normals) for the mesh that is being read. Faces only ever go to the last
/// mesh, so one table serves every mesh: an entry belongs to the mesh whose
/// number it carries, and a new mesh starts afresh without clearing. One
/// direct look-up per corner, and memory for the global list once.
class LocalIndexTable {
public:
  /// Makes room for global entries below \p count.
  void reserve(size_t count) {
    if (mOwner.size() < count) {
      mOwner.resize(count, 0);
      mLocal.resize(count, 0);
    }
  }
  /// The local index of \p global (below the reserved count) in mesh
  /// \p mesh; a global entry new to the mesh is appended to \p used.
  uint32_t localIndex(uint32_t mesh, uint32_t global, std::vector<uint32_t>& used) {
    if (mOwner[global] != mesh + 1) {
      mOwner[global] = mesh + 1;
      mLocal[global] = static_cast<uint32_t>(used.size());
      used.push_back(global);
    }
    return mLocal[global];
  }

private:
  std::vector<uint32_t> mOwner; ///< mesh number + 1; 0 for none
  std::vector<uint32_t> mLocal;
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

  /// The mesh number \p number, with the decode's index tables per kind.
  OBJProtoMesh(uint32_t number, LocalIndexTable* tables) : mNumber(number), mTables(tables) {}

  void setName(const std::wstring& name) { mName = name; }
  uint32_t faceCount() const { return static_cast<uint32_t>(mMaterialIndices.size()); }

  /// The local index of the global entry \p global of \p kind (below the
  /// count reserved in the tables).
  uint32_t getLocalIndex(Kind kind, uint32_t global) { return mTables[kind].localIndex(mNumber, global, mUsed[kind]); }

  /// Adds a face of local indices; \p uvs and \p normals may be shorter than
  /// \p positions (dropped references) and are left out when empty.
  void addFace(const std::vector<uint32_t>& positions, const std::vector<uint32_t>& uvs,
               const std::vector<uint32_t>& normals, std::string_view material);

  /// Hands the builder the entries the faces use, the faces, and one
  /// material per material name (the library's, else the default), then
  /// builds the mesh.
  std::shared_ptr<vrdx::Mesh> finalize(const CoordinateList& positions, const CoordinateList& uvs,
                                       const CoordinateList& normals, const MaterialsByName& materials,
                                       std::wstring& warnings);

private:
  /// One kind of per-corner index: the count per face and the indices.
  struct CornerLists {
    std::vector<uint32_t> counts;
    std::vector<uint32_t> indices;
    void add(const std::vector<uint32_t>& corners) {
      counts.push_back(static_cast<uint32_t>(corners.size()));
      for (uint32_t corner : corners)
        indices.push_back(corner);
    }
  };

  std::wstring mName;
  CornerLists mCorners[3];
  std::vector<uint32_t> mMaterialIndices;
  std::unordered_map<std::string, uint32_t> mMaterialTable;
  std::vector<std::string> mMaterialNames;
  uint32_t mNumber;
  LocalIndexTable* mTables;
  /// Per kind the global indices the faces use, in order of first use.
  std::vector<uint32_t> mUsed[3];
  // The last material name's index, so runs of faces skip the look-up.
  std::string mLastMaterial;
  uint32_t mLastMaterialIndex = UINT32_MAX;
};

} // namespace obj

#endif // VRD_CODECS_OBJ_OBJPROTOMESH_H
