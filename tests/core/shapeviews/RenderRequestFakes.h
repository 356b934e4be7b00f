//===- tests/core/shapeviews/RenderRequestFakes.h - Hosts that record -----===//
#ifndef VRD_TESTS_CORE_SHAPEVIEWS_RENDERREQUESTFAKES_H
#define VRD_TESTS_CORE_SHAPEVIEWS_RENDERREQUESTFAKES_H

#include "util/BuiltinShaderKeyTable.h"
#include "util/Material.h"
#include "util/Matrix.h"
#include "util/Mesh.h"
#include "vrdx/RenderRequests.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vrdtest {

/// One call a host received, with copies of what it may only borrow.
struct RenderCall {
  char kind = 'm'; // 'm' addMesh, 's' addShapeMeshes, 'b' addBoundsMesh
  std::thread::id thread;
  // Kept for identity checks; whatever must outlive the call is copied into the fields below.
  const util::Mesh* mesh = nullptr;
  std::string meshName;
  std::vector<util::Vector3<double>> vertices;
  // The material fields keep their defaults when the call carries no material, as for 's' and 'b'
  // calls.
  std::wstring materialName;
  std::vector<double> color;
  double opacity = 0.0;
  util::Matrix<double> transform;
  int32_t shapeId = 0;
  std::vector<const util::Mesh*> shapeMeshes;
  const util::Triangulator* triangulator = nullptr;
};

// Reads exactly 16 doubles in the order given, without transposing, so the pointer must not be
// null.
inline void copyTransform(util::Matrix<double>& out, const double* transform) {
  std::memcpy(out.data(), transform, 16 * sizeof(double));
}

// Expects a fresh call, because colour components are appended: a second use on the same record
// would leave six instead of three. The mesh must not be null, the material may be.
inline void describe(RenderCall& call, const util::Mesh* mesh, const util::Material* material) {
  call.mesh = mesh;
  call.meshName = mesh->mName;
  call.vertices = mesh->mVertexCoords;
  if (material != nullptr) {
    call.materialName = material->getStringItem(util::BuiltinShaderKeyIds[util::ROW_NAME], 0);
    for (uint64_t c = 0; c < 3; ++c)
      call.color.push_back(material->getFloatItem(util::BuiltinShaderKeyIds[util::ROW_DIFFUSECOLOR], c));
    call.opacity = material->getFloatItem(util::BuiltinShaderKeyIds[util::ROW_OPACITY], 0);
  }
}

/// Records every call, counts calls in flight and throws on the n-th
/// addMesh when asked.
class RecordingTreeRequest final : public vrdx::ShapeTreeRenderRequest {
public:
  void addMesh(const util::Mesh* mesh, const util::Material* material, const double* transform,
               util::Triangulator* triangulator) override {
    const int now = ++mInFlight;
    // Raises the peak without a lock. A failed exchange reloads seen: with now 3 and seen 2, if
    // another thread stores 4 first, seen becomes 4 and the loop ends, keeping the larger peak.
    for (int seen = mMostInFlight.load(); now > seen && !mMostInFlight.compare_exchange_weak(seen, now);) {
    }
    RenderCall call;
    call.thread = std::this_thread::get_id();
    describe(call, mesh, material);
    copyTransform(call.transform, transform);
    call.triangulator = triangulator;
    // The atomic increment gives each call its own number from 1, so a single call can match
    // throwAtMeshCall even with several workers.
    const int index = ++mMeshCalls;
    record(std::move(call));
    // Recording and leaving the in-flight count come before the throw, so the failing call is
    // still listed and the count is balanced.
    --mInFlight;
    if (index == throwAtMeshCall)
      throw std::runtime_error("host failed at mesh " + std::to_string(index));
  }
  void addShapeMeshes(int32_t shapeId, const std::vector<const util::Mesh*>* meshes, const double* transform) override {
    RenderCall call;
    call.kind = 's';
    call.thread = std::this_thread::get_id();
    call.shapeId = shapeId;
    // Copies the list of pointers, not the meshes behind them.
    call.shapeMeshes = *meshes;
    copyTransform(call.transform, transform);
    record(std::move(call));
  }
  void addBoundsMesh(const util::Mesh* mesh) override {
    RenderCall call;
    call.kind = 'b';
    call.thread = std::this_thread::get_id();
    describe(call, mesh, nullptr);
    record(std::move(call));
  }

  std::vector<RenderCall> calls() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mCalls;
  }
  std::vector<RenderCall> callsOf(char kind) const {
    std::vector<RenderCall> out;
    // calls() returns a copy that lives for the whole loop, so moving elements out leaves mCalls
    // intact.
    for (RenderCall& call : calls())
      if (call.kind == kind)
        out.push_back(std::move(call));
    return out;
  }
  int mostInFlight() const { return mMostInFlight.load(); }

  // Counted from 1 over the object's lifetime, not per render; -1 never matches.
  int throwAtMeshCall = -1;

private:
  // Entries stand in the order threads get the lock, which can differ from their mesh call
  // numbers.
  void record(RenderCall call) {
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.push_back(std::move(call));
  }

  mutable std::mutex mMutex;
  std::vector<RenderCall> mCalls;
  std::atomic<int> mInFlight{0};
  std::atomic<int> mMostInFlight{0};
  std::atomic<int> mMeshCalls{0};
};

// Has no lock, so calls must not overlap; tests read and clear mCalls directly.
class RecordingShapesRequest final : public vrdx::ShapesRenderRequest {
public:
  void addMesh(const util::Mesh* mesh, const util::Material* material, const double* transform) override {
    RenderCall call;
    call.thread = std::this_thread::get_id();
    describe(call, mesh, material);
    copyTransform(call.transform, transform);
    mCalls.push_back(std::move(call));
  }
  std::vector<RenderCall> mCalls;
};

} // namespace vrdtest

#endif // VRD_TESTS_CORE_SHAPEVIEWS_RENDERREQUESTFAKES_H
