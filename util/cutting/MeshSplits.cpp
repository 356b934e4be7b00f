//===- util/cutting/MeshSplits.cpp - Slabs along a scope axis or a uv axis ===//
#include "util/cutting/MeshSplits.h"

#include "util/cutting/DistanceCut.h"
#include "util/cutting/SplitTrackingRecord.h"
#include "util/mesh/MeshPartRecord.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace util {

namespace {

// Splits a geometry into slabs by copying its meshes into scope coordinates and peeling one slab
// after another off each copy. The axis and uv entry points share `splitOneMesh` and differ in the
// cut they pass and in what counts as a non-empty mesh. Pieces collect per slab in cut order and
// become proxies only at the end, in `publishSlabs`. With a record, `reset` must run on the
// working copies before the first cut, because recording relies on the vertex maps it installs.
constexpr double kSplitTolerance = 0.0008;

using MeshList = std::vector<std::unique_ptr<Mesh>>;

// Null entries are skipped, so a working index counts the non-null meshes only; the record's
// sources use this same numbering.
MeshList workingCopies(const GeometryAssetProxy& proxy, const Vector3<double>& frame) {
  const Matrix<double> transform = proxy.computeScopeTransform(frame);
  MeshList out;
  out.reserve(proxy.mMeshes.size());
  for (const Mesh* mesh : proxy.mMeshes)
    if (mesh != nullptr)
      out.push_back(std::make_unique<Mesh>(*mesh, transform));
  return out;
}

/// Replaces the entries of \p out by one new proxy per slab; the old
/// references go as the entries are overwritten or cut off.
void publishSlabs(std::vector<MeshList>& slabs, std::vector<GeometryAssetProxyRef>& out) {
  out.resize(slabs.size());
  for (size_t s = 0; s < slabs.size(); ++s) {
    std::vector<Mesh*> meshes;
    meshes.reserve(slabs[s].size());
    for (std::unique_ptr<Mesh>& mesh : slabs[s])
      meshes.push_back(mesh.get());
    auto proxy = std::make_unique<GeometryAssetProxy>(kSplitProxyName, meshes);
    // Ownership passes to the proxy only once it exists: had its construction thrown, the slab's
    // unique pointers would still delete the meshes.
    for (std::unique_ptr<Mesh>& mesh : slabs[s])
      mesh.release();
    out[s].reset(proxy.release());
  }
}

/// The slab loop over one working mesh: \p cut(R, j, O) cuts R at
/// position j, leaving the part below in R and the part above in O.
template <typename Cut, typename HoldsSomething>
void splitOneMesh(std::unique_ptr<Mesh> remainder, uint32_t meshIndex, size_t cutCount, Cut cut,
                  HoldsSomething holdsSomething, std::vector<MeshList>& slabs, SplitTrackingRecord* record) {
  // With cuts 2 and 5 on a mesh spanning 0 to 10, j = 0 stores 0-2 in slab 0 and carries 2-10 on,
  // j = 1 stores 2-5 in slab 1, and the code after the loop stores 5-10 in slab 2. This works only
  // with ascending cuts.
  for (size_t j = 0; j < cutCount; ++j) {
    std::unique_ptr<Mesh> above;
    cut(*remainder, j, above);
    if (holdsSomething(*remainder)) {
      if (record)
        record->addPiece(*remainder, meshIndex, static_cast<uint32_t>(j));
      slabs[j].push_back(std::move(remainder));
    }
    remainder = std::move(above);
    // Nothing above this cut means nothing above the higher ones, so the remaining slabs get no
    // piece from this mesh.
    if (!remainder || !holdsSomething(*remainder))
      return;
  }
  // Without cuts the loop is skipped and the whole mesh lands in slab 0.
  if (holdsSomething(*remainder)) {
    if (record)
      record->addPiece(*remainder, meshIndex, static_cast<uint32_t>(cutCount));
    slabs[cutCount].push_back(std::move(remainder));
  }
}

// The pointer stays valid through the split: `reset` has already sized `mSources`, and `addPiece`
// doesn't resize it.
MeshPartRecord* sourceOf(SplitTrackingRecord* record, uint32_t i) {
  return record ? &record->mSources[i] : nullptr;
}

} // namespace

void splitMeshesAlongAxis(const GeometryAssetProxy& proxy, const Vector3<double>& frame, int axis,
                          const std::vector<double>& cuts, std::vector<GeometryAssetProxyRef>& out,
                          SplitTrackingRecord* record) {
  MeshList working = workingCopies(proxy, frame);
  std::vector<MeshList> slabs(cuts.size() + 1);
  if (record)
    record->reset(working, static_cast<uint32_t>(cuts.size()));
  // Line and point meshes count here too, unlike in the uv split, which needs faces to carry uvs.
  const auto holdsSomething = [](const Mesh& mesh) { return !mesh.isEmpty(); };
  for (uint32_t i = 0; i < working.size(); ++i) {
    MeshPartRecord* source = sourceOf(record, i);
    const auto cut = [&](Mesh& mesh, size_t j, std::unique_ptr<Mesh>& above) {
      mesh.cutByAxisValue(axis, cuts[j], true, above, true, source);
    };
    splitOneMesh(std::move(working[i]), i, cuts.size(), cut, holdsSomething, slabs, record);
  }
  publishSlabs(slabs, out);
}

void splitMeshesAlongUV(const GeometryAssetProxy& proxy, const Vector3<double>& frame, uint32_t uvSet, int coordinate,
                        const std::vector<double>& cuts, double uvExtent, std::vector<GeometryAssetProxyRef>& out,
                        SplitTrackingRecord* record) {
  MeshList working = workingCopies(proxy, frame);
  std::vector<MeshList> slabs(cuts.size() + 1);
  if (record)
    record->reset(working, static_cast<uint32_t>(cuts.size()));

  constexpr double kHuge = std::numeric_limits<double>::max();
  // The inverted box lets the first mesh replace all six bounds. With no meshes the extents stay
  // negative, which selects the zero tolerance below.
  BoundingBox box{kHuge, kHuge, kHuge, -kHuge, -kHuge, -kHuge};
  for (const std::unique_ptr<Mesh>& mesh : working) {
    const BoundingBox& b = *mesh->getBoundingBox();
    for (int k = 0; k < 3; ++k) {
      box[k] = std::min(box[k], b[k]);
      box[k + 3] = std::max(box[k + 3], b[k + 3]);
    }
  }
  // Extents of 10, 4 and 2 with a `uvExtent` of 5 give a uv tolerance of 5 / 10 * 0.0008 = 0.0004.
  const double largest = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2]});
  // Flat-to-a-point geometry (or none) has no scale to convert by: only
  // exact zeros lie on a cut then.
  const double uvTolerance = largest > 0.0 ? uvExtent / largest * kSplitTolerance : 0.0;

  const auto holdsSomething = [](const Mesh& mesh) { return !mesh.mFaces.empty(); };
  std::vector<double> distances;
  for (uint32_t i = 0; i < working.size(); ++i) {
    MeshPartRecord* source = sourceOf(record, i);
    const auto cut = [&](Mesh& mesh, size_t j, std::unique_ptr<Mesh>& above) {
      // Distances are recomputed for every cut because the remainder is a different mesh each
      // time; only the buffer is shared.
      computeUVDistances(mesh.mUVSets[uvSet], coordinate, cuts[j], uvTolerance, distances);
      mesh.cutByDistances(distances, true, above, true, source, static_cast<int32_t>(uvSet), kSplitTolerance, true,
                          nullptr);
    };
    // A skipped mesh keeps its index and its source in the record, so the numbering of later
    // meshes doesn't shift.
    if (holdsSomething(*working[i]))
      splitOneMesh(std::move(working[i]), i, cuts.size(), cut, holdsSomething, slabs, record);
  }
  publishSlabs(slabs, out);
}

} // namespace util
