//===- core/derivation/AutoTags.h - The tags operations put on by themselves ===//
//
// Operations tag the faces they make with fixed tags of their family
// (extrude.top, roof.side, bool.A, ...), taken from one process-wide list:
// one tag per value of the rule language's AutoTag enumeration, its text the
// constant's name with "$" as ".". Its components are interned into the
// process-wide name table, which every derivation context copies, so the
// auto-tags' ids are the same in every derivation.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DERIVATION_AUTOTAGS_H
#define VRD_CORE_DERIVATION_AUTOTAGS_H

#include "core/derivation/TagNameTable.h"

#include "util/TagSetTable.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class AutoTags {
public:
  /// Enumeration name to its constants (name to value), as the enumeration
  /// registry holds them.
  using Enumerations = std::unordered_map<std::wstring, std::unordered_map<std::wstring, int32_t>>;

  static constexpr int32_t kCount = 29;

  /// The process-wide object, built from the enumeration registry on the
  /// first call (a thread-safe function-local static).
  static const AutoTags& getNames();
  /// Fills \p into from the "AutoTag" enumeration of \p enumerations. Throws
  /// util::RuntimeErrorST "No enum 'AutoTag' found in map!" when it or one
  /// of its kCount values is missing.
  static void build(AutoTags& into, const Enumerations& enumerations);

  /// Position = the AutoTag value; every tag of kind 1.
  std::vector<util::Tag> mTags;
  TagNameTable mNames;
};

#endif // VRD_CORE_DERIVATION_AUTOTAGS_H
