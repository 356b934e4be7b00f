//===- core/tracking/MeshTracker.cpp - Tracked meshes of a shape ----------===//
#include "core/tracking/MeshTracker.h"

#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/mesh/EdgeSplitTracker.h"
#include "util/mesh/FaceExtraction.h"
#include "util/mesh/SplitSlabRecord.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>

// Fills a fresh tracker from a split or extraction record whose lists run in parallel. Current
// meshes start out in record order, so sources 4, 4, 7 give three infos with root meshes 4, 4, 7
// and the map 0, 1, 2. Two results cut from one root mesh thus keep separate infos.
template <typename SourceList>
static void fillFromRecord(MeshTracker& tracker, const SourceList& sources,
                           const std::vector<util::IndexList>& vertexMaps,
                           const std::vector<util::IndexList>& faceLists) {
  const size_t n = sources.size();
  // Checked before anything is indexed, since the loop below reads both lists at every i. Empty
  // vertex maps are a valid record and mean that no component trackers are made.
  if (!vertexMaps.empty() && (vertexMaps.size() != n || faceLists.size() != n))
    throw std::invalid_argument("MeshTracker: a record of " + std::to_string(n) + " meshes with " +
                                std::to_string(vertexMaps.size()) + " vertex maps and " +
                                std::to_string(faceLists.size()) + " face lists");
  tracker.mMeshInfos.resize(n);
  tracker.mCurrent2TrackerMeshIndexMap.resize(n);
  for (size_t i = 0; i < n; ++i) {
    tracker.mMeshInfos[i].mRootMeshIndex = sources[i];
    tracker.mCurrent2TrackerMeshIndexMap[i] = static_cast<uint32_t>(i);
    if (!vertexMaps.empty())
      tracker.mMeshInfos[i].mComponentTracker.emplace(vertexMaps[i], faceLists[i]);
  }
}

MeshTracker::MeshTracker(const SplitSlabRecord& record) {
  fillFromRecord(*this, record.mSourceIndices, record.mVertexMaps, record.mFaceIndices);
}

MeshTracker::MeshTracker(const util::FaceExtraction& extraction) {
  fillFromRecord(*this, extraction.mMeshIndices, extraction.mVertexSources, extraction.mFaceSources);
}

MeshTracker::~MeshTracker() = default;

// The count is atomic, so holders on several threads may let go at the same time and exactly one
// of them sees the last count.
void MeshTracker::release(MeshTracker*& tracker) {
  if (tracker == nullptr)
    return;
  // fetch_sub returns the count before the subtraction, so 1 means this was the last holder.
  // Acquire-release makes the other holders' work on the tracker visible here before the delete.
  if (tracker->mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete tracker;
  tracker = nullptr;
}

void MeshTracker::detach(MeshTrackerPtr& tracker) {
  if (!tracker)
    return;
  // Acquire: a count of 1 seen here must follow every other holder's
  // release, and so every read they made of the tracker before it.
  if (tracker->mRefCount.load(std::memory_order_acquire) <= 1)
    return;
  // The class is not copyable, so the fields are copied one by one and the new count starts at 0.
  // A field added to MeshTracker has to be copied here too, or it is lost on the first write to a
  // shared tracker.
  auto* copy = new MeshTracker;
  copy->mMeshInfos = tracker->mMeshInfos;
  copy->mCurrent2TrackerMeshIndexMap = tracker->mCurrent2TrackerMeshIndexMap;
  // Takes the copy's count before the shared tracker's is given up.
  tracker = MeshTrackerPtr(copy);
}

// Looks up in two steps, current mesh to map entry to mesh info. The pointer leads into this
// tracker's own infos, so callers ask again after detach instead of keeping an earlier result.
ComponentTracker* MeshTracker::findComponentTracker(size_t meshIndex) {
  if (meshIndex >= mCurrent2TrackerMeshIndexMap.size())
    return nullptr;
  const uint32_t k = mCurrent2TrackerMeshIndexMap[meshIndex];
  if (k >= mMeshInfos.size() || !mMeshInfos[k].mComponentTracker)
    return nullptr;
  return &*mMeshInfos[k].mComponentTracker;
}

static bool hasLayerZero(const util::Mesh& mesh) {
  return !mesh.mVertexLayers.empty() && !mesh.mVertexLayers[0].empty();
}

void MeshTracker::transformMeshVertices(MeshTrackerPtr& tracker, size_t meshIndex, const util::Mesh& mesh,
                                        const util::Matrix<double>& transform) {
  // Tested before detach so that a mesh without a component tracker does not cost a copy of the
  // whole shared tracker.
  if (!tracker || tracker->findComponentTracker(meshIndex) == nullptr)
    return;
  detach(tracker);
  if (!hasLayerZero(mesh))
    return;
  // Fetched only now because detach may have replaced the tracker; a pointer taken earlier would
  // write into the shared one.
  std::vector<ComponentTracker::VertexInfo>& infos = tracker->findComponentTracker(meshIndex)->mVertexInfos;
  const util::IndexList& layer = mesh.mVertexLayers[0];
  const size_t n = std::min(layer.size(), mesh.mVertexCoords.size());
  for (size_t v = 0; v < n; ++v)
    if (layer[v] < infos.size())
      transform.transformPoint(infos[layer[v]].mPosition, mesh.mVertexCoords[v]);
}

void MeshTracker::updateMesh(MeshTrackerPtr& tracker, size_t meshIndex, util::Mesh& mesh) {
  if (!tracker)
    return;
  // Layer 0 that is complete leaves nothing to add, so the shared tracker is kept without a copy.
  // A mesh with vertices but no layers at all goes on to the update.
  if (!mesh.mVertexLayers.empty()) {
    const util::IndexList& layer = mesh.mVertexLayers[0];
    if (layer.size() == mesh.mVertexCoords.size() &&
        std::find(layer.begin(), layer.end(), util::kNoIndex) == layer.end())
      return;
  } else if (mesh.mVertexCoords.empty()) {
    return;
  }
  if (tracker->findComponentTracker(meshIndex) == nullptr)
    return;
  detach(tracker);
  tracker->findComponentTracker(meshIndex)->update(mesh);
}

void MeshTracker::recordEdgeSplits(MeshTrackerPtr& tracker, size_t meshIndex, const util::Mesh& mesh,
                                   const EdgeSplitTracker& splits) {
  if (!tracker || splits.mSplitEdges.empty() || tracker->findComponentTracker(meshIndex) == nullptr)
    return;
  detach(tracker);
  if (!hasLayerZero(mesh))
    return;
  EdgeSplitTracker& target = tracker->findComponentTracker(meshIndex)->mEdgeSplitTracker;
  const util::IndexList& layer = mesh.mVertexLayers[0];
  // The splits name vertices of the mesh, while the target stores tracker vertices, so both ends
  // and the split vertex are translated through layer 0.
  for (const SplitEdge& edge : splits.mSplitEdges) {
    if (edge.mV0 >= layer.size() || edge.mV1 >= layer.size())
      continue;
    for (const EdgeSplit& split : edge.mSplits)
      if (split.mVertex < layer.size())
        target.addSplit(layer[edge.mV0], layer[edge.mV1], layer[split.mVertex], split.mT);
  }
}

// The mesh infos stay as they are; only the way to them changes. With the map 2, 0, 1 the list 1,
// 1 gives 0, 0: a current mesh may be repeated, and infos may end up unreferenced.
void MeshTracker::remapCurrentMeshes(const util::IndexList& list) {
  // Built aside and moved in at the end, which keeps the old map intact when an entry throws.
  util::IndexList remapped;
  remapped.reserve(list.size());
  for (const uint32_t old : list) {
    if (old >= mCurrent2TrackerMeshIndexMap.size())
      throw std::out_of_range("MeshTracker::remapCurrentMeshes: current mesh " + std::to_string(old) + " of " +
                              std::to_string(mCurrent2TrackerMeshIndexMap.size()));
    remapped.push_back(mCurrent2TrackerMeshIndexMap[old]);
  }
  mCurrent2TrackerMeshIndexMap = std::move(remapped);
}

bool MeshTracker::check(std::ostream& out) const {
  // std::to_string: decimal whatever flags or locale the stream carries.
  bool valid = true;
  const std::string count = std::to_string(mMeshInfos.size());
  for (size_t i = 0; i < mCurrent2TrackerMeshIndexMap.size(); ++i)
    if (mCurrent2TrackerMeshIndexMap[i] >= mMeshInfos.size()) {
      out << "    mCurrent2TrackerMeshIndexMap[" << std::to_string(i)
          << "] contains invalid index: " << std::to_string(mCurrent2TrackerMeshIndexMap[i]) << " >= " << count
          << " (mMeshInfos.size()) \n";
      valid = false;
    }
  // Sorting a copy brings equal entries together and leaves the map's order, which is its meaning,
  // untouched.
  util::IndexList sorted = mCurrent2TrackerMeshIndexMap;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
    out << "    mCurrent2TrackerMeshIndexMap contains duplicate indices\n";
  if (mMeshInfos.empty()) {
    out << "    mMeshInfos is empty!\n";
    valid = false;
  } else {
    // The first info is the yardstick because hasComponentTrackers also judges the whole tracker
    // by it.
    const bool first = mMeshInfos.front().mComponentTracker.has_value();
    for (const MeshInfo& info : mMeshInfos)
      if (info.mComponentTracker.has_value() != first) {
        out << "    Inconsistent component tracking data (component trackers exist, but not for all tracked "
               "meshes)!\n";
        break;
      }
  }
  if (!valid)
    out << "  MeshTracker::check() failed!\n";
  return valid;
}

// Relaxed order is enough, as a new holder is made from an existing one and nothing is read on the
// strength of the count.
void intrusive_ptr_add_ref(MeshTracker* tracker) {
  tracker->mRefCount.fetch_add(1, std::memory_order_relaxed);
}

// Only the local copy of the pointer is nulled here; the smart pointer looks after its own.
void intrusive_ptr_release(MeshTracker* tracker) {
  MeshTracker::release(tracker);
}
