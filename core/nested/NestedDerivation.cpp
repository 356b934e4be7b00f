//===- core/nested/NestedDerivation.cpp - A shape tree inside one builtin -===//
#include "core/nested/NestedDerivation.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/ShapeTree.h"
#include "core/derivation/ShapeVisitor.h"
#include "core/generation/ShapeTreeGeneration.h"
#include "core/nested/Collapse.h"
#include "core/processor/InlineContext.h"
#include "core/processor/Processor.h"
#include "core/rules/Frame.h"
#include "core/rules/SRB.h"
#include "core/shapes/Shape.h"

#include "util/StringConversion.h"
#include "util/threads/ThreadedExecutor.h"
#include "util/threads/ThreadedExecutorPool.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace nested {

namespace {

// Null means no pool, and every nested derivation then makes an executor of its own. Atomic so
// that it can be set while other threads read it.
std::atomic<ExecutorPoolSource> gPoolSource{nullptr};

/// The executor a nested tree derives on: a worker-less one from the pool,
/// given back on every path.
class BorrowedExecutor {
public:
  BorrowedExecutor() {
    const ExecutorPoolSource source = gPoolSource.load();
    mPool = source != nullptr ? source() : nullptr;
    if (mPool != nullptr)
      mExecutor = mPool->acquire(0);
    // Covers a missing source, a source without a pool and a pool that gives nothing, so get() has
    // an executor to return in each case.
    if (mExecutor == nullptr) {
      mOwn = std::make_unique<util::ThreadedExecutor>(0);
      mExecutor = mOwn.get();
    }
  }
  ~BorrowedExecutor() {
    // Only a borrowed executor goes back; one made here is deleted through mOwn.
    if (mPool != nullptr && mExecutor != nullptr && mOwn == nullptr)
      mPool->release(mExecutor);
  }
  // A copy would return the same executor to the pool twice.
  BorrowedExecutor(const BorrowedExecutor&) = delete;
  BorrowedExecutor& operator=(const BorrowedExecutor&) = delete;

  util::ThreadedExecutor& get() { return *mExecutor; }

private:
  util::ThreadedExecutorPool* mPool = nullptr;
  util::ThreadedExecutor* mExecutor = nullptr;
  std::unique_ptr<util::ThreadedExecutor> mOwn;
};

} // namespace

std::wstring ruleName(const Processor& processor) { return util::toUTF16FromUTF8(processor.getCurrentRuleName()); }

// Takes effect for executors borrowed from now on; one already borrowed remembers its pool and
// goes back there.
void setExecutorPoolSource(ExecutorPoolSource source) { gPoolSource.store(source); }

// Builds the starting shape from the current one, gives it the running frame's arguments and sets
// the rule to derive. Throws for an index that names no rule, so callers that use negative numbers
// for the current shape must sort those out first.
std::unique_ptr<Shape> createNestedRoot(Processor& processor, int32_t ruleIndex, bool asChild) {
  Shape* current = processor.mShapeStack.top(true);
  if (processor.mFrameStack.empty() || processor.mFrameStack.back()->mMethod == nullptr ||
      processor.mFrameStack.back()->mMethod->mOwner == nullptr)
    throw std::runtime_error("SPU: illegal rule index, aborting.");
  const Frame& frame = *processor.mFrameStack.back();
  const SRB& model = *frame.mMethod->mOwner;
  if (ruleIndex < 0 || static_cast<std::size_t>(ruleIndex) >= model.mCPEntries.size() ||
      !model.mCPEntries[ruleIndex] || model.mCPEntries[ruleIndex]->mKind != SRB::CPEntry::METHOD)
    throw std::runtime_error("SPU: illegal rule index, aborting.");
  const SRB::MethodRef& ref = model.mCPEntries[ruleIndex]->methodRef();
  // Models of version 2.0 and later pass the object instance as the first argument of a method.
  const bool hasInstance = !(model.mCompilerVersion < util::Version{2, 0});

  auto root = std::make_unique<Shape>(*current, asChild);
  // A root that is not a child carries on from the current shape's random state, reduced to 0 ..
  // MODULUS - 1. Seed and state are set alike, so the nested derivation starts exactly at that
  // point of the sequence.
  if (!asChild) {
    const uint32_t state = current->mRandom.mState % RandomGenerator::MODULUS;
    root->mRandom.mSeed = state;
    root->mRandom.mState = state;
  }
  OperandStack& stack = processor.mOperandStack;
  // Clamped before the cast, because a negative count would turn into a huge unsigned number.
  const std::size_t n = static_cast<std::size_t>(std::max<int32_t>(frame.mMethod->mArgumentCount, 0));
  stack.pushFrameArguments(frame);
  std::shared_ptr<Object> instance;
  // The instance was pushed first and so lies beneath the others. With n = 3, two arguments are
  // taken and the third pop yields the instance. The test for n > 0 keeps n - 1 from wrapping.
  if (hasInstance && n > 0) {
    root->takeArguments(stack, n - 1);
    instance = stack.popObjectAs<Object>();
  } else {
    root->takeArguments(stack, n);
  }
  // A method with the same key in the instance's own class takes precedence over the one resolved
  // for the entry. The entry may be unresolved as long as the class supplies the rule; only when
  // both fail is the index refused.
  const SRB::Method* rule = ref.mResolved;
  if (instance && instance->mClass != nullptr)
    if (const SRB::Method* own = instance->mClass->findMethod(ref.mKey); own != nullptr)
      rule = own;
  if (rule == nullptr)
    throw std::runtime_error("SPU: illegal rule index, aborting.");
  root->setRule(std::move(instance), rule);
  root->mState = Shape::STATE_PENDING;
  return root;
}

// Returns null after reporting an error at the nesting limit and throws when the run is cancelled,
// so callers must handle a missing tree.
std::unique_ptr<ShapeTree> deriveNested(Processor& processor, int32_t strategy, int32_t ruleIndex, bool asChild) {
  const InlineContext* outer = processor.mBatch;
  // The outermost nested derivation is level 0 and each one inside it adds 1. Levels 0 to
  // kMaxNestingLevels - 1 are allowed.
  const int32_t level = outer != nullptr ? outer->mLevel + 1 : 0;
  if (level >= kMaxNestingLevels) {
    processor.reportError(L"Rule '" + ruleName(processor) + L"': recursive inline aborted, limit is " +
                          std::to_wstring(kMaxNestingLevels) + L" recursions.");
    return nullptr;
  }
  // A cancelled run makes no further sub-trees: a recursive nesting would
  // otherwise only stop at its limits.
  if (processor.isStopRequested())
    throw std::runtime_error("SPU: run cancelled.");
  // Must live until the tree is generated; its destructor returns the executor on the throwing
  // paths as well.
  BorrowedExecutor executor;
  // A borrowed executor may have been used before. Failing to clear it is only logged, and the
  // derivation goes on.
  if (!executor.get().clear())
    vrdx::LogFwd<1, 4, vrdx::LogFormatter>("ThreadExecutor was not in a clear state! Check for previous errors!");
  std::unique_ptr<Shape> root = createNestedRoot(processor, ruleIndex, asChild);
  Shape* current = processor.mShapeStack.top(true);
  // select, modify and recompose are collapsed through tracking nodes, so the nested root has to
  // share the current shape's tracker. append and unify work on the geometry alone.
  if (isTrackedStrategy(strategy))
    current->shareTrackerWith(*root);
  // Deeper nestings keep the host of the outermost one instead of naming a shape inside a nested
  // tree.
  Shape* host = outer != nullptr ? outer->mOutermostShape : current;
  // The working copy on the stack does not carry the tree depth; the shape
  // whose rule runs does.
  const Shape* derived = processor.mPredecessorShape != nullptr ? processor.mPredecessorShape : current;
  // Depth adds up through the nestings, so limits on depth can count the whole path: an outer
  // offset of 3 and a shape at depth 2 give 5. A negative depth counts as 0.
  const int32_t depthOffset = (outer != nullptr ? outer->mDepthOffset : 0) + std::max<int32_t>(derived->mDepth, 0);
  std::unique_ptr<ShapeTree> tree =
      generateInlineShapeTree(executor.get(), processor.mDerivationContext, processor.mAccessRecorder != nullptr, host,
                              strategy, root.release(), level, depthOffset, &processor);
  // A cancel during generation can leave the tree incomplete, so it is discarded here and not
  // handed to a collapse.
  if (processor.isStopRequested())
    throw std::runtime_error("SPU: run cancelled.");
  return tree;
}

// Lists the root first and then level by level, the order collapseAppendUnify and
// listTrackingNodes depend on. The pointers still belong to the tree and must not outlive it.
std::vector<Shape*> listShapes(const ShapeTree& tree) {
  std::vector<const Shape*> shapes;
  CollectBFShapesVisitor visitor(&shapes);
  tree.visitBreadthFirst(visitor);
  std::vector<Shape*> out;
  out.reserve(shapes.size());
  // The walk hands out const views of shapes the tree lets the collapse read
  // and copy; nothing writes through them.
  for (const Shape* shape : shapes)
    out.push_back(const_cast<Shape*>(shape));
  return out;
}

void collectNestedOutputs(Processor& processor, const ShapeTree& tree, const std::vector<Shape*>& shapes) {
  // Attributes read inside the nested tree count as reads of the rule that started it, but are
  // noted only while accesses are being recorded.
  if (processor.mAccessRecorder != nullptr)
    for (int32_t id : tree.getReadAttributes())
      processor.mAccessRecorder->mReads.insert(id);
  // Makes fresh strings, so the processor's reports share no text with the nested tree. A missing
  // text becomes an empty one, not a null pointer.
  auto copyText = [](const vrdx::ReportText& text) {
    return text ? std::make_shared<std::wstring>(*text) : std::make_shared<std::wstring>();
  };
  // Outputs are stored by shape id and appended in list order, after what the processor has
  // gathered so far.
  for (const Shape* shape : shapes) {
    const int32_t id = shape->mId;
    processor.mPrintText += tree.getPrintOutput(id);
    const ShapeTree::ErrorList& errors = tree.getErrors(id);
    processor.mErrors.insert(processor.mErrors.end(), errors.begin(), errors.end());
    for (const auto& entry : tree.getBoolReports(id))
      processor.mBoolReports.emplace_back(copyText(entry.first), entry.second);
    for (const auto& entry : tree.getFloatReports(id))
      processor.mFloatReports.emplace_back(copyText(entry.first), entry.second);
    for (const auto& entry : tree.getStringReports(id))
      processor.mStringReports.emplace_back(copyText(entry.first), copyText(entry.second));
  }
}

namespace {

bool sameFloat(double a, double b) { return a == b; } // NaN never equals

template <typename T> bool sameArray(const std::shared_ptr<GC::Array<T>>& a, const std::shared_ptr<GC::Array<T>>& b) {
  // Two missing arrays are equal; a missing one differs from any present one, even an empty one.
  if (!a || !b)
    return a == b;
  // The layout counts as well as the values: six values in two columns differ from the same six in
  // three.
  if (a->size() != b->size() || a->columns() != b->columns())
    return false;
  for (std::size_t i = 0; i < a->size(); ++i) {
    if constexpr (std::is_same_v<T, double>) {
      if (!sameFloat((*a)[i], (*b)[i]))
        return false;
    } else if constexpr (std::is_same_v<T, GC::StringPtr>) {
      const GC::StringPtr& x = (*a)[i];
      const GC::StringPtr& y = (*b)[i];
      // Strings are compared by content; a null string equals only another null.
      if (!x || !y ? x != y : *x != *y)
        return false;
    } else if ((*a)[i] != (*b)[i]) {
      return false;
    }
  }
  return true;
}

/// Whether the stored values of \p type at positions \p p and \p q are equal.
bool sameValue(const AttributeStore& store, int32_t type, int32_t p, int32_t q) {
  // p and q are positions in the store, not slots of an index set, and must not be negative. Any
  // type not named in a case is read as a string array.
  switch (type) {
  case ATTRIBUTE_BOOL: return store.getBool(p) == store.getBool(q);
  case ATTRIBUTE_FLOAT: return sameFloat(store.getFloat(p), store.getFloat(q));
  case ATTRIBUTE_STRING: {
    const GC::StringPtr a = store.getString(p), b = store.getString(q);
    return !a || !b ? a == b : *a == *b;
  }
  case ATTRIBUTE_BOOL_ARRAY: return sameArray(store.getBoolArray(p), store.getBoolArray(q));
  case ATTRIBUTE_FLOAT_ARRAY: return sameArray(store.getFloatArray(p), store.getFloatArray(q));
  default: return sameArray(store.getStringArray(p), store.getStringArray(q));
  }
}

// A list that is too short yields -1, which mergeLeafAttributes treats as no value.
int32_t entryAt(const std::vector<int32_t>& list, std::size_t slot) { return slot < list.size() ? list[slot] : -1; }

} // namespace

// Finds the attributes the nested rules changed and agreed on. Suppose the root has position 4 in
// a slot and the leaves have 4, 9 and 12: 9 and 12 are the candidates, and if their stored values
// are equal the slot becomes 9, otherwise it stays 4.
AttributeStore::AttrIndexSetPtr mergeLeafAttributes(Processor& processor, const ShapeTree& tree) {
  const AttributeStore::AttrIndexSetPtr& rootSet = tree.getRoot()->mAttrIndexSet;
  const std::vector<Shape*>& leaves = tree.getLeaves();
  if (leaves.empty())
    return rootSet;
  // Compares the pointers, not the contents: leaves that share one set need no merging. The shared
  // set may be null and is returned as such.
  const AttributeStore::AttrIndexSetPtr& first = leaves.front()->mAttrIndexSet;
  bool allSame = true;
  for (const Shape* leaf : leaves)
    allSame = allSame && leaf->mAttrIndexSet == first;
  if (allSame)
    return first;
  if (!rootSet)
    return rootSet;
  const AttributeStore& store = processor.mDerivationContext->mAttributeStore;
  // The root's set is shared, so it is copied at the first change and otherwise returned
  // untouched.
  std::shared_ptr<AttributeStore::AttrIndexSet> changed;
  // Relies on the attribute types being numbered without gaps from bool to string array.
  for (int32_t type = ATTRIBUTE_BOOL; type <= ATTRIBUTE_STRING_ARRAY; ++type) {
    const std::vector<int32_t>& rootList = rootSet->list(type);
    for (std::size_t slot = 0; slot < rootList.size(); ++slot) {
      const int32_t rootValue = rootList[slot];
      std::vector<int32_t> distinct;
      for (const Shape* leaf : leaves) {
        const int32_t value = leaf->mAttrIndexSet ? entryAt(leaf->mAttrIndexSet->list(type), slot) : -1;
        // A leaf that kept the root's position has no say, so a change made by a single leaf is
        // enough to replace the root's value.
        if (value >= 0 && value != rootValue && std::find(distinct.begin(), distinct.end(), value) == distinct.end())
          distinct.push_back(value);
      }
      if (distinct.empty())
        continue;
      // One candidate agrees by itself. With several, a NaN equals nothing, so two different
      // positions that both hold NaN leave the root's value in place.
      bool agree = true;
      for (std::size_t k = 1; agree && k < distinct.size(); ++k)
        agree = sameValue(store, type, distinct[0], distinct[k]);
      if (!agree)
        continue;
      if (!changed)
        changed = std::make_shared<AttributeStore::AttrIndexSet>(*rootSet);
      changed->list(type)[slot] = distinct[0];
    }
  }
  return changed ? AttributeStore::AttrIndexSetPtr(changed) : rootSet;
}

} // namespace nested
