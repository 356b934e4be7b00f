//===- tests/util/skeleton/RoofConcurrencyTest.cpp - Roofs on threads -----===//
#include "OffsetCorpus.h"
#include "ThreadedRuns.h"

#include "util/FaceHoleMap.h"
#include "util/skeleton/SkeletonRoof.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using skeleton_threads::Bytes;

/// The roof of case i (type, slope or height and overhangs varying with i)
/// as bytes, its gable wall indices after the mesh.
Bytes roofBytes(const skeleton_corpus::OffsetCase& c, size_t i) {
  const util::Mesh source = skeleton_corpus::toMesh(c, 1.5);
  const auto type = static_cast<cgal::RoofType>(i % 4);
  std::vector<uint64_t> walls;
  const auto roof =
      cgal::createSkeletonRoof(source, util::FaceHoleMap(source.mHoles), 0, type, 20.0 + static_cast<double>(i % 50),
                               i % 3 == 0, i % 2 == 0 ? 0.0 : 0.25, i % 5 == 0 ? 0.5 : 0.0, walls);
  Bytes bytes = skeleton_threads::meshBytes(roof.get());
  const auto* p = reinterpret_cast<const unsigned char*>(walls.data());
  bytes.insert(bytes.end(), p, p + walls.size() * sizeof(uint64_t));
  return bytes;
}

// Test that 8 threads roofing different faces at once get exactly what one
// thread gets: the kernel keeps no shared state.
TEST(RoofConcurrency, EightThreadsMatchOneThread) {
  const std::vector<skeleton_corpus::OffsetCase> corpus = skeleton_corpus::makeCorpus(160, 11);
  std::vector<Bytes> alone;
  for (size_t i = 0; i < corpus.size(); ++i)
    alone.push_back(roofBytes(corpus[i], i));
  const std::vector<Bytes> together =
      skeleton_threads::runTogether(corpus.size(), 8, [&](size_t i) { return roofBytes(corpus[i], i); });
  size_t roofs = 0;
  for (size_t i = 0; i < corpus.size(); ++i) {
    EXPECT_EQ(together[i], alone[i]) << corpus[i].mName;
    roofs += alone[i].size() > 1 ? 1 : 0;
  }
  EXPECT_GT(roofs, corpus.size() / 2);
}

} // namespace
