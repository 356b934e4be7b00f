//===- core/tracking/MeshTracker.cpp - Tracked meshes of a shape ----------===//
#include "core/tracking/MeshTracker.h"

#include <stdexcept>

void MeshTracker::transformMeshVertices(boost::intrusive_ptr<MeshTracker>& /*tracker*/, size_t /*meshIndex*/,
                                        const util::Mesh& /*mesh*/, const util::Matrix<double>& /*transform*/) {
  throw std::logic_error("not implemented: MeshTracker::transformMeshVertices");
}

void intrusive_ptr_add_ref(MeshTracker* tracker) {
  tracker->mRefCount.fetch_add(1, std::memory_order_relaxed);
}

void intrusive_ptr_release(MeshTracker* tracker) {
  if (tracker->mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete tracker;
}
