//===- codecs/unreal/ExecuteOnThread.cpp - The plug-in's one worker thread ===//
#include "codecs/unreal/ExecuteOnThread.h"

#include <stdexcept>
#include <system_error>

namespace unreal {

ExecuteOnThread::ExecuteOnThread() : mThread([this]() { loop(); }) {
  mWorkerId = mThread.get_id();
}

ExecuteOnThread::~ExecuteOnThread() {
  try {
    shutdown();
  } catch (...) {
    // Only the worker itself gets here; std::thread ends the process.
  }
}

void ExecuteOnThread::post(Task task) {
  if (onWorker())
    throw std::logic_error("ExecuteOnThread::run: called on the worker thread");
  std::unique_lock<std::mutex> call(mCallMutex);
  if (mStopQueued)
    throw std::logic_error("ExecuteOnThread::run: the worker has stopped");
  queueAndWait(call, std::move(task));
}

void ExecuteOnThread::queueAndWait(std::unique_lock<std::mutex>& call, Task task) {
  Entry entry{std::move(task), false, nullptr};
  {
    const std::lock_guard<std::mutex> queue(mQueueMutex);
    mTasks.push_back(&entry);
  }
  mTaskAvailable.notify_one();
  // Every finished task wakes every caller; each returns for its own only.
  mDone.wait(call, [&entry]() { return entry.done; });
  if (entry.error)
    std::rethrow_exception(entry.error);
}

void ExecuteOnThread::shutdown() {
  if (onWorker())
    throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                            "ExecuteOnThread::shutdown: called on the worker thread");
  {
    std::unique_lock<std::mutex> call(mCallMutex);
    if (!mStopQueued) {
      mStopQueued = true;
      queueAndWait(call, []() { return false; });
    }
  }
  const std::lock_guard<std::mutex> join(mJoinMutex);
  if (mThread.joinable())
    mThread.join();
}

void ExecuteOnThread::loop() noexcept {
  for (;;) {
    Entry* entry = nullptr;
    {
      std::unique_lock<std::mutex> queue(mQueueMutex);
      mTaskAvailable.wait(queue, [this]() { return !mTasks.empty(); });
      entry = mTasks.front();
      mTasks.pop_front();
    }
    bool goOn = true;
    {
      const std::lock_guard<std::mutex> call(mCallMutex);
      try {
        goOn = entry->task();
      } catch (...) {
        entry->error = std::current_exception();
      }
      entry->done = true;
    }
    if (!goOn)
      mWorkerEnded.store(true);
    mDone.notify_all();
    if (!goOn)
      return;
  }
}

} // namespace unreal
