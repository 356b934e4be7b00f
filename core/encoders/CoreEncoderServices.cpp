//===- core/encoders/CoreEncoderServices.cpp - The real services ----------===//
#include "core/encoders/CoreEncoderServices.h"

#include "core/generation/GenerateContextImpl.h"
#include "core/occlusion/OcclusionSetImpl.h"
#include "core/rules/SRB.h"
#include "core/treeoccluders/InterOcclusionCollection.h"
#include "util/StringConversion.h"

#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"

#include <mutex>
#include <shared_mutex>
#include <stdexcept>

namespace vrdx {

// Connects the core encoders to the generation core: shape iterators, rule attribute values read
// from the attribute store, and occluders collected into an occlusion set. Encoders come in
// through get, which answers the replacement when one is set and otherwise a single real instance.
// An attribute read resolves the name to an index, takes the store's shared lock, runs the find
// for the type and copies the result out. The object that does these reads refers to the store and
// the rule class without owning them, so the shape view must outlive it.
RuleAttributeValues::~RuleAttributeValues() = default;
RuleAttributeSource::~RuleAttributeSource() = default;
CoreEncoderServices::~CoreEncoderServices() = default;

std::shared_ptr<ShapeIterator> CoreEncoderServices::createInitialShapeIterator(GenerateContext& context,
                                                                               size_t initialShapeIndex) const {
  return InitialShapeIterator::create(context, initialShapeIndex);
}

std::shared_ptr<SRLErrorIterator> CoreEncoderServices::createSRLErrorIterator(GenerateContext& context,
                                                                              size_t initialShapeIndex) const {
  return SRLErrorIterator::create(context, initialShapeIndex);
}

std::shared_ptr<ShapeIterator> CoreEncoderServices::createSRLPrintIterator(GenerateContext& context,
                                                                           size_t initialShapeIndex) const {
  return SRLPrintIterator::create(context, initialShapeIndex);
}

std::shared_ptr<ShapeIterator> CoreEncoderServices::createSRLReportIterator(GenerateContext& context,
                                                                            size_t initialShapeIndex) const {
  return SRLReportIterator::create(context, initialShapeIndex);
}

namespace {

/// A shape's rule attributes read from its derivation's store. Every read
/// takes the store's lock, so it may run while workers write.
class StoreRuleAttributeValues final : public RuleAttributeValues {
public:
  // A null index set is replaced by an empty one, so that the finds can dereference mSet without
  // testing it.
  StoreRuleAttributeValues(const AttributeStore& store, AttributeStore::AttrIndexSetPtr set, const SRB& ruleClass)
      : mStore(store), mSet(set ? std::move(set) : std::make_shared<AttributeStore::AttrIndexSet>()),
        mRuleClass(ruleClass) {}

  std::vector<std::wstring> copyAttributeNames() const override {
    std::vector<std::wstring> names;
    mStore.collectAttributeNames(names);
    return names;
  }

  RuleAttributeType getType(const std::wstring& name) const override {
    const auto it = mRuleClass.mAttributeTypes.find(name);
    // A type number outside the range from bool to string array reads as NONE, just like a name
    // that the table lacks.
    if (it == mRuleClass.mAttributeTypes.end() || it->second < ATTRIBUTE_BOOL || it->second > ATTRIBUTE_STRING_ARRAY)
      return RuleAttributeType::NONE;
    // The cast relies on both enumerations using the same numbers, 1 for bool up to 6 for string
    // array. A new type has to be added to both and to the range test above.
    return static_cast<RuleAttributeType>(it->second);
  }

  bool findBool(const std::wstring& name, bool& value) const override {
    return find(name, &AttributeStore::findBool, value);
  }
  bool findFloat(const std::wstring& name, double& value) const override {
    return find(name, &AttributeStore::findFloat, value);
  }
  bool findString(const std::wstring& name, std::wstring& value) const override {
    GC::StringPtr text;
    if (!find(name, &AttributeStore::findString, text))
      return false;
    // A string that is found but null becomes an empty text and still counts as found, whereas
    // findArray treats a null array as not found.
    value = text ? *text : std::wstring();
    return true;
  }
  bool findBoolArray(const std::wstring& name, RuleAttributeArray<bool>& value) const override {
    // The store keeps bools as unsigned char, and each non-zero element reads as true.
    return findArray(name, &AttributeStore::findBoolArray, value, [](unsigned char b) { return b != 0; });
  }
  bool findFloatArray(const std::wstring& name, RuleAttributeArray<double>& value) const override {
    return findArray(name, &AttributeStore::findFloatArray, value, [](double d) { return d; });
  }
  bool findStringArray(const std::wstring& name, RuleAttributeArray<std::wstring>& value) const override {
    // A null element becomes an empty string rather than being left out, which keeps the element
    // count in step with the row count.
    return findArray(name, &AttributeStore::findStringArray, value,
                     [](const GC::StringPtr& s) { return s ? *s : std::wstring(); });
  }

private:
  // The typed finds used here differ only in the type of their result. Taking them as member
  // pointers lets find do the lookup and the locking in one place.
  template <typename T>
  using Find = bool (AttributeStore::*)(const AttributeStore::AttrIndexSet&, int32_t, const std::wstring&,
                                        const util::Version&, T&) const;

  template <typename T> bool find(const std::wstring& name, Find<T> typedFind, T& value) const {
    // The lookup's own answer is not used. The typed find receives the name as well as the index,
    // and its answer decides whether there is a value.
    int32_t id = 0;
    (void)mStore.lookupValueIndex(*mSet, name, id);
    // Shared, so several readers can be in the store together. The lock covers only the typed find
    // and is released on return, so encoders do not hold it while they run callbacks.
    std::shared_lock<ReaderWriterLock> lock(mStore.getLock());
    return (mStore.*typedFind)(*mSet, id, name, mRuleClass.mCompilerVersion, value);
  }

  template <typename E, typename T, typename Convert>
  bool findArray(const std::wstring& name, Find<std::shared_ptr<GC::Array<E>>> typedFind, RuleAttributeArray<T>& value,
                 Convert convert) const {
    // The elements are converted after find has released the lock; this shared pointer keeps the
    // array alive meanwhile.
    std::shared_ptr<GC::Array<E>> array;
    if (!find(name, typedFind, array) || !array)
      return false;
    // Cleared only once an array was found, so on failure the caller's value stays as it was.
    // Without the clear, old elements would remain in front of the new ones.
    value.values.clear();
    value.values.reserve(array->size());
    for (const E& element : array->elements())
      value.values.push_back(convert(element));
    value.rows = array->rows();
    return true;
  }

  const AttributeStore& mStore;
  // Owned through a shared pointer, unlike the references to the store and the rule class, which
  // depend on the shape view.
  const AttributeStore::AttrIndexSetPtr mSet;
  const SRB& mRuleClass;
};

} // namespace

std::unique_ptr<RuleAttributeValues> CoreEncoderServices::getRuleAttributeValues(const Shape& initialShape) const {
  // RuleAttributeSource is not a base of Shape but sits beside it in the view's class, so only a
  // dynamic_cast can get from one to the other.
  const auto* source = dynamic_cast<const RuleAttributeSource*>(&initialShape);
  if (source == nullptr)
    throw std::invalid_argument("shape view has no rule attributes");
  return std::make_unique<StoreRuleAttributeValues>(source->getAttributeStore(), source->getAttrIndexSet(),
                                                    source->getRuleClass());
}

uint64_t CoreEncoderServices::collectOccluders(GenerateContext& context, size_t initialShapeIndex,
                                               vrd::OcclusionSet& set, const std::wstring& initialShapeName) const {
  // Shape trees are reached through the concrete context class, so another implementation of
  // GenerateContext is refused.
  auto* impl = dynamic_cast<GenerateContextImpl*>(&context);
  if (impl == nullptr)
    throw std::invalid_argument("the generate context holds no shape trees");
  // Checked before the shape tree is requested, so a foreign set fails without that work.
  OcclusionSetImpl* own = OcclusionSetImpl::fromSet(&set);
  if (own == nullptr)
    throw std::invalid_argument("the occlusion set was not made by vrd::OcclusionSet::create");
  const std::shared_ptr<ShapeTree> tree = impl->getShapeTree(initialShapeIndex);
  return collectInterOccluders(*tree, own->getOccluder(), util::toUTF8FromUTF16(initialShapeName));
}

static std::shared_ptr<const CoreEncoderServices>& replacement() {
  // Made on the first call, so it does not depend on the order in which static objects are set up.
  // get and replace share this one slot through the returned reference.
  static std::shared_ptr<const CoreEncoderServices> services;
  return services;
}

const CoreEncoderServices& CoreEncoderServices::get() {
  static const CoreEncoderServices real;
  const std::shared_ptr<const CoreEncoderServices>& services = replacement();
  // The reference carries no ownership, so callers should fetch it again for each use, as the
  // encoders do through services().
  return services ? *services : real;
}

void CoreEncoderServices::replace(std::shared_ptr<const CoreEncoderServices> services) {
  // The slot gives up its share of the previous services here, so references from an earlier get
  // must no longer be in use.
  replacement() = std::move(services);
}

} // namespace vrdx
