//===- core/derivation/UserSetAttrPropagation.h - Passing user-set values on ===//
//
// A rule file imported under a prefix can be started several times, each
// start with its own counted prefix ("imp-1.", "imp-2.") and so its own
// attribute names. The host and the attribute initialiser, however, set the
// values under the uncounted names on the root shape. Propagation gives the
// current shape, under the counted names, the root's values of two groups:
// the attributes the host set, and the import's attributes computed from
// other attributes of the group alone (the rule has not used them yet).
// Values are shared, never copied; each counted prefix is worked out once
// per derivation and replayed as a plan afterwards.
//
// Lock order: mutex A or B, then the attribute store's lock.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DERIVATION_USERSETATTRPROPAGATION_H
#define VRD_CORE_DERIVATION_USERSETATTRPROPAGATION_H

#include "core/attributestore/AttributeStore.h"
#include "core/derivation/PropagationPlan.h"

#include "util/Version.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class UserSetAttrPropagation {
public:
  /// Attribute id to the ids its value was computed from (-1: not an
  /// attribute).
  using DependencyTable = std::unordered_map<int32_t, std::vector<int32_t>>;

  /// Takes the names registered now as the candidates of dependent
  /// attributes, once (while the snapshot is empty). Any thread.
  void fillNameSnapshot(const AttributeStore& store);

  /// The plan of the user-set attributes for the counted prefix \p counted:
  /// null when it was just built (the build has written into \p target),
  /// else the cached plan for the caller to apply. \p userSetNames are the
  /// context's user-set names by type code. Throws util::RuntimeErrorST
  /// "name not found"; nothing is cached then. Any thread.
  const PropagationPlan* userSetPlan(const std::array<std::vector<std::wstring>, 7>& userSetNames,
                                     const std::wstring& uncounted, const AttributeStore::AttrIndexSet& root,
                                     const std::wstring& counted, AttributeStore::AttrIndexSet& target,
                                     AttributeStore& store, const util::Version& version);
  /// The same for the dependent attributes, leaving out those whose ids
  /// (stripped of their counts) are keys of \p used.
  const PropagationPlan* dependentPlan(const std::wstring& uncounted, const AttributeStore::AttrIndexSet& root,
                                       const std::wstring& counted, AttributeStore::AttrIndexSet& target,
                                       AttributeStore& store, const DependencyTable& dependencies,
                                       const DependencyTable& used, const util::Version& version);

  /// The ids of the snapshot's names under \p prefix (counts removed) whose
  /// values depend on attributes of the set only. Caller holds mutex A.
  void collectCandidates(const std::wstring& prefix, const AttributeStore& store, const DependencyTable& dependencies,
                         std::set<int32_t>& out);

  /// Tests: the snapshot's size, under mutex A.
  std::size_t snapshotSize();

private:
  /// Removes ids without a dependency list or with one naming an id outside
  /// the set, pass after pass until a pass removes nothing.
  static void closeOver(std::set<int32_t>& ids, const DependencyTable& dependencies);

  std::mutex mMutexA; ///< snapshot, candidates, dependent plans
  std::vector<std::wstring> mNameSnapshot;
  std::unordered_map<std::wstring, std::set<int32_t>> mCandidates;
  std::unordered_map<std::wstring, std::unique_ptr<PropagationPlan>> mDependentPlans;
  std::mutex mMutexB; ///< user-set plans
  std::unordered_map<std::wstring, std::unique_ptr<PropagationPlan>> mUserSetPlans;
};

#endif // VRD_CORE_DERIVATION_USERSETATTRPROPAGATION_H
