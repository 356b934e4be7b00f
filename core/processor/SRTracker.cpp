//===- core/processor/SRTracker.cpp - Structure of a rule run -------------===//
#include "core/processor/SRTracker.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/LocalEdits.h"
#include "core/derivation/SRData.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace {

// Keeps a tree of what a rule run does, with mCurrent as the place where new nodes, shapes and
// attribute accesses are attached. Opening a node links it into the tree and then applies the
// local edits whose path matches it. Repeats grow by cloning an earlier repetition, and subtrees
// cut from the tree stay allocated until clear(). At the end finish() numbers the surviving shapes
// and flattens the tree into path-keyed entries; clear() must follow before the tracker serves
// another run.
const char* const ILLEGAL_UNROLL_STRUCTURE = "SRTracker: illegal node structure for repeat unrolling!";

/// The distinct names of \p kind among \p accesses in ascending order, each
/// the name object of its last access.
std::vector<std::shared_ptr<const std::wstring>>
distinctNames(const std::vector<std::pair<GC::StringPtr, int32_t>>& accesses, int32_t kind) {
  // Keys compare by text, so separate string objects with equal text merge. Writes to b, a and b
  // again give a, b, with b taken from the last write.
  std::map<std::wstring, GC::StringPtr> names;
  for (const auto& [name, accessKind] : accesses)
    if (accessKind == kind)
      names[*name] = name;
  std::vector<std::shared_ptr<const std::wstring>> out;
  out.reserve(names.size());
  for (const auto& entry : names)
    out.push_back(entry.second);
  return out;
}

/// The child indices from \p stop (excluded) or the root (whose index is 0)
/// down to \p node, in a tree of tracker nodes or of shapes.
template <typename Node> std::vector<uint32_t> pathFromRoot(const Node* node, const Node* stop) {
  // The path is collected from the node upwards and reversed at the end. For the third child of
  // the root's first child it gathers 2, 0, 0 and returns (0, 0, 2); with the root as stop it
  // returns (0, 2). A node equal to stop gives an empty path.
  std::vector<uint32_t> path;
  while (node != nullptr && node != stop) {
    const Node* parent = node->mParent;
    if (parent == nullptr) {
      path.push_back(0);
      break;
    }
    const auto found = std::find(parent->mChildren.begin(), parent->mChildren.end(), node);
    if (found == parent->mChildren.end())
      throw std::runtime_error("illegal child!");
    path.push_back(static_cast<uint32_t>(found - parent->mChildren.begin()));
    node = parent;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

} // namespace

// Sets the parent link only; the caller must add the node to the parent's children. The node lives
// behind a unique_ptr, so its address holds when mNodes grows.
SRTrackerNode* SRTracker::makeNode(int32_t kind, SRTrackerNode* parent) {
  mNodes.push_back(std::make_unique<SRTrackerNode>());
  SRTrackerNode* node = mNodes.back().get();
  node->mKind = kind;
  node->mParent = parent;
  return node;
}

SRTrackerNode* SRTracker::newRoot() {
  mRoot = makeNode(KIND_OPERATION, nullptr);
  mCurrent = mRoot;
  return mRoot;
}

SRTrackerNode* SRTracker::pushNode(int32_t kind) {
  if (mCurrent == nullptr)
    newRoot();
  mCurrent->mClosed = 1;
  SRTrackerNode* node = makeNode(kind, mCurrent);
  mCurrent->mChildren.push_back(node);
  mCurrent = node;
  // Edits come last because matching them computes the node's path, which throws unless the node
  // is already among its parent's children.
  applyLocalEdits(node);
  return node;
}

void SRTracker::popNode() {
  if (mCurrent == nullptr)
    return;
  SRTrackerNode* node = mCurrent;
  node->mClosed = 1;
  auto climbGroups = [&] {
    while (node->mParent != nullptr && node->mKind == KIND_ATTRIBUTE_GROUP)
      node = node->mParent;
  };
  // From an attribute group under a push node under the root, this first climb reaches the push
  // node, and the step after it reaches the root. Without it, the pop would leave only the group.
  climbGroups();
  if (node->mParent != nullptr)
    node = node->mParent;
  climbGroups();
  mCurrent = node;
}

void SRTracker::registerShape(uint64_t index, int32_t deleted) {
  // Indices may arrive with gaps. The entries filled in between have a null node, which finish()
  // skips; registering an index again replaces its entry.
  if (mShapes.size() <= index)
    mShapes.resize(index + 1);
  mShapes[index] = ShapeEntry{index, deleted, mCurrent};
}

void SRTracker::recordAttributeAccess(const GC::StringPtr& name, int32_t kind) {
  // The group is opened even when nothing is recorded, because node paths must come out the same
  // for local edits to match.
  if (mCurrent == nullptr || mCurrent->mClosed != 0)
    pushNode(KIND_ATTRIBUTE_GROUP);
  if (mRecording)
    mCurrent->mAccesses.emplace_back(name, kind);
}

// Empty child slots are copied as empty so that every child keeps its index, which unrollRepeat()
// relies on. Shape indices are not copied, as they belong to the original's successors.
SRTrackerNode* SRTracker::clone(const SRTrackerNode& node, SRTrackerNode* parent) {
  SRTrackerNode* copy = makeNode(node.mKind, parent);
  copy->mClosed = node.mClosed;
  copy->mAccesses = node.mAccesses;
  copy->mChildren.reserve(node.mChildren.size());
  for (const SRTrackerNode* child : node.mChildren)
    copy->mChildren.push_back(child != nullptr ? clone(*child, copy) : nullptr);
  return copy;
}

void SRTracker::unrollRepeat(SRTrackerNode* node, bool apply) {
  if (mCurrent != nullptr)
    mCurrent->mClosed = 1;
  SRTrackerNode* repetition = node;
  // Climbs until the parent is a repeat node, so node may be the repetition itself or lie anywhere
  // below it.
  while (repetition != nullptr && (repetition->mParent == nullptr || repetition->mParent->mKind != KIND_REPEAT))
    repetition = repetition->mParent;
  if (repetition == nullptr)
    throw std::runtime_error(ILLEGAL_UNROLL_STRUCTURE);
  // The path is relative to the repetition, so it can be replayed in the clone. If node is the
  // repetition's second child, the path is (1) and the clone's child 1 becomes current; if node is
  // the repetition, the path is empty and the clone itself does.
  const std::vector<uint32_t> path = getNodePath(node, repetition);
  SRTrackerNode* repeat = repetition->mParent;
  SRTrackerNode* copy = clone(*repetition, repeat);
  repeat->mChildren.push_back(copy);
  SRTrackerNode* reached = copy;
  for (uint32_t index : path) {
    if (index >= reached->mChildren.size() || reached->mChildren[index] == nullptr)
      throw std::runtime_error(ILLEGAL_UNROLL_STRUCTURE);
    reached = reached->mChildren[index];
  }
  mCurrent = reached;
  if (apply)
    applyLocalEdits(reached);
}

SRTrackerNode* SRTracker::pushChildAt(uint32_t index) {
  if (mCurrent == nullptr)
    newRoot();
  mCurrent->mClosed = 1;
  std::vector<SRTrackerNode*>& children = mCurrent->mChildren;
  for (std::size_t k = index; k < children.size(); ++k)
    discard(children[k]);
  // With five children and index 2, children 2 to 4 are discarded and slots 0 and 1 stay. With one
  // child and index 3, slots 1 and 2 become empty, so the new node still lands at 3.
  children.resize(index, nullptr);
  SRTrackerNode* node = makeNode(KIND_OPERATION, mCurrent);
  children.push_back(node);
  mCurrent = node;
  applyLocalEdits(node);
  return node;
}

void SRTracker::popChild() {
  if (mCurrent == nullptr || mCurrent->mChildren.empty())
    return;
  // The subtree is set aside, not freed, because entries in mShapes may still point to its nodes.
  discard(mCurrent->mChildren.back());
  mCurrent->mChildren.pop_back();
}

void SRTracker::dropChildren() {
  if (mCurrent == nullptr)
    return;
  for (SRTrackerNode* child : mCurrent->mChildren)
    discard(child);
  mCurrent->mChildren.clear();
}

// False means there are no local edits to look at, and matches is left untouched. True says only
// that matching took place; the list may still be empty.
bool SRTracker::matchEdits(const SRTrackerNode& node, std::vector<const LocalEditNode*>& matches) {
  if (mProcessor == nullptr || mProcessor->mDerivationContext == nullptr ||
      !mProcessor->mDerivationContext->hasLocalEdits())
    return false;
  matches = LocalEdits::match(mProcessor->mDerivationContext->mLocalEdits, getShapePath(), getNodePath(&node));
  return true;
}

void SRTracker::applyLocalEdits(SRTrackerNode* node) {
  if (node == nullptr || mProcessor == nullptr || mProcessor->mDerivationMode != 1 || mSuppressionDepth > 0 ||
      mApplying)
    return;
  std::vector<const LocalEditNode*> matches;
  if (!matchEdits(*node, matches))
    return;
  std::vector<const LocalEditValues*> values;
  // Matches are taken back to front, so the values of the first match are set last.
  for (auto it = matches.rbegin(); it != matches.rend(); ++it)
    if (*it != nullptr && (*it)->mValues != nullptr)
      values.push_back((*it)->mValues.get());
  if (values.empty())
    return;
  // The destructor lowers the flag even if a setter throws. While it is up, a nested call returns
  // at the top, so applying edits cannot start another round.
  struct Applying {
    bool& mFlag;
    explicit Applying(bool& flag) : mFlag(flag) { mFlag = true; }
    ~Applying() { mFlag = false; }
  } applying(mApplying);
  for (const LocalEditValues* record : values)
    mProcessor->applyLocalEdits(*record);
  ++mAppliedRounds;
}

std::set<int32_t> SRTracker::getEditedRepetitions(int32_t count) {
  std::set<int32_t> indices;
  std::vector<const LocalEditNode*> matches;
  if (mCurrent == nullptr || !matchEdits(*mCurrent, matches))
    return indices;
  for (const LocalEditNode* matched : matches) {
    if (matched == nullptr)
      continue;
    for (const auto& child : matched->mChildren) {
      switch (child->mKind) {
      case LocalEditNode::kExactIndex: indices.insert(child->mLower); break;
      // A range is clipped to the existing repetitions: with count 5, the range 3 to 9 gives 3 and
      // 4, and -2 to 1 gives 0 and 1.
      case LocalEditNode::kIndexRange:
        // Every repetition of the range: the repetitions after the first
        // are clones made without edits, so one left out here never sees
        // its edit.
        for (int64_t k = std::max<int64_t>(child->mLower, 0); k <= child->mUpper && k < count; ++k)
          indices.insert(static_cast<int32_t>(k));
        break;
      case LocalEditNode::kAnyIndex:
        for (int32_t k = 0; k < count; ++k)
          indices.insert(k);
        break;
      default: break;
      }
    }
  }
  return indices;
}

bool SRTracker::hasEditsBelow() {
  std::vector<const LocalEditNode*> matches;
  if (mCurrent == nullptr || !matchEdits(*mCurrent, matches))
    return false;
  return std::any_of(matches.begin(), matches.end(),
                     [](const LocalEditNode* matched) { return matched != nullptr && !matched->mChildren.empty(); });
}

bool SRTracker::hasRecords() const {
  if (!mShapes.empty())
    return true;
  return mRoot != nullptr && (!mRoot->mChildren.empty() || !mRoot->mAccesses.empty() || !mRoot->mShapeIndices.empty());
}

// Call this once per run, since it appends to the nodes' shape indices and a second call would
// append them again.
std::shared_ptr<SRData> SRTracker::finish() {
  auto data = std::make_shared<SRData>();
  if (mRoot == nullptr)
    return data;
  // A run that registered no shape gets one entry at the current node, so its data still has a
  // shape path.
  if (mShapes.empty())
    mShapes.push_back(ShapeEntry{0, 0, mCurrent});
  // Numbers go to kept shapes only: for the deleted flags 0, 1, 0 the first shape gets 0 and the
  // third gets 1.
  uint64_t next = 0;
  for (const ShapeEntry& entry : mShapes)
    if (entry.mDeleted == 0 && entry.mNode != nullptr)
      entry.mNode->mShapeIndices.push_back(next++);
  // Pre-order, children in order; an explicit stack keeps deep trees off
  // the call stack.
  std::vector<std::pair<const SRTrackerNode*, std::vector<uint32_t>>> pending;
  pending.emplace_back(mRoot, std::vector<uint32_t>{0});
  while (!pending.empty()) {
    auto [node, path] = std::move(pending.back());
    pending.pop_back();
    SRData::Entry entry;
    entry.mWrittenNames = distinctNames(node->mAccesses, 1);
    entry.mReadNames = distinctNames(node->mAccesses, 0);
    entry.mPath = path;
    for (uint64_t s : node->mShapeIndices) {
      if (data->mShapePaths.size() <= s)
        data->mShapePaths.resize(s + 1);
      data->mShapePaths[s] = path;
    }
    data->mEntries.push_back(std::move(entry));
    // Children are stacked in reverse so that the first is taken off first, which gives pre-order.
    // Empty slots are skipped, but k still counts them, so paths agree with getNodePath().
    for (std::size_t k = node->mChildren.size(); k-- > 0;) {
      if (node->mChildren[k] == nullptr)
        continue;
      std::vector<uint32_t> childPath = path;
      childPath.push_back(static_cast<uint32_t>(k));
      pending.emplace_back(node->mChildren[k], std::move(childPath));
    }
  }
  return data;
}

// Freeing the nodes invalidates every node pointer handed out, so the root and current pointers
// are reset with them. The next pushNode() then starts a new root.
void SRTracker::clear() {
  mShapes.clear();
  mDiscarded.clear();
  mNodes.clear();
  mRoot = nullptr;
  mCurrent = nullptr;
  mShapePath.clear();
  mHasShapePath = false;
  mApplying = false;
  mSuppressionDepth = 0;
  mAppliedRounds = 0;
}

std::vector<uint32_t> SRTracker::getNodePath(const SRTrackerNode* node, const SRTrackerNode* stop) {
  return pathFromRoot(node, stop);
}

const std::vector<uint32_t>& SRTracker::getShapePath() {
  // The path is kept until clear(), so a tracker reused for another shape without it would match
  // edits against the old path. Without a processor or predecessor shape the path is empty.
  if (!mHasShapePath) {
    mShapePath = pathFromRoot<Shape>(mProcessor != nullptr ? mProcessor->mPredecessorShape : nullptr, nullptr);
    mHasShapePath = true;
  }
  return mShapePath;
}
