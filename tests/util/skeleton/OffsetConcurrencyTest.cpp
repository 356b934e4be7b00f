//===- tests/util/skeleton/OffsetConcurrencyTest.cpp - Offsets on threads --===//
#include "OffsetCorpus.h"

#include "util/FaceHoleMap.h"
#include "util/skeleton/OffsetMesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

/// The result's coordinates and corners as bytes, or one marker for null.
std::vector<unsigned char> resultBytes(const util::Mesh* mesh) {
  std::vector<unsigned char> bytes;
  if (mesh == nullptr)
    return {0xFF};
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

std::vector<unsigned char> offsetBytes(const skeleton_corpus::OffsetCase& c) {
  const util::Mesh source = skeleton_corpus::toMesh(c, 3.5);
  const auto out = cgal::createOffsetMesh(source, util::FaceHoleMap(source.mHoles), 0, c.mDistance);
  return resultBytes(out.get());
}

// Test that 8 threads offsetting different faces at once get exactly what
// one thread gets: CGAL keeps no shared state in our use.
TEST(OffsetConcurrency, EightThreadsMatchOneThread) {
  const std::vector<skeleton_corpus::OffsetCase> corpus = skeleton_corpus::makeCorpus(160, 7);
  std::vector<std::vector<unsigned char>> alone;
  for (const auto& c : corpus)
    alone.push_back(offsetBytes(c));
  constexpr size_t kThreads = 8;
  std::vector<std::vector<unsigned char>> together(corpus.size());
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (size_t i = t; i < corpus.size(); i += kThreads)
        together[i] = offsetBytes(corpus[i]);
    });
  for (std::thread& thread : threads)
    thread.join();
  for (size_t i = 0; i < corpus.size(); ++i)
    EXPECT_EQ(together[i], alone[i]) << corpus[i].mName;
}

} // namespace
