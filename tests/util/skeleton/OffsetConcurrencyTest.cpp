//===- tests/util/skeleton/OffsetConcurrencyTest.cpp - Offsets on threads --===//
#include "OffsetCorpus.h"
#include "ThreadedRuns.h"

#include "util/FaceHoleMap.h"
#include "util/skeleton/OffsetMesh.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using skeleton_threads::Bytes;

Bytes offsetBytes(const skeleton_corpus::OffsetCase& c) {
  const util::Mesh source = skeleton_corpus::toMesh(c, 3.5);
  const auto out = cgal::createOffsetMesh(source, util::FaceHoleMap(source.mHoles), 0, c.mDistance);
  return skeleton_threads::meshBytes(out.get());
}

// Test that 8 threads offsetting different faces at once get exactly what
// one thread gets: CGAL keeps no shared state in our use.
TEST(OffsetConcurrency, EightThreadsMatchOneThread) {
  const std::vector<skeleton_corpus::OffsetCase> corpus = skeleton_corpus::makeCorpus(160, 7);
  std::vector<Bytes> alone;
  for (const auto& c : corpus)
    alone.push_back(offsetBytes(c));
  const std::vector<Bytes> together =
      skeleton_threads::runTogether(corpus.size(), 8, [&](size_t i) { return offsetBytes(corpus[i]); });
  for (size_t i = 0; i < corpus.size(); ++i)
    EXPECT_EQ(together[i], alone[i]) << corpus[i].mName;
}

} // namespace
