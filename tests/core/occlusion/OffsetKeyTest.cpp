//===- core/occlusion/OffsetKeyTest.cpp - Shared offset directions --------===//
#include "core/occlusion/IntraOccluder.h"

#include "support/PythonOracle.h"
#include "support/TriangleMeshFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Builds the one mesh that the calls in a test share. The same object is passed each time, so only
// the scale can tell two requests apart.
std::shared_ptr<const util::TriangleMesh> unitCube() {
  return std::shared_ptr<const util::TriangleMesh>(
      vrdtest::toTriangleMesh(vrdtest::boxTriangles({0, 0, 0}, {1, 1, 1})));
}

// Scales {1, 2, 3} and {2, 4, 6} both have the ratios 1/2 and 1/3, so they must land on one list.
// {1, 3, 2} swaps the two ratios and must get its own.
TEST(OffsetKey, ScalesWithEqualRatiosShareOneList) {
  IntraOccluder occluder({0, 0, 0, 1, 1, 1});
  const auto cube = unitCube();
  const auto a = occluder.getOffsetDirections({1, 2, 3}, cube);
  const auto b = occluder.getOffsetDirections({2, 4, 6}, cube);
  const auto c = occluder.getOffsetDirections({1, 3, 2}, cube);
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(a->size(), cube->mPositions->size());
  // A vanishing scale gives no ratios and no directions.
  EXPECT_FALSE(occluder.getOffsetDirections({1, 0, 1}, cube));
  // 1e-13 is not zero, so this holds the check to a tolerance and not to a comparison with 0.
  EXPECT_FALSE(occluder.getOffsetDirections({1, 1e-13, 1}, cube));
}

TEST(OffsetKey, HashEqualsTheFnvOracleAndNegativeZeroIsZero) {
  VRD_REQUIRE_PYTHON();
  struct Row {
    uint64_t mAddress;
    double mXY, mXZ;
  };
  const Row rows[] = {{0x7f12345678a0ull, 50000, 33333}, {1, 0, -0.0}, {0xffffffffffffffffull, 100000, 1e300}};
  std::string input;
  // std::to_string keeps the sign of -0.0, so Python reads a negative zero and its d() has to fold
  // it into 0.0 before packing.
  for (const Row& row : rows)
    input += std::to_string(row.mAddress) + " " + std::to_string(row.mXY) + " " + std::to_string(row.mXZ) + "\n";
  // Python integers do not overflow, hence the 64-bit masks. Shifting two of the three hashes by
  // one bit, in opposite directions, keeps equal ratios from cancelling out in the XOR.
  const std::string script = R"PY(
import struct, sys
def fnv(data):
    h = 14695981039346656037
    for b in data:
        h ^= b
        h = (h * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h
def d(x):
    x = float(x)
    return struct.pack('<d', 0.0 if x == 0.0 else x)
out = []
for line in sys.stdin:
    a, xy, xz = line.split()
    h = (fnv(d(xy)) & ~(1 << 63)) ^ (fnv(struct.pack('<Q', int(a))) >> 1) ^ ((fnv(d(xz)) << 1) & 0xFFFFFFFFFFFFFFFF)
    out.append(str(h))
print(' '.join(out))
)PY";
  const std::string output = vrdtest::runPython(script, input);
  std::string expected;
  for (const Row& row : rows)
    expected += (expected.empty() ? "" : " ") + std::to_string(Occluder::hashOffsetKey(row.mAddress, row.mXY, row.mXZ));
  EXPECT_EQ(output, expected + "\n");
  EXPECT_EQ(Occluder::hashOffsetKey(5, -0.0, 7), Occluder::hashOffsetKey(5, 0.0, 7));
}

} // namespace
