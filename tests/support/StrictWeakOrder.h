//===- support/StrictWeakOrder.h - Checking an order over samples ---------===//
#ifndef VRD_TESTS_SUPPORT_STRICTWEAKORDER_H
#define VRD_TESTS_SUPPORT_STRICTWEAKORDER_H

#include <gtest/gtest.h>

#include <vector>

namespace vrdtest {

/// Checks that \p less is a strict weak order over \p items whose
/// equivalence is \p equal (irreflexive, asymmetric, transitive) and that it
/// follows \p hash wherever two hashes differ.
template <typename T, typename Less, typename Equal, typename Hash>
void expectStrictWeakOrder(const std::vector<T>& items, Less less, Equal equal, Hash hash) {
  for (const T& a : items) {
    EXPECT_FALSE(less(a, a));
    for (const T& b : items) {
      EXPECT_FALSE(less(a, b) && less(b, a));
      EXPECT_EQ(equal(a, b), !less(a, b) && !less(b, a));
      if (hash(a) != hash(b)) {
        EXPECT_EQ(hash(a) < hash(b), less(a, b));
      }
      for (const T& c : items) {
        if (less(a, b) && less(b, c)) {
          EXPECT_TRUE(less(a, c));
        }
      }
    }
  }
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_STRICTWEAKORDER_H
