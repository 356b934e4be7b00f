//===- core/derivation/AttributeGenerators.cpp - Attribute generators -----===//
#include "core/derivation/AttributeGenerators.h"

#include "core/values/AttributeSeed.h"

RandomGenerator& AttributeGenerators::getRandomGenerator(const SRB::Method& method, const std::wstring& importPrefix,
                                                         uint32_t baseSeed) {
  const auto [it, created] = mGenerators.try_emplace(&method);
  if (created) {
    // Already below the modulus; seed() would reduce it again to no effect.
    const uint32_t seed = GC::attributeSeed(method.mName, method.mDescriptor, importPrefix, baseSeed);
    it->second.mSeed = seed;
    it->second.mState = seed;
  }
  return it->second;
}
