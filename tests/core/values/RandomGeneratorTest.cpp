//===- tests/core/values/RandomGeneratorTest.cpp - The rule generator -----===//
#include "core/values/RandomGenerator.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

RandomGenerator generatorAt(uint32_t state) {
  RandomGenerator g;
  g.mState = state;
  return g;
}

std::string bitsOf(double x) {
  uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return std::to_string(bits);
}

// Test that a fresh generator starts at 1234 and steps through the known states.
TEST(RandomGenerator, FreshStatesAndFirstUniform) {
  RandomGenerator g;
  EXPECT_EQ(1234u, g.mSeed);
  EXPECT_EQ(1234u, g.mState);
  EXPECT_EQ(207178u, g.next());
  EXPECT_EQ(490277u, g.next());
  EXPECT_EQ(487181u, g.next());

  RandomGenerator fresh;
  EXPECT_EQ(0.2901555001735687, fresh.uniform());
  EXPECT_EQ(207178u, fresh.mState);
  EXPECT_EQ(1234u, fresh.mSeed);
}

// Test the ends of the state range: both bounds of uniform are reachable.
TEST(RandomGenerator, StateRangeEnds) {
  EXPECT_EQ(150889u, generatorAt(0).next());
  EXPECT_EQ(146793u, generatorAt(714024).next());

  // uniform draws before dividing: these states step to 0 and to 714024
  RandomGenerator toZero = generatorAt(636066);
  EXPECT_EQ(0.0, toZero.uniform());
  EXPECT_EQ(0u, toZero.mState);
  RandomGenerator toTop = generatorAt(238785);
  EXPECT_EQ(1.0, toTop.uniform());
  EXPECT_EQ(714024u, toTop.mState);
}

// Test the seeding rules: seed reduces, childSeed advances once, derivedSeed wraps in 32 bits and advances nothing.
TEST(RandomGenerator, Seeds) {
  RandomGenerator g;
  g.seed(714025u + 5u);
  EXPECT_EQ(5u, g.mSeed);
  EXPECT_EQ(5u, g.mState);
  g.seed(4294967295u);
  EXPECT_EQ(106920u, g.mSeed);

  RandomGenerator parent;
  EXPECT_EQ(395357u, parent.childSeed());
  EXPECT_EQ(207178u, parent.mState);

  RandomGenerator fresh;
  EXPECT_EQ(33155u, fresh.derivedSeed());
  EXPECT_EQ(1234u, fresh.mState);
  // 16807 × 714024 + 42 needs 34 bits; unwrapped it would give 697260
  EXPECT_EQ(483418u, generatorAt(714024).derivedSeed());
}

// Test that normal deviates equal a single-precision python model bit for bit
// (the model takes the C library's logf: two of these deviates differ with a
// correctly rounded logarithm),
// and that every second call answers the spare without drawing.
TEST(RandomGenerator, NormalMatchesPythonModel) {
  VRD_REQUIRE_PYTHON();
  const uint32_t seeds[] = {1234, 0, 714024, 99991, 4242};
  std::ostringstream ours;
  for (const uint32_t seed : seeds) {
    RandomGenerator g;
    g.seed(seed);
    for (int i = 0; i < 2000; ++i) {
      const double mean = (i % 3) * 1.5;
      const double sigma = 0.25 + (i % 5);
      const uint32_t before = g.mState;
      const bool spareWaiting = g.mHasSpare != 0;
      ours << bitsOf(g.normal(mean, sigma)) << '\n';
      ASSERT_EQ(spareWaiting, i % 2 == 1);
      if (spareWaiting) {
        ASSERT_EQ(before, g.mState);
      }
    }
  }
  const std::string model = R"(
import ctypes, math, struct
# The C library's logf, as the generator takes it: a float log is not always
# the correctly rounded double log.
libm = ctypes.CDLL('libm.so.6')
libm.logf.restype, libm.logf.argtypes = ctypes.c_float, [ctypes.c_float]
def f32(x): return struct.unpack('<f', struct.pack('<f', x))[0]
def bits(x): return struct.unpack('<Q', struct.pack('<d', x))[0]
M, A, C = 714025, 4096, 150889
for seed in (1234, 0, 714024, 99991, 4242):
    state, spare, has = seed % M, 0.0, False
    for i in range(2000):
        mean, sigma = (i % 3) * 1.5, 0.25 + (i % 5)
        if has:
            has = False
            print(bits(mean + sigma * spare))
            continue
        r = f32(float(M - 1))
        while True:
            u1 = (A * state + C) % M
            u2 = (A * u1 + C) % M
            state = u2
            t1 = f32(f32(f32(2.0 * u1) / r) - 1.0)
            t2 = f32(f32(f32(2.0 * u2) / r) - 1.0)
            w = f32(f32(t1 * t1) + f32(t2 * t2))
            if w < 1.0 and w != 0.0:
                break
        f = f32(math.sqrt(-2.0 * libm.logf(w) / w))
        spare, has = f32(f * t1), True
        print(bits(mean + sigma * t2 * f))
)";
  EXPECT_EQ(vrdtest::runPython(model), ours.str());
}

} // namespace
