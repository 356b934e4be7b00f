//===- core/derivation/AttributeGenerators.cpp - Attribute generators -----===//
#include "core/derivation/AttributeGenerators.h"

#include "core/values/AttributeSeed.h"

// Finds the generator by the method's address and seeds it only when try_emplace really inserted
// it, so a repeated call never restarts a running sequence.
RandomGenerator& AttributeGenerators::getRandomGenerator(const SRB::Method& method, const std::wstring& importPrefix,
                                                         uint32_t baseSeed) {
  const auto [it, created] = mGenerators.try_emplace(&method);
  if (created)
    it->second.seed(GC::attributeSeed(method.mName, method.mDescriptor, importPrefix, baseSeed));
  return it->second;
}
