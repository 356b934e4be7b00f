//===- tests/core/encodeprep/AddressTableTest.cpp - Values by address ----===//
#include "core/encodeprep/AddressTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using NamesByAddress = vrdx::AddressTable<int, std::string>;

// Test that the table answers as an ordered map of the same keys through
// random assignments (new keys, replaced values, the null key) over several
// growths and clears, and that held values never move while held.
TEST(AddressTable, AnswersAsAMapThroughGrowthAndClears) {
  // Keys from one array: neighbours differ only in their low address bits.
  std::vector<int> objects(3000);
  std::mt19937 random(5);
  for (int round = 0; round < 3; ++round) {
    NamesByAddress table;
    std::map<const int*, std::string> expected;
    std::map<const int*, const std::string*> addresses;
    const size_t keys = round == 0 ? 10 : 1500 * round;
    for (int step = 0; step < 4000; ++step) {
      const size_t pick = random() % (keys + 1);
      const int* key = pick == keys ? nullptr : &objects[pick];
      const std::string value = std::to_string(step);
      std::string& held = table.assign(key, value);
      EXPECT_EQ(held, value);
      if (addresses.count(key) != 0) {
        EXPECT_EQ(addresses[key], &held) << step;
      }
      addresses[key] = &held;
      expected[key] = value;
    }
    EXPECT_EQ(table.size(), expected.size());
    for (size_t k = 0; k <= keys; ++k) {
      const int* key = k == keys ? nullptr : &objects[k];
      const auto found = expected.find(key);
      const std::string* value = table.find(key);
      if (found == expected.end()) {
        EXPECT_EQ(value, nullptr) << k;
      } else {
        ASSERT_NE(value, nullptr) << k;
        EXPECT_EQ(*value, found->second) << k;
        EXPECT_EQ(value, addresses[key]) << k;
      }
    }
    // Cleared, it holds nothing, and fills again.
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find(nullptr), nullptr);
    for (size_t k = 0; k < keys; ++k)
      EXPECT_EQ(table.find(&objects[k]), nullptr) << k;
    table.assign(&objects[1], "again");
    ASSERT_NE(table.find(&objects[1]), nullptr);
    EXPECT_EQ(*table.find(&objects[1]), "again");
    EXPECT_EQ(table.find(&objects[0]), nullptr);
  }
}

} // namespace
