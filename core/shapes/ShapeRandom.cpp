//===- core/shapes/ShapeRandom.cpp - Normal draws of a shape's generator --===//
//
// scatter draws its points through these; the single-precision steps of
// the pair live in the generator, which also keeps the cached value.
//
//===----------------------------------------------------------------------===//
#include "core/shapes/Shape.h"

#include "util/RuntimeErrorST.h"

#include <cmath>

namespace {

/// Sizes up to this in magnitude leave no room for a draw.
constexpr double kFlatScopeSize = 1e-8;

} // namespace

double Shape::normalRand(double mean, double deviation) { return mRandom.normal(mean, deviation); }

double Shape::normalRandInScope(double size, double mean, double deviation) {
  if (std::fabs(size) <= kFlatScopeSize)
    return 0.0;
  const auto accepted = [size](double r) { return size > 0.0 ? r >= 0.0 && r <= size : r >= size && r <= 0.0; };
  double r = normalRand(mean, deviation);
  int32_t redraws = 0;
  while (!accepted(r)) {
    if (redraws == kNormalRedraws) {
      (void)normalRand(mean, deviation);
      throw util::RuntimeErrorST("normalRandInScope() : MAX_ITER reached, aborting!!");
    }
    r = normalRand(mean, deviation);
    ++redraws;
  }
  return r;
}
