//===- tests/util/skeleton/RoofConcurrencyTest.cpp - Roofs on threads -----===//
#include "OffsetCorpus.h"

#include "util/FaceHoleMap.h"
#include "util/skeleton/SkeletonRoof.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

/// The roof's coordinates, corners and wall indices as bytes, or one marker
/// for null.
std::vector<unsigned char> roofBytes(const skeleton_corpus::OffsetCase& c, size_t i) {
  const util::Mesh source = skeleton_corpus::toMesh(c, 1.5);
  const auto type = static_cast<cgal::RoofType>(i % 4);
  std::vector<uint64_t> walls;
  const auto roof = cgal::createSkeletonRoof(source, util::FaceHoleMap(source.mHoles), 0, type, 20.0 + i % 50,
                                             i % 3 == 0, i % 2 == 0 ? 0.0 : 0.25, i % 5 == 0 ? 0.5 : 0.0, walls);
  if (!roof)
    return {0xFF};
  std::vector<unsigned char> bytes;
  auto add = [&](const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), p, p + size);
  };
  for (const auto& p : roof->mVertexCoords)
    add(&p, sizeof p);
  for (const auto& face : roof->mFaces) {
    add(face.mVertexIndices.data(), face.mVertexIndices.size() * sizeof(uint32_t));
    add(&face.mNormal, sizeof face.mNormal);
    bytes.push_back(0xFE);
  }
  add(walls.data(), walls.size() * sizeof(uint64_t));
  return bytes;
}

// Test that 8 threads roofing different faces at once get exactly what one
// thread gets: the kernel keeps no shared state.
TEST(RoofConcurrency, EightThreadsMatchOneThread) {
  const std::vector<skeleton_corpus::OffsetCase> corpus = skeleton_corpus::makeCorpus(160, 11);
  std::vector<std::vector<unsigned char>> alone;
  for (size_t i = 0; i < corpus.size(); ++i)
    alone.push_back(roofBytes(corpus[i], i));
  constexpr size_t kThreads = 8;
  std::vector<std::vector<unsigned char>> together(corpus.size());
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (size_t i = t; i < corpus.size(); i += kThreads)
        together[i] = roofBytes(corpus[i], i);
    });
  for (std::thread& thread : threads)
    thread.join();
  size_t roofs = 0;
  for (size_t i = 0; i < corpus.size(); ++i) {
    EXPECT_EQ(together[i], alone[i]) << corpus[i].mName;
    roofs += alone[i].size() > 1 ? 1 : 0;
  }
  EXPECT_GT(roofs, corpus.size() / 2);
}

} // namespace
