//===- core/generation/DerivationWatch.h - Stopping a long derivation -----===//
#ifndef VRD_CORE_GENERATION_DERIVATIONWATCH_H
#define VRD_CORE_GENERATION_DERIVATIONWATCH_H

#include "core/processor/RunWatch.h"

#include "util/threads/ThreadedExecutor.h"

#include <chrono>
#include <exception>
#include <thread>
#include <vector>

class CancelQuery;
class Processor;

/// Lets the host stop one derivation while it runs: the deriving thread
/// asks the cancel query while it waits for workers and, now and then, while
/// it runs a rule itself. Once the host wants to stop, every processor of
/// the derivation is asked to cancel its run, and again at every later look,
/// because a processor forgets the request when it starts its next run.
/// Used by the deriving thread only.
class DerivationWatch final : public util::ThreadedExecutor::WaitPoll, public RunWatch {
public:
  /// How long the deriving thread waits for workers before it looks again.
  static constexpr std::chrono::steady_clock::duration kWaitInterval = std::chrono::milliseconds(50);

  DerivationWatch(CancelQuery& query, std::vector<Processor*> processors);

  std::chrono::steady_clock::duration getInterval() const override { return kWaitInterval; }
  /// Never throws: what the query throws is kept and stops the derivation.
  void poll() override;

  /// Whether the watch belongs to the calling thread; rules run elsewhere
  /// are stopped from there.
  bool isWatchingThread() const { return std::this_thread::get_id() == mThread; }
  bool isStopped() const { return mStopped; }
  /// Passes on what the query threw, else throws vrdx::StatusException 37.
  [[noreturn]] void throwStop() const;

private:
  CancelQuery& mQuery;
  std::vector<Processor*> mProcessors;
  std::thread::id mThread;
  bool mStopped = false;
  std::exception_ptr mFailure;
};

#endif // VRD_CORE_GENERATION_DERIVATIONWATCH_H
