//===- codecs/obj/OBJProtoMesh.cpp - One group of an OBJ file as a mesh ---===//
#include "codecs/obj/OBJProtoMesh.h"

#include "codecs/obj/MaterialName.h"

#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"

namespace obj {

// Each call adds one entry to all three count lists and to the material indices, even when uvs or
// normals are empty, so entry f means the same face in each of them. A quad without uvs adds 4 to
// the position counts and 0 to the uv counts. finalize relies on this to walk the flat lists.
void OBJProtoMesh::addFace(const std::vector<uint32_t>& positions, const std::vector<uint32_t>& uvs,
                           const std::vector<uint32_t>& normals, std::string_view material) {
  // The index test matters for the first face: mLastMaterial starts out empty, so an empty
  // material name would match it and store UINT32_MAX as the face's index.
  if (mLastMaterialIndex == UINT32_MAX || material != mLastMaterial) {
    std::string name(material);
    // The size before the append is the index of a new name, so names are numbered 0, 1, 2 in
    // order of first use. A name that returns later keeps its first index.
    auto [entry, added] = mMaterialTable.try_emplace(name, static_cast<uint32_t>(mMaterialNames.size()));
    if (added)
      mMaterialNames.push_back(name);
    mLastMaterialIndex = entry->second;
    mLastMaterial = std::move(name);
  }
  mCorners[POSITION].add(positions);
  mCorners[UV].add(uvs);
  mCorners[NORMAL].add(normals);
  mMaterialIndices.push_back(mLastMaterialIndex);
}

// Swapping with a temporary frees the memory at once, whereas clear() would keep the capacity.
template <typename T> static void release(std::vector<T>& values) {
  std::vector<T>().swap(values);
}

// Call this once, after the last face: it empties the index lists as it hands them over.
std::shared_ptr<vrdx::Mesh> OBJProtoMesh::finalize(const CoordinateList& positions, const CoordinateList& uvs,
                                                   const CoordinateList& normals, const MaterialsByName& materials,
                                                   std::wstring& warnings) {
  vrdx::MeshBuilder builder;
  if (!mName.empty())
    builder.setName(mName);
  // The entries go in by order of first use, which is how getLocalIndex numbered them, so the
  // faces' local indices fit without translation.
  builder.addVertexCoords(positions.gather(mUsed[POSITION]));
  builder.addUVCoords(0, uvs.gather(mUsed[UV]));
  builder.addNormalCoords(normals.gather(mUsed[NORMAL]));
  for (std::vector<uint32_t>& used : mUsed)
    release(used);

  const std::shared_ptr<vrdx::Material> defaultMaterial = vrdx::MaterialBuilder().createSharedAndReset();
  // Every name leads to one addMaterial call, in table order and also when it falls back to the
  // default, because the faces refer to materials by their position in this list.
  for (const std::string& name : mMaterialNames) {
    std::shared_ptr<vrdx::Material> material = defaultMaterial;
    if (name != DEFAULT_MATERIAL_NAME) {
      // Read like the library's "newmtl" names, so that every byte counts.
      const auto found = materials.find(materialNameFromBytes(name));
      if (found != materials.end())
        material = found->second;
    }
    builder.addMaterial(material);
  }

  std::vector<const uint32_t*> uvLists;
  std::vector<size_t> uvCounts;
  // Faces differ in length, so one cursor per kind marks where the current face starts. After
  // faces of 4 and 3 corners the position cursor stands at 7.
  const uint32_t* corner[3] = {mCorners[POSITION].indices.data(), mCorners[UV].indices.data(),
                               mCorners[NORMAL].indices.data()};
  for (size_t f = 0; f < mMaterialIndices.size(); ++f) {
    const uint32_t counts[3] = {mCorners[POSITION].counts[f], mCorners[UV].counts[f], mCorners[NORMAL].counts[f]};
    uvLists.clear();
    uvCounts.clear();
    // A face gets a uv list only when one of its uv references was kept.
    if (counts[UV] > 0) {
      uvLists.push_back(corner[UV]);
      uvCounts.push_back(counts[UV]);
    }
    builder.addFace(corner[POSITION], counts[POSITION], nullptr, 0, mMaterialIndices[f], corner[NORMAL], counts[NORMAL],
                    uvLists, uvCounts);
    for (int kind = 0; kind < 3; ++kind)
      corner[kind] += counts[kind];
  }
  for (CornerLists& lists : mCorners) {
    release(lists.counts);
    release(lists.indices);
  }
  release(mMaterialIndices);
  return builder.createSharedAndReset(&warnings);
}

} // namespace obj
