//===- core/processor/AttributeHandles.cpp - Reading attributes by handle -===//
#include "core/processor/AttributeHandles.h"

#include "core/attributestore/AttribNameUtils.h"
#include "core/attributestore/AttributeStore.h"
#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "core/values/Constants.h"

#include "util/ToIntChecked.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>

namespace AttributeHandles {

namespace {

// Turns attribute names into numeric handles and reads values through them. A positive handle is a
// position in the attribute store plus one, a negative one refers to the map store, and 0 means
// nothing was found. handleOfName finds out from the bytecode at the current frame which store is
// meant; a map handle then goes through keyedHandle with a key before a peek function reads the
// value. Style selectors are kept apart, in the derivation context under a mutex.
constexpr uint8_t ILOAD = 21, DLOAD = 24, ALOAD = 25;
// The forms with a slot number in the opcode are one byte long; the plain loads above carry an
// operand byte. isMapModeCall depends on this difference.
constexpr uint8_t ILOAD_0 = 26, ILOAD_3 = 29, DLOAD_0 = 38, DLOAD_3 = 41, ALOAD_0 = 42, ALOAD_3 = 45;
constexpr uint8_t INVOKESTATIC = 184;

/// A handle as an integer; NaN and values outside 32 bits read as 0.
int32_t handleIndex(double handle) {
  // Falling back to 0 makes an unusable handle behave like one that was not found, so peeks return
  // their defaults.
  return util::toIntChecked<int32_t>(handle).value_or(0);
}

DerivationContext& contextOf(Processor& processor) {
  if (processor.mDerivationContext == nullptr)
    throw std::runtime_error("SPU: no derivation context");
  return *processor.mDerivationContext;
}

const AttributeStore::AttrIndexSet& indexSetOf(Processor& processor) {
  // Stands in for a shape without an index set, so the function can return a reference in both
  // cases.
  static const AttributeStore::AttrIndexSet empty;
  const Shape* shape = processor.mShapeStack.top(false);
  return shape->mAttrIndexSet != nullptr ? *shape->mAttrIndexSet : empty;
}

bool inMapMode(const Processor& processor) {
  // Without a rule class or a running frame there is no call site to inspect, and the look-up uses
  // the ordinary store.
  if (processor.mRuleClass == nullptr || processor.mFrameStack.empty())
    return false;
  const Frame& frame = *processor.mFrameStack.back();
  return frame.mMethod != nullptr &&
         isMapModeCall(frame.mMethod->mCode, frame.mPc, processor.mRuleClass->mHandleCallSites);
}

/// Step 4 of a name's look-up: the handle, 0 when nothing is found.
double lookUp(Processor& processor, const std::wstring& name, bool mapMode) {
  DerivationContext& context = contextOf(processor);
  if (mapMode) {
    const auto& names = context.mMapAttributeStore.mNames;
    const auto found = names.find(name);
    // The map's number is negated: number 3 gives handle -3, which findKeyed turns back into 3.
    return found != names.end() ? -static_cast<double>(found->second) : 0.0;
  }
  int32_t id = 0;
  const int32_t position = context.mAttributeStore.lookupValueIndex(indexSetOf(processor), name, id);
  if (position < 0)
    return 0.0;
  // Only a successful look-up counts as a read; a miss leaves the recorder untouched here.
  if (processor.mAccessRecorder != nullptr)
    processor.mAccessRecorder->recordRead(id);
  // The added 1 keeps position 0 apart from the 0 that means not found.
  return static_cast<double>(position) + 1.0;
}

template <typename Key>
double findKeyed(const std::map<int32_t, std::map<Key, int32_t>>& maps, double handle, const Key& key) {
  const int32_t c = handleIndex(handle);
  if (c == 0)
    return 0.0;
  // Widened first, because the negation of the lowest 32-bit integer does not fit into 32 bits.
  const int64_t number = -static_cast<int64_t>(c);
  if (number > std::numeric_limits<int32_t>::max())
    return 0.0;
  const auto inner = maps.find(static_cast<int32_t>(number));
  if (inner == maps.end())
    return 0.0;
  const auto found = inner->second.find(key);
  // Position 4 becomes handle -5. The added 1 keeps position 0 from turning into the handle for
  // nothing found.
  return found != inner->second.end() ? -(static_cast<double>(found->second) + 1.0) : 0.0;
}

/// The map store's value at position -a - 1 of \p values.
template <typename T> const T& mapValue(const std::vector<T>& values, int32_t a, const char* typeName) {
  // Undoes the encoding of findKeyed: -5 gives position 4. The range check matters because the
  // handle arrives as a plain number.
  const int64_t position = -static_cast<int64_t>(a) - 1;
  if (position < 0 || static_cast<uint64_t>(position) >= values.size())
    throw std::out_of_range("map attribute value position " + std::to_string(position) + " out of range (" + typeName +
                            ", " + std::to_string(values.size()) + " values)");
  return values[static_cast<std::size_t>(position)];
}

/// An array peek: arrays have no map form.
template <typename Ptr>
Ptr peekArray(Processor& processor, double handle, const Ptr& empty, Ptr (AttributeStore::*get)(int32_t) const,
              const char* kind) {
  // Zero gives the empty array, a negative handle throws, and a positive one is read at one
  // position less.
  const int32_t a = handleIndex(handle);
  if (a == 0)
    return empty;
  if (a < 0)
    throw std::runtime_error(std::string("map handles not supported for peeking ") + kind + " arrays!");
  return (contextOf(processor).mAttributeStore.*get)(a - 1);
}

} // namespace

// True when the instruction at pc is a local variable load directly followed by an invokestatic
// whose index is among the call sites. The list must be sorted ascending, since it is searched by
// bisection.
bool isMapModeCall(const std::vector<uint8_t>& code, int64_t pc, const std::vector<int32_t>& sortedCallSites) {
  if (pc < 0)
    return false;
  const auto size = static_cast<int64_t>(code.size());
  if (pc >= size)
    return false;
  const uint8_t load = code[static_cast<std::size_t>(pc)];
  int64_t next = 0;
  if (load == ILOAD || load == DLOAD || load == ALOAD)
    next = pc + 2;
  else if ((load >= ILOAD_0 && load <= ILOAD_3) || (load >= DLOAD_0 && load <= DLOAD_3) ||
           (load >= ALOAD_0 && load <= ALOAD_3))
    next = pc + 1;
  else
    return false;
  // The call takes three bytes, so its last operand byte at next + 2 must still lie inside the
  // code.
  if (next + 2 >= size || code[static_cast<std::size_t>(next)] != INVOKESTATIC)
    return false;
  // The operand is stored high byte first: bytes 1 and 44 give 1 * 256 + 44 = 300.
  const int32_t index =
      (int32_t(code[static_cast<std::size_t>(next + 1)]) << 8) | code[static_cast<std::size_t>(next + 2)];
  return std::binary_search(sortedCallSites.begin(), sortedCallSites.end(), index);
}

double handleOfName(Processor& processor, const std::wstring& name, const GC::StringPtr& shared) {
  // Reports the access before the look-up, so a listed name is recorded even when no value is
  // found. The caller's shared string is reused when there is one, which saves a copy.
  if (processor.mSRTracker != nullptr && processor.mRuleClass != nullptr &&
      processor.mRuleClass->mAttributeTypes.find(name) != processor.mRuleClass->mAttributeTypes.end())
    processor.mSRTracker->recordAttributeAccess(shared != nullptr ? shared : std::make_shared<std::wstring>(name), 0);
  const bool mapMode = inMapMode(processor);
  double handle = lookUp(processor, name, mapMode);
  if (handle != 0.0)
    return handle;
  const util::Version version =
      processor.mRuleClass != nullptr ? processor.mRuleClass->mCompilerVersion : util::Version{};
  // Each rewrite starts from the original name, not from the previous result. The first one that
  // declines ends the search, so the order of REWRITES matters.
  for (AttribNameUtils::Rewrite rewrite : AttribNameUtils::REWRITES) {
    std::wstring rewritten;
    if (!rewrite(name, rewritten, version))
      break;
    handle = lookUp(processor, rewritten, mapMode);
    if (handle != 0.0)
      return handle;
  }
  // After a miss the value is about to be computed, so a frame is opened to gather what it reads.
  // Map look-ups and runs that collect reads open none; a frame left without its completeWrite
  // would catch reads belonging to others.
  AttributeDependencyRecorder* recorder = processor.mAccessRecorder.get();
  if (!mapMode && recorder != nullptr && !recorder->mCollectReads)
    recorder->openFrame(name);
  return 0.0;
}

double handleOfParts(Processor& processor, const GC::StringPtr& a, const GC::StringPtr& b, const GC::StringPtr& c) {
  // The buffer is reused by the next call, so nothing may keep a reference to the joined name. The
  // parts must not be null.
  std::wstring& joined = processor.mRunCache->mTextBuffer;
  joined.clear();
  joined.reserve(a->size() + b->size() + c->size() + 1);
  joined.append(*a).append(*b).append(*c);
  return handleOfName(processor, joined);
}

// The three overloads differ only in the type of key and the maps searched. An unknown map or key
// gives 0, which the peeks accept.
double keyedHandle(Processor& processor, double handle, bool key) {
  return findKeyed(contextOf(processor).mMapAttributeStore.mBoolMaps, handle, key);
}

double keyedHandle(Processor& processor, double handle, double key) {
  return findKeyed(contextOf(processor).mMapAttributeStore.mFloatMaps, handle, key);
}

double keyedHandle(Processor& processor, double handle, const std::wstring& key) {
  return findKeyed(contextOf(processor).mMapAttributeStore.mStringMaps, handle, key);
}

bool peekBool(Processor& processor, double handle) {
  const int32_t a = handleIndex(handle);
  if (a == 0)
    return false;
  DerivationContext& context = contextOf(processor);
  if (a > 0)
    return context.mAttributeStore.getBool(a - 1);
  return mapValue(context.mMapAttributeStore.mBools, a, "BOOL") != 0;
}

double peekFloat(Processor& processor, double handle) {
  const int32_t a = handleIndex(handle);
  // NaN marks the missing value, since 0 could be a real one.
  if (a == 0)
    return std::numeric_limits<double>::quiet_NaN();
  DerivationContext& context = contextOf(processor);
  if (a > 0)
    return context.mAttributeStore.getFloat(a - 1);
  return mapValue(context.mMapAttributeStore.mFloats, a, "FLOAT");
}

GC::StringPtr peekString(Processor& processor, double handle) {
  const int32_t a = handleIndex(handle);
  if (a == 0)
    return GC::emptyString();
  DerivationContext& context = contextOf(processor);
  if (a > 0)
    return context.mAttributeStore.getString(a - 1);
  // The map store holds plain strings, so each peek makes a new string object.
  return std::make_shared<std::wstring>(mapValue(context.mMapAttributeStore.mStrings, a, "STRING"));
}

GC::BoolArrayPtr peekBoolArray(Processor& processor, double handle) {
  return peekArray(processor, handle, GC::emptyBoolArray(), &AttributeStore::getBoolArray, "bool");
}

GC::FloatArrayPtr peekFloatArray(Processor& processor, double handle) {
  return peekArray(processor, handle, GC::emptyFloatArray(), &AttributeStore::getFloatArray, "float");
}

GC::StringArrayPtr peekStringArray(Processor& processor, double handle) {
  return peekArray(processor, handle, GC::emptyStringArray(), &AttributeStore::getStringArray, "string");
}

void setStyleSelector(Processor& processor, int32_t index, int32_t value) {
  DerivationContext& context = contextOf(processor);
  // The index comes from the rule: the list never grows beyond the array
  // size limit, nor below 0.
  const int32_t limit = std::max(context.mSettings.maxArraySize, 0);
  // A limit of 0 refuses every index.
  if (index < 0 || index >= limit)
    throw std::runtime_error("illegal style selector index " + std::to_string(index));
  std::lock_guard<std::mutex> lock(context.mStyleSelectorMutex);
  context.mStyleSelectors.resize(static_cast<std::size_t>(index) + 1, 0);
  context.mStyleSelectors[static_cast<std::size_t>(index)] = value;
}

int32_t getStyleSelector(Processor& processor, int32_t index) {
  DerivationContext& context = contextOf(processor);
  std::lock_guard<std::mutex> lock(context.mStyleSelectorMutex);
  // Tested under the lock, because another thread may resize the list. An index without an entry
  // reads as 0, like a selector that was never set.
  if (index < 0 || static_cast<std::size_t>(index) >= context.mStyleSelectors.size())
    return 0;
  return context.mStyleSelectors[static_cast<std::size_t>(index)];
}

void setStyleSelector(Processor& processor, const std::wstring& name, int32_t value) {
  DerivationContext& context = contextOf(processor);
  std::lock_guard<std::mutex> lock(context.mStyleSelectorMutex);
  context.mStyleSelectorIds[name] = value;
}

int32_t getStyleSelector(Processor& processor, const std::wstring& name) {
  // Done before locking, so the mutex is held for the look-up alone.
  const std::wstring stripped = stripDynamicImportCounts(name);
  DerivationContext& context = contextOf(processor);
  std::lock_guard<std::mutex> lock(context.mStyleSelectorMutex);
  const auto found = context.mStyleSelectorIds.find(stripped);
  return found != context.mStyleSelectorIds.end() ? found->second : 0;
}

} // namespace AttributeHandles
