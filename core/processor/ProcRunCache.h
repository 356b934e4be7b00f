//===- core/processor/ProcRunCache.h - Scratch state of one thread's runs -===//
#ifndef VRD_CORE_PROCESSOR_PROCRUNCACHE_H
#define VRD_CORE_PROCESSOR_PROCRUNCACHE_H

#include "core/processor/MaterialEditCache.h"
#include "core/rules/OperandStack.h"
#include "core/rules/SRB.h"
#include "core/rules/StackObject.h"

#include "util/threads/ThreadedExecutor.h"

#include <memory>
#include <string>
#include <unordered_map>

class Processor;
namespace util {
class Triangulator;
}

/// The scratch state that the runs of one thread share: every processor owns
/// a default one, and a worker thread substitutes its own for each run, so
/// the static field values, the scratch stack, the text buffer and the
/// builtins' caches survive from run to run on that thread. Belongs to one
/// thread at a time; nothing in it is locked.
class ProcRunCache : public util::ThreadedExecutor::ThreadCache {
public:
  ProcRunCache();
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
  /// The material edit memo of the attribute setters, made on first use.
  MaterialEditCache& getOrCreateMaterialEditCache();
  /// The triangulator of the shape operations that run on this thread, made
  /// on first use; they make no second one.
  util::Triangulator& getOrCreateTriangulator();
  /// Drops what runs of one tree keep for the next runs on this worker
  /// (statics, material edits, text); the scratch objects stay.
  void forgetTree();
  std::unique_ptr<MaterialEditCache> mMaterialEditCache;
  std::unique_ptr<util::Triangulator> mTriangulator;
  /// The processor the thread's runs use, when its owner gives it one; null:
  /// each run uses the processor of whoever asks for it. A run reads and
  /// writes much of its processor, and one that stays on its thread finds
  /// that in the thread's own cache instead of on the core that ran it last.
  std::unique_ptr<Processor> mProcessor;
};

#endif // VRD_CORE_PROCESSOR_PROCRUNCACHE_H
