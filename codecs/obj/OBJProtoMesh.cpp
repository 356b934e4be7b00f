//===- codecs/obj/OBJProtoMesh.cpp - One group of an OBJ file as a mesh ---===//
#include "codecs/obj/OBJProtoMesh.h"

#include "util/StringConversion.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"

namespace obj {

static size_t slotOf(uint32_t global, size_t mask) {
  // Fibonacci hashing spreads consecutive indices over the table.
  return static_cast<size_t>((uint64_t(global) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

void IndexRemap::grow() {
  std::vector<uint32_t> slots(mSlots.empty() ? 1024 : mSlots.size() * 2, 0);
  const size_t mask = slots.size() - 1;
  for (uint32_t local = 0; local < mUsed.size(); ++local) {
    size_t slot = slotOf(mUsed[local], mask);
    while (slots[slot] != 0)
      slot = (slot + 1) & mask;
    slots[slot] = local + 1;
  }
  mSlots.swap(slots);
}

uint32_t IndexRemap::localIndex(uint32_t global) {
  // At most half full, so probes stay short and a free slot always exists.
  if ((mUsed.size() + 1) * 2 > mSlots.size())
    grow();
  const size_t mask = mSlots.size() - 1;
  size_t slot = slotOf(global, mask);
  while (mSlots[slot] != 0) {
    const uint32_t local = mSlots[slot] - 1;
    if (mUsed[local] == global)
      return local;
    slot = (slot + 1) & mask;
  }
  const auto local = static_cast<uint32_t>(mUsed.size());
  mUsed.push_back(global);
  mSlots[slot] = local + 1;
  return local;
}

void IndexRemap::clear() {
  std::vector<uint32_t>().swap(mUsed);
  std::vector<uint32_t>().swap(mSlots);
}

void OBJProtoMesh::addFace(const std::vector<uint32_t>& positions, const std::vector<uint32_t>& uvs,
                           const std::vector<uint32_t>& normals, std::string_view material) {
  if (mLastMaterialIndex == UINT32_MAX || material != mLastMaterial) {
    std::string name(material);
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

// The entries of \p global (\p width values each) that \p used names, in order.
static std::vector<double> gatherUsed(const std::vector<double>& global, const std::vector<uint32_t>& used,
                                      size_t width) {
  std::vector<double> values;
  values.reserve(used.size() * width);
  for (uint32_t index : used)
    values.insert(values.end(), global.begin() + std::ptrdiff_t(index * width),
                  global.begin() + std::ptrdiff_t((index + 1) * width));
  return values;
}

template <typename T> static void release(std::vector<T>& values) {
  std::vector<T>().swap(values);
}

std::shared_ptr<vrdx::Mesh> OBJProtoMesh::finalize(const std::vector<double>& positions, const std::vector<double>& uvs,
                                                   const std::vector<double>& normals, const MaterialsByName& materials,
                                                   std::wstring& warnings) {
  vrdx::MeshBuilder builder;
  if (!mName.empty())
    builder.setName(mName);
  builder.addVertexCoords(gatherUsed(positions, mRemaps[POSITION].used(), 3));
  builder.addUVCoords(0, gatherUsed(uvs, mRemaps[UV].used(), 2));
  builder.addNormalCoords(gatherUsed(normals, mRemaps[NORMAL].used(), 3));
  for (IndexRemap& remap : mRemaps)
    remap.clear();

  const std::shared_ptr<vrdx::Material> defaultMaterial = vrdx::MaterialBuilder().createSharedAndReset();
  for (const std::string& name : mMaterialNames) {
    std::shared_ptr<vrdx::Material> material = defaultMaterial;
    if (name != DEFAULT_MATERIAL_NAME) {
      const auto found = materials.find(util::toUTF16FromOSNarrow(name));
      if (found != materials.end())
        material = found->second;
    }
    builder.addMaterial(material);
  }

  std::vector<const uint32_t*> uvLists;
  std::vector<size_t> uvCounts;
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
