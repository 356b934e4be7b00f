//===- core/generation/ProcRunCmd.h - One rule run on a worker ------------===//
#ifndef VRD_CORE_GENERATION_PROCRUNCMD_H
#define VRD_CORE_GENERATION_PROCRUNCMD_H

#include "util/threads/ThreadedExecutor.h"

#include <cstdint>
#include <memory>

class DerivationWatch;
class Processor;
class Shape;

/// A reusable unit of the derivation: its own interpreter, and the tree
/// shape it is to derive while it is handed out. The driver owns it; between
/// hand-out and return it belongs to the worker that runs it.
class ProcRunCmd final : public util::ThreadedExecutor::Command {
public:
  explicit ProcRunCmd(std::unique_ptr<Processor> processor);
  ~ProcRunCmd() override;
  ProcRunCmd(const ProcRunCmd&) = delete;
  ProcRunCmd& operator=(const ProcRunCmd&) = delete;

  /// Runs the shape's rule on the shape with the scratch state of the
  /// running thread. Never throws; the worker always goes on.
  bool run() override;

  Processor& getProcessor() const { return *mProcessor; }

  /// The watch that a run on the watch's own thread lets look now and then;
  /// null: none.
  void setWatch(DerivationWatch* watch) { mWatch = watch; }

  /// The shape to derive; null while the command is free.
  Shape* mShape = nullptr;
  /// The place of the hand-out among all hand-outs of one derivation loop,
  /// so that runs are merged in the order they were handed out.
  uint64_t mSequence = 0;

private:
  std::unique_ptr<Processor> mProcessor;
  DerivationWatch* mWatch = nullptr;
};

#endif // VRD_CORE_GENERATION_PROCRUNCMD_H
