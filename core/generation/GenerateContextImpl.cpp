//===- core/generation/GenerateContextImpl.cpp - vrdx::GenerateContextImpl ===//
#include "core/generation/GenerateContextImpl.h"

#include "core/cache/TransientBlob.h"
#include "core/databackend/TypedTransientCacheEntry.h"
#include "core/derivation/DerivationContext.h"
#include "core/derivation/ShapeTree.h"
#include "core/generation/DerivationEquipment.h"
#include "core/generation/ShapeTreeGeneration.h"
#include "core/generation/ShapeTreeRelease.h"
#include "util/threads/ThreadedExecutorPool.h"

#include "vrd/Cache.h"
#include "vrd/InitialShape.h"
#include "vrdx/InitialShape.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"

#include <string>
#include <utility>

namespace vrdx {

namespace {

using TreeEntry = vrd::TypedTransientCacheEntry<ShapeTree>;

/// The tree of a blob the cache holds under content type 11; null when the
/// blob is something else, which another writer of the cache put there.
std::shared_ptr<ShapeTree> treeOfBlob(const void* blob) {
  // The void pointer must have been made from a TransientBlob pointer, as getCachedTree does, for
  // the static cast to be valid. The dynamic cast then tells a tree entry from any other blob.
  const auto* entry = dynamic_cast<const TreeEntry*>(static_cast<const vrd::TransientBlob*>(blob));
  return entry != nullptr ? entry->getContent() : nullptr;
}

void warnForeignEntry(const std::wstring& key) {
  vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
      "GenerateContextImpl::getShapeTree: the cache holds no shape tree under '%s'; deriving without the cache") %
      key;
}

/// Sets the executor's side work for one derivation.
class SideWorkWhileDeriving {
public:
  SideWorkWhileDeriving(util::ThreadedExecutor& executor, util::ThreadedExecutor::SideWork& work)
      : mExecutor(executor) {
    mExecutor.setSideWork(&work);
  }
  // Runs also when the derivation throws, so the executor is not left pointing at the side work of
  // a context that may be gone.
  ~SideWorkWhileDeriving() { mExecutor.setSideWork(nullptr); }
  SideWorkWhileDeriving(const SideWorkWhileDeriving&) = delete;
  SideWorkWhileDeriving& operator=(const SideWorkWhileDeriving&) = delete;

private:
  util::ThreadedExecutor& mExecutor;
};

} // namespace

GenerateContextImpl::~GenerateContextImpl() {
  // Both deletions are handed the executor, so they must come before it goes back to the pool,
  // where another call may take it.
  mRetired.deleteAll(mExecutor);
  releaseShapeTree(mTree, mExecutor);
  if (mExecutor != nullptr)
    mPool->release(mExecutor);
  mDerivationContext.reset();
}

void GenerateContextImpl::setExecutor(util::ThreadedExecutorPool* pool, util::ThreadedExecutor* executor) {
  mPool = pool;
  mExecutor = executor;
}

void GenerateContextImpl::setTestHooks(TestHooks hooks) {
  mTestHooks = std::make_unique<TestHooks>(std::move(hooks));
}

std::shared_ptr<ShapeTree> GenerateContextImpl::getShapeTree(size_t index) {
  checkIndex(index);
  if (mTree != nullptr) {
    // This comes before the cancel check, so a tree already held is still returned after the host
    // has asked to stop.
    if (mTreeIndex == index)
      return mTree;
    mRetired.retire(mTree, mExecutor);
    // Cleared before anything below can throw. Otherwise, after a failed derivation, a request for
    // the old index could match a tree that has been retired.
    mTreeIndex = kNone;
  }
  if (getInitialShape(index) == nullptr)
    throw StatusException(vrd::STATUS_NO_INITIAL_SHAPE);
  // The host asked to stop during an earlier derivation: nothing more.
  if (mHostProgress.isCancelled())
    throw StatusException(vrd::STATUS_CANCELED);
  // Without a cache there is nothing to share: the option derives as usual.
  std::shared_ptr<ShapeTree> tree =
      mOptions.cacheShapeTree && mCache != nullptr ? getCachedTree(index) : deriveTree(index);
  // Reached only on success, so the tree and its index are set together.
  mTree = std::move(tree);
  mTreeIndex = index;
  return mTree;
}

std::shared_ptr<ShapeTree> GenerateContextImpl::getCachedTree(size_t index) {
  const std::wstring key = getInitialShape(index)->getKey();
  if (const void* blob = mCache->getTransientBlob(vrd::CT_SHAPETREE, key.c_str())) {
    // The tree must be taken out before the blob is released, since the cache may then drop the
    // entry. The shared pointer keeps the tree alive from here on.
    std::shared_ptr<ShapeTree> cached = treeOfBlob(blob);
    mCache->releaseTransientBlob(vrd::CT_SHAPETREE, key.c_str());
    if (cached != nullptr)
      return cached;
    warnForeignEntry(key);
    // The key is occupied by the other blob, so the derived tree is returned without an attempt to
    // store it.
    return deriveTree(index);
  }

  std::shared_ptr<ShapeTree> tree = deriveTree(index);
  auto entry = std::make_unique<TreeEntry>(tree, std::wstring());
  // The conversion to the base class has to happen before the one to void, because treeOfBlob
  // casts back to TransientBlob and a base may lie at another address than the whole object.
  const vrd::TransientBlob* mine = entry.get();
  const void* held = mCache->insertAndGetTransientBlob(vrd::CT_SHAPETREE, key.c_str(), static_cast<const void*>(mine));
  if (held == nullptr) // the cache kept nothing and took no reference
    return tree;
  // Getting our own pointer back means the cache has taken the entry over. The unique_ptr must let
  // go before the reference is returned, or the entry could be deleted twice. On the other paths
  // the unique_ptr still owns the entry and deletes it on return, while the tree lives on through
  // its own shared pointer.
  if (held == static_cast<const void*>(mine)) {
    entry.release();
    mCache->releaseTransientBlob(vrd::CT_SHAPETREE, key.c_str());
    return tree;
  }
  // Another call stored a tree under the key meanwhile: share that one.
  std::shared_ptr<ShapeTree> theirs = treeOfBlob(held);
  mCache->releaseTransientBlob(vrd::CT_SHAPETREE, key.c_str());
  if (theirs != nullptr)
    return theirs;
  warnForeignEntry(key);
  return tree;
}

std::shared_ptr<ShapeTree> GenerateContextImpl::deriveTree(size_t index) {
  std::shared_ptr<DerivationContext> context = prepareInitialShape(index);
  if (mTestHooks != nullptr && mTestHooks->beforeDerivation)
    mTestHooks->beforeDerivation(index);
  // Set only after the context is ready and the hook has run, so a failure in either leaves the
  // executor untouched. The guard lasts until generateShapeTree has returned or thrown.
  const SideWorkWhileDeriving deleteRetired(*mExecutor, mRetired);
  return generateShapeTree(*mExecutor, context, mOptions.trackReadAttributes, mOptions.trackAttributeAccessLocations,
                           &mHostProgress, nullptr, &mEquipment);
}

std::shared_ptr<DerivationContext> GenerateContextImpl::prepareInitialShape(size_t index) {
  checkIndex(index);
  if (getInitialShape(index) == nullptr)
    throw StatusException(vrd::STATUS_NO_INITIAL_SHAPE);
  // An encoder that prepares shape 2 and then asks for its tree gets one context for both, and the
  // attribute initialiser runs once.
  if (mDerivationContext != nullptr && mContextIndex == index)
    return mDerivationContext;
  // Built in a local first: if this throws, the held context and mContextIndex still belong
  // together.
  std::shared_ptr<DerivationContext> context = createDerivationContext(index);
  mDerivationContext = std::move(context);
  mContextIndex = index;
  return mDerivationContext;
}

std::shared_ptr<DerivationContext> GenerateContextImpl::createDerivationContext(size_t index) {
  // The hook replaces the initialisation too: its context is used as returned, without
  // initializeFromSRB.
  if (mTestHooks != nullptr && mTestHooks->makeDerivationContext)
    return mTestHooks->makeDerivationContext(index);
  auto context = std::make_shared<DerivationContext>(*getInitialShape(index), mCallbacks, mCache,
                                                     getOcclusionSets(index), getOcclusionHandle(index), index);
  context->initializeFromSRB(mOptions.trackReadAttributes);
  return context;
}

} // namespace vrdx
