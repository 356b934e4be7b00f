//===- core/builtins/RandomNumbers.h - rand and p -------------------------===//
//
// Inside a shape's rule the draws come from the shape's generator. While the
// attribute initialiser runs, each attribute initialiser draws from its own
// generator, so an attribute's random default does not depend on the order
// in which the attributes are evaluated. Arguments are neither ordered nor
// clamped. Nothing throws.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_BUILTINS_RANDOMNUMBERS_H
#define VRD_CORE_BUILTINS_RANDOMNUMBERS_H

#include "core/builtins/RandomSource.h"

namespace GC {

/// The generator the next draw of rand or p takes.
RandomGenerator& chooseRandomGenerator(RandomSource& source);

/// u, one uniform draw in [0, 1].
double rand(RandomSource& source);
/// u × max.
double rand(RandomSource& source, double max);
/// u × (max − min) + min.
double rand(RandomSource& source, double min, double max);
/// probability > u.
bool p(RandomSource& source, double probability);

} // namespace GC

#endif // VRD_CORE_BUILTINS_RANDOMNUMBERS_H
