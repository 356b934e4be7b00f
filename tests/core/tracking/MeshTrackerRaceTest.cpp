//===- core/tracking/MeshTrackerRaceTest.cpp ------------------------------===//
#include "core/tracking/MeshTracker.h"

#include "support/MeshFixtures.h"
#include "support/RunTogether.h"

#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/mesh/SplitSlabRecord.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

using Vec = util::Vector3<double>;

/// Counts its own destruction.
class CountingTracker : public MeshTracker {
public:
  CountingTracker(const SplitSlabRecord& record, std::atomic<int>& destroyed)
      : MeshTracker(record), mDestroyed(destroyed) {}
  ~CountingTracker() override { ++mDestroyed; }

private:
  // The counter must outlive the tracker; in the test it is declared before the holders, so it is
  // destroyed after them.
  std::atomic<int>& mDestroyed;
};

// Test that sixteen holders of one tracker writing their own positions at
// once each end with a private tracker holding exactly their positions, and
// that the shared tracker is deleted exactly once.
TEST(MeshTrackerRace, HoldersWritingAtOnceGetPrivateCopies) {
  constexpr size_t kThreads = 16;
  util::Mesh mesh = vrdtest::polygonMesh({Vec(0, 0, 0), Vec(1, 0, 0), Vec(1, 1, 0), Vec(0, 1, 0)});
  // Reversed on purpose: mesh vertex 0 belongs to tracker vertex 3, so ignoring the layer would
  // give wrong positions.
  mesh.setVertexLayer(0, util::IndexList{3, 2, 1, 0});
  SplitSlabRecord record;
  record.mSourceIndices = {0};
  record.mVertexMaps = {util::IndexList{0, 1, 2, 3}};
  record.mFaceIndices = {util::IndexList{0}};

  for (int round = 0; round < 20; ++round) {
    std::atomic<int> destroyed{0};
    // The temporary pointer is gone after this statement, leaving one tracker with a count of 16.
    std::vector<MeshTrackerPtr> holders(kThreads, MeshTrackerPtr(new CountingTracker(record, destroyed)));
    std::vector<const MeshTracker*> held(kThreads);
    std::vector<uint32_t> counts(kThreads);
    // Not bool: vector<bool> packs its elements into shared words, so threads writing neighbouring
    // ones would race.
    std::vector<char> positionsRight(kThreads, 0);
    std::atomic<size_t> written{0};
    vrdtest::runTogether(kThreads, [&](size_t i) {
      util::Matrix<double> move;
      // Each thread moves by its own offset: thread 3 takes (1, 1, 0) to (4, -5, 0), so a write
      // into another thread's tracker shows.
      move[12] = double(i);
      move[13] = -2.0 * double(i);
      MeshTracker::transformMeshVertices(holders[i], 0, mesh, move);
      // Everybody holds a tracker until every write is done.
      ++written;
      // Without this wait, an early thread could free its tracker and a later copy reuse the
      // address, making two entries of held equal.
      while (written.load() < kThreads)
        std::this_thread::yield();
      held[i] = holders[i].get();
      counts[i] = holders[i]->mRefCount.load();
      bool right = true;
      const auto& infos = holders[i]->mMeshInfos[0].mComponentTracker->mVertexInfos;
      for (uint32_t v = 0; v < 4; ++v) {
        const Vec& p = mesh.mVertexCoords[v];
        right = right && infos[mesh.mVertexLayers[0][v]].mPosition == Vec(p.x + double(i), p.y - 2.0 * double(i), p.z);
      }
      positionsRight[i] = right;
      // The vector outlives the checks below, so the reference has to be dropped here for the
      // deletion to be counted.
      holders[i].reset();
    });
    SCOPED_TRACE(round);
    EXPECT_EQ(1, destroyed.load());
    // The trackers are already released, so the pointers are compared as addresses and not
    // dereferenced.
    EXPECT_EQ(kThreads, std::set<const MeshTracker*>(held.begin(), held.end()).size());
    for (size_t i = 0; i < kThreads; ++i) {
      EXPECT_EQ(1u, counts[i]) << "thread " << i;
      EXPECT_TRUE(positionsRight[i]) << "thread " << i;
    }
  }
}

} // namespace
