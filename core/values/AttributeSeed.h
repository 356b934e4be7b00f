//===- core/values/AttributeSeed.h - Seeds of attribute generators --------===//
//
// An attribute initialiser draws from a generator of its own, seeded from the
// method's texts and the shape's seed, so its random default does not depend
// on the order in which the attributes are evaluated. The hash is the rule
// language's own formula over UTF-16 code units; it is part of every model
// and must not change.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_VALUES_ATTRIBUTESEED_H
#define VRD_CORE_VALUES_ATTRIBUTESEED_H

#include <cstdint>
#include <string>

namespace GC {

/// The hash of \p text over its UTF-16 code units, in 64-bit arithmetic.
uint64_t seedTextHash(const std::wstring& text);

/// Mixes \p value into \p seed (64-bit, wrapping).
uint64_t seedCombine(uint64_t seed, uint64_t value);

/// The method's name with \p importPrefix inserted right behind its first
/// "$" (in front when there is none) and every "." turned into "$"; the name
/// itself when the prefix is empty.
std::wstring qualifiedMethodName(const std::wstring& name, const std::wstring& importPrefix);

/// The seed of the generator of the attribute initialiser \p name with
/// \p descriptor, called under \p importPrefix (empty for none), on a shape
/// whose seed is \p shapeSeed. Below 714025.
uint32_t attributeSeed(const std::wstring& name, const std::wstring& descriptor, const std::wstring& importPrefix,
                       uint32_t shapeSeed);

} // namespace GC

#endif // VRD_CORE_VALUES_ATTRIBUTESEED_H
