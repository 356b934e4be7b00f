//===- tests/util/mesh/FaceIndexLayersTest.cpp - Per-corner index layers --===//
#include "util/MeshFace.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace {

using util::FaceIndexLayers;

// Twelve separate layers: what the packed blocks must always equal.
struct LayerModel {
  uint32_t count = 0;
  std::array<bool, 12> present{};
  std::array<std::vector<uint32_t>, 12> values;

  bool has(uint32_t k) const { return present[k] && count != 0; }
  bool anyPresent() const {
    for (bool p : present)
      if (p)
        return true;
    return false;
  }
  void clear() {
    count = 0;
    present.fill(false);
    for (auto& v : values)
      v.clear();
  }
  void resize(uint32_t n) {
    if (n == 0)
      return clear();
    for (uint32_t k = 0; k < 12; ++k)
      if (present[k])
        values[k].resize(n, 0);
    count = n;
  }
  void addLayer(uint32_t k, uint32_t n) {
    if (n == 0)
      return clear();
    if (!present[k]) {
      present[k] = true;
      values[k].assign(count, 0);
    }
    resize(n);
  }
  void removeLayer(uint32_t k) {
    if (!present[k])
      return;
    present[k] = false;
    values[k].clear();
    if (!anyPresent())
      clear();
  }
  void reverseLayer(uint32_t k, uint32_t a) {
    if (!has(k))
      return;
    const std::vector<uint32_t> in = values[k];
    for (uint32_t i = 0; i < count; ++i)
      values[k][i] = in[((int64_t(a) - i) % count + count) % count];
  }
  void rotate(uint32_t a) {
    for (uint32_t k = 0; k < 12; ++k) {
      if (!has(k))
        continue;
      const std::vector<uint32_t> in = values[k];
      for (uint32_t i = 0; i < count; ++i)
        values[k][(i + a) % count] = in[i];
    }
  }
  void eraseCorner(uint32_t i) {
    if (count == 0)
      return;
    for (uint32_t k = 0; k < 12; ++k)
      if (present[k])
        values[k].erase(values[k].begin() + i);
    if (--count == 0)
      clear();
  }
  void insertCornerFrom(const LayerModel& s, uint32_t i, uint32_t p) {
    const uint32_t m = count;
    bool inserted = false;
    for (uint32_t k = 0; k < 12; ++k) {
      if (s.has(k) && (present[k] || m == 0)) {
        if (!present[k]) {
          present[k] = true;
          values[k].assign(m, 0);
        }
        values[k].insert(values[k].begin() + p, s.values[k][i]);
        inserted = true;
      } else if (present[k]) {
        values[k].insert(values[k].begin() + p, 0);
        inserted = true;
      }
    }
    if (inserted)
      count = m + 1;
  }
  void insert(const LayerModel& s, uint32_t i) {
    const uint32_t m = count;
    bool grows = false;
    for (uint32_t k = 0; k < 12; ++k)
      grows = grows || has(k) || (s.has(k) && m == 0);
    if (!grows)
      return;
    for (uint32_t k = 0; k < 12; ++k) {
      if (s.has(k) && (has(k) || m == 0)) {
        present[k] = true;
        values[k].resize(m, 0);
        values[k].push_back(s.values[k][i]);
      } else if (has(k)) {
        values[k].push_back(0);
      }
    }
    count = m + 1;
  }
};

// The invariants of the packed form, and equality with the model.
void expectSame(const FaceIndexLayers& real, const LayerModel& model, const std::string& where) {
  ASSERT_EQ(real.mMask & ~0xFFFu, 0u) << where;
  ASSERT_EQ(real.mValues.size(), size_t(__builtin_popcount(real.mMask)) * real.mCount) << where;
  ASSERT_TRUE(real.mMask == 0 || real.mCount != 0) << where; // a layer implies values
  ASSERT_EQ(real.mCount, model.count) << where;
  for (uint32_t k = 0; k < 12; ++k) {
    ASSERT_EQ(((real.mMask >> k) & 1u) != 0, model.present[k]) << where << " layer " << k;
    if (!model.present[k])
      continue;
    const uint32_t start = uint32_t(__builtin_popcount(real.mMask & ((1u << k) - 1u))) * real.mCount;
    const std::vector<uint32_t> block(real.mValues.begin() + start, real.mValues.begin() + start + real.mCount);
    ASSERT_EQ(block, model.values[k]) << where << " layer " << k;
  }
}

// A random pair (real, model) with the same layers, for use as a source.
void randomLayers(std::mt19937& rng, FaceIndexLayers& real, LayerModel& model) {
  const uint32_t n = rng() % 5;
  for (int layers = rng() % 4; layers > 0; --layers) {
    const uint32_t k = rng() % 12;
    const uint32_t value = 100 + rng() % 50;
    real.fillLayer(k, n, value);
    model.addLayer(k, n);
    if (n != 0)
      model.values[k].assign(n, value);
  }
}

// Test random sequences of every layer operation against twelve separate
// vectors, checking the block layout after every step.
TEST(FaceIndexLayers, MatchesSeparateLayerModel) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    FaceIndexLayers real;
    LayerModel model;
    for (int step = 0; step < 60; ++step) {
      const uint32_t k = rng() % 12;
      const uint32_t op = rng() % 11;
      const uint32_t count = real.mCount;
      switch (op) {
      case 0: {
        const uint32_t n = rng() % 6;
        real.addLayer(k, n);
        model.addLayer(k, n);
        break;
      }
      case 1: {
        const uint32_t n = rng() % 6;
        real.resize(n);
        model.resize(n);
        break;
      }
      case 2: {
        const uint32_t n = rng() % 6, value = rng() % 1000;
        real.fillLayer(k, n, value);
        model.addLayer(k, n);
        if (n != 0)
          model.values[k].assign(n, value);
        break;
      }
      case 3: {
        const uint32_t n = rng() % 6;
        std::vector<uint32_t> values(n);
        for (uint32_t& v : values)
          v = rng() % 1000;
        real.setLayer(k, values.data(), n);
        model.addLayer(k, n);
        if (n != 0)
          model.values[k] = values;
        break;
      }
      case 4:
        real.removeLayer(k);
        model.removeLayer(k);
        break;
      case 5: {
        const uint32_t a = rng() % 3;
        real.reverseLayer(k, a);
        model.reverseLayer(k, a);
        break;
      }
      case 6: {
        const uint32_t a = rng() % 9;
        real.rotate(a);
        model.rotate(a);
        break;
      }
      case 7:
        if (count != 0) {
          const uint32_t i = rng() % count;
          real.eraseCorner(i);
          model.eraseCorner(i);
        }
        break;
      case 8:
      case 9: {
        FaceIndexLayers source;
        LayerModel sourceModel;
        randomLayers(rng, source, sourceModel);
        const uint32_t i = source.mCount == 0 ? 0 : rng() % source.mCount;
        if (op == 8) {
          const uint32_t p = rng() % (count + 1);
          real.insertCornerFrom(source, i, p);
          model.insertCornerFrom(sourceModel, i, p);
        } else {
          real.insert(source, i);
          model.insert(sourceModel, i);
        }
        break;
      }
      default: {
        // Values written through at() land in the right block.
        if (model.has(k)) {
          const uint32_t i = rng() % count, value = rng() % 1000;
          real.at(k, i) = value;
          model.values[k][i] = value;
        }
        break;
      }
      }
      expectSame(real, model,
                 "seed " + std::to_string(seed) + " step " + std::to_string(step) + " op " + std::to_string(op));
      if (::testing::Test::HasFatalFailure())
        return;
    }
  }
}

// Test the documented block cases.
TEST(FaceIndexLayers, DocumentedCases) {
  FaceIndexLayers layers;
  layers.addLayer(3, 4);
  EXPECT_EQ(layers.mMask, 0x008u);
  EXPECT_EQ(layers.mCount, 4u);
  EXPECT_EQ(layers.mValues, (util::IndexList{0, 0, 0, 0}));
  layers.fillLayer(3, 4, 7);
  layers.addLayer(0, 4);
  EXPECT_EQ(layers.mMask, 0x009u);
  EXPECT_EQ(layers.mValues, (util::IndexList{0, 0, 0, 0, 7, 7, 7, 7})); // layer 0 first
  layers.resize(0);
  EXPECT_EQ(layers.mMask, 0u);
  EXPECT_TRUE(layers.mValues.empty());

  layers.fillLayer(10, 4, 5);
  layers.addLayer(0, 4);
  EXPECT_EQ(layers.mValues.size(), 8u); // uv indices of set 0, then the four edge tag sets
  EXPECT_EQ(layers.blockStart(10), 4u);
  layers.removeLayer(0);
  layers.removeLayer(10);
  EXPECT_EQ(layers.mCount, 0u);
  EXPECT_EQ(layers.mMask, 0u);

  // Resizing a record without layers keeps the count alone.
  layers.resize(3);
  EXPECT_EQ(layers.mCount, 3u);
  EXPECT_EQ(layers.mMask, 0u);
  EXPECT_FALSE(layers.hasLayer(0));
}

// Test reverseIndices with both shifts.
TEST(FaceIndexLayers, ReverseIndices) {
  util::IndexList corners{0, 1, 2, 3};
  util::reverseIndices(corners, 1);
  EXPECT_EQ(corners, (util::IndexList{1, 0, 3, 2}));
  util::IndexList edges{0, 1, 2, 3};
  util::reverseIndices(edges, 0);
  EXPECT_EQ(edges, (util::IndexList{0, 3, 2, 1}));
  util::IndexList one{5};
  util::reverseIndices(one, 1);
  EXPECT_EQ(one, (util::IndexList{5}));
  util::IndexList none;
  util::reverseIndices(none, 1);
  EXPECT_TRUE(none.empty());
}

} // namespace
