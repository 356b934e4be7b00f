//===- tests/util/skeleton/ThreadedRuns.h - Kernel results on threads -----===//
#ifndef TESTS_UTIL_SKELETON_THREADEDRUNS_H
#define TESTS_UTIL_SKELETON_THREADEDRUNS_H

#include "util/Mesh.h"

#include <thread>
#include <vector>

namespace skeleton_threads {

using Bytes = std::vector<unsigned char>;

/// A result's coordinates, corners, normals and hole list as bytes, or one
/// marker for null.
inline Bytes meshBytes(const util::Mesh* mesh) {
  if (mesh == nullptr)
    return {0xFF};
  Bytes bytes;
  auto add = [&](const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), p, p + size);
  };
  for (const auto& p : mesh->mVertexCoords)
    add(&p, sizeof p);
  for (const auto& face : mesh->mFaces) {
    add(face.mVertexIndices.data(), face.mVertexIndices.size() * sizeof(uint32_t));
    add(&face.mNormal, sizeof face.mNormal);
    bytes.push_back(0xFE);
  }
  add(mesh->mHoles.data(), mesh->mHoles.size() * sizeof(uint32_t));
  return bytes;
}

/// run(i) for i below \p count, spread over \p threads threads at once.
template <typename Run> std::vector<Bytes> runTogether(size_t count, size_t threads, const Run& run) {
  std::vector<Bytes> results(count);
  std::vector<std::thread> workers;
  for (size_t t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      for (size_t i = t; i < count; i += threads)
        results[i] = run(i);
    });
  for (std::thread& worker : workers)
    worker.join();
  return results;
}

} // namespace skeleton_threads

#endif // TESTS_UTIL_SKELETON_THREADEDRUNS_H
