//===- codecs/lerc/BitMaskTest.cpp - Validity mask of a LERC grid ---------===//
#include "codecs/lerc/BitMask.h"

#include <gtest/gtest.h>

namespace {

using LercNS::BitMask;

// Test that pixel k is bit 0x80 >> (k % 8) of byte k / 8 and that padding bits
// of the last byte are not counted.
TEST(BitMask, BitOrderAndCountIgnorePadding) {
  BitMask mask;
  ASSERT_TRUE(mask.setSize(3, 3));
  mask.setAllValid();
  EXPECT_EQ(mask.countValid(), 9);
  mask.setAllInvalid();
  mask.setValid(0);
  mask.setValid(9);
  EXPECT_EQ(mask.bits()[0], 0x80);
  EXPECT_EQ(mask.bits()[1], 0x40);
  EXPECT_EQ(mask.countValid(), 1) << "bit 9 is padding of a 9-pixel grid";
  EXPECT_TRUE(mask.isValid(0));
  mask.setInvalid(0);
  EXPECT_FALSE(mask.isValid(0));
}

// Test that sizes whose pixel count does not fit 32 bits, and negative sizes,
// are refused without allocating, and that an unchanged size keeps the bytes.
TEST(BitMask, SetSizeRefusesOverflowAndKeepsBytesOfTheSameSize) {
  BitMask mask;
  EXPECT_FALSE(mask.setSize(65536, 65536));
  EXPECT_FALSE(mask.setSize(-1, 4));
  ASSERT_TRUE(mask.setSize(4, 4));
  mask.setAllInvalid();
  mask.setValid(5);
  ASSERT_TRUE(mask.setSize(4, 4));
  EXPECT_TRUE(mask.isValid(5));
  BitMask copy;
  copy = mask;
  EXPECT_EQ(copy.getWidth(), 4);
  EXPECT_EQ(copy.countValid(), 1);
  mask.clear();
  EXPECT_EQ(mask.getWidth(), 0);
  EXPECT_EQ(mask.bits(), nullptr);
}

} // namespace
