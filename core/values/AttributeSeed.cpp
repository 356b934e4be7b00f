//===- core/values/AttributeSeed.cpp - Seeds of attribute generators ------===//
#include "core/values/AttributeSeed.h"

#include "core/values/RandomGenerator.h"

#include "util/UTF16CodeUnits.h"

#include <algorithm>

namespace GC {

// Turns an attribute's name, descriptor and import prefix, together with the seed of its shape,
// into one reproducible generator seed. Each text is hashed by folding its code units through
// seedCombine, and attributeSeed chains the three hashes with the same function. The mixing is not
// symmetric, so the order of the steps is part of the result.
static constexpr uint64_t kGoldenRatio = 0x9e3779b9u;

uint64_t seedCombine(uint64_t seed, uint64_t value) {
  return seed ^ (value + kGoldenRatio + (seed << 6) + (seed >> 2));
}

uint64_t seedTextHash(const std::wstring& text) {
  uint64_t hash = 0;
  for (const char16_t unit : util::toUTF16CodeUnits(text))
    hash = seedCombine(hash, static_cast<uint64_t>(unit));
  return hash;
}

std::wstring qualifiedMethodName(const std::wstring& name, const std::wstring& importPrefix) {
  if (importPrefix.empty())
    return name;
  const size_t dollar = name.find(L'$');
  std::wstring qualified = name;
  // The prefix goes in before the dots are replaced, so its own dots change too: "a$b.c" with
  // prefix "x." becomes "a$x.b.c" and then "a$x$b$c".
  qualified.insert(dollar == std::wstring::npos ? 0 : dollar + 1, importPrefix);
  std::replace(qualified.begin(), qualified.end(), L'.', L'$');
  return qualified;
}

uint32_t attributeSeed(const std::wstring& name, const std::wstring& descriptor, const std::wstring& importPrefix,
                       uint32_t shapeSeed) {
  const size_t dollar = name.find(L'$');
  const std::wstring namePart = dollar == std::wstring::npos ? std::wstring() : name.substr(0, dollar);
  uint64_t s = seedCombine(0, seedTextHash(namePart));
  s = seedCombine(s, seedTextHash(qualifiedMethodName(name, importPrefix)));
  s = seedCombine(s, seedTextHash(descriptor));
  // Folds the upper half into the lower one, so all 64 bits influence the seed.
  const uint32_t folded = static_cast<uint32_t>(s >> 32) ^ static_cast<uint32_t>(s);
  // The sum wraps in 32 bits before the reduction.
  return static_cast<uint32_t>(folded + shapeSeed) % RandomGenerator::MODULUS;
}

} // namespace GC
