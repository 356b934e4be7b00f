//===- core/derivation/AttributeGenerators.h - Attribute generators -------===//
#ifndef VRD_CORE_DERIVATION_ATTRIBUTEGENERATORS_H
#define VRD_CORE_DERIVATION_ATTRIBUTEGENERATORS_H

#include "core/rules/SRB.h"
#include "core/values/RandomGenerator.h"

#include <cstdint>
#include <string>
#include <unordered_map>

/// The random generators of a derivation's attribute initialisers, one per
/// method, kept for the life of the derivation. Not locked: only the thread
/// that runs the attribute initialisation uses it.
class AttributeGenerators {
public:
  /// The generator of \p method. On first use it is seeded from the method's
  /// name and descriptor, \p importPrefix and \p baseSeed (the current shape's
  /// seed); later calls continue its sequence and ignore both. The reference
  /// stays valid while this object lives.
  RandomGenerator& getRandomGenerator(const SRB::Method& method, const std::wstring& importPrefix, uint32_t baseSeed);

private:
  std::unordered_map<const SRB::Method*, RandomGenerator> mGenerators;
};

#endif // VRD_CORE_DERIVATION_ATTRIBUTEGENERATORS_H
