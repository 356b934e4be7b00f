//===- tests/util/threads/ProbeCommand.h - Commands that record runs ----===//
#ifndef VRD_TESTS_UTIL_THREADS_PROBECOMMAND_H
#define VRD_TESTS_UTIL_THREADS_PROBECOMMAND_H

#include "util/threads/ThreadedExecutor.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>

namespace vrdtest {

/// A flag that threads wait for; opened once.
class Gate {
public:
  void open() {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mOpen = true;
    }
    mChanged.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [this] { return mOpen; });
  }

private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mOpen = false;
};

/// Counts of one probe that outlive it (the executor may delete a probe).
struct ProbeRecord {
  int runs = 0;
  bool finished = false;
  std::thread::id thread;
  util::ThreadedExecutor::ThreadCache* cache = nullptr;
  std::atomic<int> destroyed{0};
};

/// Records where it ran; can wait for gates first and can throw.
class ProbeCommand : public util::ThreadedExecutor::Command {
public:
  explicit ProbeCommand(ProbeRecord& record) : mRecord(record) {}
  ~ProbeCommand() override { ++mRecord.destroyed; }

  bool run() override {
    ++mRecord.runs;
    mRecord.thread = std::this_thread::get_id();
    mRecord.cache = getThreadCache();
    if (mStarted)
      mStarted->open();
    if (mWaitFor)
      mWaitFor->wait();
    if (mThrows)
      throw std::runtime_error("probe failed");
    mRecord.finished = true;
    return true;
  }

  Gate* mStarted = nullptr;
  Gate* mWaitFor = nullptr;
  bool mThrows = false;

private:
  ProbeRecord& mRecord;
};

/// Probes with their records, owned by the test.
struct Probes {
  explicit Probes(size_t count) : records(count) {
    for (ProbeRecord& record : records)
      commands.push_back(std::make_unique<ProbeCommand>(record));
  }
  std::vector<util::ThreadedExecutor::Command*> list(size_t first, size_t count) const {
    std::vector<util::ThreadedExecutor::Command*> result;
    for (size_t i = first; i < first + count; ++i)
      result.push_back(commands[i].get());
    return result;
  }
  size_t indexOf(const util::ThreadedExecutor::Command* command) const {
    for (size_t i = 0; i < commands.size(); ++i)
      if (commands[i].get() == command)
        return i;
    return commands.size();
  }

  std::vector<ProbeRecord> records;
  std::vector<std::unique_ptr<ProbeCommand>> commands;
};

/// Per-worker caches that know their index.
struct IndexedCache : util::ThreadedExecutor::ThreadCache {
  explicit IndexedCache(size_t i) : index(i) {}
  size_t index;
};

struct Caches {
  explicit Caches(size_t count) {
    for (size_t i = 0; i < count; ++i) {
      owned.push_back(std::make_unique<IndexedCache>(i));
      pointers.push_back(owned.back().get());
    }
  }
  std::vector<std::unique_ptr<IndexedCache>> owned;
  std::vector<util::ThreadedExecutor::ThreadCache*> pointers;
};

/// Calls execute until \p expected commands have come back; answers them in
/// the order they came.
inline std::vector<util::ThreadedExecutor::Command*> executeAll(util::ThreadedExecutor& executor,
                                                                std::vector<util::ThreadedExecutor::Command*> list,
                                                                const Caches& caches, size_t expected) {
  std::vector<util::ThreadedExecutor::Command*> back;
  while (back.size() < expected) {
    executor.execute(list, caches.pointers);
    if (list.empty())
      break; // nothing out any more
    back.insert(back.end(), list.begin(), list.end());
    list.clear();
  }
  return back;
}

/// The ids of this process's threads.
inline std::set<std::string> threadIds() {
  std::set<std::string> ids;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.')
        ids.insert(entry->d_name);
    closedir(dir);
  }
  return ids;
}

/// The ids of this process's threads before a test starts its own. A thread
/// is started and joined first: sanitizer runtimes start helper threads
/// with the first thread of the process.
inline std::set<std::string> threadIdsBefore() {
  std::thread([] {}).join();
  return threadIds();
}

/// How many threads run now that did not run when \p before was taken.
inline size_t countNewThreads(const std::set<std::string>& before) {
  size_t count = 0;
  for (const std::string& id : threadIds())
    count += before.count(id) == 0;
  return count;
}

/// Waits until the threads started since \p before are gone from
/// /proc/self/task: a joined thread is reaped a moment after its join
/// returns. Answers how many are left after about ten seconds.
inline size_t settleNewThreads(const std::set<std::string>& before) {
  size_t left = countNewThreads(before);
  for (int i = 0; i < 10000 && left > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    left = countNewThreads(before);
  }
  return left;
}

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_THREADS_PROBECOMMAND_H
