//===- core/derivation/ShapeTreeRecords.cpp - Rule output and renumbering ===//
#include "core/derivation/ShapeTree.h"

#include "core/attributestore/AttributeStore.h"
#include "core/derivation/DerivationContext.h"
#include "core/derivation/ImportCounts.h"
#include "core/derivation/SRData.h"
#include "core/rules/SRB.h"
#include "core/shapes/Shape.h"
#include "vrdx/SRLError.h"

#include <map>
#include <utility>

namespace {

// Never changed: queries hand out references to them for ids without
// records, one address for every tree.
template <typename Value> const Value& sharedEmpty() {
  static const Value empty;
  return empty;
}

template <typename Value>
const Value& valueOrEmpty(const ShapeRecordGroup<Value>& group, int32_t id, const std::vector<Shape*>& table) {
  const Value* value = group.find(id, table);
  return value != nullptr ? *value : sharedEmpty<Value>();
}

constexpr size_t kPrefetchDistance = 16;
/// The owner pass does little per shape, and the records were last written
/// on the cores that made and ran them: a load takes as long as many
/// shapes' work, so it asks further ahead.
constexpr size_t kOwnerPassPrefetchDistance = 64;

// Rule owners with equal import-prefix texts form one group. Groups are first
// numbered as they are met; finalIndices then numbers them by their texts.
// A tree has few owners, so a short list with a last-hit check finds them
// faster than hashing every shape's owner.
class RuleOwnerGroups {
public:
  /// The provisional group of \p owner; 0 for none, which is also its final
  /// index.
  int32_t provisionalGroup(const Object* owner) {
    if (owner == nullptr)
      return 0;
    if (owner == mLastOwner)
      return mLastGroup;
    int32_t group = -1;
    if (mOwnerIndex.empty()) {
      for (const auto& [known, knownGroup] : mOwners)
        if (known == owner) {
          group = knownGroup;
          break;
        }
    } else {
      const auto found = mOwnerIndex.find(owner);
      if (found != mOwnerIndex.end())
        group = found->second;
    }
    if (group < 0)
      group = addOwner(owner);
    mLastOwner = owner;
    mLastGroup = group;
    return group;
  }

  /// Per provisional group, its rank among the groups' prefix texts.
  std::vector<int32_t> finalIndices() const {
    std::map<std::wstring, int32_t> sorted;
    for (size_t g = 0; g < mPrefixes.size(); ++g)
      sorted.emplace(mPrefixes[g], static_cast<int32_t>(g));
    std::vector<int32_t> out(mPrefixes.size());
    int32_t rank = 0;
    for (const auto& entry : sorted)
      out[static_cast<size_t>(entry.second)] = rank++;
    return out;
  }

private:
  static constexpr size_t kListedOwners = 8;

  int32_t addOwner(const Object* owner) {
    const std::shared_ptr<std::wstring> prefix = getImportPrefix(*owner);
    const std::wstring text = prefix != nullptr ? *prefix : std::wstring();
    const auto [entry, isNew] = mGroupOfPrefix.emplace(text, static_cast<int32_t>(mPrefixes.size()));
    if (isNew)
      mPrefixes.push_back(text);
    mOwners.emplace_back(owner, entry->second);
    if (!mOwnerIndex.empty())
      mOwnerIndex.emplace(owner, entry->second);
    else if (mOwners.size() > kListedOwners)
      mOwnerIndex.insert(mOwners.begin(), mOwners.end());
    return entry->second;
  }

  const Object* mLastOwner = nullptr;
  int32_t mLastGroup = 0;
  std::vector<std::pair<const Object*, int32_t>> mOwners;
  std::unordered_map<const Object*, int32_t> mOwnerIndex;
  std::map<std::wstring, int32_t> mGroupOfPrefix;
  std::vector<std::wstring> mPrefixes;
};

/// Replaces the provisional group in every owned shape of \p table by its
/// final index; the common case, where the groups were met in text order,
/// changes nothing.
void applyFinalOwnerIndices(const RuleOwnerGroups& owners, const std::vector<Shape*>& table) {
  const std::vector<int32_t> finalIndex = owners.finalIndices();
  bool identity = true;
  for (size_t g = 0; g < finalIndex.size(); ++g)
    identity = identity && finalIndex[g] == static_cast<int32_t>(g);
  if (identity)
    return;
  for (Shape* shape : table)
    if (shape != nullptr && shape->mRuleOwner != nullptr)
      shape->mRuleOwnerIndex = finalIndex[static_cast<size_t>(shape->mRuleOwnerIndex)];
}

} // namespace

const ShapeTree::ErrorList& ShapeTree::getErrors(int32_t id) const {
  return valueOrEmpty(mErrors, id, mIdTable);
}

const std::wstring& ShapeTree::getPrintOutput(int32_t id) const {
  return valueOrEmpty(mPrintOutput, id, mIdTable);
}

const vrdx::BoolReportEntries& ShapeTree::getBoolReports(int32_t id) const {
  return valueOrEmpty(mBoolReports, id, mIdTable);
}

const vrdx::FloatReportEntries& ShapeTree::getFloatReports(int32_t id) const {
  return valueOrEmpty(mFloatReports, id, mIdTable);
}

const vrdx::StringReportEntries& ShapeTree::getStringReports(int32_t id) const {
  return valueOrEmpty(mStringReports, id, mIdTable);
}

std::shared_ptr<SRData> ShapeTree::getSRData(int32_t id) const {
  const std::shared_ptr<SRData>* data = mSRData.find(id, mIdTable);
  return data != nullptr ? *data : nullptr;
}

void ShapeTree::getReadAttributeNames(std::vector<std::wstring>& names) const {
  names.clear();
  const auto& dependencies = mContext->mAttributeDependencies;
  // An ordered set closed over the dependency table gives the names in
  // ascending id order; a work list reaches every listed id once.
  std::set<int32_t> ids;
  std::vector<int32_t> work;
  auto add = [&ids, &work](int32_t id) {
    if (ids.insert(id).second)
      work.push_back(id);
  };
  for (const int32_t read : mReadAttributes) {
    const auto entry = dependencies.find(read);
    if (entry != dependencies.end())
      for (const int32_t id : entry->second)
        add(id);
  }
  while (!work.empty()) {
    const int32_t id = work.back();
    work.pop_back();
    const auto entry = dependencies.find(id);
    if (entry != dependencies.end())
      for (const int32_t listed : entry->second)
        add(listed);
  }
  ids.insert(mReadAttributes.begin(), mReadAttributes.end());

  const SRB& ruleClass = *mContext->mRuleClass;
  for (const int32_t id : ids) {
    if (id < 0)
      continue;
    std::wstring name = mContext->mAttributeStore.getAttributeName(id);
    if (mContext->recordsDependencies())
      stripDynamicImportCountsInPlace(name);
    if (ruleClass.mAttributeTypes.find(name) != ruleClass.mAttributeTypes.end())
      names.push_back(std::move(name));
  }
}

void ShapeTree::keepTopmostOcclusionAskers() {
  for (auto it = mOcclusionAskers.begin(); it != mOcclusionAskers.end();) {
    const int32_t id = *it;
    bool covered = false;
    if (id >= 0 && static_cast<size_t>(id) < mIdTable.size() && mIdTable[static_cast<size_t>(id)] != nullptr)
      for (const Shape* up = mIdTable[static_cast<size_t>(id)]->mParent; up != nullptr && !covered; up = up->mParent)
        covered = mOcclusionAskers.count(up->mId) != 0;
    it = covered ? mOcclusionAskers.erase(it) : std::next(it);
  }
}

void ShapeTree::remapIdSet(std::set<int32_t>& ids) const {
  std::set<int32_t> remapped;
  for (const int32_t id : ids) {
    // An id whose shape is gone has nothing to follow.
    if (id < 0 || static_cast<size_t>(id) >= mIdTable.size() || mIdTable[static_cast<size_t>(id)] == nullptr)
      continue;
    remapped.insert(remapped.end(), mIdTable[static_cast<size_t>(id)]->mId);
  }
  ids.swap(remapped);
}

void ShapeTree::finishIds() {
  if (mEnteredBreadthFirst)
    numberRuleOwnersInIdOrder();
  else
    renumberBreadthFirst();
}

void ShapeTree::numberRuleOwnersInIdOrder() {
  // Id order is the walk's order here, so the owners are met as the walk
  // meets them. An owner may still change after its shape was entered, so
  // they are read now.
  RuleOwnerGroups owners;
  const size_t size = mIdTable.size();
  for (size_t i = static_cast<size_t>(mRoot->mId); i < size; ++i) {
    if (i + kOwnerPassPrefetchDistance < size)
      __builtin_prefetch(&mIdTable[i + kOwnerPassPrefetchDistance]->mId, 1);
    Shape* shape = mIdTable[i];
    shape->mRuleOwnerIndex = owners.provisionalGroup(shape->mRuleOwner.get());
  }
  applyFinalOwnerIndices(owners, mIdTable);
}

void ShapeTree::renumberBreadthFirst() {
  // One breadth-first pass gives every shape its new id and the provisional
  // group of its rule owner; the old table stays in place for the id sets.
  RuleOwnerGroups owners;
  const size_t rootId = static_cast<size_t>(mRoot->mId);
  std::vector<Shape*> order(rootId, nullptr);
  order.reserve(mIdTable.size());
  order.push_back(mRoot);
  auto renumber = [&order, &owners](size_t i) {
    Shape* shape = order[i];
    shape->mId = static_cast<int32_t>(i);
    shape->mRuleOwnerIndex = owners.provisionalGroup(shape->mRuleOwner.get());
  };
  for (size_t i = rootId; i < order.size(); ++i) {
    // Shapes lie far apart in memory; asking for the ones a few places
    // ahead hides most of the misses.
    if (i + 2 * kPrefetchDistance < order.size()) {
      const Shape* ahead = order[i + 2 * kPrefetchDistance];
      __builtin_prefetch(&ahead->mId, 1);
      __builtin_prefetch(&ahead->mChildren);
    }
    if (i + kPrefetchDistance < order.size())
      __builtin_prefetch(order[i + kPrefetchDistance]->mChildren.data());
    renumber(i);
    // A few children per shape: single appends beat a range insert's copy.
    for (Shape* child : order[i]->mChildren)
      order.push_back(child);
  }
  const size_t firstOccluder = order.size();
  order.insert(order.end(), mOccluderShapes.begin(), mOccluderShapes.end());
  for (size_t i = firstOccluder; i < order.size(); ++i)
    renumber(i);

  remapIdSet(mErrors.mIds);
  remapIdSet(mPrintOutput.mIds);
  remapIdSet(mBoolReports.mIds);
  remapIdSet(mFloatReports.mIds);
  remapIdSet(mStringReports.mIds);
  remapIdSet(mSRData.mIds);
  remapIdSet(mOcclusionAskers);
  std::unordered_map<uint32_t, LabelText> labels;
  labels.reserve(mLabels.size());
  for (auto& [id, label] : mLabels)
    if (id < mIdTable.size() && mIdTable[id] != nullptr)
      labels.emplace(static_cast<uint32_t>(mIdTable[id]->mId), std::move(label));
  mLabels.swap(labels);

  mIdTable.swap(order);
  applyFinalOwnerIndices(owners, mIdTable);
}
