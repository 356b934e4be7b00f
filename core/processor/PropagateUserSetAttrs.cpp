//===- core/processor/PropagateUserSetAttrs.cpp - User-set values for an import start ===//
#include "core/processor/Processor.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/ImportCounts.h"
#include "core/derivation/UserSetAttrPropagation.h"
#include "core/shapes/Shape.h"

#include <stdexcept>

// Builds a new attribute index set for the current shape when an import starts, carrying over
// user-set values and then the values that depend on them. It works on a copy of the shape's set,
// applies up to two plans to it and installs the result at the end. The names the rule has used so
// far are handed to the second plan.
void Processor::propagateUserSetAttrs(const std::wstring& prefix) {
  if (mDerivationContext == nullptr)
    throw std::runtime_error("SPU: no derivation context");
  DerivationContext& context = *mDerivationContext;
  // Both spellings are needed: the plans take the prefix with its dynamic import counts as well as
  // the one without.
  std::wstring uncounted = prefix;
  stripDynamicImportCountsInPlace(uncounted);
  // What the rule has used so far must keep its own value. The recorder
  // stays paused until the next dynamic import count resumes it.
  UserSetAttrPropagation::DependencyTable used;
  if (mAccessRecorder != nullptr) {
    mAccessRecorder->mCollectReads = true;
    used = std::move(mAccessRecorder->mDependencies);
    // A moved-from table has no guaranteed content, so it is cleared explicitly before the
    // recorder uses it again.
    mAccessRecorder->mDependencies.clear();
  }
  static const AttributeStore::AttrIndexSet emptySet;
  const AttributeStore::AttrIndexSet& root =
      context.mRootShape != nullptr && context.mRootShape->mAttrIndexSet != nullptr ? *context.mRootShape->mAttrIndexSet
                                                                                    : emptySet;
  noteNonAttribute();
  Shape* shape = mShapeStack.top(false);
  // The shape's own set is copied, not changed in place, so other holders of that set do not see
  // the propagated values.
  auto target = shape->mAttrIndexSet != nullptr ? std::make_shared<AttributeStore::AttrIndexSet>(*shape->mAttrIndexSet)
                                                : std::make_shared<AttributeStore::AttrIndexSet>();
  const util::Version version = mRuleClass != nullptr ? mRuleClass->mCompilerVersion : util::Version{};
  UserSetAttrPropagation& propagation = context.mPropagation;
  if (const PropagationPlan* plan = propagation.userSetPlan(context.mUserSetNames, uncounted, root, prefix, *target,
                                                            context.mAttributeStore, version))
    PropagationPlan::apply(*plan, *target);
  // This plan is asked for only after the first has been applied, because it reads the target and
  // must find the user-set values in it.
  if (const PropagationPlan* plan = propagation.dependentPlan(uncounted, root, prefix, *target, context.mAttributeStore,
                                                              context.mAttributeDependencies, used, version))
    PropagationPlan::apply(*plan, *target);
  noteNonAttribute();
  shape->setAttrIndexSet(std::move(target));
}
