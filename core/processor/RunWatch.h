//===- core/processor/RunWatch.h - Looked at by long rule runs ------------===//
#ifndef VRD_CORE_PROCESSOR_RUNWATCH_H
#define VRD_CORE_PROCESSOR_RUNWATCH_H

/// Something that an interpreter looks at now and then while its rule runs
/// on the thread that answers to the host: that thread cannot ask the host
/// whether to go on while it is busy running the rule itself, so the run
/// lends it a moment. The watch may request the cancellation of the run.
class RunWatch {
public:
  virtual ~RunWatch() = default;
  virtual void poll() = 0;
};

#endif // VRD_CORE_PROCESSOR_RUNWATCH_H
