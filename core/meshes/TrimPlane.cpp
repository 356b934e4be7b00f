//===- core/meshes/TrimPlane.cpp - vrdx::TrimPlane and its core form ------===//
#include "vrdx/TrimPlane.h"

#include "TrimPlaneImpl.h"

#include "vrdx/Mesh.h"

#include "util/TrimPlane.h"

namespace vrdx {

TrimPlane::TrimPlane(Payload* payload) : mPayload(payload) {}

TrimPlane::~TrimPlane() {
  delete mPayload;
}

namespace {

TrimPlane::Payload* makePayload(const util::TrimPlane& plane, const std::shared_ptr<Mesh>& mesh) {
  auto* payload = new TrimPlane::Payload;
  payload->mOrigEdgeCoords = {plane.mEdgeStart.x, plane.mEdgeStart.y, plane.mEdgeStart.z,
                              plane.mEdgeEnd.x,   plane.mEdgeEnd.y,   plane.mEdgeEnd.z};
  payload->mIsHorizontal = plane.mHorizontal != 0;
  payload->mIsVertical = plane.mVertical != 0;
  payload->mIsLimited = plane.mCrossing != 0;
  payload->mMesh = mesh;
  return payload;
}

} // namespace

TrimPlaneImpl::TrimPlaneImpl(const util::TrimPlane& plane, const std::shared_ptr<Mesh>& mesh)
    : TrimPlane(makePayload(plane, mesh)) {}

} // namespace vrdx
