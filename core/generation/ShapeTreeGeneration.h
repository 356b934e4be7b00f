//===- core/generation/ShapeTreeGeneration.h - Deriving shape trees -------===//
//
// The derivation driver: shapes waiting for their rule are handed out in
// batches to commands, each running one interpreter on a worker, and the
// submitting thread merges every finished run into the tree before it hands
// out more. Runs are merged in the order they were handed out, so the tree
// does not depend on the number of workers unless a limit stops the
// derivation while runs are still out.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_GENERATION_SHAPETREEGENERATION_H
#define VRD_CORE_GENERATION_SHAPETREEGENERATION_H

#include "util/threads/ThreadedExecutor.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class CancelQuery;
class DerivationContext;
class DerivationEquipment;
class DerivationWatch;
class ProcRunCmd;
class Processor;
class Shape;
class ShapeTree;

/// Free commands, taken from the front and given back at the end.
using CommandPool = std::deque<ProcRunCmd*>;
/// The submitter's thread caches, indexed by worker.
using ThreadCaches = std::vector<util::ThreadedExecutor::ThreadCache*>;
/// Switches the occluder entries that were made from the shapes of one
/// asker off (false) or on again (true).
using OccluderEntrySwitch = std::function<void(int32_t askerId, bool enabled)>;
/// Told the number of commands out after every hand-out (a seam for tests).
using HandOutObserver = std::function<void(uint64_t commandsOut)>;

/// The finished tree of the context's initial shape, derived on \p executor.
/// Throws vrdx::StatusException 39 when the initial shape has no rule
/// assigned, util::RuntimeErrorST when a rule leaves shapes on its stack or
/// the ids run out; then every command is back before the exception leaves.
/// While it runs long, \p cancelQuery (may be null) is asked whether the
/// host wants to stop; when it does, the running rules are cancelled and
/// vrdx::StatusException 37 leaves once every command is back (what the
/// query throws leaves the same way).
/// With \p keptEquipment, the commands of an earlier tree on the same
/// executor are bound to this one instead of new ones made (and made and
/// kept there when it holds none, or none for this executor's size).
std::unique_ptr<ShapeTree> generateShapeTree(util::ThreadedExecutor& executor,
                                             const std::shared_ptr<DerivationContext>& context,
                                             bool trackReadAttributes, bool trackAttributeAccessLocations,
                                             CancelQuery* cancelQuery = nullptr,
                                             const HandOutObserver& afterHandOut = nullptr,
                                             std::unique_ptr<DerivationEquipment>* keptEquipment = nullptr);

/// Derives the pending shapes of \p tree with the free commands of \p pool,
/// using \p batch (empty) as the command list. The levels of the tree count
/// \p depthOffset further levels against the depth limit. True when every
/// pending shape was derived, false when a limit stopped the derivation.
/// \p watch (may be null) looks while the loop waits for workers; once it
/// has stopped, the loop collects every command and throws its stop.
bool generateTreeShapes(DerivationContext& context, util::ThreadedExecutor& executor, CommandPool& pool,
                        const ThreadCaches& caches, std::vector<util::ThreadedExecutor::Command*>& batch,
                        ShapeTree& tree, int32_t depthOffset, DerivationWatch* watch = nullptr,
                        const HandOutObserver& afterHandOut = nullptr);

/// Derives the subtrees of \p askers (in list order) again, each with the
/// occluder entries of its own shapes switched off. Stops at the first
/// derivation a limit stopped; true when none did.
bool rederiveOcclusionAskers(util::ThreadedExecutor& executor, CommandPool& pool, const ThreadCaches& caches,
                             ShapeTree& tree, const OccluderEntrySwitch& switchEntries,
                             const std::vector<Shape*>& askers, DerivationWatch* watch = nullptr,
                             const HandOutObserver& afterHandOut = nullptr);

/// The finished tree that the rule operation `inline` derives from
/// \p startShape (owned by the tree from now on) on the calling thread's
/// \p executor, without the intra-occlusion pass. The runs of the sub-tree
/// stop when \p caller (may be null), the processor whose rule asked for
/// it, is asked to stop.
std::unique_ptr<ShapeTree> generateInlineShapeTree(util::ThreadedExecutor& executor,
                                                   const std::shared_ptr<DerivationContext>& context, bool readTracking,
                                                   Shape* outermostShape, int32_t inlineMode, Shape* startShape,
                                                   int32_t recursionLevel, int32_t depthOffset,
                                                   Processor* caller = nullptr);

#endif // VRD_CORE_GENERATION_SHAPETREEGENERATION_H
