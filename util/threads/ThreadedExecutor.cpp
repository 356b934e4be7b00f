//===- util/threads/ThreadedExecutor.cpp - util::ThreadedExecutor ---------===//
#include "util/threads/ThreadedExecutor.h"

#include "util/RuntimeErrorST.h"

namespace util {

ThreadedExecutor::ThreadedExecutor(uint64_t workerCount) : mWorkerCount(workerCount) {}

ThreadedExecutor::~ThreadedExecutor() = default;

void ThreadedExecutor::execute(std::vector<Command*>& /*commands*/, const std::vector<ThreadCache*>& /*caches*/) {
  throw RuntimeErrorST("not implemented: util::ThreadedExecutor::execute");
}

bool ThreadedExecutor::clear() {
  throw RuntimeErrorST("not implemented: util::ThreadedExecutor::clear");
}

} // namespace util
