//===- core/builtins/RandomNumbers.cpp - rand and p -----------------------===//
#include "core/builtins/RandomNumbers.h"

namespace GC {

RandomSource::~RandomSource() = default;

static const wchar_t* const kAttributeInitialiserName = L"_$init";

// Frame 0 is the outermost call and the last frame the innermost.
RandomGenerator& chooseRandomGenerator(RandomSource& source) {
  const size_t frames = source.getFrameCount();
  // The frame count is tested before frame 0 is read, so an empty stack is not indexed.
  if (source.isRunningShapeRule() || frames < 2 || source.getFrameMethod(0).mName != kAttributeInitialiserName)
    return source.getShapeGenerator();
  // The attribute is the innermost frame whose method "_$init" calls
  // directly; helpers it calls draw from the attribute's generator.
  const std::set<const SRB::Method*>& attributes = source.getInitCalledMethods();
  // Frame 1, called by "_$init" itself, is the fallback when no deeper frame matches. For
  // "_$init", A, B, helper, with A and B in the set, the search skips the helper and stops at B.
  size_t attributeFrame = 1;
  for (size_t i = frames - 1; i >= 2; --i) {
    if (attributes.count(&source.getFrameMethod(i)) != 0) {
      attributeFrame = i;
      break;
    }
  }
  const uint32_t shapeSeed = source.getShapeGenerator().mSeed;
  return source.getAttributeGenerator(source.getFrameMethod(attributeFrame),
                                      source.getFrameImportPrefix(attributeFrame), shapeSeed);
}

double rand(RandomSource& source) {
  return chooseRandomGenerator(source).uniform();
}

double rand(RandomSource& source, double max) {
  return rand(source, 0.0, max);
}

double rand(RandomSource& source, double min, double max) {
  // Bounds in reverse order still work: min 5, max 2 and a draw of 0.5 give 3.5.
  return chooseRandomGenerator(source).uniform() * (max - min) + min;
}

bool p(RandomSource& source, double probability) {
  // A probability of 0 is never true, yet still uses up a draw.
  return probability > chooseRandomGenerator(source).uniform();
}

} // namespace GC
