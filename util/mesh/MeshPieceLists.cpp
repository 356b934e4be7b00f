//===- util/mesh/MeshPieceLists.cpp - Pieces collected per successor ------===//
#include "util/FaceHoleMap.h"
#include "util/Mesh.h"

#include <stdexcept>
#include <string>

namespace util {

// Adds a mesh to a list in one of two ways. With merge the list is a row of slots, sized on first
// use, where the mesh fills its slot or is appended to the one already there; unused slots stay
// null. Without merge a mesh with several outer faces is divided, and each outer face is pushed
// with its holes as its own mesh.
void Mesh::appendFaceAsMesh(std::vector<std::unique_ptr<Mesh>>& list, std::unique_ptr<Mesh> mesh, size_t slot,
                            size_t slotCount, bool merge) {
  if (merge) {
    // Checked before anything changes: a slot outside the row would write
    // past it.
    if (slot >= slotCount || (!list.empty() && slot >= list.size()))
      throw std::out_of_range("Mesh::appendFaceAsMesh: slot " + std::to_string(slot) + " outside a row of " +
                              std::to_string(list.empty() ? slotCount : list.size()));
    if (list.empty())
      list.resize(slotCount);
    if (!list[slot])
      list[slot] = std::move(mesh);
    else
      list[slot]->append(*mesh, true, false);
    return;
  }
  const FaceHoleMap holes(mesh->mHoles);
  size_t outer = 0;
  // Counting stops at two, which is enough to know that the mesh must be divided.
  for (uint32_t f = 0; f < mesh->mFaces.size() && outer < 2; ++f)
    if (!holes.isHole(f))
      ++outer;
  if (outer <= 1) {
    list.push_back(std::move(mesh));
    return;
  }
  for (uint32_t f = 0; f < mesh->mFaces.size(); ++f)
    if (!holes.isHole(f))
      list.push_back(mesh->extractFaceAsMesh(holes, f, nullptr));
}

} // namespace util
