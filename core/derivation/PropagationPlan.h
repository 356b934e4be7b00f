//===- core/derivation/PropagationPlan.h - Recorded value copies ----------===//
//
// What handing the root's values on under one counted import prefix did to a
// shape's index set: per attribute type, the stored value positions and the
// slots of the counted names they went to. Replaying it gives a later shape
// the same entries without looking a name up or registering one.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DERIVATION_PROPAGATIONPLAN_H
#define VRD_CORE_DERIVATION_PROPAGATIONPLAN_H

#include "core/attributestore/AttributeStore.h"
#include "core/attributestore/AttributeType.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class PropagationPlan {
public:
  /// For each attribute of \p ids (ascending), registers its counted name
  /// (\p counted in place of the uncounted prefix \p uncounted after the
  /// first '$'), points \p target's entry for it at the root's value in
  /// \p root, and records the pair in \p plan. Attributes without a value in
  /// \p root are skipped. Takes the store's lock exclusively for each one.
  /// Throws util::RuntimeErrorST "id not found" for an id the store lacks.
  static void build(AttributeStore& store, const std::set<int32_t>& ids, const std::wstring& uncounted,
                    const AttributeStore::AttrIndexSet& root, const std::wstring& counted,
                    AttributeStore::AttrIndexSet& target, PropagationPlan& plan);
  /// Replays \p plan on \p target.
  static void apply(const PropagationPlan& plan, AttributeStore::AttrIndexSet& target);

  /// The counted name of \p name: the part up to and including the first
  /// '$', then \p counted, then the rest without its first
  /// length-of-\p uncounted characters.
  static std::wstring countedName(const std::wstring& name, const std::wstring& uncounted, const std::wstring& counted);

  std::array<std::vector<int32_t>, ATTRIBUTE_TYPE_COUNT> mPositions;
  std::array<std::vector<int32_t>, ATTRIBUTE_TYPE_COUNT> mSlots;
  /// Cleared as soon as one attribute was processed.
  bool mEmpty = true;
};

#endif // VRD_CORE_DERIVATION_PROPAGATIONPLAN_H
