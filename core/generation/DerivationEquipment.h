//===- core/generation/DerivationEquipment.h - Commands of derivations ----===//
//
// The commands with their processors, the workers' caches and the batch list
// that derivations on one executor use. A generate call derives tree after
// tree of small initial shapes on the same executor, and making and freeing
// some twenty processors per worker for each of them cost more than the
// rules they ran: the equipment is kept and bound to each tree's context in
// turn. Binding resets everything one tree may leave behind for the next
// (processor state, shape stacks, trackers, a worker's statics and material
// edits), and every tree starts from the commands in creation order, so a
// tree derived on kept equipment is the tree fresh equipment would derive.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_GENERATION_DERIVATIONEQUIPMENT_H
#define VRD_CORE_GENERATION_DERIVATIONEQUIPMENT_H

#include "core/generation/ShapeTreeGeneration.h"

#include <cstdint>
#include <memory>
#include <vector>

class InlineContext;
class ProcRunCache;
class Processor;

class DerivationEquipment {
public:
  /// \p commandCount commands and \p cacheCount worker caches, each with a
  /// processor bound to \p context.
  DerivationEquipment(const std::shared_ptr<DerivationContext>& context, bool readTracking,
                      bool trackAttributeAccessLocations, InlineContext* inlineContext, uint64_t commandCount,
                      uint64_t cacheCount);
  ~DerivationEquipment();
  DerivationEquipment(const DerivationEquipment&) = delete;
  DerivationEquipment& operator=(const DerivationEquipment&) = delete;

  /// Binds every processor to the next tree's \p context: as new equipment
  /// for it, every command free in creation order, nothing watching.
  void bind(const std::shared_ptr<DerivationContext>& context, bool readTracking, bool trackAttributeAccessLocations);
  /// Lets go of the context of the tree just derived, so that nothing of an
  /// initial shape stays alive in the equipment once its tree is done.
  void unbind();

  uint64_t getCommandCount() const { return mCommands.size(); }
  uint64_t getCacheCount() const { return mCaches.size(); }

  /// Every processor, wherever it is now: runs move them between the
  /// commands and the caches, never out of the equipment.
  std::vector<Processor*> processors() const;
  void setWatch(DerivationWatch* watch);

  CommandPool pool;
  ThreadCaches cacheList;
  std::vector<util::ThreadedExecutor::Command*> batch;

private:
  std::vector<std::unique_ptr<ProcRunCmd>> mCommands;
  std::vector<std::unique_ptr<ProcRunCache>> mCaches;
};

#endif // VRD_CORE_GENERATION_DERIVATIONEQUIPMENT_H
