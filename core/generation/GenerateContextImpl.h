//===- core/generation/GenerateContextImpl.h - Context of one call --------===//
#ifndef VRD_CORE_GENERATION_GENERATECONTEXTIMPL_H
#define VRD_CORE_GENERATION_GENERATECONTEXTIMPL_H

#include "core/generation/DerivationEquipment.h"
#include "core/generation/HostProgress.h"
#include "core/generation/ShapeTreeRelease.h"

#include "vrdx/GenerateContext.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

class DerivationContext;
class ShapeTree;

namespace util {
class ThreadedExecutor;
class ThreadedExecutorPool;
} // namespace util

namespace vrdx {

/// The generate context that the entry points build on their stack for one
/// call: the base's shapes and callbacks plus the generate options and the
/// worker executor of the call. It makes the shape tree of an initial shape
/// when an encoder asks for it and holds the last tree and derivation
/// context it made. Used by the thread of the call only.
class GenerateContextImpl final : public GenerateContext {
public:
  using GenerateContext::GenerateContext;
  /// Lets the held tree and the shapes of the trees before go, gives the
  /// executor back to its pool, then lets the held derivation context go.
  ~GenerateContextImpl() override;

  /// The generate options; all false until set.
  struct Options {
    bool cacheShapeTree = false;
    bool trackAttributeAccessLocations = false;
    bool trackReadAttributes = false;
  };
  void setOptions(const Options& options) { mOptions = options; }
  const Options& getOptions() const { return mOptions; }

  /// Hands \p executor (taken from \p pool) to the context, which gives it
  /// back to \p pool when it is destroyed.
  void setExecutor(util::ThreadedExecutorPool* pool, util::ThreadedExecutor* executor);
  util::ThreadedExecutor* getExecutor() const { return mExecutor; }

  /// The progress told to the host during the call and its cancel answer;
  /// a long derivation asks the host through it.
  HostProgress& getHostProgress() { return mHostProgress; }

  /// The finished tree of initial shape \p index: the held one when it is
  /// that shape's, else one from the host's cache (with "cacheShapeTree"),
  /// else a new derivation. Throws std::out_of_range for an index beyond
  /// the shapes, vrdx::StatusException 32 for a shape that is null, 37 once
  /// the host has answered cancel, and passes on what preparing or deriving
  /// throws (no tree is held then).
  std::shared_ptr<ShapeTree> getShapeTree(size_t index);
  /// The derivation context of initial shape \p index, made and held when
  /// the held one is another shape's. Errors as getShapeTree.
  std::shared_ptr<DerivationContext> prepareInitialShape(size_t index);

  /// Seams for tests: a replacement for building a derivation context from
  /// an initial shape, and a call made before every derivation.
  struct TestHooks {
    std::function<std::shared_ptr<DerivationContext>(size_t index)> makeDerivationContext;
    std::function<void(size_t index)> beforeDerivation;
  };
  void setTestHooks(TestHooks hooks);

private:
  static constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();

  std::shared_ptr<ShapeTree> deriveTree(size_t index);
  std::shared_ptr<ShapeTree> getCachedTree(size_t index);
  std::shared_ptr<DerivationContext> createDerivationContext(size_t index);

  Options mOptions;
  uint64_t mTreeIndex = kNone;
  std::shared_ptr<ShapeTree> mTree;
  /// The shapes of the tree held before, deleted while the next derives.
  RetiredShapes mRetired;
  uint64_t mContextIndex = kNone;
  std::shared_ptr<DerivationContext> mDerivationContext;
  util::ThreadedExecutorPool* mPool = nullptr;
  util::ThreadedExecutor* mExecutor = nullptr;
  /// The commands and processors of the executor, kept from tree to tree.
  std::unique_ptr<DerivationEquipment> mEquipment;
  std::unique_ptr<TestHooks> mTestHooks;
  HostProgress mHostProgress{getCallbacks()};
};

} // namespace vrdx

#endif // VRD_CORE_GENERATION_GENERATECONTEXTIMPL_H
