//===- support/CleanupSequence.h - The content model's clean-up of a mesh --===//
#ifndef VRD_TESTS_SUPPORT_CLEANUPSEQUENCE_H
#define VRD_TESTS_SUPPORT_CLEANUPSEQUENCE_H

#include "util/Mesh.h"

namespace vrdtest {

/// Inconsistent faces, edge collapse (8e-4) and zero-angle removal (0.002
/// degrees) in rounds, hole repair, the zero-normal check, compaction.
/// Stopping as soon as one of the two changes nothing would keep the zero
/// angles of a mesh without short edges, so the rounds end when neither
/// changes anything. Answers whether they did so before \p maxRounds.
inline bool runContentCleanupSequence(util::Mesh& mesh, int maxRounds = 1000) {
  mesh.fixInconsistentFaces(false, false, nullptr, true);
  bool settled = false;
  for (int round = 0; round < maxRounds && !settled; ++round) {
    const uint64_t collapsed = mesh.removeZeroLengthEdges(8e-4);
    const uint64_t repaired = mesh.removeZeroAngles(0.002, nullptr);
    settled = collapsed == 0 && repaired == 0;
  }
  uint64_t illegal = 0, removed = 0, inverted = 0;
  mesh.fixHoles(illegal, removed, inverted, false, true);
  if (mesh.countZeroLengthNormals(1e-25) != 0)
    mesh.removeNormals();
  mesh.removeUnusedVertices();
  mesh.removeUnusedNormals();
  for (uint32_t k = 0; k < util::Mesh::kUVSetCount; ++k)
    mesh.removeUnusedUVs(k);
  mesh.invalidateCaches();
  return settled;
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_CLEANUPSEQUENCE_H
