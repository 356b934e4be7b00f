//===- core/derivation/PropagationPlan.cpp - Recorded value copies --------===//
#include "core/derivation/PropagationPlan.h"

#include <algorithm>
#include <mutex>

// Hands the root's value positions on to attributes under a counted prefix and records the copies
// for replay. build forms each new name with countedName, registers it in the store, points the
// target at the root's value and notes position and slot; apply writes those pairs into another
// index set without using the store. Per type, mPositions and mSlots run in parallel, at index
// type - 1. For example, "S$ab.x" with uncounted "ab" and counted "ab1" becomes "S$ab1.x".
std::wstring PropagationPlan::countedName(const std::wstring& name, const std::wstring& uncounted,
                                          const std::wstring& counted) {
  const std::size_t dollar = name.find(L'$');
  const std::size_t restStart = dollar == std::wstring::npos ? 0 : dollar + 1;
  const std::size_t skipped = std::min(uncounted.size(), name.size() - restStart);
  return name.substr(0, restStart) + counted + name.substr(restStart + skipped);
}

void PropagationPlan::build(AttributeStore& store, const std::set<int32_t>& ids, const std::wstring& uncounted,
                            const AttributeStore::AttrIndexSet& root, const std::wstring& counted,
                            AttributeStore::AttrIndexSet& target, PropagationPlan& plan) {
  for (int32_t id : ids) {
    const std::wstring name = store.getAttributeName(id);
    const int32_t type = store.getAttributeType(name);
    const std::wstring newName = countedName(name, uncounted, counted);
    std::unique_lock<ReaderWriterLock> lock(store.getLock());
    const int32_t newId = store.getAttributeId(newName, type);
    if (type >= 1 && type <= ATTRIBUTE_TYPE_COUNT) {
      const int32_t slot = store.slotOf(type, id);
      const std::vector<int32_t>& rootList = root.list(type);
      // A slot missing from the root's list counts as no value, like a negative entry. The counted
      // name is registered by then, but no pair is recorded.
      const int32_t position =
          slot >= 0 && static_cast<std::size_t>(slot) < rootList.size() ? rootList[static_cast<std::size_t>(slot)] : -1;
      if (position >= 0) {
        plan.mPositions[type - 1].push_back(position);
        store.setValueIndex(type, target.list(type), newId, position);
        plan.mSlots[type - 1].push_back(store.slotOf(type, newId));
      }
    }
    plan.mEmpty = false;
  }
}

void PropagationPlan::apply(const PropagationPlan& plan, AttributeStore::AttrIndexSet& target) {
  if (plan.mEmpty)
    return;
  for (int32_t type = 1; type <= ATTRIBUTE_TYPE_COUNT; ++type) {
    const std::vector<int32_t>& positions = plan.mPositions[type - 1];
    const std::vector<int32_t>& slots = plan.mSlots[type - 1];
    std::vector<int32_t>& list = target.list(type);
    // If slots were recorded in rising order, starting at the last one grows the list only once.
    // Gaps are filled with -1, which stands for no value.
    for (std::size_t k = slots.size(); k-- > 0;) {
      const auto slot = static_cast<std::size_t>(slots[k]);
      if (list.size() < slot + 1)
        list.resize(slot + 1, -1);
      list[slot] = positions[k];
    }
  }
}
