//===- core/processor/ProcRunCache.h - Scratch state of one thread's runs -===//
#ifndef VRD_CORE_PROCESSOR_PROCRUNCACHE_H
#define VRD_CORE_PROCESSOR_PROCRUNCACHE_H

#include "core/rules/OperandStack.h"
#include "core/rules/SRB.h"
#include "core/rules/StackObject.h"

#include "util/threads/ThreadedExecutor.h"

#include <memory>
#include <string>
#include <unordered_map>

class Processor;

/// The scratch state that the runs of one thread share: every processor owns
/// a default one, and a worker thread substitutes its own for each run, so
/// the static field values, the scratch stack, the text buffer and the
/// builtins' caches survive from run to run on that thread. Belongs to one
/// thread at a time; nothing in it is locked.
class ProcRunCache : public util::ThreadedExecutor::ThreadCache {
public:
  ProcRunCache() : mStatics(8) { mStatics.max_load_factor(1.0f); }
  ~ProcRunCache() override;
  ProcRunCache(const ProcRunCache&) = delete;
  ProcRunCache& operator=(const ProcRunCache&) = delete;

  /// A reusable text buffer for builtins.
  std::wstring mTextBuffer;
  /// Used by the instructions that permute the top of the operand stack,
  /// which clear it after each use.
  OperandStack mScratchStack;
  /// Values of the rule file's static fields (split patterns).
  std::unordered_map<const SRB::Field*, StackObject> mStatics;
  /// Caches that built-in operations create on first use: the material edit
  /// memo of the attribute setters and the triangulator of shape operations.
  /// Their owners give them their types.
  std::shared_ptr<void> mMaterialEditCache;
  std::shared_ptr<void> mTriangulator;
  /// The processor the thread's runs use, when its owner gives it one; null:
  /// each run uses the processor of whoever asks for it. A run reads and
  /// writes much of its processor, and one that stays on its thread finds
  /// that in the thread's own cache instead of on the core that ran it last.
  std::unique_ptr<Processor> mProcessor;
};

#endif // VRD_CORE_PROCESSOR_PROCRUNCACHE_H
