//===- util/polygon/PolygonRandom.h - Reproducible perturbation draws -----===//
#ifndef UTIL_POLYGON_POLYGONRANDOM_H
#define UTIL_POLYGON_POLYGONRANDOM_H

#include <cstdint>

namespace util {

/// The linear congruential generator of the 2D perturbations, started from
/// the same seed for every call so that equal input gives equal output.
class PolygonRandom {
public:
  uint32_t next() {
    mState = (mState * 4096u + 150889u) % 714025u;
    return mState;
  }
  /// The next draw as a fraction in [0, 1], divided in single precision.
  float fraction() { return static_cast<float>(next()) / static_cast<float>(714025u - 1u); }

private:
  uint32_t mState = 1234;
};

} // namespace util

#endif // UTIL_POLYGON_POLYGONRANDOM_H
