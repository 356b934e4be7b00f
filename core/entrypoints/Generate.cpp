//===- core/entrypoints/Generate.cpp - vrd::generate, vrd::generateOccluders ===//
#include "vrd/Generate.h"

#include "core/entrypoints/GenerateDriver.h"
#include "core/entrypoints/Runtime.h"
#include "core/errorframe/ErrorFrame.h"
#include "core/generation/GenerateContextImpl.h"
#include "core/generation/OcclusionHandleSource.h"
#include "core/occlusion/OcclusionSetImpl.h"
#include "util/threads/ThreadedExecutorPool.h"

#include "util/RuntimeErrorST.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/Encoder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/LogFwd.h"
#include "vrdx/VRDUtils.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vrd {

namespace {

/// More workers than any machine we run on has cores; a larger or negative
/// count is a host error, not a request for 2^64 threads.
constexpr int32_t kMaxWorkerThreads = 1024;

// Must equal the id under which the occlusion encoder's factory is registered, since
// generateOccluders asks the extension manager for the encoder by this text.
constexpr const wchar_t* kOcclusionEncoderId = L"com.ostrell.vrd.core.OcclusionEncoder";

// Keeps the worker count apart from the flags because they go to different places: the count to
// the executor pool, the flags to the context.
struct GenerateOptions {
  // Stays 0 when the host passes no options map, and 0 is a legal count.
  int32_t numberWorkerThreads = 0;
  vrdx::GenerateContextImpl::Options flags;
};

} // namespace

/// The options of \p map (may be null); a missing key, or one of another
/// type, gives the default.
static GenerateOptions readGenerateOptions(const AttributeMap* map) {
  GenerateOptions options;
  if (map != nullptr) {
    options.numberWorkerThreads = map->getInt(L"numberWorkerThreads");
    options.flags.cacheShapeTree = map->getBool(L"cacheShapeTree");
    options.flags.trackAttributeAccessLocations = map->getBool(L"trackAttributeAccessLocations");
    options.flags.trackReadAttributes = map->getBool(L"trackReadAttributes");
  }
  return options;
}

// Both ends of the range are allowed: 0 and 1024 pass, while -1 and 1025 are logged and refused.
// Callers must run this before equipContext, which casts the count to an unsigned type.
static bool isWorkerCountLegal(int32_t count, const char* contextName) {
  if (count >= 0 && count <= kMaxWorkerThreads)
    return true;
  vrdx::LogFwd<1, LOG_ERROR, vrdx::LogFormatter>(
      "%1%: illegal value %2% of the generate option 'numberWorkerThreads' (allowed: 0 to %3%)") %
      contextName % count % kMaxWorkerThreads;
  return false;
}

/// One warning when some set is not the core's own: the derivations skip
/// such sets as they skip absent ones.
static void warnAboutForeignSets(size_t initialShapeCount, const OcclusionSet* const* occlusionSets,
                                 const size_t* occlusionSetCounts) {
  if (occlusionSets == nullptr || occlusionSetCounts == nullptr)
    return;
  // The sets of all shapes lie one after another in a single array, so its length is the sum of
  // the counts. Counts of 2, 0 and 1 for three shapes give 3 sets, at indices 0 to 2.
  size_t total = 0;
  for (size_t i = 0; i < initialShapeCount; ++i)
    total += occlusionSetCounts[i];
  for (size_t k = 0; k < total; ++k)
    if (occlusionSets[k] != nullptr && OcclusionSetImpl::fromSet(occlusionSets[k]) == nullptr) {
      vrdx::LogFwd<1, LOG_WARNING, vrdx::LogFormatter>(
          "vrd::generate: skipping an occlusion set not made by vrd::OcclusionSet::create");
      // Leaving at the first foreign set keeps it to one warning per call, however many there are.
      return;
    }
}

/// Hands the context its options and an executor of the pool.
static void equipContext(vrdx::GenerateContextImpl& context, const GenerateOptions& options) {
  context.setOptions(options.flags);
  util::ThreadedExecutorPool* pool = getExecutorPool();
  // A negative count would wrap to a huge number in this cast, so the range check has to come
  // first. The context gets the pool together with the executor acquired from it.
  context.setExecutor(pool, pool->acquire(static_cast<uint64_t>(options.numberWorkerThreads)));
}

// Main form, with any number of occlusion sets per shape. Arguments are checked before the context
// exists, so a refused call creates no encoder and reports nothing through the callbacks.
// Exceptions from the setup or the run are turned into a status here and do not reach the host.
Status generate(const InitialShape* const* initialShapes, size_t initialShapeCount, const uint64_t* occlusionHandles,
                const wchar_t* const* encoderIds, size_t encoderCount, const AttributeMap* const* encoderOptions,
                Callbacks* callbacks, Cache* cache, const OcclusionSet* const* occlusionSets,
                const size_t* occlusionSetCounts, const AttributeMap* generateOptions) {
  constexpr const char* contextName = "vrd::generate";
  if (!isInitialized())
    return STATUS_NOT_INITIALIZED;
  // The driver calls through this pointer without testing it, so null has to be stopped here.
  if (callbacks == nullptr)
    return STATUS_ILLEGAL_CALLBACK_OBJECT;
  try {
    // Without counts the sets cannot be shared out.
    if (occlusionSets != nullptr && occlusionSetCounts == nullptr) {
      vrdx::LogFwd<1, LOG_ERROR, vrdx::LogFormatter>("%1%: occlusion sets given without their counts") % contextName;
      return STATUS_ARGUMENTS_MISMATCH;
    }
    const GenerateOptions options = readGenerateOptions(generateOptions);
    if (!isWorkerCountLegal(options.numberWorkerThreads, contextName))
      return STATUS_ILLEGAL_VALUE;
    warnAboutForeignSets(initialShapeCount, occlusionSets, occlusionSetCounts);

    vrdx::GenerateContextImpl context(initialShapes, occlusionHandles, initialShapeCount, callbacks, cache,
                                      occlusionSets, occlusionSetCounts);
    equipContext(context, options);
    // Declared after the context, so the encoders are destroyed before the context they worked
    // with.
    std::vector<std::shared_ptr<vrdx::Encoder>> encoders;
    return generateInternal(context, vrdx::ExtensionManager::instance(), encoderIds, encoderCount, encoderOptions,
                            encoders, contextName);
  } catch (...) {
    return statusAndMessageFromCurrentException(contextName, nullptr, nullptr);
  }
}

// Convenience form in which all initial shapes share one occlusion set. It repeats the pointer
// once per shape to suit the main form: three shapes give three equal pointers and the counts 1,
// 1, 1.
Status generate(const InitialShape* const* initialShapes, size_t initialShapeCount, const uint64_t* occlusionHandles,
                const wchar_t* const* encoderIds, size_t encoderCount, const AttributeMap* const* encoderOptions,
                Callbacks* callbacks, Cache* cache, const OcclusionSet* occlusionSet,
                const AttributeMap* generateOptions) {
  // Without a set both arrays are passed as null, which the main form accepts as no occlusion.
  if (occlusionSet == nullptr)
    return generate(initialShapes, initialShapeCount, occlusionHandles, encoderIds, encoderCount, encoderOptions,
                    callbacks, cache, nullptr, nullptr, generateOptions);
  std::vector<const OcclusionSet*> sets;
  std::vector<size_t> counts;
  // These allocations happen outside the main form's own try block, so a failure has to be turned
  // into a status here.
  try {
    sets.assign(initialShapeCount, occlusionSet);
    counts.assign(initialShapeCount, 1);
  } catch (...) {
    return statusAndMessageFromCurrentException("vrd::generate", nullptr, nullptr);
  }
  return generate(initialShapes, initialShapeCount, occlusionHandles, encoderIds, encoderCount, encoderOptions,
                  callbacks, cache, sets.data(), counts.data(), generateOptions);
}

/// A new options map that holds only the int "errorHandling" = 2.
static std::unique_ptr<const AttributeMap, vrdx::VRDUtils::ObjectDestroyer> makeOcclusionEncoderOptions() {
  std::unique_ptr<AttributeMapBuilder, vrdx::VRDUtils::ObjectDestroyer> builder(AttributeMapBuilder::create());
  // The null test comes first, so setInt is not called on a missing builder. Both objects are held
  // by owning pointers, so they are also destroyed when one of these throws happens.
  if (!builder || builder->setInt(L"errorHandling", 2) != STATUS_OK)
    throw util::RuntimeErrorST("cannot build the occlusion encoder's options");
  std::unique_ptr<const AttributeMap, vrdx::VRDUtils::ObjectDestroyer> map(builder->createAttributeMap());
  if (!map)
    throw util::RuntimeErrorST("cannot build the occlusion encoder's options");
  return map;
}

/// Copies the occlusion encoder's handles: one per shape, 0 where it has
/// none.
static void copyOcclusionHandles(const vrdx::Encoder& occlusionEncoder, uint64_t* handles, size_t count) {
  // The handle source is a base class beside the encoder base, so this is a sideways cast that
  // depends on the object's run-time type.
  const auto* source = dynamic_cast<const vrdx::OcclusionHandleSource*>(&occlusionEncoder);
  if (source == nullptr)
    throw util::RuntimeErrorST("the occlusion encoder does not expose its occlusion handles");
  const std::vector<uint64_t>& made = source->getOcclusionHandles();
  // Neither array is overrun when the lengths differ. With 5 shapes and 3 handles made, 3 are
  // copied and the last 2 become 0; with 7 made, only the first 5 are copied.
  const size_t copied = std::min(count, made.size());
  std::copy_n(made.begin(), copied, handles);
  std::fill(handles + copied, handles + count, uint64_t{0});
}

// Runs the occlusion encoder ahead of the host's encoders over the same context, then copies its
// handles out. The handle array needs room for one entry per initial shape.
Status generateOccluders(const InitialShape* const* initialShapes, size_t initialShapeCount, uint64_t* occlusionHandles,
                         const wchar_t* const* encoderIds, size_t encoderCount,
                         const AttributeMap* const* encoderOptions, Callbacks* callbacks, Cache* cache,
                         OcclusionSet* occlusionSet, const AttributeMap* generateOptions) {
  constexpr const char* contextName = "vrd::generateOccluders";
  if (!isInitialized())
    return STATUS_NOT_INITIALIZED;
  if (callbacks == nullptr)
    return STATUS_ILLEGAL_CALLBACK_OBJECT;
  try {
    // The two go together: both given or both null. With both null the encoders still run, but no
    // handles are copied at the end.
    if ((occlusionHandles == nullptr) != (occlusionSet == nullptr)) {
      vrdx::LogFwd<1, LOG_ERROR, vrdx::LogFormatter>("inconsistent occlusionHandles/occlSet arguments");
      return STATUS_ARGUMENTS_MISMATCH;
    }
    // Trees are registered in the set's own occluder: a host's subclass has
    // none.
    if (occlusionSet != nullptr && OcclusionSetImpl::fromSet(occlusionSet) == nullptr) {
      vrdx::LogFwd<1, LOG_ERROR, vrdx::LogFormatter>(
          "vrd::generateOccluders: the occlusion set was not made by vrd::OcclusionSet::create");
      return STATUS_ARGUMENTS_MISMATCH;
    }
    const GenerateOptions options = readGenerateOptions(generateOptions);
    if (!isWorkerCountLegal(options.numberWorkerThreads, contextName))
      return STATUS_ILLEGAL_VALUE;

    vrdx::GenerateContextImpl context(initialShapes, initialShapeCount, callbacks, cache, occlusionSet);
    equipContext(context, options);

    // The options list below holds only a raw pointer to this map, so the owner must stay in scope
    // until generateInternal has returned.
    const auto occlusionOptions = makeOcclusionEncoderOptions();
    // The occlusion encoder must stay first, because its handles are later fetched from the front
    // of the encoder list.
    std::vector<const wchar_t*> ids{kOcclusionEncoderId};
    std::vector<const AttributeMap*> idOptions{occlusionOptions.get()};
    // The two lists grow together so that each id keeps its options at the same index. If the
    // count is 0 or either array is null, the occlusion encoder runs alone.
    if (encoderCount != 0 && encoderIds != nullptr && encoderOptions != nullptr) {
      ids.insert(ids.end(), encoderIds, encoderIds + encoderCount);
      idOptions.insert(idOptions.end(), encoderOptions, encoderOptions + encoderCount);
    }

    std::vector<std::shared_ptr<vrdx::Encoder>> encoders;
    const Status status = generateInternal(context, vrdx::ExtensionManager::instance(), ids.data(), ids.size(),
                                           idOptions.data(), encoders, contextName);
    // The driver appends encoders in the order of the ids, so the front one is the occlusion
    // encoder. The copy is made for every status returned, cancellation included; an exception
    // skips it and leaves the host's array untouched.
    if (occlusionHandles != nullptr)
      copyOcclusionHandles(*encoders.front(), occlusionHandles, initialShapeCount);
    return status;
  } catch (...) {
    return statusAndMessageFromCurrentException(contextName, nullptr, nullptr);
  }
}

} // namespace vrd
