//===- util/mesh/MeshLazyData.cpp - Lazily derived data of a mesh ---------===//
#include "util/MeshLazyData.h"

namespace util {

MeshLazyData& MeshLazyData::operator=(const MeshLazyData& other) {
  if (this != &other)
    clear();
  return *this;
}

MeshLazyData::~MeshLazyData() {
  clear();
}

void MeshLazyData::clear() {
  std::lock_guard<std::mutex> lock(mMutex);
  mBoundingBox.reset();
  mEdgeMap.reset();
  mOcclusionKeys.reset();
  mClosedKnown = 0;
}

} // namespace util
