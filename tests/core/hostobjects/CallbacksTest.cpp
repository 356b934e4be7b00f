//===- tests/core/hostobjects/CallbacksTest.cpp - Default callback bodies -===//
#include "vrd/Callbacks.h"

#include "core/entrypoints/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double C = 40075016.68557849;

double coord(int selector, double x, double y, double z, vrd::Status* stat) {
  vrdtest::NullCallbacks callbacks;
  return callbacks.srlGetCoord(7, static_cast<vrd::Callbacks::CoordSelector>(selector), x, y, z, stat);
}

// Test the default coordinate answers per selector, with status 0.
TEST(Callbacks, SrlGetCoordDefaultTable) {
  struct Case {
    int selector;
    double x, y, z;
    double expected;
  };
  const Case cases[] = {
      {0, 12.5, 3.0, -4.0, 12.5},          {1, 12.5, 3.0, -4.0, 4.0}, {1, 12.5, 3.0, 4.0, -4.0},
      {2, 0.0, 0.0, -C / 8, 45.0},         {3, C / 2, 0.0, 0.0, 0.0}, // 180 modulo 180
      {3, -3.0 * C / 8, 0.0, 0.0, -135.0},                            // the remainder keeps the dividend's sign
      {2, 0.0, 0.0, C / 2, -0.0},                                     // -180 modulo 90
      {2, 0.0, 0.0, -3.0 * C / 8, 45.0},                              // 135 modulo 90
      {4, 12.5, 3.0, -4.0, 3.0},           {5, 12.5, 3.0, -4.0, 0.0}, {6, 12.5, 3.0, -4.0, 0.0},
      {7, 12.5, 3.0, -4.0, 0.0},
  };
  for (const Case& c : cases) {
    vrd::Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
    EXPECT_DOUBLE_EQ(c.expected, coord(c.selector, c.x, c.y, c.z, &stat)) << c.selector << " " << c.x << " " << c.z;
    EXPECT_EQ(vrd::STATUS_OK, stat) << c.selector;
  }
}

// Test that selectors outside 0-7 answer 0.0 with status 1.
TEST(Callbacks, SrlGetCoordUnknownSelector) {
  for (int selector : {8, -1, 1000}) {
    vrd::Status stat = vrd::STATUS_OK;
    EXPECT_EQ(0.0, coord(selector, 1.0, 2.0, 3.0, &stat)) << selector;
    EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, stat) << selector;
  }
}

// Test that a null status pointer is accepted for valid and invalid
// selectors.
TEST(Callbacks, SrlGetCoordWithoutStatus) {
  EXPECT_EQ(-3.0, coord(1, 1.0, 2.0, 3.0, nullptr));
  EXPECT_EQ(0.0, coord(8, 1.0, 2.0, 3.0, nullptr));
}

// Test that the default progress answer continues.
TEST(Callbacks, ProgressDefaultContinues) {
  vrdtest::NullCallbacks callbacks;
  EXPECT_EQ(vrd::Callbacks::CONTINUE, callbacks.progress(50.0f));
}

} // namespace
