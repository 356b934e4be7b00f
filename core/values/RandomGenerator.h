//===- core/values/RandomGenerator.h - The rule language's generator ------===//
#ifndef VRD_CORE_VALUES_RANDOMGENERATOR_H
#define VRD_CORE_VALUES_RANDOMGENERATOR_H

#include <cstdint>

/// The linear congruential generator behind every random number of a
/// derivation: one per shape, one per attribute initialiser. A plain value,
/// copied with the record that holds it and never locked: only the thread
/// that owns the record draws from it.
///
/// With a = 4096, c = 150889 and a state below m = 714025, a × state + c stays
/// below 2^32, so the 32-bit draw never wraps.
class RandomGenerator {
public:
  static constexpr uint32_t DEFAULT_SEED = 1234;
  static constexpr uint32_t MODULUS = 714025;
  static constexpr uint32_t MULTIPLIER = 4096;
  static constexpr uint32_t INCREMENT = 150889;

  /// seed = s mod m; the state restarts there.
  void seed(uint32_t s);
  /// Advances the state and answers it.
  uint32_t next();
  /// The next state divided by m − 1 in single precision, in [0, 1].
  double uniform();
  /// Advances once and answers the seed of a successor shape.
  uint32_t childSeed();
  /// A seed for shapes an operation makes, without advancing.
  uint32_t derivedSeed() const;
  /// A normal deviate (polar method); every second call answers the spare
  /// deviate of the call before.
  double normal(double mean, double sigma);

  uint32_t mSeed = DEFAULT_SEED;
  uint32_t mState = DEFAULT_SEED;
  uint32_t mModulus = MODULUS;
  uint32_t mMultiplier = MULTIPLIER;
  uint32_t mIncrement = INCREMENT;
  int32_t mHasSpare = 0;
  double mSpare = 0.0;
};

#endif // VRD_CORE_VALUES_RANDOMGENERATOR_H
