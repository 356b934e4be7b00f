//===- core/generation/GenerateContextImpl.cpp - vrdx::GenerateContextImpl ===//
#include "core/generation/GenerateContextImpl.h"

#include "util/threads/ThreadedExecutorPool.h"

namespace vrdx {

GenerateContextImpl::~GenerateContextImpl() {
  if (mExecutor != nullptr)
    mPool->release(mExecutor);
}

void GenerateContextImpl::setExecutor(util::ThreadedExecutorPool* pool, util::ThreadedExecutor* executor) {
  mPool = pool;
  mExecutor = executor;
}

} // namespace vrdx
