//===- core/generation/GenerateContextImpl.h - Context of one call --------===//
#ifndef VRD_CORE_GENERATION_GENERATECONTEXTIMPL_H
#define VRD_CORE_GENERATION_GENERATECONTEXTIMPL_H

#include "vrdx/GenerateContext.h"

namespace util {
class ThreadedExecutor;
class ThreadedExecutorPool;
} // namespace util

namespace vrdx {

/// The generate context that the entry points build on their stack for one
/// call: the base's shapes and callbacks plus the generate options and the
/// worker executor of the call.
class GenerateContextImpl final : public GenerateContext {
public:
  using GenerateContext::GenerateContext;
  /// Gives the executor back to its pool.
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

private:
  Options mOptions;
  util::ThreadedExecutorPool* mPool = nullptr;
  util::ThreadedExecutor* mExecutor = nullptr;
};

} // namespace vrdx

#endif // VRD_CORE_GENERATION_GENERATECONTEXTIMPL_H
