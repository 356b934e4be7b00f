//===- core/generation/ProcRunCmd.h - One rule run on a worker ------------===//
#ifndef VRD_CORE_GENERATION_PROCRUNCMD_H
#define VRD_CORE_GENERATION_PROCRUNCMD_H

#include "util/threads/ThreadedExecutor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class DerivationWatch;
class Processor;
class Shape;

/// A reusable unit of the derivation: an interpreter, and the tree shape it
/// is to derive while it is handed out. The driver owns it; between hand-out
/// and return it belongs to the worker that runs it.
///
/// A thread whose cache holds a processor runs the rule on that one, which
/// stays in the thread's own memory caches from run to run. A run that
/// leaves more than shapes is merged from the processor that ran it: the
/// command then takes that processor and leaves its own to the thread.
///
/// Most runs make nothing but a few successors, or the shape's final form.
/// The worker that ran such a run takes those shapes out of the interpreter
/// and notes them here, so that the thread merging runs in order reads this
/// command alone and not the interpreter's many fields another core wrote.
class ProcRunCmd final : public util::ThreadedExecutor::Command {
public:
  /// The most shapes a plain run may make.
  static constexpr size_t kMaxPlainShapes = 6;

  explicit ProcRunCmd(std::unique_ptr<Processor> processor);
  /// Deletes the shapes of a plain run that was never merged.
  ~ProcRunCmd() override;
  ProcRunCmd(const ProcRunCmd&) = delete;
  ProcRunCmd& operator=(const ProcRunCmd&) = delete;

  /// Starts the shape's generator from its seed, runs the shape's rule on the
  /// shape with the scratch state of the running thread and sorts out a
  /// plain run. Never throws; the worker always goes on.
  bool run() override;

  /// The processor the last run's results are in, unless it was plain.
  Processor& getProcessor() const { return *mProcessor; }

  /// The watch that a run on the watch's own thread lets look now and then;
  /// null: none.
  void setWatch(DerivationWatch* watch) { mWatch = watch; }

  /// True when the last run succeeded and made nothing but what
  /// getMadeShape() answers: its successors, or else the final form of the
  /// shape. Nothing else of the run is left to merge.
  bool isPlainRun() const { return mPlainRun; }
  /// The shapes of a plain run, in the order the run made them; the command
  /// owns each until releaseMadeShape().
  size_t getMadeShapeCount() const { return mMadeCount; }
  Shape* getMadeShape(size_t i) const { return mMade[i]; }
  /// True when the plain run made no successor and its one shape is the
  /// final form.
  bool madeFinalForm() const { return mMadeFinalForm; }
  /// Made shape \p i is owned elsewhere from now on.
  void releaseMadeShape(size_t i) { mMade[i] = nullptr; }
  /// Forgets the plain run once every made shape was released.
  void finishPlainRun() {
    mPlainRun = false;
    mMadeCount = 0;
  }

  /// The shape to derive; null while the command is free.
  Shape* mShape = nullptr;
  /// The place of the hand-out among all hand-outs of one derivation loop,
  /// so that runs are merged in the order they were handed out.
  uint64_t mSequence = 0;

private:
  /// Moves what a plain run made out of \p processor; leaves any other run
  /// as it is.
  void takePlainRun(Processor& processor);
  void deleteMadeShapes() noexcept;

  std::unique_ptr<Processor> mProcessor;
  DerivationWatch* mWatch = nullptr;
  bool mPlainRun = false;
  bool mMadeFinalForm = false;
  size_t mMadeCount = 0;
  std::array<Shape*, kMaxPlainShapes> mMade{};
};

#endif // VRD_CORE_GENERATION_PROCRUNCMD_H
