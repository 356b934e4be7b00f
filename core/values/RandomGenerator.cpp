//===- core/values/RandomGenerator.cpp - The rule language's generator ----===//
#include "core/values/RandomGenerator.h"

#include <cmath>

void RandomGenerator::seed(uint32_t s) {
  mSeed = s % mModulus;
  mState = mSeed;
}

uint32_t RandomGenerator::next() {
  mState = (mMultiplier * mState + mIncrement) % mModulus;
  return mState;
}

// Rule files see these numbers; their single-precision rounding is part of
// every generated model, so the float steps must stay float.
double RandomGenerator::uniform() {
  const float quotient = static_cast<float>(next()) / static_cast<float>(mModulus - 1);
  return static_cast<double>(quotient);
}

uint32_t RandomGenerator::childSeed() {
  return (next() + 188179u) % MODULUS;
}

uint32_t RandomGenerator::derivedSeed() const {
  // The product wraps in 32 bits for large states; seeds depend on that.
  return (16807u * mState + 42u) % MODULUS;
}

double RandomGenerator::normal(double mean, double sigma) {
  if (mHasSpare != 0) {
    mHasSpare = 0;
    return mean + sigma * mSpare;
  }
  const float range = static_cast<float>(mModulus - 1);
  float t1 = 0.0f;
  float t2 = 0.0f;
  float w = 0.0f;
  do {
    const uint32_t u1 = next();
    const uint32_t u2 = next();
    t1 = 2.0f * static_cast<float>(u1) / range - 1.0f;
    t2 = 2.0f * static_cast<float>(u2) / range - 1.0f;
    w = t1 * t1 + t2 * t2;
  } while (w >= 1.0f || w == 0.0f);
  const float logW = logf(w);
  const float f = static_cast<float>(std::sqrt(-2.0 * static_cast<double>(logW) / static_cast<double>(w)));
  mSpare = static_cast<double>(f * t1);
  mHasSpare = 1;
  return mean + sigma * static_cast<double>(t2) * static_cast<double>(f);
}
