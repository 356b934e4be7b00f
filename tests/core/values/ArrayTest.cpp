//===- tests/core/values/ArrayTest.cpp - Array shape and size limit -------===//
#include "core/values/Array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

std::shared_ptr<std::vector<double>> iota(std::size_t n) {
  auto v = std::make_shared<std::vector<double>>();
  for (std::size_t i = 0; i < n; ++i)
    v->push_back(static_cast<double>(i));
  return v;
}

std::string sizeError(std::uint64_t count, std::uint64_t limit) {
  try {
    GC::checkArraySize(count, limit);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

// Test that an empty vector gives row count 0 whatever count it was given.
TEST(Array, EmptyVectorHasNoRows) {
  const auto a = GC::makeArray(std::make_shared<std::vector<double>>(), 3);
  EXPECT_EQ(0u, a->rows());
  EXPECT_EQ(0u, a->columns());
  EXPECT_EQ(0u, a->size());
  const GC::FloatArray b;
  EXPECT_EQ(0u, b.rows());
  EXPECT_EQ(0u, b.size());
}

// Test that a 2-row array of 6 elements has 3 columns and row-major access.
TEST(Array, RowsAndColumnsIndexRowMajor) {
  const auto a = GC::makeArray(iota(6), 2);
  EXPECT_EQ(2u, a->rows());
  EXPECT_EQ(3u, a->columns());
  EXPECT_EQ(3.0, a->at(1, 0));
  EXPECT_EQ(5.0, a->at(1, 2));
  EXPECT_EQ(2.0, a->at(0, 2));
}

// Test that a row count that is 0 or no divisor of the size becomes 1 row.
TEST(Array, RowCountThatDoesNotDivideBecomesOneRow) {
  for (std::uint64_t rows :
       {std::uint64_t(0), std::uint64_t(4), std::uint64_t(7), std::numeric_limits<std::uint64_t>::max()}) {
    const auto a = GC::makeArray(iota(6), rows);
    EXPECT_EQ(1u, a->rows()) << rows;
    EXPECT_EQ(6u, a->columns()) << rows;
    EXPECT_EQ(L"(6)[0,1,2,3,4,5]", *a->toString()) << rows;
  }
  const auto b = GC::makeArray(iota(6), 3);
  EXPECT_EQ(3u, b->rows());
  EXPECT_EQ(2u, b->columns());
}

// Test that arrays built from one vector share it instead of copying.
TEST(Array, ArraysFromOneVectorShareIt) {
  const auto v = iota(4);
  const auto a = GC::makeArray(v, 1);
  const auto b = GC::makeArray(v, 2);
  EXPECT_EQ(v.get(), a->sharedElements().get());
  EXPECT_EQ(a->sharedElements(), b->sharedElements());
  EXPECT_EQ(&a->elements(), &b->elements());
}

// Test that the size check passes at the limit, throws above it, and treats limits <= 0 as 0.
TEST(Array, CheckArraySizeThrowsAboveTheLimit) {
  EXPECT_NO_THROW(GC::checkArraySize(100000, GC::arraySizeLimit(100000)));
  EXPECT_EQ("Array size 100001 exceeds maximum size 100000", sizeError(100001, GC::arraySizeLimit(100000)));
  for (std::int32_t setting : {0, -5, std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_EQ(0u, GC::arraySizeLimit(setting));
    EXPECT_EQ("Array size 1 exceeds maximum size 0", sizeError(1, GC::arraySizeLimit(setting)));
    EXPECT_NO_THROW(GC::checkArraySize(0, GC::arraySizeLimit(setting)));
  }
  EXPECT_EQ("Array size 18446744073709551615 exceeds maximum size 2147483647",
            sizeError(std::numeric_limits<std::uint64_t>::max(), GC::arraySizeLimit(2147483647)));
}

// Test that checkDimensions compares rows and columns across element types.
TEST(Array, CheckDimensionsNamesBothShapes) {
  const auto a = GC::makeArray(iota(4), 2);
  const auto b = GC::makeArray(std::make_shared<std::vector<unsigned char>>(4, 1), 1);
  try {
    GC::checkDimensions(*a, *b);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("Array dimensions do not match: (2x2) vs. (1x4)", e.what());
  }
  EXPECT_NO_THROW(GC::checkDimensions(*a, *GC::makeArray(iota(4), 2)));
}

} // namespace
